/*
 * Maps an RTF control word to its Kw code through a hash table that is filled at compile time. The
 * two word lists are joined, then split by length: words that fit a PackedWord go into
 * KeywordSlots, at the slot slotOf() gives or the next free one, and longer ones into a short list
 * compared by spelling. lookup() makes the same split, so a word is sought only where it could
 * have been put.
 */
#include "rtfkeywords.h"

#include <algorithm>
#include <array>

namespace richtext::rtf {

namespace {

// The word is the bare spelling, without backslash or number. It views a string literal, so it
// stays valid for the life of the program.
struct Entry {
    std::string_view word;
    Kw kw;
};

// Destinations left out: document information, headers and footers,
// objects, shapes, index and contents
// entries, comments, old-style list definitions, list names. (Starred
// destinations the reader does not know are left out as well.)
constexpr std::string_view SkippedDestinations[] = {
    "info",         "header",       "headerl",
    "headerr",      "headerf",      "footer",
    "footerl",      "footerr",      "footerf",
    "object",       "shp",          "shpgrp",
    "shptxt",       "shpinst",      "shprslt",
    "do",           "pn",           "pntxta",
    "pntxtb",       "listname",     "liststylename",
    "revtbl",       "rsidtbl",      "filetbl",
    "xe",           "tc",           "tcn",
    "txe",          "rxe",          "annotation",
    "atnid",        "atnauthor",    "atntime",
    "atnref",       "atndate",      "atnicn",
    "author",       "operator",     "title",
    "subject",      "keywords",     "comment",
    "doccomm",      "template",     "fldtype",
    "objdata",      "objclass",     "objname",
    "result",       "sp",           "sn",
    "sv",           "txbxcontent",  "ftnsep",
    "ftnsepc",      "ftncn",        "aftnsep",
    "aftnsepc",     "aftncn",       "creatim",
    "revtim",       "printim",      "buptim",
    "private",      "picprop",      "background",
    "pgdsctbl",     "themedata",    "colorschememapping",
    "latentstyles", "datastore",    "xmlnstbl",
    "userprops",    "docvar",       "bkmkstart",
    "bkmkend",      "datafield",    "formfield",
    "generator",    "nonesttables",
};

// Each spelling needs a line of its own, but several may share one code: ul, uldb and ulwave all
// give Kw::Ul, and clbrdrt and trbrdrh both give Kw::CellBorder.
constexpr Entry Entries[] = {
    {"rtf", Kw::Rtf},
    {"fonttbl", Kw::FontTable},
    {"colortbl", Kw::ColorTable},
    {"field", Kw::Field},
    {"fldinst", Kw::FieldInst},
    {"fldrslt", Kw::FieldResult},
    {"footnote", Kw::Footnote},
    {"upr", Kw::Upr},
    {"ud", Kw::Ud},
    // Row properties of a nested table; some writers put the cells in it too.
    {"nesttableprops", Kw::Rtf},
    {"ansi", Kw::Ansi},
    {"mac", Kw::Mac},
    {"pc", Kw::Pc},
    {"pca", Kw::Pca},
    {"ansicpg", Kw::AnsiCpg},
    {"deff", Kw::Deff},
    {"adeff", Kw::Adeff},
    {"uc", Kw::Uc},
    {"u", Kw::U},
    {"bin", Kw::Bin},
    // Pictures: the kinds the document shows, the kinds it leaves out, the
    // size they are shown at, and the two forms Word writes them in.
    {"pict", Kw::Pict},
    {"shppict", Kw::ShpPict},
    {"nonshppict", Kw::NonShpPict},
    {"pngblip", Kw::PngBlip},
    {"jpegblip", Kw::JpegBlip},
    {"emfblip", Kw::OtherBlip},
    {"wmetafile", Kw::OtherBlip},
    {"macpict", Kw::OtherBlip},
    {"pmmetafile", Kw::OtherBlip},
    {"dibitmap", Kw::OtherBlip},
    {"wbitmap", Kw::OtherBlip},
    {"picwgoal", Kw::PicWGoal},
    {"pichgoal", Kw::PicHGoal},
    {"picscalex", Kw::PicScaleX},
    {"picscaley", Kw::PicScaleY},
    {"piccropl", Kw::PicCropL},
    {"piccropr", Kw::PicCropR},
    {"piccropt", Kw::PicCropT},
    {"piccropb", Kw::PicCropB},
    {"f", Kw::F},
    {"fcharset", Kw::FCharset},
    {"fnil", Kw::FNil},
    {"froman", Kw::FRoman},
    {"fswiss", Kw::FSwiss},
    {"fmodern", Kw::FModern},
    {"fscript", Kw::FScript},
    {"fdecor", Kw::FDecor},
    {"ftech", Kw::FTech},
    {"fbidi", Kw::FBidi},
    {"cpg", Kw::Cpg},
    {"red", Kw::Red},
    {"green", Kw::Green},
    {"blue", Kw::Blue},
    {"plain", Kw::Plain},
    {"b", Kw::B},
    {"i", Kw::I},
    {"ul", Kw::Ul},
    {"uld", Kw::Ul},
    {"uldash", Kw::Ul},
    {"uldashd", Kw::Ul},
    {"uldashdd", Kw::Ul},
    {"uldb", Kw::Ul},
    {"ulth", Kw::Ul},
    {"ulw", Kw::Ul},
    {"ulwave", Kw::Ul},
    {"ulnone", Kw::UlNone},
    {"strike", Kw::Strike},
    {"striked", Kw::Strike},
    {"super", Kw::Super},
    {"sub", Kw::Sub},
    {"nosupersub", Kw::NoSuperSub},
    {"fs", Kw::Fs},
    {"cf", Kw::Cf},
    {"cb", Kw::Cb},
    {"chcbpat", Kw::Cb},
    {"highlight", Kw::Highlight},
    {"v", Kw::V},
    {"caps", Kw::Caps},
    {"rtlch", Kw::RtlCh},
    {"ltrch", Kw::LtrCh},
    {"af", Kw::Af},
    {"afs", Kw::Afs},
    {"ab", Kw::Ab},
    {"ai", Kw::Ai},
    {"loch", Kw::LoCh},
    {"hich", Kw::HiCh},
    {"dbch", Kw::DbCh},
    {"pard", Kw::Pard},
    {"par", Kw::Par},
    {"s", Kw::S},
    {"outlinelevel", Kw::OutlineLevel},
    {"stylesheet", Kw::StyleSheet},
    {"sect", Kw::Sect},
    {"rtlpar", Kw::RtlPar},
    {"ltrpar", Kw::LtrPar},
    {"ql", Kw::Ql},
    {"qr", Kw::Qr},
    {"qc", Kw::Qc},
    {"qj", Kw::Qj},
    {"qd", Kw::Qj},
    {"li", Kw::Li},
    {"ri", Kw::Ri},
    {"fi", Kw::Fi},
    {"lin", Kw::Lin},
    {"rin", Kw::Rin},
    {"sb", Kw::Sb},
    {"sa", Kw::Sa},
    {"sl", Kw::Sl},
    {"slmult", Kw::SlMult},
    {"pagebb", Kw::PageBb},
    {"keep", Kw::Keep},
    {"keepn", Kw::KeepN},
    {"intbl", Kw::InTbl},
    {"itap", Kw::Itap},
    {"tab", Kw::Tab},
    {"line", Kw::Line},
    {"page", Kw::Page},
    {"cell", Kw::Cell},
    {"row", Kw::Row},
    {"nestcell", Kw::NestCell},
    {"trowd", Kw::TRowD},
    {"rtlrow", Kw::RtlRow},
    {"ltrrow", Kw::LtrRow},
    {"taprtl", Kw::TapRtl},
    {"clbrdrt", Kw::CellBorder},
    {"clbrdrb", Kw::CellBorder},
    {"clbrdrl", Kw::CellBorder},
    {"clbrdrr", Kw::CellBorder},
    {"trbrdrt", Kw::CellBorder},
    {"trbrdrb", Kw::CellBorder},
    {"trbrdrl", Kw::CellBorder},
    {"trbrdrr", Kw::CellBorder},
    {"trbrdrh", Kw::CellBorder},
    {"trbrdrv", Kw::CellBorder},
    {"brdrt", Kw::ParaBorder},
    {"brdrb", Kw::ParaBorder},
    {"brdrl", Kw::ParaBorder},
    {"brdrr", Kw::ParaBorder},
    {"box", Kw::ParaBorder},
    {"brdrbar", Kw::ParaBorder},
    {"brdrbtw", Kw::ParaBorder},
    {"brdrs", Kw::BorderStyle},
    {"brdrth", Kw::BorderStyle},
    {"brdrsh", Kw::BorderStyle},
    {"brdrdb", Kw::BorderStyle},
    {"brdrdot", Kw::BorderStyle},
    {"brdrdash", Kw::BorderStyle},
    {"brdrhair", Kw::BorderStyle},
    {"brdrdashsm", Kw::BorderStyle},
    {"brdrdashd", Kw::BorderStyle},
    {"brdrdashdd", Kw::BorderStyle},
    {"brdrtriple", Kw::BorderStyle},
    {"brdrtnthsg", Kw::BorderStyle},
    {"brdrthtnsg", Kw::BorderStyle},
    {"brdrtnthtnsg", Kw::BorderStyle},
    {"brdrtnthmg", Kw::BorderStyle},
    {"brdrthtnmg", Kw::BorderStyle},
    {"brdrtnthtnmg", Kw::BorderStyle},
    {"brdrtnthlg", Kw::BorderStyle},
    {"brdrthtnlg", Kw::BorderStyle},
    {"brdrtnthtnlg", Kw::BorderStyle},
    {"brdrwavy", Kw::BorderStyle},
    {"brdrwavydb", Kw::BorderStyle},
    {"brdrdashdotstr", Kw::BorderStyle},
    {"brdremboss", Kw::BorderStyle},
    {"brdrengrave", Kw::BorderStyle},
    {"brdroutset", Kw::BorderStyle},
    {"brdrinset", Kw::BorderStyle},
    {"brdrframe", Kw::BorderStyle},
    {"brdrdashdot", Kw::BorderStyle},
    {"brdrdashdotdot", Kw::BorderStyle},
    {"cellx", Kw::CellX},
    {"clvmgf", Kw::ClVmgf},
    {"clvmrg", Kw::ClVmrg},
    {"clmgf", Kw::ClMgf},
    {"clmrg", Kw::ClMrg},
    {"emdash", Kw::EmDash},
    {"endash", Kw::EnDash},
    {"emspace", Kw::EmSpace},
    {"enspace", Kw::EnSpace},
    {"qmspace", Kw::QmSpace},
    {"bullet", Kw::Bullet},
    {"lquote", Kw::LQuote},
    {"rquote", Kw::RQuote},
    {"ldblquote", Kw::LDblQuote},
    {"rdblquote", Kw::RDblQuote},
    {"zwj", Kw::Zwj},
    {"zwnj", Kw::Zwnj},
    {"ltrmark", Kw::LtrMark},
    {"rtlmark", Kw::RtlMark},
    {"listtable", Kw::ListTable},
    {"listoverridetable", Kw::ListTable},
    {"list", Kw::List},
    {"listlevel", Kw::ListLevel},
    {"leveltext", Kw::LevelText},
    {"levelnumbers", Kw::LevelNumbers},
    {"listid", Kw::ListId},
    {"levelnfc", Kw::LevelNfc},
    {"levelstartat", Kw::LevelStartAt},
    {"levelfollow", Kw::LevelFollow},
    {"levelnorestart", Kw::LevelNoRestart},
    {"listoverride", Kw::ListOverride},
    {"lfolevel", Kw::LfoLevel},
    {"listoverridestartat", Kw::ListOverrideStartAt},
    {"listoverrideformat", Kw::ListOverrideFormat},
    {"ls", Kw::Ls},
    {"ilvl", Kw::Ilvl},
    {"listtext", Kw::ListText},
    {"levelmarker", Kw::LevelMarker},
    {"pntext", Kw::ListText},
    {"lang", Kw::Lang},
    {"alang", Kw::Lang},
    {"chftn", Kw::ChFtn},
    {"ftnalt", Kw::FtnAlt},
    {"ftnnar", Kw::FtnNar},
    {"ftnnalc", Kw::FtnNalc},
    {"ftnnauc", Kw::FtnNauc},
    {"ftnnrlc", Kw::FtnNrlc},
    {"ftnnruc", Kw::FtnNruc},
    {"ftnnchi", Kw::FtnNchi},
    {"aftnnar", Kw::AftnNar},
    {"aftnnalc", Kw::AftnNalc},
    {"aftnnauc", Kw::AftnNauc},
    {"aftnnrlc", Kw::AftnNrlc},
    {"aftnnruc", Kw::AftnNruc},
    {"aftnnchi", Kw::AftnNchi},
};

// Gives each left-out destination the one code Kw::SkipDest, so leaving out another takes only its
// name in the list above; the array's size follows from that list.
constexpr auto SkipEntries = [] {
    std::array<Entry, std::size(SkippedDestinations)> out{};
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = {SkippedDestinations[i], Kw::SkipDest};
    return out;
}();

// Every word the reader knows: the acted-on ones and the left-out destinations.
constexpr auto AllEntries = [] {
    // The size is the exact sum of both lists, so the two loops leave no blank entry. A blank one
    // would have an empty word, which packs to zero, the mark of a free slot.
    std::array<Entry, std::size(Entries) + std::size(SkipEntries)> out{};
    size_t n = 0;
    for (const Entry &e : Entries)
        out[n++] = e;
    for (const Entry &e : SkipEntries)
        out[n++] = e;
    return out;
}();

constexpr size_t TableSize = size_t(1) << KeywordSlotBits;

// Lays the characters out from the lowest byte up, the first eight in lo and the rest in hi, with
// zeros after the end. "par" gives lo = 0x726170 and hi = 0, while the ninth letter of "listlevel"
// lands in the lowest byte of hi.
constexpr PackedWord pack(std::string_view s)
{
    PackedWord w;
    // Characters past MaxPackedWord are dropped, so a caller must check the length first, or a
    // long word would pass for its own beginning. The cast to uint8_t keeps a byte of 0x80 or more
    // from being sign-extended over the bytes above it where char is signed.
    for (size_t i = 0; i < s.size() && i < MaxPackedWord; ++i)
        (i < 8 ? w.lo : w.hi) |= uint64_t(uint8_t(s[i])) << (8 * (i % 8));
    return w;
}

constexpr bool isLong(const Entry &e)
{
    return e.word.size() > MaxPackedWord;
}

// The few words longer than MaxPackedWord, found by their spelling.
constexpr auto LongWords = [] {
    // The size is counted with the same test the copy uses, so the copy fills the array exactly.
    std::array<Entry, std::count_if(AllEntries.begin(), AllEntries.end(), isLong)> out{};
    std::copy_if(AllEntries.begin(), AllEntries.end(), out.begin(), isLong);
    return out;
}();

// Linear probing: a word whose slot is taken goes to the next free one, wrapping from the last
// slot to 0. A search has to start at the same slotOf() and step the same way; it may stop at the
// first free slot, since nothing is removed. A word listed twice is not noticed here and takes two
// slots.
constexpr void insert(std::array<KeywordSlot, TableSize> &slots, const Entry &e)
{
    if (isLong(e))
        return;
    const PackedWord w = pack(e.word);
    size_t i = slotOf(w);
    // lo is zero only in a free slot, because a stored word has at least one character and the
    // first one is in lo. The loop ends because the table is never full, which the assertion below
    // ensures.
    while (slots[i].word.lo != 0)
        i = (i + 1) % TableSize;
    slots[i] = {w, e.kw};
}

// Keeps the table less than one eighth full, so that runs of taken slots stay short. With 4096
// slots, for example, 511 words would pass (4088) and 512 would not (4096); lists that outgrow the
// table need a larger KeywordSlotBits.
static_assert(AllEntries.size() * 8 < TableSize);

} // namespace

// constinit stops the build if the table cannot be computed at compile time, so it is ready before
// the constructor of any global object runs.
constinit const std::array<KeywordSlot, TableSize> KeywordSlots = [] {
    std::array<KeywordSlot, TableSize> slots{};
    for (const Entry &e : AllEntries)
        insert(slots, e);
    return slots;
}();

Kw lookup(std::string_view word)
{
    // An empty word packs to zero, just as a free slot does, so it must not be sought in the
    // table.
    if (word.empty())
        return Kw::Unknown;
    if (word.size() <= MaxPackedWord)
        return lookup(pack(word));
    // Long words are compared in full, so one that merely begins like a listed word is Unknown.
    // The first match wins, with the acted-on words ahead of the left-out ones.
    for (const Entry &e : LongWords)
        if (e.word == word)
            return e.kw;
    return Kw::Unknown;
}

} // namespace richtext::rtf
