#include "rtfdocument.h"

#include "bookfont.h"
#include "rtfmarks.h"

#include "rtfpicture.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QImageReader>
#include <QTextBlockFormat>
#include <QTextDocument>
#include <QTextTable>
#include <QUrl>

#include <algorithm>

namespace richtext {

namespace {

// QTextDocument lengths are pixels at 96 dpi; RTF gives twips (1/1440 inch).
qreal pixels(int32_t twips)
{
    return twips / 15.0;
}

enum class Side : uint8_t { Neutral, Ltr, Rtl };

Side sideOf(char16_t c)
{
    if ((c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFE)
        || c == 0x200F)
        return Side::Rtl;
    if (c < 0x80)
        return ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') ? Side::Ltr : Side::Neutral;
    if (c == 0x200E || QChar::isLetter(c))
        return Side::Ltr;
    return Side::Neutral;
}

// Names word processors give Persian and Arabic fonts; documents name them
// without an Arabic charset now and then.
bool looksArabic(const QString &name)
{
    static const char *const Hints[] = {"arabic", "naskh",   "nazanin", "zar",      "lotus", "mitra",
                                        "yekan",  "titr",    "koodak",  "traffic",  "roya",  "yagut",
                                        "badr",   "compset", "homa",    "nastaliq", "kufi",  "thuluth",
                                        "farsi",  "persian", "iran"};
    const QString lower = name.toLower();
    if (lower.startsWith(u"b ") || lower.startsWith(u"ir "))
        return true;
    for (const char *h : Hints) {
        if (lower.contains(QLatin1StringView(h)))
            return true;
    }
    return false;
}

bool arabicCharset(int charset)
{
    return charset >= 178 && charset <= 180;
}

QTextBlockFormat qtBlockFormat(const BlockFormat &bf)
{
    QTextBlockFormat f;
    if (!bf.autoDirection)
        f.setLayoutDirection(bf.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    // \ql and \qr name the left and right edges in a paragraph of either
    // direction: word processors write a right-to-left paragraph set at its
    // right edge as \qr, and read \ql there as the left edge. Qt would
    // mirror a plain left or right in a right-to-left block, so the sides are
    // absolute. Plain text states no alignment and keeps to its leading edge.
    const Qt::Alignment side = bf.autoDirection ? Qt::Alignment() : Qt::AlignAbsolute;
    switch (bf.alignment) {
    case BlockFormat::Left:
        f.setAlignment(Qt::AlignLeft | side);
        break;
    case BlockFormat::Right:
        f.setAlignment(Qt::AlignRight | side);
        break;
    case BlockFormat::Center:
        f.setAlignment(Qt::AlignHCenter);
        break;
    case BlockFormat::Justify:
        f.setAlignment(Qt::AlignJustify);
        break;
    }
    // Qt's margins are the left and right ones in either direction.
    int32_t left = bf.leftIndent, right = bf.rightIndent;
    if (bf.leadingIndent)
        (bf.rightToLeft ? right : left) = *bf.leadingIndent;
    if (bf.trailingIndent)
        (bf.rightToLeft ? left : right) = *bf.trailingIndent;
    if (left > 0)
        f.setLeftMargin(pixels(left));
    if (right > 0)
        f.setRightMargin(pixels(right));
    if (bf.firstIndent != 0)
        f.setTextIndent(pixels(bf.firstIndent));
    if (bf.spaceBefore > 0)
        f.setTopMargin(pixels(bf.spaceBefore));
    if (bf.spaceAfter > 0)
        f.setBottomMargin(pixels(bf.spaceAfter));
    if (bf.lineSpacing > 0 && bf.lineMultiple)
        f.setLineHeight(bf.lineSpacing * 100.0 / 240.0, QTextBlockFormat::ProportionalHeight);
    else if (bf.lineSpacing > 0)
        f.setLineHeight(pixels(bf.lineSpacing), QTextBlockFormat::MinimumHeight);
    else if (bf.lineSpacing < 0)
        f.setLineHeight(pixels(-bf.lineSpacing), QTextBlockFormat::FixedHeight);
    if (bf.pageBreakBefore)
        f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    if (bf.keepLinesTogether)
        f.setProperty(KeepLinesTogether, true);
    if (bf.keepWithNext)
        f.setProperty(KeepWithNext, true);
    if (bf.noteSeparator) {
        f.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth,
                      QTextLength(QTextLength::PercentageLength, 30));
        f.setTopMargin(12);
    }
    return f;
}

} // namespace

DocumentBuilder::DocumentBuilder(QTextDocument &document)
    : m_document(document), m_editBlock(&document), m_cursor(&document), m_bookFamily(bookFontFamily())
{
    m_document.setUndoRedoEnabled(false);
    m_editBlock.beginEditBlock();
    m_document.setDefaultFont(bookFont(12));
}

DocumentBuilder::~DocumentBuilder()
{
    m_editBlock.endEditBlock();
}

void DocumentBuilder::begin(const RtfTables &tables)
{
    m_tables = &tables;
}

QString DocumentBuilder::family(int font, bool rtlScript)
{
    if (rtlScript)
        return m_bookFamily;
    if (auto it = m_families.constFind(font); it != m_families.cend())
        return *it;
    QString family = m_bookFamily;
    const FontEntry *fe = m_tables ? m_tables->font(font) : nullptr;
    if (fe && !arabicCharset(fe->charset) && !looksArabic(fe->name)) {
        if (!fe->name.isEmpty() && QFontDatabase::hasFamily(fe->name))
            family = fe->name;
        else if (fe->family == 's')
            family = QStringLiteral("sans-serif");
        else if (fe->family == 'm')
            family = QStringLiteral("monospace");
    }
    m_families.insert(font, family);
    return family;
}

bool DocumentBuilder::sameForBothScripts(const CharFormat &f)
{
    return f.font == f.assocFont && f.fontSize == f.assocSize
        && f.has(CharFormat::Bold) == f.has(CharFormat::AssocBold)
        && f.has(CharFormat::Italic) == f.has(CharFormat::AssocItalic);
}

std::optional<QColor> DocumentBuilder::color(int index) const
{
    // Index 0 and an entry without components are the automatic colour.
    if (!m_tables || index <= 0 || size_t(index) >= m_tables->colors.size())
        return std::nullopt;
    const Rgb &c = m_tables->colors[size_t(index)];
    if (c.automatic)
        return std::nullopt;
    return QColor(c.r, c.g, c.b);
}

const QTextCharFormat &DocumentBuilder::charFormat(const CharFormat &cf, bool rtl)
{
    const int side = rtl ? 1 : 0;
    if (m_lastFormat[side] == cf)
        return m_lastQt[side];
    QTextCharFormat q;
    q.setFontFamilies({family(rtl ? cf.assocFont : cf.font, rtl)});
    q.setFontPointSize((rtl ? cf.assocSize : cf.fontSize) / 2.0);
    if (rtl ? cf.has(CharFormat::AssocBold) : cf.has(CharFormat::Bold))
        q.setFontWeight(QFont::Bold);
    if (rtl ? cf.has(CharFormat::AssocItalic) : cf.has(CharFormat::Italic))
        q.setFontItalic(true);
    if (cf.has(CharFormat::Underline))
        q.setFontUnderline(true);
    if (cf.has(CharFormat::Strike))
        q.setFontStrikeOut(true);
    if (cf.has(CharFormat::Caps))
        q.setFontCapitalization(QFont::AllUppercase);
    if (cf.has(CharFormat::Superscript))
        q.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else if (cf.has(CharFormat::Subscript))
        q.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    const std::optional<QColor> foreground = color(cf.color);
    if (foreground)
        q.setForeground(*foreground);
    if (const std::optional<QColor> background = color(cf.highlight))
        q.setBackground(*background);
    // Only a link the program can open looks like one: a web address. Any
    // other target (a bookmark, a file) stays plain text.
    if (m_tables && cf.link >= 0 && size_t(cf.link) < m_tables->links.size()
        && rtf::isWebLink(m_tables->links[size_t(cf.link)])) {
        q.setAnchor(true);
        q.setAnchorHref(m_tables->links[size_t(cf.link)]);
        q.setFontUnderline(true);
        if (!foreground)
            q.setForeground(QColor(0, 0, 238));
    }
    if (cf.note != 0 && (cf.has(CharFormat::NoteMark) || cf.has(CharFormat::NoteText))) {
        q.setProperty(NoteKeyProperty, cf.note);
        if (cf.has(CharFormat::NoteMark))
            q.setProperty(NoteMarkProperty, true);
        if (cf.has(CharFormat::NoteText))
            q.setProperty(NoteTextProperty, true);
    }
    m_lastFormat[side] = cf;
    m_lastQt[side] = q;
    return m_lastQt[side];
}

void DocumentBuilder::text(QStringView text, const CharFormat &cf)
{
    if (cf.picture >= 0) {
        picture(cf);
        return;
    }
    // One format when both sides agree (the family depends on the script,
    // so also when the font is the book's font anyway).
    if (sameForBothScripts(cf) && family(cf.font, false) == m_bookFamily) {
        m_cursor.insertText(text.toString(), charFormat(cf, cf.has(CharFormat::RightToLeft)));
        return;
    }
    // Split the run into right-to-left and other script; neutral characters
    // (spaces, punctuation, Western digits) go with the script before them.
    const qsizetype n = text.size();
    Side current = Side::Neutral;
    for (qsizetype i = 0; i < n && current == Side::Neutral; ++i)
        current = sideOf(text[i].unicode());
    if (current == Side::Neutral)
        current = cf.has(CharFormat::RightToLeft) ? Side::Rtl : Side::Ltr;
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const Side s = sideOf(text[i].unicode());
        if (s == Side::Neutral || s == current)
            continue;
        m_cursor.insertText(text.sliced(start, i - start).toString(), charFormat(cf, current == Side::Rtl));
        start = i;
        current = s;
    }
    m_cursor.insertText(text.sliced(start).toString(), charFormat(cf, current == Side::Rtl));
}

void DocumentBuilder::picture(const CharFormat &cf)
{
    const Picture *p = m_tables && size_t(cf.picture) < m_tables->pictures.size()
        ? &m_tables->pictures[size_t(cf.picture)]
        : nullptr;
    QImage image;
    if (p) {
        QByteArray data = p->data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, p->format);
        // The header was checked; the allocation limit holds whatever the
        // rest of the bytes claim.
        reader.setAllocationLimit(int(rtf::PictureReader::MaxPixels * 4 / (1024 * 1024)) + 1);
        image = reader.read();
        // The part the file shows; beyond the picture's edges (a margin) it
        // is transparent, so the paper shows through.
        if (!image.isNull() && !p->shownPart.isNull()) {
            if (!image.rect().contains(p->shownPart))
                image.convertTo(QImage::Format_ARGB32_Premultiplied);
            image = image.copy(p->shownPart);
        }
    }
    // A picture whose data is damaged past its header keeps its place and
    // size, as an empty frame: the character positions are already counted.
    if (image.isNull()) {
        image = QImage(1, 1, QImage::Format_ARGB32);
        image.fill(QColor(0xE0, 0xE0, 0xE0));
    }
    const QString name = QStringLiteral("rtf-picture:%1").arg(cf.picture);
    m_document.addResource(QTextDocument::ImageResource, QUrl(name), image);
    QTextImageFormat f;
    f.merge(charFormat(cf, cf.has(CharFormat::RightToLeft)));
    f.setName(name);
    f.setWidth(p ? pixels(p->width) : 1);
    f.setHeight(p ? pixels(p->height) : 1);
    m_cursor.insertImage(f);
}

void DocumentBuilder::blockFormat(const BlockFormat &format)
{
    m_cursor.setBlockFormat(qtBlockFormat(format));
}

void DocumentBuilder::newBlock()
{
    m_cursor.insertBlock();
}

void DocumentBuilder::beginTable(int rows, int columns, const TableFormat &format)
{
    QTextTableFormat f;
    f.setBorder(format.borderless ? 0 : 1);
    f.setBorderStyle(format.borderless ? QTextFrameFormat::BorderStyle_None
                                       : QTextFrameFormat::BorderStyle_Solid);
    f.setBorderCollapse(true);
    f.setCellPadding(4);
    f.setCellSpacing(0);
    f.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    f.setLayoutDirection(format.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    // The layout places columns from the left in either direction: a
    // right-to-left table is entered into mirrored columns (PositionMap).
    m_mirrored = format.rightToLeft && columns > 1;
    m_columns = columns;
    if (m_mirrored)
        f.setProperty(MirroredColumnsProperty, true);
    const bool couplet = format.rightToLeft && format.borderless && rows == 1 && columns == 2;
    if (couplet)
        f.setProperty(CoupletProperty, true);
    // The columns as the file divides the table, in the order they are laid
    // out; the table as wide as the file says where the text is wide enough
    // (fitTables). A couplet's columns are fitted to its hemistichs instead.
    if (!couplet && format.columnWidths.size() == size_t(columns)) {
        int64_t total = 0;
        for (int32_t w : format.columnWidths)
            total += w;
        QList<QTextLength> shares;
        for (int32_t w : format.columnWidths)
            shares.push_back(QTextLength(QTextLength::PercentageLength, 100.0 * w / double(total)));
        if (m_mirrored)
            std::reverse(shares.begin(), shares.end());
        f.setColumnWidthConstraints(shares);
        f.setProperty(DeclaredWidthProperty, pixels(int32_t(std::min<int64_t>(total, INT32_MAX))));
        f.setAlignment(format.rightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    }
    m_table = m_cursor.insertTable(rows, columns, f);
}

void DocumentBuilder::beginCell(int row, int column, int rowSpan, int columnSpan)
{
    if (!m_table)
        return;
    if (m_mirrored)
        column = std::max(0, m_columns - column - std::max(columnSpan, 1));
    if (columnSpan > 1 || rowSpan > 1)
        m_table->mergeCells(row, column, rowSpan, columnSpan);
    m_cursor = m_table->cellAt(row, column).firstCursorPosition();
}

void DocumentBuilder::endTable()
{
    if (!m_table)
        return;
    m_cursor.setPosition(m_table->lastPosition() + 1);
    m_table = nullptr;
}

} // namespace richtext
