#pragma once
// Note marks and field instructions: the small texts the reader makes up or
// takes apart itself.

#include <QString>

#include <cstdint>

namespace richtext::rtf {

// How notes and list items are numbered. ArabicIndic and Persian are the
// Eastern Arabic digits (U+0660..., U+06F0...); Abjad and Alefba count in
// Arabic letters, in the old numeral order (alif, ba, jim, dal...) and in
// the alphabet's (alif, ba, ta, tha...).
enum class NumberStyle : uint8_t {
    Arabic,
    AlphaLower,
    AlphaUpper,
    RomanLower,
    RomanUpper,
    Chicago,
    ArabicZero,
    ArabicIndic,
    Persian,
    Abjad,
    Alefba,
    None,
};

// The mark of note `n` (1-based) in `style`: 3, iii, c, *...
QString markText(int n, NumberStyle style);
// Number `n` of a list item (0 and up; \levelstartat may start at 0) in
// `style`; empty for None.
QString numberText(int n, NumberStyle style);

// The target of a HYPERLINK field instruction ("url", \l "bookmark" as
// #bookmark), or empty when the instruction is no hyperlink.
QString hyperlinkTarget(const QString &instruction);

// True for an http or https address with a host: the links the program opens
// (through the desktop's opener). Chapters are untrusted: no other scheme is
// handed on.
bool isWebLink(const QString &target);

} // namespace richtext::rtf
