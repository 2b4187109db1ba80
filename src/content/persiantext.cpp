/*
 * Puts text into the form a Persian book shows, replacing ASCII digits and two Arabic letters, and
 * composes the reference line for couplets, which converts only its numbers and takes author and
 * heading as given.
 */
#include "content/persiantext.h"

namespace content {

QString persianDigits(QString text)
{
    for (QChar &c : text)
        if (c >= u'0' && c <= u'9')
            c = QChar(char16_t(0x06F0 + (c.unicode() - u'0')));
    return text;
}

QString shownText(const QString &text, bool persian)
{
    if (!persian)
        return text;
    QString out = persianDigits(text);
    for (QChar &c : out) {
        if (c == u'\u064A')
            c = QChar(u'\u06CC');
        else if (c == u'\u0643')
            c = QChar(u'\u06A9');
    }
    return out;
}

bool persianBook()
{
    // A program without a book (a test's) is no Persian book.
    return bookInfoIfAny().isPersian();
}

QString shownText(const QString &text)
{
    return shownText(text, persianBook());
}

QString coupletReference(const BookInfo &info, const QString &heading, int first, int last)
{
    const bool persian = info.isPersian();
    QString number = QString::number(first);
    // A `last` equal to or below `first` gives the single number; 3 and 5 give both, joined by a
    // dash that the digit conversion leaves alone.
    if (last > first)
        number += u'\u2013' + QString::number(last);
    if (persian)
        number = persianDigits(number);
    // The Persian comma between the parts, as the line is Persian.
    const QString comma = QStringLiteral("\u060C ");
    QString line = QStringLiteral("\u2014 ");
    if (!info.author.isEmpty())
        line += info.author + comma;
    if (!heading.isEmpty())
        line += heading + comma;
    return line + QStringLiteral("بیت ") + number;
}

} // namespace content
