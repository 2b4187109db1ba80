// The pass itself: the byte scan, the group state, text runs and the
// document's structure (paragraphs, tables, list labels). What a destination
// does with its words and text is in its own unit: the font and colour
// tables (rtftables), fields and links (rtffields), notes (rtfnotes), the
// \upr pair (rtfupr), the list tables (rtflists), pictures (rtfpicture);
// words that only set a value are in the setter table (rtfsetters).
#include "rtfreader.h"

#include "codepage.h"
#include "rtffields.h"
#include "rtfkeywords.h"
#include "rtflists.h"
#include "rtfnotes.h"
#include "rtfpicture.h"
#include "rtfsetters.h"
#include "rtfstate.h"
#include "rtfstory.h"
#include "rtfstyles.h"
#include "rtftables.h"
#include "rtfupr.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string>
#include <string_view>

namespace richtext {

namespace {

using rtf::Dest;
using rtf::Kw;
using rtf::State;

// Limits with reasons. The input is untrusted (a chapter may be damaged or
// made up); none of these is reached by documents word processors write.
constexpr size_t MaxDepth = 512;      // each open group keeps a copy of the state
constexpr size_t MaxWord = 32;        // control word letters, as RTF defines them
constexpr qsizetype MaxListText = 64; // a stored label (\listtext); word processors write a few characters
// The destinations keep their own limits: the font and colour tables
// (rtftables.h), fields (rtffields.h), notes (rtfnotes.h), the list tables
// (rtflists.h), pictures (rtfpicture.h); the values words set, theirs
// (rtfsetters.h).

constexpr std::array<bool, 256> specialBytes()
{
    std::array<bool, 256> t{};
    for (int c = 0; c < 0x20; ++c)
        t[size_t(c)] = true;
    t['\\'] = t['{'] = t['}'] = true;
    return t;
}
constexpr std::array<bool, 256> Special = specialBytes();

constexpr std::array<bool, 256> skipStops()
{
    std::array<bool, 256> t{};
    t['\\'] = t['{'] = t['}'] = true;
    return t;
}
constexpr std::array<bool, 256> SkipStops = skipStops();

constexpr std::array<bool, 256> letters()
{
    std::array<bool, 256> t{};
    for (int c = 0; c < 26; ++c)
        t[size_t('a' + c)] = t[size_t('A' + c)] = true;
    return t;
}
constexpr std::array<bool, 256> Letters = letters();

inline bool isLetter(unsigned char c)
{
    return Letters[c];
}

inline uint64_t load64(const unsigned char *p)
{
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v; // little-endian: p[0] in the lowest byte
}

// How many of the eight bytes of `x` (lowest first) are ASCII letters before
// the first that is not, computed on all eight at once (for a control word's
// letters past its first eight, which are seldom foretold).
inline unsigned leadingLetters(uint64_t x)
{
    constexpr uint64_t ones = 0x0101010101010101u, high = 0x8080808080808080u;
    const uint64_t low7 = (x & ~high) | 0x20 * ones;       // A-Z folded onto a-z
    const uint64_t fromA = low7 + (0x80 - 'a') * ones;     // high bit: at least 'a'
    const uint64_t pastZ = low7 + (0x80 - 'z' - 1) * ones; // high bit: past 'z'
    const uint64_t letter = fromA & ~pastZ & ~x & high;    // and not a byte >= 0x80
    return unsigned(std::countr_zero(~letter & high)) / 8;
}

// A control word's numeric parameter at `p`, with the space that ends it.
// Digits past the 32-bit range are read and the value is held at INT32_MAX.
inline int32_t readParameter(const unsigned char *&p, const unsigned char *end, bool &has)
{
    const auto digit = [](unsigned char c) { return unsigned(c) - '0'; }; // 0..9 for a digit
    const unsigned char *q = p;
    const bool negative = q < end && *q == '-' && end - q > 1 && digit(q[1]) <= 9;
    q += negative;
    unsigned d;
    has = q < end && (d = digit(*q)) <= 9;
    if (!has)
        return 0;
    // Eleven digits cannot overflow 64 bits; past the 32-bit range the
    // value only has to stay there.
    int64_t v = d;
    while (++q < end && (d = digit(*q)) <= 9) {
        if (v < (int64_t(1) << 32))
            v = v * 10 + d;
    }
    if (q < end && *q == ' ')
        ++q;
    p = q;
    v = std::min<int64_t>(v, INT32_MAX);
    return int32_t(negative ? -v : v);
}

// The character \uN stands for: negative N counts down from 65536, as
// writers store values above 32767; out of range is a replacement.
char16_t unicodeChar(int32_t param)
{
    const int32_t v = param < 0 ? param + 65536 : param;
    return v >= 0 && v <= 0xFFFF ? char16_t(v) : char16_t(0xFFFD);
}

// The stretches of look words (words that only change the look or choose
// the font) a chapter has shown, each with the fonts it chooses. Word writes
// the same stretch of ten and more words, revision ids and all, before
// every run of a paragraph; a stretch seen before is found by comparing its
// bytes, which costs a fraction of reading its words. Sets of four by the
// first sixteen bytes after the backslash.
class LookRuns {
public:
    static constexpr size_t MaxBytes = 160; // Word's runs take about a hundred
    static constexpr size_t MinBytes = 24;  // shorter ones are read as fast
    static constexpr size_t MaxFonts = 8;

    struct FontWord {
        Kw kw;
        int32_t param;
    };
    struct Run {
        uint16_t length = 0; // 0: unused
        uint8_t fonts = 0;
        std::array<FontWord, MaxFonts> font;
        uint64_t head[2], tail; // the first sixteen bytes after the backslash, the last eight
        unsigned char bytes[MaxBytes];
    };

    // The run `p` begins with; `p` has at least MaxBytes + 16 bytes left.
    const Run *find(const unsigned char *p)
    {
        Set &set = setOf(p);
        const uint64_t a = load64(p + 1), b = load64(p + 9);
        for (const Run &run : set.ways) {
            // Runs that differ, differ most often in their revision ids,
            // which come last.
            if (run.length && run.head[0] == a && run.head[1] == b && load64(p + run.length - 8) == run.tail
                && std::memcmp(run.bytes, p, run.length) == 0 && ends(run, p[run.length]))
                return &run;
        }
        return nullptr;
    }
    // Keeps the run of `length` bytes at `p` (with MaxBytes + 16 bytes
    // left), whose words read as `fonts`, in place of the oldest of its set,
    // where the same bytes always read as those words: its last word ends
    // with a space, or before a backslash or a brace.
    void keep(const unsigned char *p, size_t length, const FontWord *fonts, size_t count)
    {
        if (length < MinBytes || length > MaxBytes || count > MaxFonts
            || !(p[length - 1] == ' ' || p[length] == '\\' || p[length] == '{' || p[length] == '}'))
            return;
        Set &set = setOf(p);
        Run &run = set.ways[set.next];
        set.next = (set.next + 1) % set.ways.size();
        run.fonts = uint8_t(count);
        std::copy_n(fonts, count, run.font.begin());
        std::memcpy(run.bytes, p, length);
        run.head[0] = load64(p + 1);
        run.head[1] = load64(p + 9);
        run.tail = load64(p + length - 8);
        run.length = uint16_t(length);
    }

private:
    struct Set {
        std::array<Run, 4> ways;
        uint8_t next = 0;
    };

    // Whether the byte after a run's bytes leaves its last word as it was.
    static bool ends(const Run &run, unsigned char after)
    {
        return run.bytes[run.length - 1] == ' ' || after == '\\' || after == '{' || after == '}';
    }
    Set &setOf(const unsigned char *p)
    {
        const uint64_t h = (load64(p + 1) ^ (load64(p + 9) * 0x9E3779B97F4A7C15u)) * 0xD6E8FEB86659FD93u;
        return m_sets[h >> (64 - 4)];
    }

    std::array<Set, 16> m_sets;
};

class Reader {
public:
    Reader(QByteArrayView bytes, RtfSink &sink, const RtfOptions &options)
        : m_p(reinterpret_cast<const unsigned char *>(bytes.data())), m_end(m_p + bytes.size()), m_sink(sink),
          m_options(options), m_body(sink), m_formatless(sink.ignoresFormats())
    {
        m_st.story = &m_body;
        m_bytes.reserve(4096);
        m_run.reserve(4096);
        m_stack.reserve(64);
    }

    void run()
    {
        m_sink.begin(m_tables);
        while (m_p < m_end && !m_ended) {
            if (m_st.dest == Dest::Skip) {
                skipGroup();
                continue;
            }
            const unsigned char c = *m_p;
            if ((!Special[c] || c == '\\') && fastText())
                continue;
            if (!Special[c]) {
                const unsigned char *s = m_p;
                while (m_p < m_end && !Special[*m_p])
                    ++m_p;
                m_groupStart = false;
                textSpan(s, size_t(m_p - s));
                continue;
            }
            ++m_p;
            switch (c) {
            case '\\':
                control();
                break;
            case '{':
                openGroup();
                break;
            case '}':
                closeGroup();
                break;
            case '\t':
                appendChar(u'\t');
                break;
            default:
                break; // CR, LF and other control bytes carry nothing in RTF
            }
        }
        finishDocument();
    }

private:
    // ---- text -------------------------------------------------------------

    // The common case in one tight loop: shown text in a single-byte code
    // page, raw or as \'hh escapes, decoded straight through the code page
    // table; \uN with its fallback; groups that open and close with nothing
    // but their state; and, for a sink without formats, the words that only
    // change the text's look or choose its font. Returns false (having read
    // nothing) when the general path must take the next bytes. Whatever it
    // reads it reads as the general path would, \uc fallback counting and
    // all.
    bool fastText()
    {
        const unsigned char *const start = m_p;
        while (m_p < m_end && !m_star && textShown() && m_bytes.empty()) {
            const CodePage &cp = codePage();
            if (cp.isDoubleByte())
                break;
            if (!(m_formatless ? fastRun<true>(cp) : fastRun<false>(cp)))
                break;
        }
        return m_p != start;
    }

    // One stretch of fastText() in code page `cp`. Returns true when it
    // ended on a control word the general way took or a group's end that
    // changed what it reads (the code page, hidden text), false when the
    // general path must take the next bytes. A loop of its own for each kind
    // of sink: the one without formats takes more in the loop, and the other
    // has less to carry.
    template <bool formatless>
    bool fastRun(CodePage cp)
    {
        const unsigned char *p = m_p;
        int skip = m_skip;
        // Where the last group opened: the place is at a group's start, as
        // the general path counts it, while only line ends and closing
        // braces follow.
        const unsigned char *opened = m_groupStart ? m_p : nullptr;
        const auto atGroupStart = [&] {
            return opened
                && std::all_of(opened, p, [](unsigned char b) { return b == '\r' || b == '\n' || b == '}'; });
        };
        int32_t font = textFont(); // the font of `cp`, and whether the text chose it
        bool chosen = m_st.fontChosen;
        char16_t buffer[1024];
        char16_t *o = buffer;
        char16_t *const full = buffer + std::size(buffer);
        const auto commit = [&] {
            m_groupStart = atGroupStart();
            m_p = p;
            m_skip = skip;
            if (o > buffer) {
                dropHigh();
                prepareRun();
                m_run.append(reinterpret_cast<const QChar *>(buffer), o - buffer);
                o = buffer;
            }
        };
        // After the font may have changed: the code page follows it. True
        // when it is one this loop does not read.
        const auto leavesCodePage = [&] {
            if (textFont() == font && m_st.fontChosen == chosen)
                return false;
            font = textFont();
            chosen = m_st.fontChosen;
            cp = codePage();
            return cp.isDoubleByte();
        };
        while (p < m_end) {
            if (o == full) {
                commit();
                return true;
            }
            const unsigned char c = *p;
            if (!Special[c]) {
                if (skip > 0) {
                    --skip;
                    ++p;
                    continue;
                }
                // A run of plain bytes, decoded in one loop.
                const unsigned char *const stop = p + std::min(m_end - p, full - o);
                do
                    *o++ = cp.single(*p++);
                while (p < stop && !Special[*p]);
            } else if (c == '\\' && m_end - p >= 4 && p[1] == '\'') {
                if (skip > 0) {
                    // Any two characters make a fallback escape, hex or not.
                    --skip;
                    p += 4;
                    continue;
                }
                // Escapes come a word at a time, and words one space apart:
                // a space between two words stays in this loop, taken
                // without a branch of its own (where words end cannot be
                // foretold).
                const char16_t space = cp.single(' ');
                bool bad = false;
                for (;;) {
                    uint16_t digits;
                    std::memcpy(&digits, p + 2, sizeof digits);
                    const char16_t ch = cp.escape(digits);
                    if (!ch) { // a bad escape or a control byte
                        bad = true;
                        break;
                    }
                    *o++ = ch;
                    p += 4;
                    if (full - o < 2 || m_end - p < 5)
                        break;
                    const bool spaced = p[0] == ' ';
                    if (p[spaced] != '\\' || p[spaced + 1] != '\'')
                        break;
                    *o = space;
                    o += spaced;
                    p += spaced;
                }
                if (bad)
                    break;
            } else if (c == '\r' || c == '\n') {
                ++p;
            } else if (c == '{') {
                // A group opens as openGroup() opens it; what would make
                // it more than a copy of the state takes the general way.
                if (m_uprNext || m_stack.size() >= MaxDepth)
                    break;
                m_stack.push_back(m_st);
                skip = 0;
                opened = ++p;
            } else if (c == '}') {
                // A group closes as closeGroup() closes it where nothing
                // but the state comes back: the same story, note and table.
                if (m_overflow > 0 || m_stack.size() <= 1)
                    break;
                const State &parent = m_stack.back();
                if (parent.dest != Dest::Text || parent.story != m_st.story || parent.note != m_st.note
                    || (parent.itap > 0) != (m_st.itap > 0))
                    break;
                // The text read so far keeps its format, and a list label
                // due before it (or the replacement of a lone high
                // surrogate) is made with this group's state; for a sink
                // without formats nothing else of the state goes with it.
                if (!formatless || m_labelDue || m_high)
                    commit();
                m_fields.endGroup(parent);
                m_st = parent;
                m_stack.pop_back();
                skip = 0;
                ++p;
                if (!visible() || leavesCodePage()) {
                    commit();
                    return true;
                }
            } else if (c == '\\' && p + 1 < m_end && isLetter(p[1])) {
                const unsigned char *q = p + 1;
                bool has = false;
                int32_t param = 0;
                Kw kw = Kw::Unknown;
                if (formatless) {
                    // The most common words first: those that only change
                    // the look or choose the font (and with it perhaps the
                    // code page); for a sink without formats nothing else
                    // changes.
                    const unsigned char *const from = p;
                    const bool atWord = lookWords(p, q, kw, has, param);
                    if (p != from) {
                        skip = 0;
                        if (leavesCodePage()) {
                            commit();
                            return true;
                        }
                    }
                    if (!atWord)
                        continue;
                } else {
                    kw = readWord(q, m_end, has, param);
                }
                const char16_t u = kw == Kw::U && has ? unicodeChar(param) : 0;
                if (u >= 0x20 && !QChar::isSurrogate(u) && u != 0x2029 && !isReservedChar(u)) {
                    // Characters that become structure or are replaced take
                    // the general way.
                    *o++ = u;
                    skip = m_st.uc;
                } else {
                    // Only \upr asks whether it is the first thing in its
                    // group (line ends aside), as the general path tells it.
                    const bool groupStart = kw == Kw::Upr && atGroupStart();
                    commit();
                    m_p = q;
                    m_groupStart = false;
                    keyword(kw, has, param, groupStart);
                    return true;
                }
                p = q;
            } else {
                break;
            }
        }
        commit();
        return false;
    }

    // For a sink without formats: the control words from `p` (a backslash
    // and a letter) that only change the look, and those that choose the
    // font, which it applies. Stops at any other word, returning true with
    // `p` at it, `q` after it and its keyword and parameter; or at anything
    // but a control word, returning false with `p` there.
    bool lookWords(const unsigned char *&p, const unsigned char *&q, Kw &kw, bool &has, int32_t &param)
    {
        q = p + 1;
        kw = readWord(q, m_end, has, param);
        if (!rtf::formatOnly(kw) && !chooseFont(kw, param))
            return true; // not one: the common case of \u
        // A stretch seen before is taken whole, its first word again (the
        // words that choose fonts set what they set however often).
        bool keep = false;
        if (size_t(m_end - p) > LookRuns::MaxBytes + 16) {
            if (const LookRuns::Run *seen = m_lookRuns.find(p)) {
                for (size_t i = 0; i < seen->fonts; ++i)
                    chooseFont(seen->font[i].kw, seen->font[i].param);
                q = p + seen->length;
            } else {
                keep = true;
            }
        }
        const unsigned char *const start = p;
        LookRuns::FontWord fonts[LookRuns::MaxFonts + 1];
        size_t count = 0;
        if (keep && !rtf::formatOnly(kw))
            fonts[count++] = {kw, param};
        p = q;
        bool atWord = false;
        while (m_end - p > 1 && p[0] == '\\' && isLetter(p[1])) {
            q = p + 1;
            kw = readWord(q, m_end, has, param);
            if (!rtf::formatOnly(kw)) {
                if (!chooseFont(kw, param)) {
                    atWord = true;
                    break;
                }
                if (count <= LookRuns::MaxFonts) // one past the most a kept run holds
                    fonts[count++] = {kw, param};
            }
            p = q;
        }
        if (keep)
            m_lookRuns.keep(start, size_t(p - start), fonts, count);
        return atWord;
    }

    // Hidden text (\v) is shown only where the options ask for it.
    bool visible() const { return !m_st.cf.has(CharFormat::Hidden) || m_options.showHidden; }
    bool textShown() const { return m_st.dest == Dest::Text && visible(); }
    bool inTable() const { return m_st.itap > 0; }

    // After \uN, the next \uc characters (a text byte, an escape, a symbol
    // or a character control word each count as one) are the fallback for
    // readers without Unicode, and are left out. Of the next `n` characters,
    // returns how many are fallback, and counts them off.
    size_t skipFallback(size_t n)
    {
        const size_t k = std::min(n, size_t(m_skip));
        m_skip -= int(k);
        return k;
    }
    // Any other control word, a group's brace and a paragraph mark end the
    // fallback early.
    void endFallback() { m_skip = 0; }

    void textSpan(const unsigned char *s, size_t n)
    {
        if (m_skip > 0) {
            const size_t k = skipFallback(n);
            s += k;
            n -= k;
            if (n == 0)
                return;
        }
        switch (m_st.dest) {
        case Dest::Text:
            if (textShown())
                m_bytes.append(reinterpret_cast<const char *>(s), n);
            break;
        case Dest::FontTable:
            m_fonts.text(s, n);
            break;
        case Dest::ColorTable:
            m_colors.text(s, n);
            break;
        case Dest::StyleSheet:
            m_styles.text(s, n);
            break;
        case Dest::FieldInst:
            m_fields.text(m_st, s, n);
            break;
        case Dest::LevelText:
        case Dest::LevelNumbers:
        case Dest::LevelMarker:
            m_lists.text(m_st.dest, s, n);
            break;
        case Dest::ListText:
            // Bytes bound the characters they decode to.
            if (n > size_t(MaxListText) || m_listText.size() + qsizetype(n) > MaxListText) {
                listTextHoldsItem();
                textSpan(s, n);
                break;
            }
            codePage().decode(QByteArrayView(s, qsizetype(n)), m_listText);
            break;
        case Dest::Picture:
            m_pictures.hex(s, n);
            break;
        case Dest::Skip:
        case Dest::Upr:
        case Dest::ShapePicture:
        case Dest::ListTable:
            break;
        }
    }

    void byte(unsigned char b)
    {
        if (skipFallback(1))
            return;
        if (m_st.dest != Dest::Text) {
            textSpan(&b, 1);
            return;
        }
        if (!textShown())
            return;
        if (b >= 0x20) {
            m_bytes.push_back(char(b));
            return;
        }
        // Escaped control bytes: CR and LF end the paragraph as word processors read them.
        if (b == '\t')
            appendChar(u'\t');
        else if (b == '\r' || b == '\n')
            paragraph();
    }

    // The text's font: \af's where the text runs right to left.
    int32_t textFont() const
    {
        return m_st.cf.has(CharFormat::RightToLeft) ? m_st.cf.assocFont : m_st.cf.font;
    }
    // The code page of the text's font. Before the text chooses a font, the
    // document's: a writer encodes the text with the code page it names
    // (\ansicpg), and LibreOffice reads it so even where the default font's
    // charset says otherwise.
    const CodePage &codePage()
    {
        if (!m_st.fontChosen) {
            if (m_documentCodePage.number() != m_tables.codePage)
                m_documentCodePage = CodePage(m_tables.codePage);
            return m_documentCodePage;
        }
        return m_fonts.codePage(textFont());
    }

    void prepareRun()
    {
        if (m_labelDue)
            label();
        const bool t = inTable();
        if (!m_run.isEmpty()
            && (m_runStory != m_st.story || m_runInTable != t || !(m_formatless || m_runFormat == m_st.cf)))
            emitRun();
        if (m_run.isEmpty()) {
            m_runStory = m_st.story;
            m_runInTable = t;
            m_runFormat = m_st.cf;
        }
    }

    void flushBytes()
    {
        if (m_bytes.empty())
            return;
        dropHigh();
        prepareRun();
        codePage().decode(QByteArrayView(m_bytes.data(), qsizetype(m_bytes.size())), m_run);
        m_bytes.clear();
    }

    void emitRun()
    {
        dropHigh();
        if (m_run.isEmpty())
            return;
        m_runStory->text(m_run, m_runFormat, m_runInTable);
        m_run.resize(0);
    }

    void flushText()
    {
        flushBytes();
        emitRun();
    }

    // A high surrogate that no low one follows.
    void dropHigh()
    {
        if (m_high) {
            m_high = 0;
            prepareRun();
            m_run += QChar(0xFFFD);
        }
    }

    void put(char16_t c)
    {
        dropHigh();
        prepareRun();
        m_run += QChar(c);
    }

    void appendChar(char16_t c)
    {
        if (!textShown()) {
            if (m_st.dest != Dest::ListText)
                return;
            if (c == '\r' || c == '\n' || c == 0x2029) {
                paragraph();
                return;
            }
            if (m_listText.size() < MaxListText) {
                m_listText += QChar(c);
                return;
            }
            listTextHoldsItem();
            if (!textShown())
                return;
        }
        flushBytes();
        if (QChar::isHighSurrogate(c)) {
            dropHigh();
            m_high = c;
            return;
        }
        if (QChar::isLowSurrogate(c)) {
            if (m_high) {
                const char16_t high = m_high;
                m_high = 0;
                prepareRun();
                m_run += QChar(high);
                m_run += QChar(c);
            } else {
                put(0xFFFD);
            }
            return;
        }
        if (c < 0x20) {
            if (c == '\t')
                put(c);
            else if (c == '\r' || c == '\n')
                paragraph();
            return;
        }
        if (c == 0x2029) {
            paragraph();
            return;
        }
        if (isReservedChar(c))
            c = 0xFFFD;
        put(c);
    }

    void appendString(const QString &s)
    {
        for (QChar c : s)
            appendChar(c.unicode());
    }

    // ---- structure --------------------------------------------------------

    void paragraph()
    {
        if (m_st.dest == Dest::ListText)
            listTextHoldsItem(); // a paragraph ends inside the stored label
        if (!textShown())
            return;
        flushText();
        if (m_labelDue)
            label(); // an empty list item still shows, and counts, its number
        m_st.story->paragraph(m_st.bf, inTable());
        nextParagraph();
    }

    // ---- list labels ------------------------------------------------------

    // A paragraph begins: its label is made when its first content comes
    // (or it ends), once the paragraph's list (\ls, which may follow the
    // \listtext) is known.
    void nextParagraph()
    {
        m_labelDue = true;
        m_listText.clear();
    }

    // The label, from the list table where the paragraph names a list the
    // document defines (a word processor's own label, even where the stored
    // \listtext says otherwise), else the stored \listtext.
    void label()
    {
        m_labelDue = false;
        const BlockFormat &bf = m_st.bf;
        if (bf.list < 0 && m_listText.isEmpty())
            return; // the common paragraph, no list item
        QString text;
        if (bf.list < 0
            || !m_lists.nextLabel(bf.list, bf.listLevel, text, [this](unsigned char b, int32_t font) {
                   return m_fonts.levelChar(b, font);
               }))
            text.swap(m_listText);
        m_listText.clear();
        if (text.isEmpty())
            return;
        // What is gathered belongs to content before this paragraph.
        emitRun();
        QString clean;
        clean.reserve(text.size());
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text[i].unicode();
            if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                clean += text[i];
                clean += text[++i];
            } else if (QChar::isSurrogate(c) || isReservedChar(c) || c == 0x2029) {
                clean += QChar(0xFFFD);
            } else if (c >= 0x20 || c == u'\t') {
                clean += text[i];
            }
        }
        if (clean.isEmpty())
            return;
        CharFormat f = m_st.cf;
        f.set(CharFormat::ListLabel, true);
        f.set(CharFormat::NoteMark, false);
        f.picture = -1; // the label may be due at a picture, the paragraph's first content
        m_st.story->text(clean, f, inTable());
    }

    void pageBreak()
    {
        if (m_st.dest != Dest::Text)
            return;
        flushText();
        m_st.story->pageBreak(m_st.bf, inTable());
    }

    // A section ends the paragraph it stands in, unless a \par already did.
    void sectionBreak()
    {
        if (!textShown())
            return;
        flushText();
        m_st.story->sectionBreak(m_st.bf, inTable());
        nextParagraph();
    }

    void cell(bool nested)
    {
        if (m_st.dest != Dest::Text)
            return;
        flushText();
        if (m_labelDue)
            label();
        if (nested)
            m_st.story->nestedCell(m_st.bf);
        else
            m_st.story->cell(m_st.bf, inTable());
        nextParagraph();
    }

    void row()
    {
        if (m_st.dest != Dest::Text)
            return;
        flushText();
        if (std::exchange(m_rowRtlByParagraph, false))
            m_rowFormat.rightToLeft = true;
        m_st.story->row(m_rowFormat, m_cellEdges, m_cellMerges);
        nextParagraph();
    }

    // ---- groups -----------------------------------------------------------

    void openGroup()
    {
        flushBytes();
        endFallback();
        m_star = false;
        m_groupStart = true;
        if (m_stack.size() >= MaxDepth) {
            if (m_overflow++ == 0)
                m_overflowDest = m_st.dest;
            m_uprNext = false;
            return;
        }
        m_stack.push_back(m_st);
        if (m_uprNext) {
            m_uprNext = false;
            m_st.dest = Dest::Skip; // the ANSI form of a bare \upr
        }
    }

    void closeGroup()
    {
        flushBytes();
        endFallback();
        m_star = false;
        if (m_overflow > 0) {
            // Past the depth no group's state comes back: a destination
            // begun in one (a skipped one, a note) takes the text after it
            // until a group the reader kept closes.
            if (m_st.dest != m_overflowDest)
                m_leftOut = true;
            --m_overflow;
            return;
        }
        if (m_stack.empty())
            return; // a closing brace too many: ignored
        const State &parent = m_stack.back();
        if (m_st.dest == Dest::FontTable)
            m_fonts.endGroup();
        if (m_st.dest == Dest::StyleSheet)
            m_styles.endGroup();
        if (m_st.dest == Dest::ColorTable && parent.dest != Dest::ColorTable)
            m_colors.end();
        if (m_st.note >= 0 && m_st.note != parent.note) {
            finishNote(m_st.note, m_st.bf);
            m_labelDue = m_bodyLabelDue;
            m_listText.swap(m_bodyListText);
        }
        m_fields.endGroup(parent);
        const int picture = m_st.dest == Dest::Picture && parent.dest != Dest::Picture
            ? m_pictures.finish(m_tables, !m_formatless)
            : -1;
        if (m_stack.size() == 1) {
            // The document's group is closed: what follows is not part of it.
            m_finalFormat = m_st.bf;
            m_ended = true;
        }
        m_st = parent;
        m_stack.pop_back();
        if (picture >= 0)
            insertPicture(picture);
    }

    // The rest of a group that is left out, read for its braces and \bin only.
    void skipGroup()
    {
        int depth = 0;
        while (m_p < m_end) {
            if (!SkipStops[*m_p]) {
                ++m_p;
                continue;
            }
            const unsigned char c = *m_p++;
            if (c == '{') {
                ++depth;
            } else if (c == '}') {
                if (depth == 0) {
                    closeGroup();
                    return;
                }
                --depth;
            } else if (c == '\\' && m_p < m_end) {
                if (!isLetter(*m_p)) {
                    ++m_p; // \{ \} \\ and the like
                    continue;
                }
                bool has = false;
                int32_t param = 0;
                if (readWord(m_p, m_end, has, param) == Kw::Bin && has && param > 0)
                    m_p += std::min<ptrdiff_t>(param, m_end - m_p);
            }
        }
    }

    // ---- control words ----------------------------------------------------

    int32_t parameter(bool &has) { return readParameter(m_p, m_end, has); }

    // A control word's letters (at `p`, past the backslash) and parameter,
    // with the space that may end them; `p` is left after them.
    [[gnu::always_inline]] static Kw readWord(const unsigned char *&p, const unsigned char *end, bool &has,
                                              int32_t &param)
    {
        const unsigned char *w = p;
        // The first letters are packed as they are read, eight at a time
        // where the input allows; longer words are rare and looked up by
        // their spelling.
        rtf::PackedWord packed;
        if (end - p >= 16) {
            const uint64_t first = load64(p);
            // The first eight are counted one by one: where words repeat,
            // as Word's runs do, the count is foretold, and reading the next
            // word need not wait for this one's letters to be classified.
            unsigned n = 0;
            while (n < 8 && isLetter(p[n]))
                ++n;
            packed.lo = n == 8 ? first : first & ((uint64_t(1) << (8 * n)) - 1);
            p += n;
            if (n == 8) {
                const uint64_t second = load64(p);
                const unsigned m = leadingLetters(second);
                packed.hi = m == 8 ? second : second & ((uint64_t(1) << (8 * m)) - 1);
                p += m;
                if (m == 8)
                    while (p < end && isLetter(*p))
                        ++p;
            }
        } else {
            for (unsigned shift = 0; p < end && isLetter(*p) && shift < 64; shift += 8)
                packed.lo |= uint64_t(*p++) << shift;
            for (unsigned shift = 0; p < end && isLetter(*p) && shift < 64; shift += 8)
                packed.hi |= uint64_t(*p++) << shift;
            while (p < end && isLetter(*p))
                ++p;
        }
        const size_t len = size_t(p - w);
        param = readParameter(p, end, has);
        if (!has && p < end && *p == ' ')
            ++p;
        if (len <= rtf::MaxPackedWord)
            return rtf::lookup(packed);
        return len <= MaxWord ? rtf::lookup({reinterpret_cast<const char *>(w), len}) : Kw::Unknown;
    }

    void control()
    {
        const bool groupStart = m_groupStart;
        m_groupStart = false;
        if (m_p >= m_end)
            return;
        const unsigned char c = *m_p;
        if (!isLetter(c)) {
            ++m_p;
            // \* marks a destination only where one begins; elsewhere it is
            // noise that some writers leave.
            if (c == '*') {
                m_star = groupStart;
                endFallback();
                return;
            }
            symbol(c);
            return;
        }
        bool has = false;
        int32_t param = 0;
        const Kw kw = readWord(m_p, m_end, has, param);
        // For a sink without formats, a word in the text that only changes
        // its look does what every control word does and nothing else: it
        // ends the pending bytes (a double-byte lead among them stays alone)
        // and a \uc fallback. Elsewhere (the list table reads \lang and
        // \f for its labels) every word takes the full way.
        if (m_formatless && !m_star && m_st.dest == Dest::Text && rtf::formatOnly(kw)) {
            flushBytes();
            endFallback();
            return;
        }
        keyword(kw, has, param, groupStart);
    }

    void symbol(unsigned char c)
    {
        if (c == '\'') {
            // Two characters follow, hex digits or not (a broken escape is
            // dropped whole, and still counts as a fallback character).
            const int hi = m_p < m_end ? rtf::HexValues[*m_p] : -1;
            const int lo = m_p + 1 < m_end ? rtf::HexValues[m_p[1]] : -1;
            m_p += std::min<ptrdiff_t>(2, m_end - m_p);
            if (hi >= 0 && lo >= 0)
                byte(static_cast<unsigned char>(hi * 16 + lo));
            else
                skipFallback(1);
            return;
        }
        flushBytes();
        char16_t ch = 0;
        switch (c) {
        case '\\':
        case '{':
        case '}':
            byte(c); // byte() skips it where a \uc fallback is due
            return;
        case '~':
            ch = 0x00A0;
            break;
        case '-':
            ch = 0x00AD;
            break;
        case '_':
            ch = 0x2011;
            break;
        case '\r':
        case '\n':
            endFallback();
            paragraph();
            return;
        default:
            return;
        }
        if (!skipFallback(1))
            appendChar(ch);
    }

    // The words that choose the text's font (and so its code page): \f, the
    // associated font \af, \rtlch and \ltrch, which say which of the two
    // applies, and \plain. Returns false for any other word.
    bool chooseFont(Kw kw, int32_t param)
    {
        CharFormat &cf = m_st.cf;
        switch (kw) {
        case Kw::F:
            cf.font = param;
            m_st.fontChosen = true;
            return true;
        case Kw::Af:
            if (m_st.assocComplex) {
                cf.assocFont = param;
                m_st.fontChosen = true;
            }
            return true;
        case Kw::RtlCh:
        case Kw::LtrCh:
            cf.set(CharFormat::RightToLeft, kw == Kw::RtlCh);
            m_st.assocComplex = true;
            return true;
        case Kw::Plain: {
            const int32_t link = cf.link;
            cf = CharFormat{};
            cf.font = m_tables.defaultFont;
            cf.assocFont = m_defaultAssocFont;
            cf.link = link;
            m_st.assocComplex = true;
            m_st.fontChosen = true;
            return true;
        }
        default:
            return false;
        }
    }

    // A character the keyword stands for, or 0.
    static char16_t keywordChar(Kw kw)
    {
        switch (kw) {
        case Kw::Tab:
            return u'\t';
        case Kw::Line:
            return 0x2028;
        case Kw::EmDash:
            return 0x2014;
        case Kw::EnDash:
            return 0x2013;
        case Kw::EmSpace:
            return 0x2003;
        case Kw::EnSpace:
            return 0x2002;
        case Kw::QmSpace:
            return 0x2005;
        case Kw::Bullet:
            return 0x2022;
        case Kw::LQuote:
            return 0x2018;
        case Kw::RQuote:
            return 0x2019;
        case Kw::LDblQuote:
            return 0x201C;
        case Kw::RDblQuote:
            return 0x201D;
        case Kw::Zwj:
            return 0x200D;
        case Kw::Zwnj:
            return 0x200C;
        case Kw::LtrMark:
            return 0x200E;
        case Kw::RtlMark:
            return 0x200F;
        default:
            return 0;
        }
    }

    // `groupStart`: the word is the first thing in its group.
    void keyword(Kw kw, bool has, int32_t param, bool groupStart = false)
    {
        flushBytes();
        if (m_star) {
            m_star = false;
            if (kw == Kw::Unknown) {
                m_st.dest = Dest::Skip;
                return;
            }
        }
        if (const char16_t ch = keywordChar(kw)) {
            if (!skipFallback(1))
                appendChar(ch);
            return;
        }
        if (kw != Kw::U)
            endFallback();
        if (destinationKeyword(kw, has, param))
            return;
        if (const rtf::Setter set = rtf::setterOf(kw)) {
            set(m_settings, has, param);
            return;
        }
        switch (kw) {
        case Kw::FontTable:
            m_fonts.begin(m_st);
            break;
        case Kw::ColorTable:
            m_colors.begin(m_st);
            break;
        case Kw::ListTable:
            m_st.dest = Dest::ListTable;
            break;
        case Kw::StyleSheet:
            // Both consumers read the sheet: words in it that are not the
            // styles' own (\ansi, \uc...) still act, and must act alike.
            m_styles.begin(m_st);
            break;
        case Kw::S:
            if (const int8_t level = m_styles.level(param); level >= 0 && m_st.dest == Dest::Text)
                m_st.bf.outlineLevel = level;
            break;
        case Kw::ListText:
            listText();
            break;
        case Kw::Field:
            m_fields.field(m_st);
            break;
        case Kw::FieldInst:
            m_fields.instruction(m_st);
            break;
        case Kw::FieldResult:
            m_fields.result(m_st);
            break;
        case Kw::Footnote:
            footnote();
            break;
        case Kw::FtnAlt:
            if (m_st.note >= 0)
                m_notes.setEndnote(m_st.note);
            break;
        case Kw::ChFtn:
            noteMark();
            break;
        case Kw::Upr:
            // Written bare, without a group of its own, \upr is followed by
            // the two forms as groups: only the next one is passed over.
            if (groupStart)
                rtf::beginUpr(m_st);
            else
                m_uprNext = nextIsGroup();
            break;
        case Kw::Ud:
            rtf::beginUd(m_st);
            break;
        case Kw::SkipDest:
            m_st.dest = Dest::Skip;
            break;
        case Kw::Deff:
            defaultFont(m_tables.defaultFont, m_st.cf.font, param);
            break;
        case Kw::Adeff:
            defaultFont(m_defaultAssocFont, m_st.cf.assocFont, param);
            break;
        case Kw::U:
            unicode(param);
            break;
        case Kw::Bin:
            binary(has, param);
            break;
        case Kw::Pict:
            beginPicture();
            break;
        case Kw::ShpPict:
            m_shppictGave = false;
            m_st.dest = m_st.dest == Dest::Text ? Dest::ShapePicture : Dest::Skip;
            break;
        case Kw::NonShpPict:
            // Word's alternative for readers that cannot show \shppict's
            // picture: read only where that gave none.
            m_st.dest = m_st.dest == Dest::Text && !m_shppictGave ? Dest::ShapePicture : Dest::Skip;
            m_shppictGave = false;
            break;
        case Kw::F:
        case Kw::Plain:
        case Kw::RtlCh:
        case Kw::LtrCh:
        case Kw::Af:
            chooseFont(kw, param);
            break;
        case Kw::Par:
            paragraph();
            break;
        case Kw::Sect:
            sectionBreak();
            break;
        case Kw::Page:
            pageBreak();
            break;
        case Kw::Cell:
            cell(false);
            break;
        case Kw::NestCell:
            cell(true);
            break;
        case Kw::Row:
            row();
            break;
        case Kw::TRowD:
            defineRow();
            break;
        case Kw::CellX:
            cellEdge(param);
            break;
        default:
            break; // words the reader does not act on, and \rtf itself
        }
    }

    // A word the destination being read takes as its own.
    bool destinationKeyword(Kw kw, bool has, int32_t param)
    {
        switch (m_st.dest) {
        case Dest::ListTable:
            return m_lists.keyword(kw, has, param, m_st);
        case Dest::FontTable:
            return m_fonts.keyword(kw, has, param);
        case Dest::ColorTable:
            return m_colors.keyword(kw, param);
        case Dest::StyleSheet:
            return m_styles.keyword(kw, has, param);
        case Dest::Picture:
            return m_pictures.keyword(kw, param);
        default:
            return false;
        }
    }

    // \deff, \adeff: the font of text before any \f (\af), and after \plain.
    void defaultFont(int32_t &font, int32_t &current, int32_t param)
    {
        font = param;
        if (m_stack.size() <= 1)
            current = param;
    }

    void binary(bool has, int32_t param)
    {
        if (!has || param <= 0)
            return;
        const ptrdiff_t n = std::min<ptrdiff_t>(param, m_end - m_p);
        if (m_st.dest == Dest::Picture)
            m_pictures.binary(m_p, size_t(n));
        m_p += n;
    }

    // True when the next byte, past line ends, opens a group.
    bool nextIsGroup() const
    {
        const unsigned char *p = m_p;
        while (p < m_end && (*p == '\r' || *p == '\n'))
            ++p;
        return p < m_end && *p == '{';
    }

    // ---- pictures ---------------------------------------------------------

    // Where a picture stands in the text: in the text itself, or in a
    // \shppict group there.
    bool pictureShown() const
    {
        return (m_st.dest == Dest::Text || m_st.dest == Dest::ShapePicture) && visible();
    }

    void beginPicture()
    {
        if (!pictureShown()) {
            m_st.dest = Dest::Skip;
            return;
        }
        m_st.dest = Dest::Picture;
        m_pictures.begin();
    }

    // The picture's object character, a run of its own.
    void insertPicture(int picture)
    {
        if (!pictureShown())
            return;
        if (m_st.dest == Dest::ShapePicture)
            m_shppictGave = true;
        flushText();
        const CharFormat saved = m_st.cf;
        m_st.cf.picture = picture;
        put(ObjectCharacter);
        flushText();
        m_st.cf = saved;
    }

    void unicode(int32_t param)
    {
        const char16_t c = unicodeChar(param);
        if (m_st.dest == Dest::LevelText)
            m_lists.levelText(c < 0x20 ? char16_t(0xFFFD) : c);
        else
            appendChar(c);
        m_skip = m_st.uc;
    }

    // ---- tables -----------------------------------------------------------

    void defineRow()
    {
        m_rowFormat = {};
        // A row draws only the borders it names.
        m_rowFormat.borderless = true;
        m_rowBorderNamed = false;
        m_cellEdges.clear();
        m_cellMerges.clear();
        m_nextCellMerge = Story::Merge::None;
    }

    void cellEdge(int32_t param)
    {
        if (m_cellEdges.size() < size_t(Story::MaxColumns)) {
            m_cellEdges.push_back(param);
            m_cellMerges.push_back(m_nextCellMerge);
        }
        m_nextCellMerge = Story::Merge::None;
    }

    // ---- list labels and notes --------------------------------------------

    void listText()
    {
        if (m_st.dest == Dest::Text) {
            m_st.dest = Dest::ListText;
            m_listText.clear();
            m_listTextDepth = m_stack.size();
        } else {
            m_st.dest = Dest::Skip;
        }
    }

    // The writer put the list item itself in its \listtext group, as AbiWord
    // does: a paragraph ends there, or more comes than any label holds. What
    // came before the first tab, with the tab, is the stored label; the rest,
    // and all that follows in the group, is the item's text.
    void listTextHoldsItem()
    {
        for (size_t k = m_listTextDepth; k < m_stack.size(); ++k) {
            if (m_stack[k].dest == Dest::ListText)
                m_stack[k].dest = Dest::Text;
        }
        m_st.dest = Dest::Text;
        QString gathered;
        gathered.swap(m_listText);
        const qsizetype tab = gathered.indexOf(u'\t');
        m_listText = gathered.left(tab + 1);
        appendString(gathered.sliced(tab + 1));
    }

    // The bytes not yet read.
    std::string_view ahead() const { return {reinterpret_cast<const char *>(m_p), size_t(m_end - m_p)}; }

    void noteMark()
    {
        if (m_st.dest != Dest::Text)
            return;
        int32_t key = 0;
        const QString mark = m_notes.mark(m_st.note, ahead(), key);
        // The mark is a run of its own, also where formats are not kept,
        // so that the text's sequence can tell it from the text around it.
        flushText();
        const CharFormat saved = m_st.cf;
        m_st.cf.set(CharFormat::Superscript, true);
        m_st.cf.set(CharFormat::Subscript, false);
        m_st.cf.set(CharFormat::NoteMark, true);
        m_st.cf.note = key;
        appendString(mark);
        flushText();
        m_st.cf = saved;
    }

    // A note's text goes to a story of its own; the body's open paragraph
    // keeps its label for after it.
    void footnote()
    {
        if (!m_options.gatherNotes || m_st.note >= 0 || m_st.dest != Dest::Text || m_notes.full()) {
            m_leftOut = m_leftOut || (m_options.gatherNotes && m_st.dest == Dest::Text && m_notes.full());
            m_st.dest = Dest::Skip;
            return;
        }
        flushText();
        m_st.story = &m_notes.begin(ahead());
        m_st.note = m_notes.last();
        m_bodyLabelDue = m_labelDue;
        m_bodyListText.swap(m_listText);
        nextParagraph();
        m_st.bf = BlockFormat{};
        m_st.itap = 0;
    }

    void finishNote(int32_t note, const BlockFormat &format)
    {
        if (m_notes.finished(note))
            return;
        flushText();
        m_notes.finish(note, format);
    }

    // ---- end --------------------------------------------------------------

    void finishDocument()
    {
        flushText();
        const BlockFormat last = m_stack.empty() ? m_finalFormat : m_st.bf;
        if (m_st.note >= 0)
            finishNote(m_st.note, m_st.bf);
        if (m_notes.empty()) {
            m_body.finish(last);
        } else {
            for (int32_t note = 0; note <= m_notes.last(); ++note)
                finishNote(note, BlockFormat{});
            m_body.finishAndContinue(last);
            m_notes.gather(m_sink, last.rightToLeft);
        }
        if (m_leftOut) {
            m_sink.newBlock();
            m_sink.text(LeftOutMark, CharFormat{});
            BlockFormat mark;
            mark.rightToLeft = true; // the mark is Persian
            mark.alignment = BlockFormat::Center;
            m_sink.blockFormat(mark);
        }
    }

    const unsigned char *m_p;
    const unsigned char *const m_end;
    RtfSink &m_sink;
    const RtfOptions m_options;
    RtfTables m_tables;
    Story m_body;
    State m_st;
    std::vector<State> m_stack;
    LookRuns m_lookRuns;
    size_t m_overflow = 0;  // groups opened past MaxDepth
    Dest m_overflowDest{};  // the destination when the first of them opened
    bool m_leftOut = false; // a limit cut text out: the document ends with LeftOutMark
    BlockFormat m_finalFormat;
    int m_defaultAssocFont = 0;

    std::string m_bytes; // text bytes not yet decoded, all in the current code page
    QString m_run;       // decoded text of one format, not yet given to its story
    CharFormat m_runFormat;
    Story *m_runStory = nullptr;
    bool m_runInTable = false;
    char16_t m_high = 0; // a high surrogate waiting for its low half
    int m_skip = 0;      // \uc fallback characters still to skip
    bool m_star = false;
    bool m_groupStart = false; // nothing read yet since the last '{'
    bool m_ended = false;
    const bool m_formatless; // the sink ignores formats (RtfSink::ignoresFormats)

    rtf::FontTable m_fonts{m_tables};
    rtf::ColorTable m_colors{m_tables};
    rtf::StyleSheet m_styles;
    TableFormat m_rowFormat;
    std::vector<int32_t> m_cellEdges;       // \cellx of the row being defined
    std::vector<Story::Merge> m_cellMerges; // \clvmrg or \clmrg before each \cellx
    Story::Merge m_nextCellMerge = Story::Merge::None;
    bool m_rowBorderNamed = false;
    bool m_rowRtlByParagraph = false;

    rtf::ListTable m_lists;
    bool m_labelDue = true;     // the open paragraph's label is still to be made
    QString m_listText;         // the open paragraph's stored label (\listtext)
    size_t m_listTextDepth = 0; // the stack depth of the open \listtext group
    bool m_bodyLabelDue = true; // the same for the body while a note is read
    QString m_bodyListText;

    rtf::Fields m_fields{m_tables};
    rtf::PictureReader m_pictures;
    bool m_shppictGave = false; // the last \shppict showed its picture
    bool m_uprNext = false;     // the next group is a bare \upr's ANSI form
    CodePage m_documentCodePage{1252};
    rtf::Notes m_notes;
    // What the one-line setters change (declared last: it refers to the others).
    rtf::Settings m_settings{m_st,
                             m_tables,
                             m_rowFormat,
                             m_rowBorderNamed,
                             m_rowRtlByParagraph,
                             m_nextCellMerge,
                             m_notes.footnoteStyle,
                             m_notes.endnoteStyle};
};

} // namespace

void readRtf(QByteArrayView bytes, RtfSink &sink, const RtfOptions &options)
{
    Reader(bytes, sink, options).run();
}

} // namespace richtext
