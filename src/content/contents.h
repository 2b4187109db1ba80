#pragma once
// The book's contents lines, one per chapter. The line count is the number of
// chapters for every consumer: the reader's list, the search and the print.

#include <QString>
#include <QStringList>
#include <QStringView>

namespace content {

// The contents lines, decoded from code page 1256 for display. Lines are taken
// as they are: never split, trimmed or parsed.
class ContentsList {
public:
    // Replaces every line with the lines of `text`. Only CR LF ends a line;
    // a final empty line does not count.
    void setText(QStringView text);

    int lineCount() const { return int(m_lines.size()); }
    // Line k, 1-based, without its line break.
    const QString &line(int k) const { return m_lines.at(k - 1); }
    const QStringList &lines() const { return m_lines; }

private:
    QStringList m_lines;
};

} // namespace content
