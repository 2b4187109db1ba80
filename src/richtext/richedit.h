#pragma once
// The rich-text control: a read-only view over a loaded chapter with the one
// position measure for find, selection and search hits.
//
// Loading keeps the character sequence (loadText) at once and builds the
// formatted document only when it is needed (the control is shown or painted,
// its document is asked for, or a selection must be shown), so a hidden control
// used for searching never pays for layout.

#include "find.h"
#include "positionmap.h"

#include <QByteArray>
#include <QMenu>
#include <QPointer>
#include <QString>
#include <QTextEdit>
#include <QTimer>

#include <exception>
#include <memory>

namespace richtext {

// The most characters a control shows. Qt lays a document out lazily, a
// screen first and the rest from a timer between events, but anything that
// needs a position far down (Ctrl+End, the scroll bar dragged to the end, a
// found word near the end) lays out everything before it at once: about 3
// million characters a second here, so a 40 MB chapter held the window for
// seconds. At this limit that stays near a third of a second, and the
// document and its layout near 100 MB; the largest chapter of the large
// test book has 124,000 characters.
inline constexpr qsizetype kShowLimit = 1'000'000;
// The most characters a control shows without a space or a line end between
// them. Where a line has nowhere to break, Qt's line breaking takes time that
// grows with the square root of the stretch for every character: 1,000,000
// characters in stretches of this length lay out in about 0.3 s, in one
// stretch in tens of seconds. No word of a real book comes near it.
inline constexpr qsizetype kLongestStretch = 1000;

// A chapter refused by a control that shows its text, for holding more
// characters than kShowLimit, or a stretch longer than kLongestStretch. The
// message says which and by how much.
class TooLongToShow : public std::exception {
public:
    enum What { Characters, Stretch };
    TooLongToShow(What what, qsizetype characters);
    const char *what() const noexcept override { return m_message.constData(); }

private:
    QByteArray m_message;
};

class RichEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit RichEdit(QWidget *parent = nullptr);
    ~RichEdit() override;

    // Replaces the whole content with the file: RTF, or plain text when the
    // file is not RTF. A file that cannot be read leaves the control empty.
    // A control that shows its text (all but setTextOnly ones) throws
    // TooLongToShow for more than kShowLimit characters, or a longer stretch
    // than kLongestStretch, and keeps what it held.
    void loadFromFile(const QString &path);
    void loadFromBytes(QByteArrayView bytes);
    // The same from `bytes`, which it takes without a copy; `bytes` gets
    // back the buffer the control held, to be filled again.
    void loadFromBuffer(QByteArray &bytes);
    void clearContent();

    // A control that is never shown and is read only for its text (the
    // search's): it takes chapters of any length.
    void setTextOnly(bool textOnly) { m_textOnly = textOnly; }

    // The character sequence positions refer to.
    const QString &text() const;
    int textLength() const;

    // Positions of text() and of the built document are the same except
    // inside right-to-left tables, which the document holds with their
    // cells in mirrored order: anything that reads the document by its own
    // positions (fragments, cursors) goes through these.
    int documentPosition(int position) const;
    int textPosition(int documentPosition) const;

    // The first hit of `what` within [from, from + length), forwards, as
    // find.h matches a typed word: the span of the book's own characters,
    // which may be longer or shorter than `what`. Not found, and for an empty
    // `what`: start -1.
    Match find(const QString &what, int from, int length) const;

    // Selection in character positions, clamped to [0, textLength()]. Set
    // while the document is not built, it is kept and applied once it is.
    int selStart() const;
    int selLength() const;
    void setSelStart(int start);   // collapses the selection at start
    void setSelLength(int length); // keeps the start
    void scrollCaret();            // brings the caret into view (on show if hidden)
    // The position at the start of the line at the top of the view, and a
    // scroll that puts the line of `position` there (as near as the end of
    // the text allows). Both build the document; a shown view only.
    int topPosition();
    void scrollToTop(int position);
    void copySelection(); // rich and plain text to the clipboard
    // The couplets the selection touches, or the one at the caret, as copy
    // gives them (copyText), with their numbers in the chapter (from 1) and
    // the poem's heading; an empty text where there is no couplet.
    struct Couplets {
        QString text;
        int first = 0, last = 0;
        QString heading;
    };
    Couplets selectedCouplets();

    // The built document (builds it on first use). Until then document() is
    // an empty stand-in: printing and anything else that reads the formatted
    // text goes through here.
    QTextDocument *formattedDocument();
    bool documentBuilt() const { return m_built; }

    // The text's size, as a factor of the sizes the chapter gives (1: as
    // given). Applies to the shown chapter and to every later one; positions
    // and the selection do not change, and the line at the top stays there.
    void setTextScale(double factor);
    double textScale() const { return m_textScale; }

    // Notes and links. Pointing at a note mark shows its note as a tool tip;
    // a click on a mark puts the caret at its note, a click on the note's
    // number puts it back at the mark. A click on a link (only web addresses
    // are links, see rtf::isWebLink) reports it through linkActivated.
    struct NoteTarget {
        int note = 0;        // the note's number, negative for an endnote; 0: none
        bool inText = false; // the note's own number, not the mark in the text
        bool operator==(const NoteTarget &) const = default;
    };
    // At a point of the viewport.
    NoteTarget noteAt(const QPoint &pos);
    // The character position of a note's mark in the text, or of the note
    // itself (its number, else its text's start); -1 when there is none.
    int notePosition(int note, bool inText);
    // The note's text, without its number; empty when there is none.
    QString noteText(int note);
    // Enter on a note's mark: with the caret before or right after a mark
    // (or a note's own number), goes where a click on it goes. False when the
    // caret is at no mark.
    bool followNoteAtCaret();
    // How long the paragraph a click or Enter lands on stays marked.
    static constexpr int kLandingMs = 1500;

    // The menu shown on a right click, in place of the standard one; not
    // owned. nullptr restores the standard menu.
    void setContextMenu(QMenu *menu) { m_contextMenu = menu; }
    QMenu *contextMenu() const { return m_contextMenu; }

signals:
    void linkActivated(const QString &url);
    // A click on a note mark (or on a note's number) is about to move the
    // caret to `to`; the way back hears of it first.
    void noteJump(int to);

protected:
    bool viewportEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    QMimeData *createMimeDataFromSelection() const override;

private:
    // Takes m_incoming as the new content; throws TooLongToShow first if it
    // is refused.
    void loaded();
    // Builds the document if it is not built; with `takeText`, the control's
    // text is then taken from it (it is the same text, read once).
    void ensureBuilt(bool takeText = false);
    // Makes `doc`, built from m_bytes, the control's document.
    void attach(std::unique_ptr<QTextDocument> doc, PositionMap map);
    void replaceDocument(QTextDocument *doc);
    QString noteToolTip(const QString &text) const;
    // Marks the paragraph at `position` for kLandingMs.
    void markLanding(int position);
    // Lays the couplets out for the viewport's width, keeping the selection
    // (shown, or still waiting to be).
    void fitToWidth(bool selectionShown = true);
    // The tables and couplets of `doc` fitted to `width`; true when couplets
    // changed shape.
    bool fitToWidth(QTextDocument &doc, int width) const;
    void showSelection();
    void applySelection();
    int clampPosition(qint64 position) const;
    // The selection as text positions [start, end).
    std::pair<int, int> selection() const;

    QString m_text;
    QByteArray m_bytes;    // the loaded file, kept until the document is built
    QByteArray m_incoming; // a file being loaded, until it is taken
    QString m_counted;     // its text, when it had to be counted
    bool m_textOnly = false;
    bool m_built = false;
    PositionMap m_map;   // of the built document
    int m_fitWidth = -1; // the width the couplets were laid out for
    bool m_scrollPending = false;
    int m_selStart = 0; // the selection while the document is not built
    int m_selLength = 0;
    double m_textScale = 1;
    // What the left button went down on: a click acts only if it comes up
    // on the same mark or link.
    NoteTarget m_pressedNote;
    QString m_pressedLink;
    QPoint m_pressPos;
    QPointer<QMenu> m_contextMenu;
    QTimer *m_landingTimer = nullptr;
};

} // namespace richtext
