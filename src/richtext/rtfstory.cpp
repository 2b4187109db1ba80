#include "rtfstory.h"

#include <algorithm>

namespace richtext {

Story::Story(RtfSink &out, bool isCell)
    : m_out(out)
    , m_isCell(isCell)
{
}

Story::~Story() = default;

void Story::flushPending()
{
    if (m_pending) {
        m_out.blockFormat(m_pendingFormat);
        m_out.newBlock();
        m_pending = false;
        m_blockHasText = false;
    }
}

void Story::text(QStringView text, const CharFormat &format, bool inTable)
{
    if (!m_isCell && inTable) {
        cellStory().text(text, format, false);
        return;
    }
    if (hasTable())
        emitTable();
    flushPending();
    m_out.text(text, format);
    m_blockHasText = true;
}

void Story::paragraph(const BlockFormat &format, bool inTable)
{
    if (!m_isCell && inTable) {
        cellStory().paragraph(format, false);
        return;
    }
    if (hasTable())
        emitTable();
    flushPending();
    m_pending = true;
    m_pendingFormat = format;
    m_pendingFormat.pageBreakBefore |= m_pageBreak;
    m_pageBreak = false;
    m_blockHasText = false;
    m_lastFormat = format;
}

void Story::pageBreak(const BlockFormat &format, bool inTable)
{
    if (!m_isCell && inTable) {
        cellStory().paragraph(format, false);
        return;
    }
    if (hasTable())
        emitTable();
    if (m_blockHasText)
        paragraph(format, false);
    m_pageBreak = true;
}

Story &Story::cellStory()
{
    if (!m_cell) {
        m_cellRecorder = std::make_unique<RtfRecorder>();
        m_cell = std::make_unique<Story>(*m_cellRecorder, true);
    }
    return *m_cell;
}

void Story::closeCell(const BlockFormat &format)
{
    cellStory().finish(format);
    m_cell.reset();
    m_row.push_back(std::move(m_cellRecorder));
    ++m_cells;
    if (int(m_row.size()) >= MaxColumns)
        closeRow();
}

void Story::closeRow()
{
    if (m_row.empty())
        return;
    m_columns = std::max(m_columns, int(m_row.size()));
    m_rows.push_back(std::move(m_row));
    m_row.clear();
    if (int64_t(m_rows.size()) * m_columns > MaxCells)
        emitTable();
}

void Story::cell(const BlockFormat &format)
{
    if (m_isCell) {
        // A cell mark inside a cell: nested tables are shown as paragraphs.
        paragraph(format, false);
        return;
    }
    closeCell(format);
}

void Story::nestedCell(const BlockFormat &format)
{
    if (m_isCell)
        paragraph(format, false);
    else
        cellStory().paragraph(format, false);
}

void Story::row(const TableFormat &format)
{
    if (m_isCell)
        return;
    m_tableFormat = format;
    // Content after the last \cell of a row belongs to a cell of its own.
    if (m_cell)
        closeCell(m_lastFormat);
    closeRow();
}

void Story::emitTable()
{
    if (m_cell)
        closeCell(m_lastFormat);
    closeRow();
    if (m_rows.empty())
        return;
    // The table ends the block before it, whether that block was closed by a
    // \par or not.
    m_out.blockFormat(m_pending ? m_pendingFormat : m_lastFormat);
    m_pending = false;
    m_out.beginTable(int(m_rows.size()), m_columns, m_tableFormat);
    for (size_t r = 0; r < m_rows.size(); ++r) {
        for (int c = 0; c < m_columns; ++c) {
            m_out.beginCell(int(r), c);
            if (size_t(c) < m_rows[r].size())
                m_rows[r][size_t(c)]->replay(m_out);
        }
    }
    m_out.endTable();
    m_rows.clear();
    m_columns = 0;
    m_cells = 0;
    m_blockHasText = false;
}

void Story::finish(const BlockFormat &format)
{
    if (hasTable())
        emitTable();
    BlockFormat f = m_pending ? m_pendingFormat : format;
    if (!m_pending)
        f.pageBreakBefore |= m_pageBreak;
    m_out.blockFormat(f);
    m_pending = false;
    m_pageBreak = false;
}

void Story::finishAndContinue(const BlockFormat &format)
{
    finish(format);
    m_out.newBlock();
    m_blockHasText = false;
}

} // namespace richtext
