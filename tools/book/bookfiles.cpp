/*
 * Text, link and file-writing helpers shared by the book makers; they keep no state between calls.
 */
#include "bookfiles.h"

#include "content/persiantext.h"
#include "divan.h"
#include "rtfwriter.h"

#include <QSaveFile>
#include <stdexcept>

namespace book {

QString poemTitle(const Poem &poem)
{
    // Persian digits, as a Persian book numbers its poems.
    return QStringLiteral("غزل ") + content::persianDigits(QString::number(poem.number));
}

void linkToPoem(RtfWriter &rtf, const Poem &poem)
{
    rtf.link(QStringLiteral("https://ganjoor.net/hafez/ghazal/sh%1").arg(poem.number),
             QStringLiteral("این غزل در گنجور"));
}

QByteArray contentsLine(int chapter, const QString &title)
{
    return QByteArray::number(chapter) + ".\t" + toCp1256(title) + ' ';
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile f(path);
    // The order of the three tests matters: commit() runs only after a full write, and a QSaveFile
    // dropped uncommitted leaves an existing file as it was.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw std::runtime_error(QStringLiteral("%1: %2").arg(path, f.errorString()).toStdString());
}

} // namespace book
