#pragma once
// Finding a typed word in a chapter's character sequence the way a Persian
// reader means it. The book and a reader's keyboard spell the same word with
// different, invisible choices (yeh and kaf forms, a half-space or a space or
// nothing between a prefix and its word, vowel marks, tatweel), so matching
// unit for unit finds nothing where the reader sees the word. Every find of
// the program goes through here, so a hit is always a span of the chapter's
// own positions.
//
// The rules, for the book's text and the search text alike:
// - Ignored, never deciding a match, and allowed inside a hit: ZWNJ, ZWJ, the
//   directional marks U+200E/U+200F, tatweel, the vowel and Quranic marks
//   U+064B..U+065F and U+0670.
// - One letter for another: the yeh forms (U+064A, U+06CC, U+0649), the kaf
//   forms (U+0643, U+06A9), heh (U+0647, U+06C1, U+0629, U+06C0: the last is
//   heh with hamza, and the hamza mark is ignored), alef (U+0627, U+0623,
//   U+0625, U+0671; alef madda U+0622 is a letter of its own, or "آن" would
//   find the "ان" inside every other word), waw (U+0648, U+0624), and the
//   digits of ASCII, U+0660.. and U+06F0...
// - A space (or ZWNJ) between two letters of the search text matches any run
//   of spaces and ZWNJs in the book, or none. The book's own spaces are never
//   skipped otherwise, so "دل" does not match across "د ل".
// - A space at the start or end of the search text asks for a word edge there:
//   a space, a ZWNJ, a line or paragraph break, a table cell boundary, a
//   note's mark (NoteMarkChar: "...دل2" ends its word before the 2), or the
//   start or end of the text. The edge is looked at, never taken into the hit.
// - Latin letters ignore case (ASCII and the Latin-1 and Latin Extended
//   letters, U+00C0..U+024F): "saki" finds "Saki".
// - Everything else matches only itself.
//
// A hit starts at the book's character that matched the first letter and ends
// after the one that matched the last letter, together with the vowel marks
// written on that letter (they belong to it: a hit that cut them off would
// copy a bare letter). Ignored characters before the first letter or after
// those marks are not part of it.

#include <QString>
#include <QStringView>

#include <string>

namespace richtext {

// A span of the text: the hit. start is -1 when nothing was found.
struct Match {
    int start = -1;
    int length = 0;

    bool found() const { return start >= 0; }
    int end() const { return start + length; }
    bool operator==(const Match &) const = default;
};

// A search text made ready once for scanning many chapters.
class FindPattern {
public:
    FindPattern() = default;
    explicit FindPattern(QStringView what);

    // Nothing to look for: the text was empty or only ignored characters and
    // spaces. Such a pattern finds nothing, so find loops always advance.
    bool isEmpty() const { return m_units.empty(); }

    // The first hit lying wholly inside [from, from + length) of `text`.
    // `from` and `length` are clamped to the text. Word edges are judged on
    // the whole text, not on the range.
    Match find(QStringView text, int from, int length) const;

private:
    std::u16string m_units; // folded letters, with Gap where the text had spaces
    // The scan looks for the letter the book holds least often (the anchor),
    // in every unit that folds to it, and matches outwards from there.
    qsizetype m_anchor = 0; // index in m_units
    char16_t m_anchorForms[4] = {};
    int m_lettersBefore = 0; // letters before the anchor: the least a hit spans before it
    int m_lettersAfter = 0;  // and after it
    bool m_wordStart = false;
    bool m_wordEnd = false;
};

// One-off find of `what`, for callers that search once.
Match findText(QStringView text, const QString &what, int from, int length);

} // namespace richtext
