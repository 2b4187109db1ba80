#pragma once
// One check of the package reader on any bytes, run by the package tests over
// the kept regressions and by the package fuzzer (fuzz/package_fuzzer.cpp).
// The bytes are read as a package and as a program file: parse, look up
// every entry under other letter cases, read it through open(), bind the
// package to a program and read it back from the program file, and write it
// again. Returns what went wrong, empty when nothing did.

#include "content/failure.h"
#include "content/package.h"
#include "readerprogram.h"

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QString>
#include <optional>

namespace checks {

// `scratchFile`: a file the check may overwrite (the program-file readers take a path).
inline QString checkPackage(QByteArrayView bytes, const QString &scratchFile)
{
    using namespace content;
    auto writeFile = [&](QByteArrayView b) {
        QFile f(scratchFile);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(b.data(), b.size()) == b.size();
    };

    // As a program given to bookpack: a damaged trailer or a non-reader is a
    // clean refusal, never a crash.
    try {
        bookpack::whyNotAReader(stripPackage(bytes, QStringLiteral("input")));
    } catch (const DamagedPackage &) { }
    if (!writeFile(bytes))
        return QStringLiteral("cannot write %1").arg(scratchFile);
    try {
        Package::fromAnyFile(scratchFile);
    } catch (const DamagedPackage &) { }

    std::optional<Package> package;
    try {
        package = Package::fromBytes(QByteArray(bytes.data(), bytes.size()));
    } catch (const DamagedPackage &) {
        return {};
    }
    std::vector<NewEntry> rewritten;
    for (const Entry &e : package->entries()) {
        const QString type = QString::fromLatin1(e.type), name = QString::fromLatin1(e.name);
        for (const auto &[n, t] : {std::pair{name, type}, {name.toLower(), type.toLower()}}) {
            const Entry *found = package->find(n, t);
            if (!found || found->name != e.name || found->type != e.type)
                return QStringLiteral("lookup of %1 %2 failed").arg(t, n);
            if (package->open(n, t)->readAll() != found->bytes)
                return QStringLiteral("open of %1 %2 read other bytes").arg(t, n);
        }
        rewritten.push_back({type, name, e.language, e.bytes.toByteArray()});
    }

    // Bound to a program, the package reads back from the program file, and
    // binding again replaces it rather than stacking a second one.
    const QByteArray program("\x7f"
                             "ELF program code");
    const QByteArray bound = bindProgram(program, bytes);
    if (stripPackage(bound) != program || bindProgram(bound, bytes) != bound)
        return QStringLiteral("binding does not round-trip");
    if (!writeFile(bound))
        return QStringLiteral("cannot write %1").arg(scratchFile);
    const Package back = Package::fromProgramFile(scratchFile);
    if (back.entries().size() != package->entries().size())
        return QStringLiteral("the bound program carries another number of entries");
    for (size_t i = 0; i < back.entries().size(); ++i)
        if (back.entries()[i].bytes != package->entries()[i].bytes
            || back.entries()[i].name != package->entries()[i].name)
            return QStringLiteral("entry %1 differs in the bound program").arg(i + 1);

    // Written again (unless it holds a name twice, which the writer refuses),
    // it parses to the same entries.
    QByteArray again;
    try {
        again = serialize(rewritten);
    } catch (const Failure &) {
        return {};
    }
    const Package reread = Package::fromBytes(again);
    for (size_t i = 0; i < rewritten.size(); ++i)
        if (reread.entries()[i].bytes != rewritten[i].bytes
            || reread.entries()[i].language != rewritten[i].language)
            return QStringLiteral("entry %1 differs when written again").arg(i + 1);
    return {};
}

} // namespace checks
