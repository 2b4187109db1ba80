/*
 * Numbers notes and their marks, records note texts one after another, and replays them after the
 * body. A mark in the body usually comes first and leaves its number pending; begin() takes that
 * number for the note, and finish() closes the note's range of recorded events. gather() then
 * replays the ranges, footnotes before endnotes, so it needs each note finished.
 */
#include "rtfnotes.h"

namespace richtext::rtf {

namespace {

// Passes a note's recorded text on with every run marked as that note's, so
// a mark in the text and the note it leads to can find each other.
class NoteTextSink final : public RtfSink {
public:
    NoteTextSink(RtfSink &out, int32_t note) : m_out(out), m_note(note) { }
    void text(QStringView text, const CharFormat &format) override
    {
        CharFormat f = format;
        f.note = m_note;
        f.set(CharFormat::NoteText, true);
        m_out.text(text, f);
    }
    void blockFormat(const BlockFormat &format) override { m_out.blockFormat(format); }
    void newBlock() override { m_out.newBlock(); }
    void beginTable(int rows, int columns, const TableFormat &format) override
    {
        m_out.beginTable(rows, columns, format);
    }
    void beginCell(int row, int column, int rowSpan, int columnSpan) override
    {
        m_out.beginCell(row, column, rowSpan, columnSpan);
    }
    void endTable() override { m_out.endTable(); }

private:
    RtfSink &m_out;
    const int32_t m_note;
};

bool followedByEndnoteMark(std::string_view s)
{
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\r' || s[i] == '\n'))
        ++i;
    return s.substr(i).starts_with("\\ftnalt");
}

bool nextNoteIsEndnote(std::string_view ahead)
{
    // A \footnote or its \ftnalt beyond this window is not seen, and the mark then counts as a
    // footnote's.
    const std::string_view rest = ahead.substr(0, Notes::NoteLookahead);
    const size_t at = rest.find("\\footnote");
    if (at == std::string_view::npos)
        return false;
    return followedByEndnoteMark(rest.substr(at + 9));
}

} // namespace

Notes::Notes() = default;
Notes::~Notes() = default;

QString Notes::mark(int32_t note, std::string_view ahead, int32_t &key)
{
    int number;
    bool endnote;
    if (note >= 0) {
        const Note &n = m_notes[size_t(note)];
        number = n.number;
        endnote = n.endnote;
    } else {
        endnote = nextNoteIsEndnote(ahead);
        number = ++m_count[endnote];
        // Leaves the number for the next begin() of the same kind, which would otherwise count on
        // and part the note from its mark.
        m_anchorPending[endnote] = true;
    }
    // The sign keeps the two sequences apart: footnote 3 has key 3, endnote 3 has key -3. Numbers
    // start at 1, so no key is 0.
    key = endnote ? -number : number;
    return markText(number, endnote ? endnoteStyle : footnoteStyle);
}

Story &Notes::begin(std::string_view ahead)
{
    const bool endnote = followedByEndnoteMark(ahead.substr(0, 64));
    Note n;
    n.endnote = endnote;
    if (m_anchorPending[endnote]) {
        n.number = m_count[endnote];
        m_anchorPending[endnote] = false;
    } else {
        n.number = ++m_count[endnote];
    }
    n.begin = m_text.events();
    m_notes.push_back(n);
    // Replaces the previous note's story, so a reference from an earlier begin() is dead after
    // this.
    return m_story.emplace(m_text);
}

void Notes::setEndnote(int32_t note)
{
    // Changes the group and the key's sign; the number stays as begin() gave it.
    m_notes[size_t(note)].endnote = true;
}

void Notes::finish(int32_t note, const BlockFormat &format)
{
    // Only the last note can still be open: a note begins outside notes.
    Note &n = m_notes[size_t(note)];
    m_story->finish(format);
    // Read after the story is finished, so that events recorded by finishing it fall inside the
    // note's range.
    n.end = m_text.events();
    n.finished = true;
}

void Notes::gather(RtfSink &sink, bool rightToLeft) const
{
    BlockFormat separator;
    separator.noteSeparator = true;
    separator.rightToLeft = rightToLeft;
    sink.blockFormat(separator);
    for (bool endnotes : {false, true}) {
        for (const Note &n : m_notes) {
            if (n.endnote != endnotes)
                continue;
            // Opens a block per note, the first one closing the separator block. Two passes over
            // the list keep document order within each kind.
            sink.newBlock();
            NoteTextSink noteText(sink, n.key());
            m_text.replay(noteText, n.begin, n.end);
        }
    }
}

} // namespace richtext::rtf
