#pragma once
// The rich-text control: a read-only view over a loaded chapter with the one
// position measure for find, selection and search hits.
//
// Loading keeps the character sequence (loadText) at once and builds the
// formatted document only when it is needed (the control is shown, printed or
// its document is asked for), so a hidden control used for searching never pays
// for layout.

#include <QString>
#include <QTextEdit>
#include <memory>

namespace richtext {

class RichEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit RichEdit(QWidget *parent = nullptr);
    ~RichEdit() override;

    // Replaces the whole content with the file: RTF, or plain text when the
    // file is not RTF. A file that cannot be read leaves the control empty.
    void loadFromFile(const QString &path);
    void loadFromBytes(QByteArrayView bytes);
    void clearContent();

    // The character sequence positions refer to.
    const QString &text() const;
    int textLength() const;

    // Case-sensitive, forwards, not whole-word, within [from, from + length),
    // with the yeh and kaf letter forms matching each other. -1 when absent.
    int find(const QString &what, int from, int length) const;

    int selStart() const;
    int selLength() const;
    void setSelStart(int start);    // collapses the selection at start
    void setSelLength(int length);  // keeps the start
    void scrollCaret();             // brings the caret into view
    void copySelection();           // rich and plain text to the clipboard

    // The built document (builds it on first use).
    QTextDocument *formattedDocument();
};

} // namespace richtext
