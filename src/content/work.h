#pragma once
// The hidden work window: the book's contents lines and the document used for
// whole-book printing. It is created at start-up and never shown.

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QWidget>

namespace richtext { class RichEdit; }

namespace content {

// The contents lines, one per chapter, decoded from code page 1256 for display.
// Lines are taken as they are: never split, trimmed or parsed.
class ContentsList {
public:
    // Replaces every line with the lines of `text`. Only CR LF ends a line;
    // a final empty line does not count.
    void setText(QStringView text);

    // The number of chapters for every consumer.
    int lineCount() const { return int(m_lines.size()); }
    // Line k, 1-based, without its line break.
    const QString &line(int k) const { return m_lines.at(k - 1); }
    const QStringList &lines() const { return m_lines; }

private:
    QStringList m_lines;
};

class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);

    // Stages "text1" of type "txt" into `scratchFile`, replaces the store with
    // it and deletes the file. Throws content::Failure; the store then keeps
    // its lines.
    void LoadContents(const QString &scratchFile);

    ContentsList ContentsStore;
    richtext::RichEdit *PrintDocument = nullptr;
};

extern TForm1 *Form1;

} // namespace content
