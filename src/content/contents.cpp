#include "contents.h"

namespace content {

void ContentsList::setText(QStringView text)
{
    QStringList lines;
    qsizetype from = 0;
    while (from < text.size()) {
        const qsizetype end = text.indexOf(u"\r\n", from);
        if (end < 0) {
            lines.append(text.mid(from).toString());
            break;
        }
        lines.append(text.mid(from, end - from).toString());
        from = end + 2;
    }
    m_lines = std::move(lines);
}

} // namespace content
