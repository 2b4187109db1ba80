#pragma once
// The RTF files the reader is held to: the book's chapters in the source
// tree and the shared corpus beside the clone (absent on a bare clone).

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace richtext::test {

// Absolute paths, sorted; empty when the directory is absent.
QStringList chapterFiles();
QStringList corpusFiles();
// Inputs the fuzzer found faults with (tests/richtext/regressions).
QStringList regressionFiles();
QString corpusDir();
QByteArray readFile(const QString &path);
// A readable name for a gtest parameter.
std::string testName(const QString &path);

} // namespace richtext::test
