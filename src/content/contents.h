#pragma once
// The book's contents lines, one per chapter. The line count is the number of
// chapters for every consumer: the reader's list, the search and the print.

#include <QString>
#include <QStringList>
#include <QStringView>

namespace content {

class Package;

// The contents lines, decoded from code page 1256 for display. Lines are taken
// as they are: never split, trimmed or parsed, only held to two limits.
class ContentsList {
public:
    // A line is a chapter's title; the Divan's longest is under a hundred
    // characters. A list without line ends (tens of megabytes on one line)
    // made every list that shows the line lay it out whole: the main menu
    // took 21 s to appear and the reader 71 s to open. A longer line is cut
    // here, and an ellipsis says so.
    static constexpr qsizetype kLineLimit = 4096;

    // Replaces every line with the lines of `text`. Only CR LF ends a line;
    // a final empty line does not count. Lines past `chapters` name no
    // chapter the book has (millions of short lines would each become an
    // entry of the reader's list and a title of the search), so the list
    // ends at the last chapter.
    void setText(QStringView text, int chapters);

    int lineCount() const { return int(m_lines.size()); }
    // Line k, 1-based, without its line break.
    const QString &line(int k) const { return m_lines.at(k - 1); }
    const QStringList &lines() const { return m_lines; }

private:
    QStringList m_lines;
};

// The number of the book's last chapter: the highest n of its resources
// "trial"+n of type "rtf" (0 when it has none).
int lastChapter(const Package &package);

} // namespace content
