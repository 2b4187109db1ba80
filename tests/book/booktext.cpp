#include "booktext.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace booktest {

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
