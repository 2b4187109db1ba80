#include "rtfwriter.h"

#include "richtext/codepage.h"

#include <QHash>
#include <stdexcept>
#include <utility>

namespace book {

namespace {

// Word processors wrap their RTF output; readers ignore the line breaks.
constexpr qsizetype lineWidth = 200;

// Fonts: f0 Latin body (footnotes, links), f1 the Arabic-charset body font.
const char header[] =
    "{\\rtf1\\adeflang1025\\ansi\\ansicpg1256\\uc1\\adeff1\\deff0\\stshfdbch0\\stshfloch0\\stshfhich0\\stshfbi1"
    "\\deflang1033\\deflangfe1033\\themelang1033\\themelangfe0\\themelangcs1065"
    "{\\fonttbl{\\f0\\froman\\fcharset0\\fprq2{\\*\\panose 02020603050405020304}Times New Roman;}\r\n"
    "{\\f1\\fnil\\fcharset178\\fprq2{\\*\\panose 00000400000000000000}B Zar;}\r\n"
    "{\\f2\\froman\\fcharset178\\fprq2 Times New Roman (Arabic);}}\r\n"
    "{\\colortbl;\\red0\\green0\\blue0;\\red0\\green0\\blue255;\\red128\\green0\\blue0;}\r\n"
    "{\\stylesheet{\\qj \\li0\\ri0\\widctlpar\\rtlpar\\wrapdefault\\aspalpha\\aspnum\\faauto\\adjustright\\rin0\\lin0\\itap0 "
    "\\rtlch\\fcs1 \\af1\\afs28\\alang1065 \\ltrch\\fcs0 \\f1\\fs28\\lang1033\\langfe1033\\cgrid\\langnp1033\\langfenp1033 "
    "\\snext0 \\sqformat \\spriority0 Normal;}\r\n"
    "{\\*\\cs10 \\additive \\ssemihidden \\sunhideused \\spriority1 Default Paragraph Font;}\r\n"
    "{\\s15\\ql \\li0\\ri0\\widctlpar\\ltrpar\\wrapdefault\\aspalpha\\aspnum\\faauto\\adjustright\\rin0\\lin0\\itap0 "
    "\\rtlch\\fcs1 \\af0\\afs20\\alang1025 \\ltrch\\fcs0 \\f0\\fs20\\lang1033\\langfe1033\\cgrid\\langnp1033\\langfenp1033 "
    "\\sbasedon0 \\snext15 \\ssemihidden \\sunhideused footnote text;}\r\n"
    "{\\*\\cs17 \\additive \\rtlch\\fcs1 \\af0 \\ltrch\\fcs0 \\super \\sbasedon10 \\ssemihidden \\sunhideused footnote reference;}\r\n"
    "{\\*\\cs18 \\additive \\rtlch\\fcs1 \\af0 \\ltrch\\fcs0 \\ul\\cf2 \\sbasedon10 \\sunhideused Hyperlink;}}\r\n";

const char layout[] =
    "\\paperw11906\\paperh16838\\margl1800\\margr1800\\margt1440\\margb1440\\gutter0\\rtlgutter\\ltrsect \r\n"
    "\\widowctrl\\ftnbj\\aenddoc\\ftnrstcont\\aftnrstcont\\ftnnar\\aftnnrlc\\formshade\\horzdoc\\dgmargin"
    "\\dghspace180\\dgvspace180\\dghorigin1800\\dgvorigin1440\\dghshow1\\dgvshow1\\jexpand\\viewkind1\\viewscale100"
    "\\splytwnine\\ftnlytwnine\\htmautsp\\nolnhtadjtbl\\useltbaln\\alntblind\\lytcalctblwd\\lyttblrtgr\\lnbrkrule"
    "\\nobrkwrptbl\\snaptogridincell\\allowfieldendsel\\wrppunct\\asianbrkrule\\rsidroot6029433\\rtldoc \r\n"
    "{\\*\\ftnsep \\ltrpar \\pard\\plain \\ltrpar\\ql \\li0\\ri0\\widctlpar\\wrapdefault\\aspalpha\\aspnum\\faauto"
    "\\adjustright\\rin0\\lin0\\itap0 \\rtlch\\fcs1 \\af0\\afs20 \\ltrch\\fcs0 \\fs20 {\\rtlch\\fcs1 \\af0 \\ltrch\\fcs0 "
    "\\chftnsep \\par }}\r\n"
    "{\\*\\ftnsepc \\ltrpar \\pard\\plain \\ltrpar\\ql \\li0\\ri0\\widctlpar\\wrapdefault\\aspalpha\\aspnum\\faauto"
    "\\adjustright\\rin0\\lin0\\itap0 \\rtlch\\fcs1 \\af0\\afs20 \\ltrch\\fcs0 \\fs20 {\\rtlch\\fcs1 \\af0 \\ltrch\\fcs0 "
    "\\chftnsepc \\par }}\r\n"
    "\\ltrpar \\sectd \\rtlsect\\linex0\\headery708\\footery708\\colsx708\\endnhere\\sectlinegrid360\\sectdefaultcl"
    "\\sftnbj \r\n";

// The reader's code page 1256 table, turned round.
const QHash<char16_t, int> &cp1256Bytes()
{
    static const QHash<char16_t, int> bytes = [] {
        const richtext::CodePage cp(1256);
        QHash<char16_t, int> table;
        for (int b = 0x80; b < 0x100; ++b)
            if (const char16_t c = cp.single(static_cast<unsigned char>(b)); c != u'\uFFFD')
                table.insert(c, b);
        return table;
    }();
    return bytes;
}

// Fallback byte for \uN where the code page lacks the character: the form
// older documents of the code page typed instead (hamza above as a hamza,
// Farsi yeh as the Arabic yeh).
int fallbackByte(char16_t c)
{
    switch (c) {
    case u'\u0654':
        return 0xC1;
    case u'\u06CC':
        return 0xED;
    default:
        // Persian digits as the code page's own, which it shapes by context.
        if (c >= u'\u06F0' && c <= u'\u06F9')
            return '0' + (c - u'\u06F0');
        return '?';
    }
}

// The byte the code page itself has for the character, or -1.
int nativeByte(char16_t c)
{
    if (c < 0x80)
        return c;
    return cp1256Bytes().value(c, -1);
}

bool isArabicScript(char16_t c)
{
    return (c >= 0x0600 && c <= 0x06FF) || c == 0x200C || (c >= 0xFB50 && c <= 0xFEFF);
}

bool isLatinLetter(char16_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c <= 0x24F);
}

QByteArray hex(int b)
{
    static const char digits[] = "0123456789abcdef";
    QByteArray s("\\'");
    s += digits[b >> 4];
    s += digits[b & 15];
    return s;
}

} // namespace

int cp1256Byte(char16_t c)
{
    if (c == u'\u06CC')
        return 0xED;
    return nativeByte(c);
}

QByteArray toCp1256(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (QChar ch : text) {
        const int b = cp1256Byte(ch.unicode());
        if (b < 0)
            throw std::runtime_error(QStringLiteral("U+%1 is not in code page 1256 (in \"%2\")")
                                         .arg(ch.unicode(), 4, 16, QLatin1Char('0'))
                                         .arg(text)
                                         .toStdString());
        out += char(b);
    }
    return out;
}

// Revision sessions a long-edited document carries.
constexpr unsigned revisionIds[] = {6029433, 2425942, 8653131, 13005619, 4542037, 11934271, 730113, 15602458};
constexpr unsigned revisionCount = sizeof revisionIds / sizeof revisionIds[0];

RtfWriter::RtfWriter(const QString &title, Dialect dialect) : m_dialect(dialect)
{
    m_out = header;
    if (m_dialect == Dialect::Word) {
        QByteArray table = "{\\*\\rsidtbl ";
        for (const unsigned id : revisionIds)
            table += "\\rsid" + QByteArray::number(id);
        m_out += table + "}\r\n";
    }
    m_lineStart = m_out.size();
    raw("{\\info{\\title ");
    text(title);
    raw("}{\\author Hafez}{\\operator Hafez}{\\creatim\\yr2026\\mo12\\dy21\\hr9\\min0}"
        "{\\version1}{\\edmins0}{\\nofpages1}}\r\n");
    m_lineStart = m_out.size();
    m_out += layout;
    m_lineStart = m_out.size();
}

QByteArray RtfWriter::revision(const char *word)
{
    if (m_dialect != Dialect::Word)
        return {};
    const unsigned id = revisionIds[m_revision++ % revisionCount];
    return QByteArray(word) + QByteArray::number(id);
}

void RtfWriter::raw(const QByteArray &bytes)
{
    if (m_out.size() - m_lineStart > lineWidth && !bytes.isEmpty()
        && (bytes[0] == '\\' || bytes[0] == '{' || bytes[0] == '}')) {
        m_out += "\r\n";
        m_lineStart = m_out.size();
    }
    m_out += bytes;
    const qsizetype nl = bytes.lastIndexOf('\n');
    if (nl >= 0)
        m_lineStart = m_out.size() - bytes.size() + nl + 1;
}

void RtfWriter::text(const QString &s)
{
    for (QChar ch : s) {
        const char16_t c = ch.unicode();
        if (c == '\\' || c == '{' || c == '}') {
            raw(QByteArray(1, '\\') + char(c));
        } else if (c == '\t') {
            raw("\\tab ");
        } else if (c >= 0x20 && c < 0x80) {
            m_out += char(c);
        } else if (const int b = nativeByte(c); b >= 0x80) {
            raw(hex(b));
        } else {
            // \uN takes a signed 16-bit value; the header's \uc1 says one
            // fallback byte follows, for readers without Unicode.
            raw("\\u" + QByteArray::number(int(static_cast<int16_t>(c))) + hex(fallbackByte(c)));
        }
    }
}

void RtfWriter::paragraphStart(const char *alignment, int spaceBefore, int spaceAfter, bool rtl,
                               const char *keep)
{
    QByteArray p = rtl ? "\\pard\\plain \\rtlpar" : "\\pard\\plain \\ltrpar";
    p += alignment;
    p += " \\li0\\ri0\\sb" + QByteArray::number(spaceBefore) + "\\sa" + QByteArray::number(spaceAfter);
    p += keep;
    if (std::exchange(m_outlineNext, false))
        p += "\\outlinelevel1";
    p += "\\widctlpar\\wrapdefault\\aspalpha\\aspnum\\faauto\\adjustright\\rin0\\lin0\\itap0";
    p += revision("\\pararsid") + " ";
    p += rtl
        ? "\\rtlch\\fcs1 \\af1\\afs28\\alang1065 \\ltrch\\fcs0 \\f1\\fs28\\lang1065\\langfe1033\\langnp1065\\langfenp1033 "
        : "\\rtlch\\fcs1 \\af0\\afs24\\alang1025 \\ltrch\\fcs0 \\f0\\fs24\\lang1033\\langfe1033\\langnp1033\\langfenp1033 ";
    raw(p);
}

void RtfWriter::run(const QString &s, Dir dir, int halfPoints, bool bold)
{
    const QByteArray size = QByteArray::number(halfPoints);
    // The run's own direction comes last, as its properties are the ones in force.
    const QByteArray ids = revision("\\insrsid") + revision("\\charrsid");
    if (dir == Dir::Rtl)
        raw("{\\ltrch\\fcs0 " + QByteArray(bold ? "\\b" : "") + "\\f1\\fs" + size
            + "\\lang1065 \\rtlch\\fcs1 " + QByteArray(bold ? "\\ab" : "") + "\\af1\\afs" + size
            + "\\alang1065" + ids + " ");
    else
        raw("{\\rtlch\\fcs1 " + QByteArray(bold ? "\\ab" : "") + "\\af0\\afs" + size + " \\ltrch\\fcs0 "
            + QByteArray(bold ? "\\b" : "") + "\\f0\\fs" + size + "\\lang1033" + ids + " ");
    text(s);
    raw("}");
}

// Splits mixed text into runs by script; spaces, digits and punctuation stay
// with the run they stand in. In the Word dialect a run is also cut after
// every one to four words, where a revision session would begin.
void RtfWriter::runs(const QString &s, Dir base, int halfPoints, bool bold)
{
    if (m_dialect == Dialect::Word) {
        qsizetype start = 0;
        int words = 0;
        for (qsizetype i = 0; i < s.size(); ++i) {
            if (s[i] != u' ' || ++words < int(1 + m_revision % 4))
                continue;
            scriptRuns(s.mid(start, i + 1 - start), base, halfPoints, bold);
            start = i + 1;
            words = 0;
        }
        if (start < s.size())
            scriptRuns(s.mid(start), base, halfPoints, bold);
        return;
    }
    scriptRuns(s, base, halfPoints, bold);
}

void RtfWriter::scriptRuns(const QString &s, Dir base, int halfPoints, bool bold)
{
    Dir current = base;
    qsizetype start = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        const Dir d = isArabicScript(c) ? Dir::Rtl : isLatinLetter(c) ? Dir::Ltr : current;
        if (d != current) {
            if (i > start)
                run(s.mid(start, i - start), current, halfPoints, bold);
            start = i;
            current = d;
        }
    }
    if (s.size() > start)
        run(s.mid(start), current, halfPoints, bold);
}

void RtfWriter::heading(const QString &s)
{
    raw("{");
    paragraphStart("\\qc", 480, 480, true, "\\keepn");
    runs(s, Dir::Rtl, 56, true);
    paragraphEnd();
}

void RtfWriter::title(const QString &s, bool pageBreakBefore)
{
    raw("{");
    paragraphStart("\\qc", 240, 360, true, "\\keepn");
    if (pageBreakBefore)
        raw("{\\ltrch\\fcs0 \\f1 \\rtlch\\fcs1 \\af1 \\page }");
    runs(s, Dir::Rtl, 36, true);
    paragraphEnd();
}

void RtfWriter::couplet(const QString &fa1, const QString &fa2, const QString &note1, const QString &note2)
{
    // A couplet is a row of its own borderless right-to-left table of two
    // cells, as publishers set a Divan in a word processor: the first
    // hemistich in the right-hand cell, the second in the left, each
    // justified to its cell. A reader that knows couplets sizes the columns
    // from the poem's longest hemistich and stacks a couplet its columns
    // cannot hold; any other shows two equal columns. The empty paragraph
    // after the row keeps each couplet a table of its own and gives the
    // space between couplets. The row says no more than that: the search
    // reads every byte of it, couplet after couplet.
    raw("\\trowd\\rtlrow\\trgaph283\\cellx4153\\cellx8306 ");
    const char *cell = "\\pard\\rtlpar\\qj\\intbl ";
    raw(cell);
    // The first hemistich is the poem's entry in the outline, if it is to be.
    if (std::exchange(m_outlineNext, false))
        raw("\\outlinelevel1 ");
    runs(fa1, Dir::Rtl, 28);
    raw("\\cell ");
    raw(cell);
    runs(fa2, Dir::Rtl, 28);
    if (!note1.isEmpty() || !note2.isEmpty())
        footnote(note1, note2);
    raw("\\cell \\row \r\n{\\pard\\rtlpar\\fs16\\afs16\\par}\r\n");
}

void RtfWriter::paragraphEnd()
{
    // Word ends a paragraph with its mark in a run of its own.
    if (m_dialect == Dialect::Word)
        raw("{\\rtlch\\fcs1 \\af1\\afs28 \\ltrch\\fcs0 \\f1\\fs28" + revision("\\insrsid") + " \\par }}\r\n");
    else
        raw("\\par }\r\n");
}

void RtfWriter::footnote(const QString &note1, const QString &note2)
{
    raw("{\\ltrch\\fcs0 \\cs17\\super\\f1\\fs28 \\rtlch\\fcs1 \\af1\\afs28 \\chftn {\\footnote \\ltrpar \\pard\\plain "
        "\\ltrpar\\s15\\ql \\li0\\ri0\\widctlpar\\wrapdefault\\aspalpha\\aspnum\\faauto\\adjustright\\rin0\\lin0\\itap0 "
        "\\rtlch\\fcs1 \\af0\\afs20\\alang1025 \\ltrch\\fcs0 \\f0\\fs20\\lang1033\\langfe1033\\cgrid\\langnp1033\\langfenp1033 "
        "{\\rtlch\\fcs1 \\af0 \\ltrch\\fcs0 \\cs17\\super \\chftn }");
    runs(QStringLiteral(" ") + note1, Dir::Ltr, 20);
    if (!note1.isEmpty() && !note2.isEmpty())
        raw("{\\rtlch\\fcs1 \\af0\\afs20 \\ltrch\\fcs0 \\f0\\fs20 \\line }");
    runs(note2, Dir::Ltr, 20);
    raw("}}");
}

void RtfWriter::paragraph(const QString &s, bool rtl)
{
    raw("{");
    paragraphStart(rtl ? "\\qj" : "\\ql", 0, 120, rtl);
    runs(s, rtl ? Dir::Rtl : Dir::Ltr, rtl ? 28 : 24);
    paragraphEnd();
}

void RtfWriter::link(const QString &url, const QString &s, bool rtl)
{
    raw("{");
    paragraphStart("\\qc", 240, 120, rtl);
    raw("{\\field{\\*\\fldinst {\\rtlch\\fcs1 \\af0 \\ltrch\\fcs0 \\f0  HYPERLINK \"" + url.toLatin1()
        + "\" }}"
          "{\\fldrslt {\\ltrch\\fcs0 \\cs18\\ul\\cf2 ");
    runs(s, rtl ? Dir::Rtl : Dir::Ltr, rtl ? 28 : 24);
    raw("}}}");
    paragraphEnd();
}

void RtfWriter::pad(qsizetype bytes)
{
    for (; bytes >= 2; bytes -= 2)
        m_out += "\r\n";
    if (bytes)
        m_out += '\n';
    m_lineStart = m_out.size();
}

QByteArray RtfWriter::finish()
{
    m_out += "}\r\n";
    return std::exchange(m_out, {});
}

} // namespace book
