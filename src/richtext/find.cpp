#include "find.h"

#include "rtfformat.h"

#include <QChar>

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace richtext {

namespace {

constexpr char16_t Ignored = 0; // fold() of a character that never decides a match
constexpr char16_t Gap = u' ';  // a pattern unit: spaces between two letters; never a letter

constexpr char16_t ZeroWidthNonJoiner = 0x200C;

// The Arabic block, folded: every character to the representative of its
// class, ignored ones to Ignored. One table lookup keeps fold() cheap on the
// characters the book is made of.
constexpr std::array<char16_t, 256> makeArabicFolds()
{
    std::array<char16_t, 256> t{};
    for (int i = 0; i < 256; ++i)
        t[i] = char16_t(0x0600 + i);
    auto set = [&t](char16_t c, char16_t to) { t[c - 0x0600] = to; };
    set(0x0640, Ignored); // tatweel
    for (char16_t c = 0x064B; c <= 0x065F; ++c)
        set(c, Ignored);  // vowel, shadda, sukun, hamza and madda marks
    set(0x0670, Ignored); // superscript alef
    set(0x06CC, 0x064A);  // Farsi yeh
    set(0x0649, 0x064A);  // alef maksura
    set(0x06A9, 0x0643);  // keheh
    set(0x06C1, 0x0647);  // heh goal
    set(0x0629, 0x0647);  // teh marbuta
    set(0x06C0, 0x0647);  // heh with yeh above
    set(0x0623, 0x0627);  // alef with hamza above
    set(0x0625, 0x0627);  // alef with hamza below
    set(0x0671, 0x0627);  // alef wasla
    set(0x0624, 0x0648);  // waw with hamza above
    for (char16_t d = 0; d < 10; ++d) {
        set(0x0660 + d, u'0' + d); // Arabic-Indic digits
        set(0x06F0 + d, u'0' + d); // Persian digits
    }
    return t;
}

constexpr std::array<char16_t, 256> ArabicFolds = makeArabicFolds();

inline char16_t fold(char16_t c)
{
    // Latin letters ignore case, as the Persian letters ignore their forms.
    if (c < 0x80)
        return (c >= u'A' && c <= u'Z') ? char16_t(c | 0x20)
                                        : c; // U+0000 folds to Ignored too: it is no text
    if (c < 0x0600)
        return (c >= 0xC0 && c <= 0x24F) ? char16_t(QChar::toLower(c)) : c;
    if (c <= 0x06FF)
        return ArabicFolds[c - 0x0600];
    if (c >= 0x200C && c <= 0x200F)
        return Ignored; // ZWNJ, ZWJ, LRM, RLM
    return c;
}

// Marks written on the letter before them.
inline bool isMark(char16_t c)
{
    return (c >= 0x064B && c <= 0x065F) || c == 0x0670;
}

// What a space in the search text stands for, in either text.
inline bool isSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == 0x00A0 || c == ZeroWidthNonJoiner;
}

// What ends a word besides the ends of the text.
inline bool isWordEdge(char16_t c)
{
    return isSpace(c) || c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029 || isFrameMarker(c)
        || c == NoteMarkChar;
}

// Ignored characters that do not end a word: looked through when checking an edge.
inline bool isTransparent(char16_t c)
{
    return fold(c) == Ignored && c != ZeroWidthNonJoiner;
}

// How often a folded letter is met in Persian text, roughly: the few most
// common letters by weight, every other character as rare. Only the speed of
// the scan depends on it (a rare anchor gives few candidates), never a result;
// a letter of several forms weighs more, as its scan compares each.
int commonness(char16_t folded)
{
    switch (folded) {
    case 0x0627:
        return 12; // alef
    case 0x064A:
        return 10; // yeh
    case 0x0647:
        return 8; // heh
    case 0x0631:
    case 0x062F:
    case 0x0646:
        return 6; // reh, dal, noon
    case 0x0648:
    case 0x0645:
        return 5; // waw, meem
    case 0x062A:
    case 0x0628:
    case 0x0644:
    case 0x0633:
        return 4; // teh, beh, lam, seen
    case 0x0643:
        return 4; // kaf
    default:
        return folded < 0x80 && QChar::isLower(folded) ? 3 : 1; // Latin lower case is common
    }
}

bool edgeBefore(const char16_t *s, qsizetype pos)
{
    while (pos > 0 && isTransparent(s[pos - 1]))
        --pos;
    return pos == 0 || isWordEdge(s[pos - 1]);
}

bool edgeAfter(const char16_t *s, qsizetype size, qsizetype pos)
{
    while (pos < size && isTransparent(s[pos]))
        ++pos;
    return pos == size || isWordEdge(s[pos]);
}

} // namespace

FindPattern::FindPattern(QStringView what)
{
    bool gapPending = false; // a space or ZWNJ since the last letter
    bool spaceInRun = false; // a real space since the last letter (or the start)
    for (QChar qc : what) {
        const char16_t c = qc.unicode();
        if (isSpace(c)) {
            gapPending = true;
            spaceInRun = spaceInRun || c != ZeroWidthNonJoiner;
            continue;
        }
        const char16_t f = fold(c);
        if (f == Ignored)
            continue;
        if (m_units.empty())
            m_wordStart = spaceInRun;
        else if (gapPending)
            m_units += Gap;
        m_units += f;
        gapPending = spaceInRun = false;
    }
    if (m_units.empty()) {
        m_wordStart = false;
        return;
    }
    m_wordEnd = spaceInRun;

    // The anchor: the letter of least weight, the first of equals.
    int best = INT_MAX;
    int letter = 0;
    for (qsizetype k = 0; k < qsizetype(m_units.size()); ++k) {
        if (m_units[size_t(k)] == Gap)
            continue;
        const int weight = commonness(m_units[size_t(k)]);
        if (weight < best) {
            best = weight;
            m_anchor = k;
            m_lettersBefore = letter;
        }
        ++letter;
    }
    m_lettersAfter = letter - m_lettersBefore - 1;

    // The anchor's forms, for a scan that compares raw units; the anchor
    // itself fills the places of forms it does not have.
    const char16_t anchor = m_units[size_t(m_anchor)];
    std::fill(std::begin(m_anchorForms), std::end(m_anchorForms), anchor);
    size_t forms = 1;
    auto addForm = [&](char16_t c) {
        if (c != anchor && fold(c) == anchor && forms < std::size(m_anchorForms))
            m_anchorForms[forms++] = c;
    };
    for (char16_t c = u'0'; c <= u'9'; ++c)
        addForm(c);
    for (char16_t c = u'A'; c <= u'Z'; ++c)
        addForm(c);
    for (char16_t c = 0xC0; c <= 0x24F; ++c)
        addForm(c);
    for (char16_t c = 0x0600; c <= 0x06FF; ++c)
        addForm(c);
}

namespace {

// The first unit in [p, end) that is one of the four (the anchor's forms,
// repeated where it has fewer), eight units at a time where the processor
// allows.
const char16_t *findAnchor(const char16_t *p, const char16_t *end, char16_t a, char16_t b, char16_t c,
                           char16_t d)
{
#if defined(__SSE2__)
    const __m128i va = _mm_set1_epi16(short(a)), vb = _mm_set1_epi16(short(b));
    const __m128i vc = _mm_set1_epi16(short(c)), vd = _mm_set1_epi16(short(d));
    for (; end - p >= 8; p += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, va), _mm_cmpeq_epi16(v, vb)),
                                         _mm_or_si128(_mm_cmpeq_epi16(v, vc), _mm_cmpeq_epi16(v, vd)));
        if (const int mask = _mm_movemask_epi8(hit))
            return p + std::countr_zero(unsigned(mask)) / 2;
    }
#endif
    return std::find_if(p, end, [=](char16_t u) { return (u == a) | (u == b) | (u == c) | (u == d); });
}

} // namespace

Match FindPattern::find(QStringView text, int from, int length) const
{
    if (m_units.empty())
        return {};
    // The range is intersected with the text in 64 bits, so negative or huge
    // arguments can neither overflow nor read outside it.
    const qint64 size = text.size();
    const qint64 begin = std::clamp<qint64>(from, 0, size);
    const qint64 end = std::clamp<qint64>(qint64(from) + std::max(length, 0), begin, size);
    if (end - begin < m_lettersBefore + 1 + m_lettersAfter)
        return {};

    const char16_t *s = text.utf16();
    // Each letter takes at least one unit, which bounds where the anchor can lie.
    const char16_t *scanEnd = s + (end - m_lettersAfter);
    const char16_t a = m_anchorForms[0], b = m_anchorForms[1], c = m_anchorForms[2], d = m_anchorForms[3];
    const qsizetype n = qsizetype(m_units.size());
    // Hits are tried in the order of their anchors, which is the order of
    // their starts: a successful match has only ignored characters and gap
    // spaces between its letters, so its start is the position of the
    // m_lettersBefore-th letter back from the anchor, which grows with it.
    for (const char16_t *p = s + begin + m_lettersBefore;; ++p) {
        // Candidates: the anchor in any of its forms.
        p = findAnchor(p, scanEnd, a, b, c, d);
        if (p == scanEnd)
            return {};
        const qsizetype at = p - s;

        // Backwards from the anchor to the first letter, the mirror of the
        // forward match below.
        qsizetype start = at;
        qsizetype k = m_anchor - 1;
        for (; k >= 0; --k) {
            const char16_t unit = m_units[size_t(k)];
            if (unit == Gap) {
                while (start > begin && (isSpace(s[start - 1]) || fold(s[start - 1]) == Ignored))
                    --start;
                continue;
            }
            char16_t folded = Ignored;
            while (start > begin && (folded = fold(s[start - 1])) == Ignored)
                --start;
            if (folded != unit) // also at the start of the range: Ignored is never a unit
                break;
            --start;
        }
        if (k >= 0)
            continue;

        qsizetype i = at + 1;
        for (k = m_anchor + 1; k < n; ++k) {
            const char16_t unit = m_units[size_t(k)];
            if (unit == Gap) {
                while (i < end && (isSpace(s[i]) || fold(s[i]) == Ignored))
                    ++i;
                continue;
            }
            char16_t folded = Ignored;
            while (i < end && (folded = fold(s[i])) == Ignored)
                ++i;
            if (folded != unit) // also at the end of the range
                break;
            ++i;
        }
        if (k < n)
            continue;
        while (i < end && isMark(s[i]))
            ++i;
        if ((m_wordStart && !edgeBefore(s, start)) || (m_wordEnd && !edgeAfter(s, size, i)))
            continue;
        return {int(start), int(i - start)};
    }
}

Match findText(QStringView text, const QString &what, int from, int length)
{
    return FindPattern(what).find(text, from, length);
}

} // namespace richtext
