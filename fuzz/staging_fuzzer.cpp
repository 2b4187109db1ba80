// Stages arbitrary bytes as a chapter stream into a scratch folder of its
// own, through the check the staging tests run over the kept regressions.
// Run under ASan and UBSan.
#include "staging_check.h"

#include "content/scratch.h"

#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {
QTemporaryDir *dir = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    dir = new QTemporaryDir;
    std::atexit([] { delete dir; });
    if (!dir->isValid())
        return 1;
    content::scratch::setBaseForTesting(dir->filePath(QStringLiteral("scratch")));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString problem = checks::checkStaging(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "staging check: %s\n", qPrintable(problem));
        std::abort();
    }
    return 0;
}
