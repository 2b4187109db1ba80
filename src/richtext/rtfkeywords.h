#pragma once
// The control words the reader acts on, looked up through an open addressing
// hash table (the reader meets one control word every few bytes).

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace richtext::rtf {

enum class Kw : uint16_t {
    Unknown,
    // Destinations the reader reads.
    Rtf,
    FontTable,
    ColorTable,
    Field,
    FieldInst,
    FieldResult,
    Footnote,
    StyleSheet,
    Upr,
    Ud,
    // Destinations left out: what a reader does not show.
    SkipDest,
    // Document.
    Ansi,
    Mac,
    Pc,
    Pca,
    AnsiCpg,
    Deff,
    Adeff,
    Uc,
    U,
    Bin,
    // Pictures.
    Pict,
    ShpPict,
    NonShpPict,
    PngBlip,
    JpegBlip,
    OtherBlip,
    PicWGoal,
    PicHGoal,
    PicScaleX,
    PicScaleY,
    PicCropL,
    PicCropR,
    PicCropT,
    PicCropB,
    // Font table.
    F,
    FCharset,
    FNil,
    FRoman,
    FSwiss,
    FModern,
    FScript,
    FDecor,
    FTech,
    FBidi,
    Cpg,
    // Colour table.
    Red,
    Green,
    Blue,
    // Character formatting.
    Plain,
    B,
    I,
    Ul,
    UlNone,
    Strike,
    Super,
    Sub,
    NoSuperSub,
    Fs,
    Cf,
    Cb,
    Highlight,
    V,
    Caps,
    RtlCh,
    LtrCh,
    Af,
    Afs,
    Ab,
    Ai,
    LoCh,
    HiCh,
    DbCh,
    // Paragraph formatting.
    Pard,
    Par,
    S,
    OutlineLevel,
    Sect,
    RtlPar,
    LtrPar,
    Ql,
    Qr,
    Qc,
    Qj,
    Li,
    Ri,
    Fi,
    Lin,
    Rin,
    Sb,
    Sa,
    Sl,
    SlMult,
    PageBb,
    Keep,
    KeepN,
    InTbl,
    Itap,
    // Breaks and special characters.
    Tab,
    Line,
    Page,
    Cell,
    Row,
    NestCell,
    TRowD,
    RtlRow,
    LtrRow,
    TapRtl,      // \taprtl: among a row's paragraphs, the row is right-to-left
    CellBorder,  // \clbrdrt and its kin, \trbrdrt and its kin: a border of the row's cells follows
    ParaBorder,  // \brdrt and its kin: a paragraph's border follows
    BorderStyle, // \brdrs and its kin: the border just named is drawn
    CellX,
    ClVmgf,
    ClVmrg,
    ClMgf,
    ClMrg,
    EmDash,
    EnDash,
    EmSpace,
    EnSpace,
    QmSpace,
    Bullet,
    LQuote,
    RQuote,
    LDblQuote,
    RDblQuote,
    Zwj,
    Zwnj,
    LtrMark,
    RtlMark,
    // Lists: the tables, a paragraph's list, the stored label.
    ListTable,
    List,
    ListLevel,
    LevelText,
    LevelNumbers,
    ListId,
    LevelNfc,
    LevelStartAt,
    LevelFollow,
    LevelNoRestart,
    ListOverride,
    LfoLevel,
    ListOverrideStartAt,
    ListOverrideFormat,
    Ls,
    Ilvl,
    ListText,
    LevelMarker,
    Lang,
    // Notes.
    ChFtn,
    FtnAlt,
    FtnNar,
    FtnNalc,
    FtnNauc,
    FtnNrlc,
    FtnNruc,
    FtnNchi,
    AftnNar,
    AftnNalc,
    AftnNauc,
    AftnNrlc,
    AftnNruc,
    AftnNchi,
    Count // not a word: the number of the others
};

// Words that change only how text looks (character and paragraph formatting)
// and words the reader does not know (revision ids, layout hints): they
// cannot change a document's characters or structure. Not among them: fonts,
// right-to-left and associated-font switches (they choose the code page),
// hidden text, Unicode and its fallback count, destinations, tables, lists.
constexpr bool formatOnlyWord(Kw kw)
{
    switch (kw) {
    case Kw::Unknown:
    case Kw::B:
    case Kw::I:
    case Kw::Ul:
    case Kw::UlNone:
    case Kw::Strike:
    case Kw::Super:
    case Kw::Sub:
    case Kw::NoSuperSub:
    case Kw::Fs:
    case Kw::Cf:
    case Kw::Cb:
    case Kw::Highlight:
    case Kw::Caps:
    case Kw::Afs:
    case Kw::Ab:
    case Kw::Ai:
    case Kw::RtlPar:
    case Kw::LtrPar:
    case Kw::Ql:
    case Kw::Qr:
    case Kw::Qc:
    case Kw::Qj:
    case Kw::Li:
    case Kw::Ri:
    case Kw::Fi:
    case Kw::Lin:
    case Kw::Rin:
    case Kw::Sb:
    case Kw::Sa:
    case Kw::Sl:
    case Kw::SlMult:
    case Kw::PageBb:
    case Kw::Keep:
    case Kw::KeepN:
    case Kw::S:
    case Kw::OutlineLevel:
    case Kw::Lang: // in the text; the list table reads it for its labels' digits
    case Kw::CellBorder:
    case Kw::ParaBorder:
    case Kw::BorderStyle:
        return true;
    default:
        return false;
    }
}

constexpr auto FormatOnlyWords = [] {
    std::array<bool, size_t(Kw::Count)> t{};
    for (size_t k = 0; k < t.size(); ++k)
        t[k] = formatOnlyWord(Kw(k));
    return t;
}();

inline bool formatOnly(Kw kw)
{
    return FormatOnlyWords[size_t(kw)];
}

// Hex digit values, for \'hh escapes and picture data; -16 marks a
// non-digit so that a pair with one holds a negative value.
inline constexpr std::array<int8_t, 256> HexValues = [] {
    std::array<int8_t, 256> t{};
    for (int c = 0; c < 256; ++c)
        t[size_t(c)] = -16;
    for (int c = 0; c < 10; ++c)
        t[size_t('0' + c)] = int8_t(c);
    for (int c = 0; c < 6; ++c)
        t[size_t('a' + c)] = t[size_t('A' + c)] = int8_t(10 + c);
    return t;
}();

// A control word's first 16 letters packed into two words, the first letter
// in the lowest byte of `lo`. Letters are never 0, so the packing also holds
// the word's length. The reader packs letters as it reads them.
struct PackedWord {
    uint64_t lo = 0, hi = 0;
};
constexpr size_t MaxPackedWord = 16;

// The table the words of up to MaxPackedWord letters are found in (open
// addressing, sparse enough that a miss seldom probes twice).
struct KeywordSlot {
    PackedWord word; // lo 0: empty (every word has a first letter)
    Kw kw = Kw::Unknown;
};
constexpr size_t KeywordSlotBits = 12;
extern const std::array<KeywordSlot, size_t(1) << KeywordSlotBits> KeywordSlots;

constexpr size_t slotOf(PackedWord w)
{
    return size_t(((w.lo ^ (w.hi * 0x9E3779B97F4A7C15u)) * 0xD6E8FEB86659FD93u) >> (64 - KeywordSlotBits));
}

// A word of at most MaxPackedWord letters.
inline Kw lookup(PackedWord w)
{
    for (size_t i = slotOf(w);; i = (i + 1) % KeywordSlots.size()) {
        const KeywordSlot &slot = KeywordSlots[i];
        if (slot.word.lo == w.lo && slot.word.hi == w.hi)
            return slot.kw;
        if (slot.word.lo == 0)
            return Kw::Unknown;
    }
}

// Any word, by its spelling.
Kw lookup(std::string_view word);

} // namespace richtext::rtf
