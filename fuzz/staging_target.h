#pragma once
// What the two staging targets share: a scratch folder of their own, removed
// when the run ends, and the staging check, whose first complaint stops the
// run with the reason.
#include "staging_check.h"

#include "content/scratch.h"

#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace stagingtarget {

inline int useOwnScratchFolder()
{
    static QTemporaryDir *dir = nullptr;
    dir = new QTemporaryDir;
    std::atexit([] { delete dir; });
    if (!dir->isValid())
        return 1;
    content::scratch::setBaseForTesting(dir->filePath(QStringLiteral("scratch")));
    return 0;
}

inline void checkOrStop(QByteArrayView stream, const char *target)
{
    const QString problem = checks::checkStaging(stream);
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "%s: %s\n", target, qPrintable(problem));
        std::abort();
    }
}

} // namespace stagingtarget
