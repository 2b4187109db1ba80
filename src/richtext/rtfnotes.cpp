#include "rtfnotes.h"

#include "rtfstory.h"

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
        m_anchorPending[endnote] = true;
    }
    key = endnote ? -number : number;
    return markText(number, endnote ? endnoteStyle : footnoteStyle);
}

void Notes::begin(std::string_view ahead)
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
    n.recorder = std::make_unique<RtfRecorder>();
    n.story = std::make_unique<Story>(*n.recorder);
    m_notes.push_back(std::move(n));
}

Story *Notes::story(int32_t note) const
{
    return m_notes[size_t(note)].story.get();
}

void Notes::setEndnote(int32_t note)
{
    m_notes[size_t(note)].endnote = true;
}

void Notes::finish(int32_t note, const BlockFormat &format)
{
    Note &n = m_notes[size_t(note)];
    n.story->finish(format);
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
            sink.newBlock();
            NoteTextSink noteText(sink, n.key());
            n.recorder->replay(noteText);
        }
    }
}

} // namespace richtext::rtf
