#include "rtfstory.h"

#include <algorithm>

namespace richtext {

Story::Story(RtfSink &out, bool isCell) : m_out(out), m_isCell(isCell)
{ }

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
    if (Story *cell = gatheringCell(inTable)) {
        cell->text(text, format, false);
        return;
    }
    endGatheredTable();
    flushPending();
    m_out.text(text, format);
    m_blockHasText = true;
}

void Story::paragraph(const BlockFormat &format, bool inTable)
{
    if (Story *cell = gatheringCell(inTable)) {
        cell->paragraph(format, false);
        return;
    }
    endGatheredTable();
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
    if (Story *cell = gatheringCell(inTable)) {
        cell->paragraph(format, false);
        return;
    }
    endGatheredTable();
    if (m_blockHasText)
        paragraph(format, false);
    m_pageBreak = true;
}

Story &Story::cellStory()
{
    if (!m_cell) {
        if (m_spareRecorders.empty()) {
            m_cellRecorder = std::make_unique<RtfRecorder>();
        } else {
            m_cellRecorder = std::move(m_spareRecorders.back());
            m_spareRecorders.pop_back();
            m_cellRecorder->clear();
        }
        m_cell = std::make_unique<Story>(*m_cellRecorder, true);
    }
    return *m_cell;
}

void Story::closeCell(const BlockFormat &format)
{
    cellStory().finish(format);
    m_cell.reset();
    m_row.push_back(std::move(m_cellRecorder));
    if (int(m_row.size()) >= MaxColumns)
        closeRow(true);
}

void Story::closeRow(bool wrapped)
{
    if (m_row.empty())
        return;
    m_columns = std::max(m_columns, int(m_row.size()));
    Row row;
    row.cells = std::move(m_row);
    if (!wrapped) {
        row.edges = std::move(m_edges);
        row.merges = std::move(m_merges);
        foldLeftMerges(row);
    }
    m_rows.push_back(std::move(row));
    m_row.clear();
    m_edges.clear();
    m_merges.clear();
    if (int64_t(m_rows.size()) * m_columns > MaxCells)
        emitTable();
}

std::vector<std::vector<int>> Story::layout(int &columns, std::vector<int32_t> &widths) const
{
    // The grid: every right edge any row states, where the edges make sense.
    auto usable = [](const Row &r) {
        return r.edges.size() == r.cells.size() && std::is_sorted(r.edges.begin(), r.edges.end())
            && std::adjacent_find(r.edges.begin(), r.edges.end()) == r.edges.end();
    };
    std::vector<int32_t> grid;
    for (const Row &r : m_rows) {
        if (usable(r))
            grid.insert(grid.end(), r.edges.begin(), r.edges.end());
    }
    std::sort(grid.begin(), grid.end());
    grid.erase(std::unique(grid.begin(), grid.end()), grid.end());
    const bool useGrid = !grid.empty() && int(grid.size()) <= MaxColumns;
    columns = useGrid ? std::max(m_columns, int(grid.size())) : m_columns;
    widths.clear();
    // Edges at or before the row's start (the first cell's left edge, which
    // the reader takes as 0) give no width.
    if (useGrid && int(grid.size()) == columns && grid.front() > 0) {
        int32_t left = 0;
        for (int32_t edge : grid) {
            widths.push_back(edge - left);
            left = edge;
        }
    }
    std::vector<std::vector<int>> spans;
    spans.reserve(m_rows.size());
    for (const Row &r : m_rows) {
        std::vector<int> s(r.cells.size(), 1);
        if (useGrid && usable(r)) {
            int previous = -1;
            for (size_t c = 0; c < r.cells.size(); ++c) {
                const int at = int(std::lower_bound(grid.begin(), grid.end(), r.edges[c]) - grid.begin());
                s[c] = std::max(1, at - previous);
                previous = at;
            }
        }
        // The row's cells fill the grid: the last cell takes what is left.
        int used = 0;
        for (int v : s)
            used += v;
        if (used > columns) {
            std::fill(s.begin(), s.end(), 1);
            used = int(s.size());
        }
        s.back() += columns - used;
        spans.push_back(std::move(s));
    }
    return spans;
}

void Story::sectionBreak(const BlockFormat &format, bool inTable)
{
    if (Story *cell = gatheringCell(inTable)) {
        cell->sectionBreak(format, false);
        return;
    }
    // An empty paragraph holding only a page break is still a paragraph, and
    // so is the one that ends a section right after a table.
    if (m_blockHasText || m_pageBreak || hasTable())
        paragraph(format, false);
}

std::vector<std::vector<Story::Placed>> Story::place(const std::vector<std::vector<int>> &spans) const
{
    std::vector<std::vector<Placed>> placed(m_rows.size());
    // For a covered cell, the cell it belongs to: row, index in that row.
    std::vector<std::vector<std::pair<size_t, size_t>>> owner(m_rows.size());
    for (size_t r = 0; r < m_rows.size(); ++r) {
        const size_t n = m_rows[r].cells.size();
        placed[r].resize(n);
        owner[r].resize(n);
        int column = 0;
        for (size_t c = 0; c < n; ++c) {
            placed[r][c].column = column;
            placed[r][c].columnSpan = spans[r][c];
            column += spans[r][c];
            owner[r][c] = {r, c};
            const bool continues = c < m_rows[r].merges.size() && m_rows[r].merges[c] == Merge::WithAbove;
            if (!continues || r == 0)
                continue;
            // Covered when the row above has a cell in exactly the same columns.
            for (size_t a = 0; a < placed[r - 1].size(); ++a) {
                const Placed &above = placed[r - 1][a];
                if (above.column == placed[r][c].column && above.columnSpan == placed[r][c].columnSpan) {
                    owner[r][c] = owner[r - 1][a];
                    placed[r][c].covered = true;
                    placed[r][c].ownerRow = owner[r][c].first;
                    placed[r][c].ownerCell = owner[r][c].second;
                    ++placed[owner[r][c].first][owner[r][c].second].rowSpan;
                    break;
                }
            }
        }
    }
    return placed;
}

void Story::cell(const BlockFormat &format, bool inTable)
{
    // A cell mark outside a table paragraph with nothing gathered for it is
    // a stray one.
    if (!m_isCell && !inTable && !m_cell)
        return;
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

void Story::row(const TableFormat &format, const std::vector<int32_t> &cellRightEdges,
                const std::vector<Merge> &merges)
{
    if (m_isCell)
        return;
    // The last row gives the table its direction; it is borderless only if
    // every row is.
    const bool borderless = format.borderless && (m_rows.empty() || m_tableFormat.borderless);
    m_tableFormat = format;
    m_tableFormat.borderless = borderless;
    m_edges = cellRightEdges;
    m_merges = merges;
    // Content after the last \cell of a row belongs to a cell of its own.
    if (m_cell)
        closeCell(m_lastFormat);
    closeRow();
}

void Story::appendCell(RtfRecorder &to, const RtfRecorder &from)
{
    if (!from.holdsText())
        return;
    to.newBlock();
    from.replay(to);
}

// A cell merged with the one to its left (\clmrg) widens that one to its
// own right edge and is no cell of its own.
void Story::foldLeftMerges(Row &row)
{
    if (row.merges.size() != row.cells.size() || row.edges.size() != row.cells.size())
        return;
    size_t kept = 0;
    for (size_t c = 0; c < row.cells.size(); ++c) {
        if (c > 0 && row.merges[c] == Merge::WithLeft) {
            appendCell(*row.cells[kept - 1], *row.cells[c]);
            row.edges[kept - 1] = std::max(row.edges[kept - 1], row.edges[c]);
            continue;
        }
        if (kept != c) {
            row.cells[kept] = std::move(row.cells[c]);
            row.edges[kept] = row.edges[c];
            row.merges[kept] = row.merges[c];
        }
        ++kept;
    }
    row.cells.resize(kept);
    row.edges.resize(kept);
    row.merges.resize(kept);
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
    int columns = 0;
    const std::vector<std::vector<Placed>> cells = place(layout(columns, m_tableFormat.columnWidths));
    for (size_t r = 0; r < m_rows.size(); ++r) {
        for (size_t c = 0; c < m_rows[r].cells.size(); ++c) {
            if (const Placed &p = cells[r][c]; p.covered)
                appendCell(*m_rows[p.ownerRow].cells[p.ownerCell], *m_rows[r].cells[c]);
        }
    }
    m_out.beginTable(int(m_rows.size()), columns, m_tableFormat);
    for (size_t r = 0; r < m_rows.size(); ++r) {
        for (size_t c = 0; c < m_rows[r].cells.size(); ++c) {
            const Placed &p = cells[r][c];
            if (p.covered)
                continue; // its content, if any, is shown in the cell covering it
            m_out.beginCell(int(r), p.column, p.rowSpan, p.columnSpan);
            m_rows[r].cells[c]->replay(m_out);
        }
    }
    m_out.endTable();
    // The cells' recorders serve the next table's cells (a Divan has one
    // table for each couplet), up to a row's worth.
    for (Row &row : m_rows)
        for (auto &cell : row.cells)
            if (cell && m_spareRecorders.size() < size_t(MaxColumns))
                m_spareRecorders.push_back(std::move(cell));
    m_rows.clear();
    m_columns = 0;
    m_blockHasText = false;
}

void Story::finish(const BlockFormat &format)
{
    endGatheredTable();
    // \cell ends the cell's last paragraph itself: a \par before it leaves
    // an empty paragraph in the cell. (The document's own last \par makes
    // no empty paragraph.)
    if (m_isCell)
        flushPending();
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
