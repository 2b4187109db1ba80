#include "richedit.h"

#include "bookfont.h"
#include "couplets.h"
#include "positionmap.h"
#include "rtfdocument.h"
#include "rtfload.h"
#include "tablewidths.h"
#include "textscale.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace richtext {

namespace {

// The most characters of `text` in a row where a line cannot break.
qsizetype longestStretch(QStringView text)
{
    qsizetype longest = 0, run = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Spaces and line ends, the wide spaces (U+2000 to the zero-width
        // space), and a table's cell markers; tested without a call, as
        // nearly every character is a letter.
        const bool breaks = u <= u' '
            ? (u == u' ' || u == u'\t' || u == u'\n')
            : u >= 0x2000 && (u <= 0x200B || u == 0x2028 || u == 0x2029 || u == 0x3000 || isFrameMarker(u));
        run = breaks ? 0 : run + 1;
        longest = std::max(longest, run);
    }
    return longest;
}

// Reads the file at `path` into `bytes`, reusing its storage: a hidden control
// that reads chapter after chapter allocates only to grow. Sized by the file,
// and read on to its end should it have grown since. False when it cannot be
// opened or read, or is not a regular file (a FIFO cannot hold the open, nor
// a device feed it without end).
bool readWholeFile(const QString &path, QByteArray &bytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st { };
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    const qsizetype size = ok ? qsizetype(st.st_size) : 0;
    if (bytes.capacity() < size + 1)
        bytes = QByteArray(); // nothing to keep: no copy on growth
    bytes.resize(size + 1);   // one byte more, to see the end without another call
    qsizetype got = 0;
    while (ok) {
        if (got == bytes.size())
            bytes.resize(bytes.size() * 2);
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        got += n;
        if (got < bytes.size()) // a regular file reads short only at its end
            break;
    }
    ::close(fd);
    bytes.resize(got);
    return ok;
}

} // namespace

TooLongToShow::TooLongToShow(What what, qsizetype characters)
    : m_message((what == Characters
                     ? QStringLiteral("This chapter is too long to show: it holds %1 characters, "
                                      "and the reader shows at most %2")
                           .arg(characters)
                           .arg(kShowLimit)
                     : QStringLiteral("This chapter cannot be shown: it holds %1 characters "
                                      "without a space or a line end, and the reader shows at "
                                      "most %2")
                           .arg(characters)
                           .arg(kLongestStretch))
                    .toUtf8())
{ }

RichEdit::RichEdit(QWidget *parent) : QTextEdit(parent)
{
    setReadOnly(true);
    setLayoutDirection(Qt::RightToLeft);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setAcceptRichText(true);

    // The paper colour is the window's to give (app::paintPaper). A found
    // word is selected while the focus is elsewhere (the find box, the search
    // window): keep the selection as visible as with the focus.
    QPalette pal = palette();
    for (auto role : {QPalette::Highlight, QPalette::HighlightedText})
        pal.setBrush(QPalette::Inactive, role, pal.brush(QPalette::Active, role));
    setPalette(pal);
    // Pointing at marks and links changes the cursor without a button held.
    viewport()->setMouseTracking(true);
}

RichEdit::~RichEdit() = default;

void RichEdit::loadFromFile(const QString &path)
{
    if (!readWholeFile(path, m_incoming))
        m_incoming.resize(0);
    loaded();
}

void RichEdit::loadFromBytes(QByteArrayView bytes)
{
    m_incoming = bytes.toByteArray();
    loaded();
}

void RichEdit::loadFromBuffer(QByteArray &bytes)
{
    m_incoming.swap(bytes);
    loaded();
    bytes.swap(m_incoming);
}

void RichEdit::loaded()
{
    // A file this small cannot hold more characters than the limit (a
    // character takes at least a byte of RTF or text, generated list
    // numbers a few per paragraph), nor a stretch that lays out slowly
    // (this many characters in one take a tenth of a second). A larger one
    // is checked by its text before anything is replaced: a shown control
    // builds the document it needs anyway, still detached, and reads the
    // text from it; beyond kBuildFirst bytes, and in a hidden control, the
    // text is read alone, so that refusing a huge chapter costs a fraction
    // of building it.
    constexpr qsizetype kNeverTooLong = kShowLimit / 16;
    constexpr qsizetype kBuildFirst = qsizetype(4) << 20;
    const bool counted = !m_textOnly && m_incoming.size() > kNeverTooLong;
    std::unique_ptr<QTextDocument> doc;
    PositionMap map;
    if (counted) {
        if (isVisible() && m_incoming.size() <= kBuildFirst) {
            doc = loadDocument(m_incoming);
            map = PositionMap::of(*doc);
            m_counted = map.text(*doc);
        } else {
            loadTextInto(m_incoming, m_counted);
        }
        const qsizetype characters = m_counted.size();
        const qsizetype stretch = characters > kShowLimit ? 0 : longestStretch(m_counted);
        if (characters > kShowLimit || stretch > kLongestStretch) {
            // A refused chapter keeps no memory: it may be tens of megabytes.
            m_incoming = QByteArray();
            m_counted = QString();
            throw characters > kShowLimit ? TooLongToShow(TooLongToShow::Characters, characters)
                                          : TooLongToShow(TooLongToShow::Stretch, stretch);
        }
    }
    m_bytes.swap(m_incoming);
    m_incoming.resize(0);
    m_selStart = 0;
    m_selLength = 0;
    m_scrollPending = false;
    if (m_built) {
        // Drop the previous chapter's document now rather than keep it
        // around in a hidden control.
        replaceDocument(new QTextDocument(this));
        m_built = false;
        m_map = {};
    }
    // A shown control needs the document at once, and its text is the
    // document's; a hidden one (the search's) reads only the text.
    if (counted) {
        m_text.swap(m_counted);
        if (doc)
            attach(std::move(doc), std::move(map));
        else if (isVisible())
            ensureBuilt();
    } else if (isVisible()) {
        ensureBuilt(true);
    } else {
        loadTextInto(m_bytes, m_text);
    }
}

void RichEdit::clearContent()
{
    m_incoming.resize(0);
    loaded();
}

const QString &RichEdit::text() const
{
    return m_text;
}

int RichEdit::textLength() const
{
    return int(m_text.size());
}

int RichEdit::documentPosition(int position) const
{
    return m_map.toDocument(position);
}

int RichEdit::textPosition(int documentPosition) const
{
    return m_map.toText(documentPosition);
}

Match RichEdit::find(const QString &what, int from, int length) const
{
    return findText(m_text, what, from, length);
}

int RichEdit::clampPosition(qint64 position) const
{
    return int(std::clamp<qint64>(position, 0, m_text.size()));
}

std::pair<int, int> RichEdit::selection() const
{
    if (!m_built)
        return {m_selStart, m_selStart + m_selLength};
    const QTextCursor c = textCursor();
    return m_map.toTextSpan(c.selectionStart(), c.selectionEnd());
}

int RichEdit::selStart() const
{
    return selection().first;
}

int RichEdit::selLength() const
{
    const auto [start, end] = selection();
    return end - start;
}

void RichEdit::setSelStart(int start)
{
    m_selStart = clampPosition(start);
    m_selLength = 0;
    showSelection();
}

void RichEdit::setSelLength(int length)
{
    m_selStart = selStart();
    m_selLength = clampPosition(qint64(m_selStart) + std::max(length, 0)) - m_selStart;
    showSelection();
}

void RichEdit::showSelection()
{
    // A shown control shows the selection at once; a hidden one keeps it
    // until its document is built.
    if (isVisible())
        ensureBuilt();
    if (m_built)
        applySelection();
}

void RichEdit::applySelection()
{
    // The document's own length bounds the cursor even if it and the
    // sequence were ever to disagree.
    const int docEnd = std::max(0, document()->characterCount() - 1);
    const auto [from, to] = m_map.toDocumentSpan(m_selStart, m_selStart + m_selLength);
    const int start = std::min(from, docEnd);
    const int end = std::min(to, docEnd);
    QTextCursor c(document());
    c.setPosition(start);
    c.setPosition(end, QTextCursor::KeepAnchor);
    // Setting the cursor scrolls it just into view, to whichever edge is
    // nearer; scrolling is scrollCaret's, which needs to see where the caret
    // really lies to bring it to the upper third from above as from below.
    const int x = horizontalScrollBar()->value(), y = verticalScrollBar()->value();
    setTextCursor(c);
    horizontalScrollBar()->setValue(x);
    verticalScrollBar()->setValue(y);
}

void RichEdit::scrollCaret()
{
    if (!isVisible()) {
        // Layout needs the view's size; scroll once it is shown.
        m_scrollPending = true;
        return;
    }
    ensureBuilt();
    // A caret out of view (above or below), or in the lower third, is
    // brought to the upper third, so a found word shows with the lines
    // around it.
    const QRect caret = cursorRect();
    if (caret.top() < 0 || caret.bottom() > viewport()->height() * 2 / 3) {
        QScrollBar *bar = verticalScrollBar();
        bar->setValue(bar->value() + caret.center().y() - viewport()->height() / 3);
    }
    ensureCursorVisible();
}

void RichEdit::copySelection()
{
    ensureBuilt();
    if (!textCursor().hasSelection())
        return;
    QGuiApplication::clipboard()->setMimeData(createMimeDataFromSelection());
}

QMimeData *RichEdit::createMimeDataFromSelection() const
{
    const QTextDocumentFragment fragment(textCursor());
    auto *mime = new QMimeData;
    mime->setHtml(fragment.toHtml());
    // The plain text from the text's own order (a couplet's first hemistich
    // first), without the note marks, a hemistich to a line; a picture's
    // object character is no text.
    const auto [start, end] = selection();
    mime->setText(
        copyText(QStringView(m_text).sliced(start, end - start)).remove(QChar::ObjectReplacementCharacter));
    return mime;
}

RichEdit::Couplets RichEdit::selectedCouplets()
{
    ensureBuilt();
    const auto [start, end] = selection();
    const std::vector<CoupletSpan> spans = coupletSpans(*document());
    Couplets out;
    for (size_t i = 0; i < spans.size(); ++i) {
        const bool touched = start == end ? (start >= spans[i].start && start < spans[i].end)
                                          : (start < spans[i].end && end > spans[i].start);
        if (!touched)
            continue;
        if (out.first == 0)
            out.first = int(i) + 1;
        out.last = int(i) + 1;
    }
    if (out.first == 0)
        return out;
    const int from = spans[size_t(out.first - 1)].start, to = spans[size_t(out.last - 1)].end;
    out.text = copyText(QStringView(m_text).sliced(from, to - from)).trimmed();
    out.heading = poemHeading(*document());
    return out;
}

QTextDocument *RichEdit::formattedDocument()
{
    ensureBuilt();
    return document();
}

void RichEdit::ensureBuilt(bool takeText)
{
    if (m_built)
        return;
    std::unique_ptr<QTextDocument> doc = loadDocument(m_bytes);
    PositionMap map = PositionMap::of(*doc);
    if (takeText)
        m_text = map.text(*doc);
    attach(std::move(doc), std::move(map));
}

void RichEdit::attach(std::unique_ptr<QTextDocument> doc, PositionMap map)
{
    m_map = std::move(map);
    doc->setParent(this);
    // The control's font is the default for text the file gives no font (a
    // plain-text chapter), as it would be for text set through the control.
    if (testAttribute(Qt::WA_SetFont))
        doc->setDefaultFont(font());
    if (m_textScale != 1)
        scaleText(*doc, m_textScale);
    m_built = true;
    m_bytes = QByteArray();
    // A page size of zero keeps the document from being laid out when the
    // control takes it, before it has given the document its width: the
    // first screen would otherwise be laid out, and shaped, twice.
    doc->setPageSize(QSizeF(0, 0));
    // Fitted while still detached, and so never laid out: fitted after, the
    // document would be laid out once by the control and again for the fit.
    // The selection waits in m_selStart and m_selLength until the couplets
    // have their shape.
    m_fitWidth = viewport()->width();
    if (fitToWidth(*doc, m_fitWidth))
        m_map = PositionMap::of(*doc);
    replaceDocument(doc.release());
    applySelection();
}

void RichEdit::fitToWidth(bool selectionShown)
{
    const int width = viewport()->width();
    if (!m_built || width == m_fitWidth)
        return;
    m_fitWidth = width;
    if (selectionShown) {
        const auto [start, end] = selection();
        m_selStart = start;
        m_selLength = end - start;
    }
    if (!fitToWidth(*document(), width))
        return;
    // The couplets changed shape: the document's positions inside them
    // moved, the text's did not.
    m_map = PositionMap::of(*document());
    if (selectionShown)
        applySelection();
}

bool RichEdit::fitToWidth(QTextDocument &doc, int width) const
{
    fitTables(doc, width, m_textScale);
    return fitCouplets(doc, width);
}

void RichEdit::resizeEvent(QResizeEvent *event)
{
    QTextEdit::resizeEvent(event);
    fitToWidth();
}

void RichEdit::setTextScale(double factor)
{
    if (factor <= 0 || factor == m_textScale)
        return;
    m_textScale = factor;
    if (!m_built)
        return;
    const int top = topPosition();
    // Without a page size the document is not laid out while its sizes
    // change and its couplets are fitted, each of which would otherwise
    // lay it out again: it is laid out once, at the end.
    QTextDocument *doc = document();
    const QSizeF page = doc->pageSize();
    doc->setPageSize(QSizeF(0, 0));
    scaleText(*doc, factor);
    // The couplets are measured again at the new size.
    m_fitWidth = -1;
    fitToWidth();
    doc->setPageSize(page);
    // The layout reports its new size only from a timer once done; the
    // scroll bar takes it now, before the line at the top is put back.
    if (QAbstractTextDocumentLayout *layout = doc->documentLayout(); !page.isNull())
        emit layout->documentSizeChanged(layout->documentSize());
    // The line that was at the top stays at the top.
    scrollToTop(top);
}

int RichEdit::topPosition()
{
    ensureBuilt();
    // Just inside the view: at its very edge the line above the top one,
    // whose spacing ends there, may be taken.
    return textPosition(cursorForPosition(QPoint(viewport()->width() / 2, 2)).position());
}

void RichEdit::scrollToTop(int position)
{
    ensureBuilt();
    QTextCursor c(document());
    c.setPosition(documentPosition(clampPosition(position)));
    QScrollBar *bar = verticalScrollBar();
    bar->setValue(bar->value() + cursorRect(c).top());
}

void RichEdit::wheelEvent(QWheelEvent *event)
{
    // Ctrl+wheel would zoom only the default font, which the chapter's own
    // sizes override; the text size is the window's to set (setTextScale).
    if (event->modifiers() & Qt::ControlModifier) {
        event->ignore();
        return;
    }
    QTextEdit::wheelEvent(event);
}

void RichEdit::replaceDocument(QTextDocument *doc)
{
    // The control deletes the document it made itself; ours it leaves alone.
    QPointer<QTextDocument> old = document();
    // Tints on the old text (a search's hits) go with it: the control would
    // otherwise repaint them through cursors of a deleted document.
    setExtraSelections({});
    setDocument(doc);
    setUndoRedoEnabled(false);
    if (old && old->parent() == this)
        delete old;
}

namespace {

// Every fragment of the document, in order, until `visit` returns true.
template <class Visit>
void forEachFragment(const QTextDocument &doc, Visit visit)
{
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (visit(it.fragment()))
                return;
        }
    }
}

} // namespace

RichEdit::NoteTarget RichEdit::noteAt(const QPoint &pos)
{
    ensureBuilt();
    // Viewport to document: the view scrolls only vertically.
    const QPointF at(pos.x(), pos.y() + verticalScrollBar()->value());
    const QTextFormat format = document()->documentLayout()->formatAt(at);
    if (!format.boolProperty(NoteMarkProperty))
        return {};
    return {format.intProperty(NoteKeyProperty), format.boolProperty(NoteTextProperty)};
}

int RichEdit::notePosition(int note, bool inText)
{
    if (note == 0)
        return -1;
    ensureBuilt();
    int position = -1, textStart = -1;
    forEachFragment(*document(), [&](const QTextFragment &fragment) {
        const QTextCharFormat f = fragment.charFormat();
        if (f.intProperty(NoteKeyProperty) != note || f.boolProperty(NoteTextProperty) != inText)
            return false;
        if (textStart < 0)
            textStart = fragment.position();
        if (!f.boolProperty(NoteMarkProperty))
            return false;
        position = fragment.position();
        return true;
    });
    return textPosition(position >= 0 ? position : textStart);
}

QString RichEdit::noteText(int note)
{
    if (note == 0)
        return {};
    ensureBuilt();
    QString text;
    bool inNote = false;
    forEachFragment(*document(), [&](const QTextFragment &fragment) {
        const QTextCharFormat f = fragment.charFormat();
        if (f.intProperty(NoteKeyProperty) != note || !f.boolProperty(NoteTextProperty))
            return inNote; // a note's text is one stretch: done once past it
        if (inNote && !text.isEmpty() && fragment.position() > 0
            && document()->characterAt(fragment.position() - 1) == QChar::ParagraphSeparator)
            text += u'\n';
        inNote = true;
        if (!f.boolProperty(NoteMarkProperty))
            text += fragment.text();
        return false;
    });
    text.replace(QChar::LineSeparator, u'\n');
    return text.trimmed();
}

QString RichEdit::noteToolTip(const QString &text) const
{
    // As rich text in the book's typeface, the note's own characters escaped.
    // A note of more than a line's worth is wrapped at about 40 em, so its
    // two lines (a couplet's translation) show as two lines, not as a
    // narrow column.
    const double em = 13 * m_textScale;
    const QString body = Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
    const QString font =
        QStringLiteral("font-family:'%1'; font-size:%2px").arg(bookFontFamily()).arg(qRound(em));
    if (text.size() <= 60)
        return QStringLiteral("<div style=\"%1\">%2</div>").arg(font, body);
    return QStringLiteral("<table width=\"%1\"><tr><td style=\"%2\">%3</td></tr></table>")
        .arg(qRound(40 * em))
        .arg(font, body);
}

namespace {

// bool: the tint of the paragraph a note's click or Enter landed on.
constexpr int LandingProperty = QTextFormat::UserProperty + 0x4830;

// The tints other than the landing's (a search's hits), which it leaves alone.
QList<QTextEdit::ExtraSelection> withoutLanding(QList<QTextEdit::ExtraSelection> tints)
{
    tints.removeIf([](const QTextEdit::ExtraSelection &t) { return t.format.boolProperty(LandingProperty); });
    return tints;
}

} // namespace

void RichEdit::markLanding(int position)
{
    // The paragraph landed on is tinted for a moment, so the eye finds it.
    const QTextBlock block = document()->findBlock(documentPosition(position));
    if (!block.isValid())
        return;
    QTextEdit::ExtraSelection landing;
    landing.cursor = QTextCursor(block);
    landing.cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    landing.format.setBackground(QColor(0xF0, 0xD8, 0x8A));
    landing.format.setProperty(LandingProperty, true);
    setExtraSelections(withoutLanding(extraSelections()) << landing);
    if (!m_landingTimer) {
        m_landingTimer = new QTimer(this);
        m_landingTimer->setSingleShot(true);
        connect(m_landingTimer, &QTimer::timeout, this,
                [this] { setExtraSelections(withoutLanding(extraSelections())); });
    }
    m_landingTimer->start(kLandingMs);
}

bool RichEdit::followNoteAtCaret()
{
    if (!m_built)
        return false;
    // The mark the caret stands before, or right after.
    const int caret = selStart();
    for (const int at : {caret, caret - 1}) {
        if (at < 0 || at >= textLength() || m_text.at(at) != QChar(NoteMarkChar))
            continue;
        QTextCursor c(document());
        c.setPosition(documentPosition(at) + 1);
        const QTextCharFormat f = c.charFormat();
        const NoteTarget target{f.intProperty(NoteKeyProperty), f.boolProperty(NoteTextProperty)};
        if (target.note == 0)
            continue;
        const int to = notePosition(target.note, !target.inText);
        if (to < 0)
            return false;
        setSelStart(to);
        scrollCaret();
        markLanding(to);
        return true;
    }
    return false;
}

bool RichEdit::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const NoteTarget target = noteAt(help->pos());
        // A mark shows its note; a link shows where it leads.
        const QString text =
            target.note != 0 ? (target.inText ? QString() : noteText(target.note)) : anchorAt(help->pos());
        if (text.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), noteToolTip(text), viewport());
        }
        return true;
    }
    return QTextEdit::viewportEvent(event);
}

void RichEdit::mousePressEvent(QMouseEvent *event)
{
    m_pressedNote = {};
    m_pressedLink.clear();
    if (event->button() == Qt::LeftButton) {
        m_pressPos = event->position().toPoint();
        m_pressedNote = noteAt(m_pressPos);
        m_pressedLink = anchorAt(m_pressPos);
    }
    QTextEdit::mousePressEvent(event);
}

void RichEdit::mouseMoveEvent(QMouseEvent *event)
{
    QTextEdit::mouseMoveEvent(event);
    const QPoint pos = event->position().toPoint();
    const bool live = noteAt(pos).note != 0 || !anchorAt(pos).isEmpty();
    viewport()->setCursor(live ? Qt::PointingHandCursor : Qt::IBeamCursor);
}

void RichEdit::mouseReleaseEvent(QMouseEvent *event)
{
    QTextEdit::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const NoteTarget pressed = std::exchange(m_pressedNote, {});
    const QString link = std::exchange(m_pressedLink, {});
    const QPoint pos = event->position().toPoint();
    // A drag selects; only a click where the button went down acts.
    if ((pos - m_pressPos).manhattanLength() >= QApplication::startDragDistance())
        return;
    if (pressed.note != 0 && noteAt(pos) == pressed) {
        const int to = notePosition(pressed.note, !pressed.inText);
        if (to >= 0) {
            emit noteJump(to);
            setSelStart(to);
            scrollCaret();
            markLanding(to);
        }
        return;
    }
    if (!link.isEmpty() && anchorAt(pos) == link)
        emit linkActivated(link);
}

void RichEdit::changeEvent(QEvent *event)
{
    QTextEdit::changeEvent(event);
    // setReadOnly(true) leaves only mouse selection; keyboard selection gives
    // the view a caret, so the reader can move and select with the keys and
    // copy with Ctrl+C.
    if (event->type() == QEvent::ReadOnlyChange && isReadOnly())
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

void RichEdit::showEvent(QShowEvent *event)
{
    ensureBuilt();
    QTextEdit::showEvent(event);
    if (m_scrollPending) {
        m_scrollPending = false;
        // After the show the viewport has its final size.
        QTimer::singleShot(0, this, [this] { scrollCaret(); });
        scrollCaret();
    }
}

void RichEdit::paintEvent(QPaintEvent *event)
{
    // A widget rendered without being shown (QWidget::render) still paints.
    ensureBuilt();
    QTextEdit::paintEvent(event);
}

void RichEdit::contextMenuEvent(QContextMenuEvent *event)
{
    if (!m_contextMenu) {
        QTextEdit::contextMenuEvent(event);
        return;
    }
    m_contextMenu->exec(event->globalPos());
    event->accept();
}

} // namespace richtext
