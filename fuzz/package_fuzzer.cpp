// Feeds arbitrary bytes to the package reader, as a package and as a program
// file, through the check the package tests run over the kept regressions.
// Run under ASan and UBSan.
#include "package_check.h"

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
    return dir->isValid() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString problem =
        checks::checkPackage(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)),
                             dir->filePath(QStringLiteral("program")));
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "package check: %s\n", qPrintable(problem));
        std::abort();
    }
    return 0;
}
