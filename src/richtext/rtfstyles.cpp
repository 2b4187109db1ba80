/*
 * Gathers a style's number, level and name in m_entry until a ';' or the end of its group, then
 * keeps a (style, level) pair if the entry proved to be a heading. level() searches these pairs.
 */
#include "rtfstyles.h"

#include <algorithm>

namespace richtext::rtf {

bool StyleSheet::keyword(Kw kw, bool has, int32_t param)
{
    switch (kw) {
    case Kw::S:
        m_entry.open = true;
        m_entry.number = has ? std::clamp(param, 0, MaxStyles) : 0;
        return true;
    case Kw::OutlineLevel:
        m_entry.open = true;
        m_entry.level = int8_t(std::clamp(param, 0, 9));
        return true;
    default:
        return false;
    }
}

void StyleSheet::text(const unsigned char *s, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        if (s[i] == ';') {
            endEntry();
            continue;
        }
        m_entry.open = true;
        if (m_entry.name.size() < 64)
            m_entry.name += char(s[i]);
    }
}

void StyleSheet::endEntry()
{
    if (!m_entry.open)
        return;
    // The exchange also clears `open`, so a group closing right after its ';' adds no second pair.
    Entry e = std::exchange(m_entry, Entry{});
    // "heading 1" ... "heading 9", as Word and AbiWord name their heading
    // styles (in any case; AbiWord's "Numbered Heading 1" too).
    const QByteArray name = e.name.trimmed().toLower();
    const qsizetype at = name.lastIndexOf("heading ");
    // "heading 3" has at = 0 and size 9, which gives level 2; "heading 10" is one character too
    // long. A level already given is kept.
    if (e.level < 0 && at >= 0 && name.size() == at + 9 && name.back() >= '1' && name.back() <= '9')
        e.level = int8_t(name.back() - '1');
    if (e.level >= 0 && m_count < m_headings.size())
        m_headings[m_count++] = {e.number, e.level};
}

int8_t StyleSheet::level(int32_t style) const
{
    for (size_t i = 0; i < m_count; ++i)
        if (m_headings[i].first == style)
            return m_headings[i].second;
    return -1;
}

} // namespace richtext::rtf
