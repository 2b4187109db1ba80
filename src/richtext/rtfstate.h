#pragma once
// What the reader keeps for each open RTF group: a '{' saves it and its '}'
// restores it. Internal to the reader and its destination units (the tables,
// fields, notes, \upr, lists), which change the destination the group reads.

#include "rtfformat.h"

#include <cstdint>

namespace richtext {
class Story;
}

namespace richtext::rtf {

// Where a group's text and control words go.
enum class Dest : uint8_t {
    Text,
    Skip,
    FontTable,
    ColorTable,
    StyleSheet,
    FieldInst,
    Upr,
    ListTable,
    LevelText,
    LevelNumbers,
    LevelMarker,
    ListText,
    ShapePicture, // \shppict, \nonshppict: their pictures only
    Picture
};

struct State {
    CharFormat cf;
    BlockFormat bf;
    Story *story = nullptr;
    int32_t note = -1; // the note whose body this group is part of
    Dest dest = Dest::Text;
    Dest outer = Dest::Text; // the destination an \upr group returns to in \ud
    uint8_t uc = 1;
    uint8_t itap = 0;         // table nesting of the paragraph
    uint8_t fields = 0;       // fields open around this group
    bool assocComplex = true; // \af names the right-to-left font (not so after \loch, \hich, \dbch)
    // A font was chosen (\f, \af, \plain): until then text is in the
    // document's code page, whatever the default font's charset says.
    bool fontChosen = false;
};

} // namespace richtext::rtf
