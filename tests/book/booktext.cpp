#include "booktext.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <iconv.h>

namespace booktest {

QString fromCp1256(const QByteArray &bytes)
{
    iconv_t cd = iconv_open("UTF-8", "CP1256");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    QByteArray out(bytes.size() * 4 + 4, '\0');
    char *in = const_cast<char *>(bytes.constData());
    char *o = out.data();
    size_t inLeft = bytes.size(), outLeft = out.size();
    const size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv_close(cd);
    if (r == size_t(-1))
        return QStringLiteral("<not code page 1256>");
    out.truncate(out.size() - qsizetype(outLeft));
    return QString::fromUtf8(out);
}

QString normalised(const QString &text)
{
    QString s = text;
    s.replace(QChar(0x064A), QChar(0x06CC)); // Arabic yeh -> Farsi yeh
    s.replace(QChar(0x0649), QChar(0x06CC)); // alef maksura
    s.replace(QChar(0x0643), QChar(0x06A9)); // Arabic kaf -> keheh
    s.replace(QChar(0x0621), QChar(0x0654)); // hamza fallback -> hamza above
    s.remove(QChar(0xFEFF));
    static const QRegularExpression space(QStringLiteral("\\s+"));
    s.replace(space, QStringLiteral(" "));
    return s.trimmed();
}

QString divanPath()
{
    const QString path = QStringLiteral(HAFEZ_SHARED_DIR "/book/hafez-divan.tsv");
    return QFileInfo::exists(path) ? path : QString();
}

} // namespace booktest
