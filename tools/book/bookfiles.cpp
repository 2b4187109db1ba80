#include "bookfiles.h"

#include "divan.h"
#include "rtfwriter.h"

#include <QSaveFile>
#include <stdexcept>

namespace book {

QString poemTitle(const Poem &poem)
{
    // Persian digits, as a Persian book numbers its poems.
    QString digits = QString::number(poem.number);
    for (QChar &c : digits)
        c = QChar(u'\u06F0' + (c.unicode() - u'0'));
    return QStringLiteral("غزل ") + digits;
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
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw std::runtime_error(QStringLiteral("%1: %2").arg(path, f.errorString()).toStdString());
}

} // namespace book
