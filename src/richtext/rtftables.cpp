/*
 * Fills the shared font and colour tables as control words and text bytes arrive. A font entry is
 * inserted as soon as its number is known and later words change it in place, while its name is
 * gathered as raw bytes and decoded when the entry ends. A colour is built aside and appended at
 * its ';', so its place in the list follows the order of the entries. levelChar() reads the
 * finished fonts to turn a bullet's byte into a character.
 */
#include "rtftables.h"

#include <algorithm>

namespace richtext::rtf {

bool FontTable::keyword(Kw kw, bool has, int32_t param)
{
    switch (kw) {
    case Kw::F:
        // Without a number, -1 ends the previous entry and opens none, so the words that follow
        // change nothing.
        beginEntry(has ? param : -1);
        break;
    case Kw::FCharset:
        if (FontEntry *fe = entry()) {
            fe->charset = param;
            if (!m_cpgSet)
                fe->codePage = codePageOfCharset(param);
        }
        break;
    case Kw::Cpg:
        if (FontEntry *fe = entry(); fe && param > 0) {
            fe->codePage = param;
            m_cpgSet = true;
        }
        break;
    case Kw::FNil:
        setFamily('n');
        break;
    case Kw::FRoman:
        setFamily('r');
        break;
    case Kw::FSwiss:
        setFamily('s');
        break;
    case Kw::FModern:
        setFamily('m');
        break;
    case Kw::FScript:
        setFamily('c');
        break;
    case Kw::FDecor:
        setFamily('d');
        break;
    case Kw::FTech:
        setFamily('t');
        break;
    case Kw::FBidi:
        setFamily('b');
        break;
    default:
        return false;
    }
    return true;
}

void FontTable::text(const unsigned char *s, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        if (s[i] == ';') {
            endEntry();
            // Bytes and words after the ';' are ignored until the next \f opens an entry.
            m_entry = -1;
        } else if (m_entry >= 0 && m_name.size() < MaxFontName) {
            m_name.append(char(s[i]));
        }
    }
}

FontEntry *FontTable::entry()
{
    if (m_entry < 0)
        return nullptr;
    // The caller may change the code page through the pointer, so codePage()'s kept answers are
    // dropped first.
    changed();
    const auto it = m_tables.fonts.find(m_entry);
    return it != m_tables.fonts.end() ? &*it : nullptr;
}

void FontTable::beginEntry(int number)
{
    // This must come first: ending the previous entry still needs its m_entry and m_cpgSet.
    endEntry();
    m_cpgSet = false;
    m_entry = -1;
    // A full table still takes a number it already holds, whose entry then starts afresh.
    if (number < 0 || (m_tables.fonts.size() >= MaxFonts && !m_tables.fonts.contains(number)))
        return;
    m_entry = number;
    m_tables.fonts.insert(number, FontEntry{});
    changed();
}

namespace {

// Fonts that draw their own signs at the code points of letters. Writers
// that know them give them \fcharset2; some name them only, and a word
// processor reads them as symbol fonts all the same.
bool isSymbolFont(const QString &name)
{
    static const char *const Names[] = {"Symbol",   "Wingdings", "Wingdings 2",   "Wingdings 3",
                                        "Webdings", "Marlett",   "Zapf Dingbats", "ZapfDingbats"};
    for (const char *n : Names) {
        if (name.compare(QLatin1StringView(n), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

void FontTable::endEntry()
{
    if (FontEntry *fe = entry(); fe && !m_name.isEmpty()) {
        // A code page of 0 means none was given, and the document's is used to decode the name.
        const int cp = fe->codePage ? fe->codePage : m_tables.codePage;
        fe->name = decodeCodePage(m_name, cp).trimmed();
        if (!m_cpgSet && isSymbolFont(fe->name))
            fe->codePage = codePageOfCharset(2);
    }
    // With the name emptied, a second call for the same entry leaves the decoded name alone.
    m_name.clear();
}

void FontTable::setFamily(char family)
{
    if (FontEntry *fe = entry())
        fe->family = family;
}

namespace {

// The bullets word processors offer from Wingdings; any other of its
// characters shows as a plain bullet.
char16_t wingdingsBullet(unsigned char b)
{
    switch (b) {
    case 0x6C:
        return 0x25CF; // black circle
    case 0x6E:
        return 0x25A0; // black square
    case 0x71:
        return 0x2751; // shadowed square
    case 0x76:
        return 0x2756; // black diamond minus white X
    case 0xA7:
        return 0x25AA; // small black square
    case 0xD8:
        return 0x27A2; // arrowhead
    case 0xFC:
        return 0x2713; // check mark
    default:
        return 0x2022;
    }
}

} // namespace

char16_t FontTable::levelChar(unsigned char b, int32_t font) const
{
    const FontEntry *fe = m_tables.font(font);
    if (fe && fe->codePage == codePageOfCharset(2)) {
        if (fe->name.contains(u"Wingdings", Qt::CaseInsensitive))
            return wingdingsBullet(b);
        return CodePage(fe->codePage).single(b);
    }
    const CodePage cp(fe && fe->codePage ? fe->codePage : m_tables.codePage);
    // In a double-byte code page such a byte may be half of a character, so on its own it becomes
    // the replacement character.
    return cp.isDoubleByte() && b >= 0x80 ? char16_t(0xFFFD) : cp.single(b);
}

bool ColorTable::keyword(Kw kw, int32_t param)
{
    switch (kw) {
    case Kw::Red:
        part(m_color.r, param);
        break;
    case Kw::Green:
        part(m_color.g, param);
        break;
    case Kw::Blue:
        part(m_color.b, param);
        break;
    default:
        return false;
    }
    return true;
}

void ColorTable::text(const unsigned char *s, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        if (s[i] == ';')
            endEntry();
    }
}

void ColorTable::part(uint8_t &part, int32_t v)
{
    part = uint8_t(std::clamp(v, 0, 255));
    // Even \red0 makes the colour an explicit one.
    m_color.automatic = false;
    m_started = true;
}

void ColorTable::endEntry()
{
    // An entry past the limit is dropped, but the reset below still runs so that the next one
    // starts clean.
    if (m_tables.colors.size() < MaxColors)
        m_tables.colors.push_back(m_color);
    m_color = {};
    m_started = false;
}

} // namespace richtext::rtf
