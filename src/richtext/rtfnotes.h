#pragma once
// Footnotes and endnotes (\footnote, \ftnalt) and their marks (\chftn). A
// note's text is read into a story of its own and gathered after the body,
// under a separator block; the marks are numbered as the writer numbers
// them (\ftnnar, \aftnnrlc...), a mark and its note sharing one number.

#include "rtfformat.h"
#include "rtfmarks.h"
#include "rtfstory.h"

#include <optional>
#include <string_view>
#include <vector>

namespace richtext::rtf {

class Notes {
public:
    // Limits with reasons (the input is untrusted): later notes are left
    // out. A mark is told to be an endnote's by the \ftnalt of the note
    // that follows it, looked for this far after the mark.
    static constexpr size_t MaxNotes = 65536;
    static constexpr size_t NoteLookahead = 512;

    Notes();
    ~Notes();

    NumberStyle footnoteStyle = NumberStyle::Arabic;
    NumberStyle endnoteStyle = NumberStyle::RomanLower; // as word processors number endnotes

    // \chftn: the mark's text, as shown in the text where `note` is -1 and
    // at the head of note `note`'s own text otherwise, and its note's key
    // (CharFormat::note). `ahead` is the input after the mark.
    QString mark(int32_t note, std::string_view ahead, int32_t &key);

    bool full() const { return m_notes.size() >= MaxNotes; }
    // \footnote: a new note, last() from now on, whose text goes to the
    // story begin() gives until the note is finished. `ahead` is the input
    // after the word.
    Story &begin(std::string_view ahead);
    int32_t last() const { return int32_t(m_notes.size()) - 1; }
    void setEndnote(int32_t note); // \ftnalt in the note's text
    bool finished(int32_t note) const { return m_notes[size_t(note)].finished; }
    void finish(int32_t note, const BlockFormat &format);

    bool empty() const { return m_notes.empty(); }
    // After the body (every note finished): the separator block, then the
    // footnotes and the endnotes, each run marked as its note's.
    void gather(RtfSink &sink, bool rightToLeft) const;

private:
    struct Note {
        size_t begin = 0, end = 0; // its events in m_text
        bool endnote = false;
        bool finished = false;
        int number = 0;
        int32_t key() const { return endnote ? -number : number; }
    };
    std::vector<Note> m_notes;
    // A note's text is complete before the next note begins (notes do not
    // nest), so all of them are recorded one after another, and one story
    // serves them in turn: no allocation per note.
    RtfRecorder m_text;
    std::optional<Story> m_story;
    int m_count[2] = {0, 0}; // footnotes, endnotes
    bool m_anchorPending[2] = {false, false};
};

} // namespace richtext::rtf
