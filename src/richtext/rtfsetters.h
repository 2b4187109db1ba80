#pragma once
// The control words whose whole work is to set one value (a format of the
// group, a setting of the document or of the row being defined), as a table
// indexed like the keyword table: the reader looks a word up here before it
// dispatches the rest.

#include "rtfkeywords.h"
#include "rtfmarks.h"
#include "rtfstate.h"
#include "rtfstory.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace richtext::rtf {

// Limits with reasons: values past them are held there. No page is wider
// than 22 inches; no type is larger than 1638 points; a \uc fallback longer
// than 10 characters would swallow text.
constexpr int32_t MaxTwips = 31680;
constexpr int32_t MaxHalfPoints = 3276;
constexpr int MaxUc = 10;

// What the setters set. The references stay bound for the whole pass.
struct Settings {
    State &st;               // the group's formats
    RtfTables &tables;       // the document's code page
    TableFormat &row;        // the row being defined
    bool &rowBorderNamed;    // the border named last is a cell's or the row's
    bool &rowRtlByParagraph; // \taprtl in a paragraph of the row, until its \row
    Story::Merge &nextMerge; // how the next \cellx joins its neighbour
    NumberStyle &footnoteStyle;
    NumberStyle &endnoteStyle;
};

using Setter = void (*)(Settings &s, bool has, int32_t param);
// By Kw; null for a word that does more than set a value.
extern const std::array<Setter, size_t(Kw::Count)> Setters;

inline Setter setterOf(Kw kw)
{
    return Setters[size_t(kw)];
}

} // namespace richtext::rtf
