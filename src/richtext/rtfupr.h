#pragma once
// \upr{ANSI form}{\*\ud{Unicode form}}: a writer stores the same text twice,
// for readers with and without Unicode. The reader reads the \ud form and
// passes over the other.

#include "rtfstate.h"

namespace richtext::rtf {

// \upr: the group's own text is the ANSI form, read for its groups only.
void beginUpr(State &st);
// \ud: inside an \upr, the Unicode form, read where the \upr stands.
void beginUd(State &st);

} // namespace richtext::rtf
