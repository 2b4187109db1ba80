/*
 * Builds, at compile time, the table that maps a control word to the small function that stores
 * its value. A function gets the word's parameter and the reader's state through Settings, and
 * numbers used as sizes, indents or indexes are mostly clamped on the way in. What goes into the
 * group's State is undone when the group closes, while the code page, the row and the note styles
 * are not part of it. Order matters among the words: \pard clears the block format and the table
 * nesting, so an \intbl counts only after it, and \intbl raises the nesting to at least 1 without
 * lowering a deeper \itap.
 */
#include "rtfsetters.h"

#include "codepage.h"
#include "rtflists.h"
#include "rtftables.h"

#include <algorithm>

namespace richtext::rtf {

namespace {

// A toggle's parameter: none or non-zero turns it on (\b, \b1), 0 off (\b0).
constexpr bool on(bool has, int32_t param)
{
    // `has` is tested first, so the value passed along with a bare word does not matter. A
    // negative number also turns the toggle on: only an explicit 0 turns it off.
    return !has || param != 0;
}

// The range is symmetric because indents and line spacing may be negative, as in a hanging first
// line: -720 is kept, and -40000 becomes -31680. Space before and after a paragraph is clamped
// from 0 instead, so it does not come through here.
int32_t twips(int32_t v)
{
    return std::clamp(v, -MaxTwips, MaxTwips);
}

// A negative index becomes 0. The upper bound is inclusive and is a fixed limit, not the number of
// colours the document defines, so a lookup must still handle an index with no entry.
int32_t colorIndex(int32_t v)
{
    // std::clamp takes one type for all three arguments, hence the cast.
    return std::clamp(v, 0, int32_t(ColorTable::MaxColors));
}

// Sizes are in half points: a word without a number gives 24, which is 12 points. With a number
// the result is at least 2, so \fs0 gives 1 point and no text gets a zero or negative size;
// \fs5000 is held at 3276.
int32_t halfPoints(bool has, int32_t v)
{
    return has ? std::clamp(v, 2, MaxHalfPoints) : 24;
}

} // namespace

// clang-format off
constexpr std::array<Setter, size_t(Kw::Count)> Setters = [] {
    // The braces set each slot to null, so a word that gets no set() below is found as null by
    // setterOf() and can be told from one that has a setter.
    std::array<Setter, size_t(Kw::Count)> t{};
    // Setter is a plain function pointer, so the lambdas passed here cannot capture anything:
    // whatever a new word needs to change has to be reachable through Settings. A second set() for
    // the same word would silently replace the first.
    const auto set = [&t](Kw kw, Setter s) { t[size_t(kw)] = s; };
    using S = Settings &;

    // The document.
    set(Kw::Ansi, [](S s, bool, int32_t) { s.tables.codePage = 1252; });
    set(Kw::Mac, [](S s, bool, int32_t) { s.tables.codePage = CodePage(10000).number(); });
    set(Kw::Pc, [](S s, bool, int32_t) { s.tables.codePage = CodePage(437).number(); });
    set(Kw::Pca, [](S s, bool, int32_t) { s.tables.codePage = CodePage(850).number(); });
    set(Kw::AnsiCpg, [](S s, bool has, int32_t p) { if (has && p > 0) s.tables.codePage = CodePage(p).number(); });
    set(Kw::Uc, [](S s, bool, int32_t p) { s.st.uc = uint8_t(std::clamp(p, 0, MaxUc)); });

    // Characters.
    set(Kw::B, [](S s, bool has, int32_t p) { s.st.cf.set(CharFormat::Bold, on(has, p)); });
    set(Kw::I, [](S s, bool has, int32_t p) { s.st.cf.set(CharFormat::Italic, on(has, p)); });
    set(Kw::Ul, [](S s, bool has, int32_t p) { s.st.cf.set(CharFormat::Underline, on(has, p)); });
    set(Kw::UlNone, [](S s, bool, int32_t) { s.st.cf.set(CharFormat::Underline, false); });
    set(Kw::Strike, [](S s, bool has, int32_t p) { s.st.cf.set(CharFormat::Strike, on(has, p)); });
    set(Kw::Super, [](S s, bool has, int32_t p) {
        // Superscript and subscript exclude each other, so each word clears the other's flag. This
        // happens for a 0 parameter too: \sub followed by \super0 leaves neither set.
        s.st.cf.set(CharFormat::Superscript, on(has, p));
        s.st.cf.set(CharFormat::Subscript, false);
    });
    set(Kw::Sub, [](S s, bool has, int32_t p) {
        // The mirror of \super: \super followed by \sub leaves only the subscript flag, so a
        // format never carries both through these words.
        s.st.cf.set(CharFormat::Subscript, on(has, p));
        s.st.cf.set(CharFormat::Superscript, false);
    });
    set(Kw::NoSuperSub, [](S s, bool, int32_t) {
        // Both flags go, since the word does not say which of the two was on.
        s.st.cf.set(CharFormat::Superscript, false);
        s.st.cf.set(CharFormat::Subscript, false);
    });
    set(Kw::Fs, [](S s, bool has, int32_t p) { s.st.cf.fontSize = halfPoints(has, p); });
    set(Kw::Afs, [](S s, bool has, int32_t p) { s.st.cf.assocSize = halfPoints(has, p); });
    set(Kw::Cf, [](S s, bool, int32_t p) { s.st.cf.color = colorIndex(p); });
    set(Kw::Cb, [](S s, bool, int32_t p) { s.st.cf.highlight = colorIndex(p); });
    set(Kw::Highlight, [](S s, bool, int32_t p) { s.st.cf.highlight = colorIndex(p); });
    set(Kw::V, [](S s, bool has, int32_t p) { s.st.cf.set(CharFormat::Hidden, on(has, p)); });
    set(Kw::Caps, [](S s, bool has, int32_t p) { s.st.cf.set(CharFormat::Caps, on(has, p)); });
    set(Kw::Ab, [](S s, bool has, int32_t p) { s.st.cf.set(CharFormat::AssocBold, on(has, p)); });
    set(Kw::Ai, [](S s, bool has, int32_t p) { s.st.cf.set(CharFormat::AssocItalic, on(has, p)); });
    // After these \af names the font of their script, not the right-to-left one.
    set(Kw::LoCh, [](S s, bool, int32_t) { s.st.assocComplex = false; });
    set(Kw::HiCh, [](S s, bool, int32_t) { s.st.assocComplex = false; });
    set(Kw::DbCh, [](S s, bool, int32_t) { s.st.assocComplex = false; });

    // Paragraphs.
    set(Kw::Pard, [](S s, bool, int32_t) { s.st.bf = BlockFormat{}; s.st.itap = 0; });
    set(Kw::OutlineLevel, [](S s, bool, int32_t p) { s.st.bf.outlineLevel = int8_t(std::clamp(p, 0, 9)); });
    set(Kw::RtlPar, [](S s, bool, int32_t) { s.st.bf.rightToLeft = true; });
    set(Kw::LtrPar, [](S s, bool, int32_t) { s.st.bf.rightToLeft = false; });
    set(Kw::Ql, [](S s, bool, int32_t) { s.st.bf.alignment = BlockFormat::Left; });
    set(Kw::Qr, [](S s, bool, int32_t) { s.st.bf.alignment = BlockFormat::Right; });
    set(Kw::Qc, [](S s, bool, int32_t) { s.st.bf.alignment = BlockFormat::Center; });
    set(Kw::Qj, [](S s, bool, int32_t) { s.st.bf.alignment = BlockFormat::Justify; });
    set(Kw::Li, [](S s, bool, int32_t p) { s.st.bf.leftIndent = twips(p); });
    set(Kw::Ri, [](S s, bool, int32_t p) { s.st.bf.rightIndent = twips(p); });
    set(Kw::Fi, [](S s, bool, int32_t p) { s.st.bf.firstIndent = twips(p); });
    set(Kw::Lin, [](S s, bool, int32_t p) { s.st.bf.leadingIndent = twips(p); });
    set(Kw::Rin, [](S s, bool, int32_t p) { s.st.bf.trailingIndent = twips(p); });
    set(Kw::Sb, [](S s, bool, int32_t p) { s.st.bf.spaceBefore = std::clamp(p, 0, MaxTwips); });
    set(Kw::Sa, [](S s, bool, int32_t p) { s.st.bf.spaceAfter = std::clamp(p, 0, MaxTwips); });
    set(Kw::Sl, [](S s, bool, int32_t p) { s.st.bf.lineSpacing = twips(p); });
    set(Kw::SlMult, [](S s, bool has, int32_t p) { s.st.bf.lineMultiple = on(has, p); });
    set(Kw::PageBb, [](S s, bool has, int32_t p) { s.st.bf.pageBreakBefore = on(has, p); });
    set(Kw::Keep, [](S s, bool has, int32_t p) { s.st.bf.keepLinesTogether = on(has, p); });
    set(Kw::KeepN, [](S s, bool has, int32_t p) { s.st.bf.keepWithNext = on(has, p); });
    set(Kw::InTbl, [](S s, bool has, int32_t p) { if (on(has, p)) s.st.itap = std::max<uint8_t>(s.st.itap, 1); });
    set(Kw::Itap, [](S s, bool, int32_t p) { s.st.itap = uint8_t(std::clamp(p, 0, 64)); });
    set(Kw::Ls, [](S s, bool has, int32_t p) { s.st.bf.list = has && p >= 0 ? p : -1; });
    set(Kw::Ilvl, [](S s, bool, int32_t p) { s.st.bf.listLevel = uint8_t(std::clamp(p, 0, ListTable::Levels - 1)); });

    // The row being defined.
    set(Kw::RtlRow, [](S s, bool, int32_t) { s.row.rightToLeft = true; });
    set(Kw::LtrRow, [](S s, bool, int32_t) { s.row.rightToLeft = false; });
    // Word writes \taprtl among the paragraph properties of a row's cells,
    // after the definition the row's \trowd began, and may define the row
    // again in its end group: it holds until that row ends.
    set(Kw::TapRtl, [](S s, bool, int32_t) { s.rowRtlByParagraph = true; });
    // A row is borderless unless a style follows one of its borders' names
    // (a paragraph's border is no table's).
    set(Kw::CellBorder, [](S s, bool, int32_t) { s.rowBorderNamed = true; });
    set(Kw::ParaBorder, [](S s, bool, int32_t) { s.rowBorderNamed = false; });
    set(Kw::BorderStyle, [](S s, bool, int32_t) { if (s.rowBorderNamed) s.row.borderless = false; });
    set(Kw::ClVmgf, [](S s, bool, int32_t) { s.nextMerge = Story::Merge::None; });
    set(Kw::ClMgf, [](S s, bool, int32_t) { s.nextMerge = Story::Merge::None; });
    set(Kw::ClVmrg, [](S s, bool, int32_t) { s.nextMerge = Story::Merge::WithAbove; });
    set(Kw::ClMrg, [](S s, bool, int32_t) { s.nextMerge = Story::Merge::WithLeft; });

    // How notes are numbered.
    set(Kw::FtnNar, [](S s, bool, int32_t) { s.footnoteStyle = NumberStyle::Arabic; });
    set(Kw::FtnNalc, [](S s, bool, int32_t) { s.footnoteStyle = NumberStyle::AlphaLower; });
    set(Kw::FtnNauc, [](S s, bool, int32_t) { s.footnoteStyle = NumberStyle::AlphaUpper; });
    set(Kw::FtnNrlc, [](S s, bool, int32_t) { s.footnoteStyle = NumberStyle::RomanLower; });
    set(Kw::FtnNruc, [](S s, bool, int32_t) { s.footnoteStyle = NumberStyle::RomanUpper; });
    set(Kw::FtnNchi, [](S s, bool, int32_t) { s.footnoteStyle = NumberStyle::Chicago; });
    set(Kw::AftnNar, [](S s, bool, int32_t) { s.endnoteStyle = NumberStyle::Arabic; });
    set(Kw::AftnNalc, [](S s, bool, int32_t) { s.endnoteStyle = NumberStyle::AlphaLower; });
    set(Kw::AftnNauc, [](S s, bool, int32_t) { s.endnoteStyle = NumberStyle::AlphaUpper; });
    set(Kw::AftnNrlc, [](S s, bool, int32_t) { s.endnoteStyle = NumberStyle::RomanLower; });
    set(Kw::AftnNruc, [](S s, bool, int32_t) { s.endnoteStyle = NumberStyle::RomanUpper; });
    set(Kw::AftnNchi, [](S s, bool, int32_t) { s.endnoteStyle = NumberStyle::Chicago; });
    // The header's extern declaration, included above, gives this constexpr array external
    // linkage; without it the array would be local to this unit and setterOf() would not link
    // elsewhere.
    return t;
}();
// clang-format on

} // namespace richtext::rtf
