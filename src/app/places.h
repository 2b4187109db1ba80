#pragma once
// Places in the chapter a view shows, as the reader remembers them: the
// passage (couplet) at a position, kept by index and fingerprint, and back.

#include "content/bookstate.h"

#include <QString>

namespace richtext {
class RichEdit;
}

namespace app {

// The key of the passage at `position` of `view`'s chapter `chapter`, or a
// key of passage 0 without a fingerprint when the chapter has no passage.
content::PassageKey passageKey(richtext::RichEdit &view, int chapter, int position);
// The start of the passage a reader sees at the top of `view`: the one at
// its top line, or, when more than half of that one is above the view, the
// next one.
int topPassagePosition(richtext::RichEdit &view);
// The first words of the passage at `position`.
QString passageWords(richtext::RichEdit &view, int position);
// Where the passage `key` names starts in `view`'s chapter (by its index, or
// wherever its fingerprint is found); -1 when the couplet is not there.
int passagePosition(richtext::RichEdit &view, const content::PassageKey &key);

} // namespace app
