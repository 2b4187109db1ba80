#pragma once
// Note marks and field instructions: the small texts the reader makes up or
// takes apart itself.

#include <QString>

#include <cstdint>

namespace richtext::rtf {

enum class NumberStyle : uint8_t { Arabic, AlphaLower, AlphaUpper, RomanLower, RomanUpper, Chicago };

// The mark of note `n` (1-based) in `style`: 3, iii, c, *...
QString markText(int n, NumberStyle style);

// The target of a HYPERLINK field instruction ("url", \l "bookmark" as
// #bookmark), or empty when the instruction is no hyperlink.
QString hyperlinkTarget(const QString &instruction);

} // namespace richtext::rtf
