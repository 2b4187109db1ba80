#pragma once
// The test books the benchmarks read: made with testbook and bookpack into
// the build folder when missing. The large test book is in the book's own
// dialect; the Word book holds the same kind of text as a Windows word
// processor writes it (testbook --word).

#include <QFileInfo>
#include <QLatin1String>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdio>

namespace bench {

inline const char *const kLargeBook = HAFEZ_BINARY_DIR "/largebook.pkg";
inline const char *const kWordBook = HAFEZ_BINARY_DIR "/wordbook.pkg";

// `package` itself when it exists, else a test book made there: the Word
// book at its path above, the large test book anywhere else; empty when
// neither can be had.
inline QString ensureLargeBook(const QString &package)
{
    if (QFileInfo::exists(package))
        return package;
    const bool word = package == QLatin1String(kWordBook);
#if defined(HAFEZ_TESTBOOK) && defined(HAFEZ_BOOKPACK)
    std::printf("making the %s test book %s\n", word ? "Word" : "large", qPrintable(package));
    QTemporaryDir dir;
    QStringList args{dir.path()};
    if (word)
        args << QStringLiteral("--word");
    if (QProcess::execute(QStringLiteral(HAFEZ_TESTBOOK), args) == 0
        && QProcess::execute(QStringLiteral(HAFEZ_BOOKPACK),
                             {QStringLiteral("build"), dir.path(), QStringLiteral("-o"), package})
            == 0)
        return package;
#endif
    return {};
}

} // namespace bench
