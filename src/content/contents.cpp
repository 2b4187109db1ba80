/*
 * Cuts the contents text into one line per chapter, up to the given count, and finds the highest
 * chapter number among the package's entries.
 */
#include "contents.h"

#include "package.h"

namespace content {

void ContentsList::setText(QStringView text, int chapters)
{
    QStringList lines;
    qsizetype from = 0;
    while (from < text.size() && lines.size() < chapters) {
        qsizetype end = text.indexOf(u"\r\n", from);
        // Text after the last CR LF is still a line: "a\r\nb" gives a and b, "a\r\n" only a.
        const qsizetype next = end < 0 ? text.size() : end + 2;
        if (end < 0)
            end = text.size();
        if (end - from > kLineLimit)
            lines.append(text.mid(from, kLineLimit).toString() + u'\u2026');
        else
            lines.append(text.mid(from, end - from).toString());
        from = next;
    }
    m_lines = std::move(lines);
}

int lastChapter(const Package &package)
{
    int last = 0;
    for (const Entry &e : package.entries()) {
        if (e.type != "RTF" || !e.name.startsWith("TRIAL"))
            continue;
        // Decimal digits only, as the lookup's "trial" + n spells them.
        const QByteArrayView digits = QByteArrayView(e.name).sliced(5);
        // Nine digits at most always fit an int; the leading-zero test drops TRIAL0 and TRIAL07,
        // while TRIAL12 gives 12.
        bool number = !digits.isEmpty() && digits.size() <= 9 && digits.front() != '0';
        for (const char c : digits)
            number = number && c >= '0' && c <= '9';
        if (number)
            last = std::max(last, digits.toByteArray().toInt());
    }
    return last;
}

} // namespace content
