#include "find.h"

#include <algorithm>

namespace richtext {

namespace {

// The book's code page has no Farsi yeh or keheh, so its text carries the
// Arabic forms while readers type the Persian ones. Folding maps each form to
// one representative, one UTF-16 unit for one, so positions never shift.
constexpr char16_t ArabicYeh = 0x064A;
constexpr char16_t FarsiYeh = 0x06CC;
constexpr char16_t AlefMaksura = 0x0649;
constexpr char16_t ArabicKaf = 0x0643;
constexpr char16_t Keheh = 0x06A9;

inline char16_t fold(char16_t c)
{
    // One compare keeps the common path (Latin, most Arabic letters) short.
    if (c < AlefMaksura)
        return c;
    if (c == FarsiYeh || c == AlefMaksura)
        return ArabicYeh;
    if (c == Keheh)
        return ArabicKaf;
    return c;
}

inline bool hasVariants(char16_t folded)
{
    return folded == ArabicYeh || folded == ArabicKaf;
}

// Next position in [pos, last] whose unit folds to `first`, or -1.
qsizetype nextCandidate(const char16_t *s, qsizetype pos, qsizetype last, char16_t first)
{
    const char16_t *end = s + last + 1;
    const char16_t *hit;
    if (!hasVariants(first))
        hit = std::find(s + pos, end, first);
    else if (first == ArabicYeh) // the forms tested directly: cheaper per unit than fold()
        hit = std::find_if(s + pos, end, [](char16_t c) { return c == ArabicYeh || c == FarsiYeh || c == AlefMaksura; });
    else
        hit = std::find_if(s + pos, end, [](char16_t c) { return c == ArabicKaf || c == Keheh; });
    return hit == end ? -1 : hit - s;
}

} // namespace

int findText(const QString &text, const QString &what, int from, int length)
{
    // An empty needle finds nothing: the find loops of the reader and the
    // search advance by the needle's length, so a hit of length 0 would never
    // move them on.
    const qsizetype n = what.size();
    if (n == 0)
        return -1;

    // The range is intersected with the text in 64 bits, so negative or huge
    // arguments can neither overflow nor read outside it.
    const qint64 size = text.size();
    const qint64 begin = std::clamp<qint64>(from, 0, size);
    const qint64 end = std::clamp<qint64>(qint64(from) + std::max(length, 0), begin, size);
    if (end - begin < n)
        return -1;

    std::u16string needle(n, u'\0');
    for (qsizetype i = 0; i < n; ++i)
        needle[i] = fold(what.at(i).unicode());

    const char16_t *s = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype last = end - n; // last start position whose hit fits
    for (qsizetype pos = begin; pos <= last; ++pos) {
        pos = nextCandidate(s, pos, last, needle[0]);
        if (pos < 0)
            return -1;
        qsizetype i = 1;
        while (i < n && fold(s[pos + i]) == needle[i])
            ++i;
        if (i == n)
            return int(pos);
    }
    return -1;
}

} // namespace richtext
