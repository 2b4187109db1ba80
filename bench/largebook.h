#pragma once
// The large test book the benchmarks default to: made with testbook and
// bookpack into the build folder when it is missing.

#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <cstdio>

namespace bench {

// `package` itself when it exists, else the large test book made there;
// empty when neither can be had.
inline QString ensureLargeBook(const QString &package)
{
    if (QFileInfo::exists(package))
        return package;
#if defined(HAFEZ_TESTBOOK) && defined(HAFEZ_BOOKPACK)
    std::printf("making the large test book %s\n", qPrintable(package));
    QTemporaryDir dir;
    if (QProcess::execute(QStringLiteral(HAFEZ_TESTBOOK), {dir.path()}) == 0
        && QProcess::execute(QStringLiteral(HAFEZ_BOOKPACK),
                             {QStringLiteral("build"), dir.path(), QStringLiteral("-o"), package})
            == 0)
        return package;
#endif
    return {};
}

} // namespace bench
