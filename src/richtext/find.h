#pragma once
#include <QString>

namespace richtext {

// Case-sensitive, forwards, not whole-word search of `what` in `text` within
// [from, from + length). The yeh forms (U+064A, U+06CC, U+0649) match each
// other, as do the kaf forms (U+0643, U+06A9), one character for one, so
// positions and lengths are those of the text. Returns the position or -1.
// `from` and `length` are clamped to the text; the hit lies wholly inside the
// range. An empty `what` finds nothing (-1), so find loops always advance.
int findText(const QString &text, const QString &what, int from, int length);

} // namespace richtext
