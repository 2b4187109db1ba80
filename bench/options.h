#pragma once
// The command line of the benchmarks that read a book package:
//   NAME [PACKAGE_OR_PROGRAM | --word-book] [--word WORD]... [--runs N]
// and, where the benchmark takes it, [--chapter N]... --help prints the
// usage; an option it does not know, or one without its value, is an error
// with the usage, never taken for a book's path (the book would be made
// under that name in the current folder).

#include "largebook.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

namespace bench {

// Prints `usage` and ends the program: on the standard output for --help,
// else on the standard error after `error`, with status 2.
[[noreturn]] inline void endWithUsage(const char *usage, const QString &error = {})
{
    if (error.isEmpty()) {
        std::printf("usage: %s\n", usage);
        std::exit(0);
    }
    std::fprintf(stderr, "%s\nusage: %s\n", qPrintable(error), usage);
    std::exit(2);
}

struct Options {
    QString package = QString::fromLatin1(kLargeBook);
    // By default a rare word, one with about 460 hits in the large test
    // book, and a common two-letter one, far past the hit table's size.
    QStringList words;
    QList<int> chapters;
    int runs = 15;
};

inline Options parseOptions(int argc, char **argv, const char *usage, bool takesChapters = false)
{
    const QString name = QString::fromLocal8Bit(argv[0]).section(QLatin1Char('/'), -1);
    Options options;
    bool bookGiven = false;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        const auto number = [&] {
            bool ok = false;
            const int n = i + 1 < argc ? QString::fromLocal8Bit(argv[++i]).toInt(&ok) : 0;
            if (!ok || n < 1)
                endWithUsage(usage, QStringLiteral("%1: %2 needs a number from 1").arg(name, arg));
            return n;
        };
        if (arg == QLatin1String("--help")) {
            endWithUsage(usage);
        } else if (arg == QLatin1String("--word")) {
            if (i + 1 >= argc)
                endWithUsage(usage, QStringLiteral("%1: --word needs a word").arg(name));
            options.words << QString::fromLocal8Bit(argv[++i]);
        } else if (arg == QLatin1String("--runs")) {
            options.runs = number();
        } else if (arg == QLatin1String("--chapter") && takesChapters) {
            options.chapters << number();
        } else if (arg.startsWith(QLatin1Char('-')) && arg != QLatin1String("--word-book")) {
            endWithUsage(usage, QStringLiteral("%1: unknown option %2").arg(name, arg));
        } else if (bookGiven) {
            endWithUsage(usage, QStringLiteral("%1: one book only, not also %2").arg(name, arg));
        } else {
            bookGiven = true;
            options.package = arg == QLatin1String("--word-book") ? QString::fromLatin1(kWordBook) : arg;
        }
    }
    if (options.words.isEmpty())
        options.words = {QStringLiteral("زلیخا"), QStringLiteral("باده"), QStringLiteral("از")};
    return options;
}

} // namespace bench
