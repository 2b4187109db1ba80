/*
 * Lists the RTF test inputs by full path from directories fixed at compile time, and turns such a
 * path into the file's bytes or a test name.
 */
#include "corpus.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace richtext::test {

namespace {

QStringList rtfFiles(const QString &dir)
{
    QStringList out;
    const QDir d(dir);
    for (const QString &name : d.entryList({QStringLiteral("*.rtf")}, QDir::Files, QDir::Name))
        out.append(d.filePath(name));
    return out;
}

} // namespace

QString corpusDir()
{
    return QStringLiteral(HAFEZ_SHARED_DIR "/rtf-corpus");
}

QStringList chapterFiles()
{
    return rtfFiles(QStringLiteral(HAFEZ_SOURCE_DIR "/resources/chapters"));
}

QStringList regressionFiles()
{
    return rtfFiles(QStringLiteral(HAFEZ_SOURCE_DIR "/tests/richtext/regressions"));
}

QStringList corpusFiles()
{
    return rtfFiles(corpusDir() + QStringLiteral("/files"));
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // A file that can't be opened reads the same as an empty one.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

std::string testName(const QString &path)
{
    // Only the last suffix goes: "files/a-b.v2.rtf" ends up as "files_a_b_v2".
    QString base = QFileInfo(path).completeBaseName();
    // The directory's name keeps files of the same name in different directories apart.
    const QString parent = QFileInfo(QFileInfo(path).path()).fileName();
    QString name = parent + u'_' + base;
    for (QChar &c : name) {
        if (!c.isLetterOrNumber())
            c = u'_';
    }
    return name.toStdString();
}

} // namespace richtext::test
