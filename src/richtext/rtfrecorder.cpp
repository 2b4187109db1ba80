/*
 * Keeps a run of sink calls as small events and plays them back, in the same order, into another
 * sink. The events hold only numbers: text lies in one shared string and formats in side arrays,
 * which the events point into by offset or index. That is why clear() must empty them all
 * together.
 */
#include "rtfformat.h"

namespace richtext {

void RtfRecorder::text(QStringView text, const CharFormat &format)
{
    // Only the last format kept is compared: runs in bold, bold, italic, bold store three formats,
    // with indexes 0, 0, 1, 2.
    if (m_charFormats.empty() || !(m_charFormats.back() == format))
        m_charFormats.push_back(format);
    // The offset is read before the append below, so "ab" then "cde" are recorded as 0, 2 and 2,
    // 3.
    m_events.push_back(
        {Text, int32_t(m_chars.size()), int32_t(text.size()), int32_t(m_charFormats.size() - 1), 0});
    m_chars.append(text);
}

void RtfRecorder::blockFormat(const BlockFormat &format)
{
    if (m_blockFormats.empty() || !(m_blockFormats.back() == format))
        m_blockFormats.push_back(format);
    m_events.push_back({Format, int32_t(m_blockFormats.size() - 1), 0, 0, 0});
}

void RtfRecorder::newBlock()
{
    m_events.push_back({Block, 0, 0, 0, 0});
}

void RtfRecorder::beginTable(int rows, int columns, const TableFormat &format)
{
    m_tableFormats.push_back(format);
    m_events.push_back({Table, rows, columns, int32_t(m_tableFormats.size() - 1), 0});
}

void RtfRecorder::beginCell(int row, int column, int rowSpan, int columnSpan)
{
    m_events.push_back({Cell, row, column, rowSpan, columnSpan});
}

void RtfRecorder::endTable()
{
    m_events.push_back({EndTable, 0, 0, 0, 0});
}

// Plays events from `from` up to but not including `to`. The sink must not be this recorder, whose
// growing arrays would leave `chars` and `e` dangling.
void RtfRecorder::replay(RtfSink &sink, size_t from, size_t to) const
{
    const QStringView chars(m_chars);
    for (size_t i = from; i < to; ++i) {
        const Event &e = m_events[i];
        switch (e.type) {
        case Text:
            sink.text(chars.sliced(e.a, e.b), m_charFormats[size_t(e.c)]);
            break;
        case Format:
            sink.blockFormat(m_blockFormats[size_t(e.a)]);
            break;
        case Block:
            sink.newBlock();
            break;
        case Table:
            sink.beginTable(e.a, e.b, m_tableFormats[size_t(e.c)]);
            break;
        case Cell:
            sink.beginCell(e.a, e.b, e.c, e.d);
            break;
        case EndTable:
            sink.endTable();
            break;
        }
    }
}

void RtfRecorder::clear()
{
    m_events.clear();
    m_charFormats.clear();
    m_blockFormats.clear();
    m_tableFormats.clear();
    m_chars.resize(0); // keeps the storage for the next use
}

} // namespace richtext
