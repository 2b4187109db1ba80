#pragma once
// One text flow of the document (the body, a note, a table cell) turned from
// RTF's paragraph marks into QTextDocument's blocks.
//
// RTF ends paragraphs with \par; QTextDocument separates blocks. A \par is
// held back until more content follows, so the document's last \par does not
// make an empty block, and a table right after a paragraph ends that
// paragraph itself (QTextDocument's frame marker is the separator).
// Table rows are gathered until the table is complete, because a
// QTextTable is a full grid: rows with fewer cells than the widest row get
// empty cells, which both the document and its character sequence hold.

#include "rtfformat.h"

#include <memory>
#include <vector>

namespace richtext {

class Story {
public:
    // How a cell joins a neighbour (\clvmrg, \clmrg): its place is covered
    // by the merged cell, which shows its content after its own.
    enum class Merge : uint8_t { None, WithAbove, WithLeft };

    // A cell story flattens anything table-like inside it (nested tables).
    explicit Story(RtfSink &out, bool isCell = false);
    ~Story();

    void text(QStringView text, const CharFormat &format, bool inTable);
    void paragraph(const BlockFormat &format, bool inTable);
    // \page: the next block starts a new page.
    void pageBreak(const BlockFormat &format, bool inTable);
    // \sect: ends the paragraph unless it is empty.
    void sectionBreak(const BlockFormat &format, bool inTable);
    void cell(const BlockFormat &format, bool inTable);
    void nestedCell(const BlockFormat &format);
    // `cellRightEdges`: the row's \cellx values, which line cells up with
    // those of other rows (a cell over two columns of another row spans them).
    // `merges`: per cell, whether it is merged with a neighbour.
    void row(const TableFormat &format, const std::vector<int32_t> &cellRightEdges,
             const std::vector<Merge> &merges);
    // Ends the flow; `format` is the format of the paragraph still open.
    void finish(const BlockFormat &format);
    // Ends the flow and starts a new block after it (for the gathered notes).
    void finishAndContinue(const BlockFormat &format);

    // Limits with reasons: a QTextTable is a full grid, so one very wide row
    // would give every other row that many empty cells. Rows wider than
    // MaxColumns wrap; a table past MaxCells is closed and a new one begun.
    static constexpr int MaxColumns = 64;
    static constexpr int MaxCells = 100000;

private:
    void flushPending();
    // The cell being gathered, where a table paragraph's content goes; null
    // for content of this flow itself (and in a cell, which flattens tables).
    Story *gatheringCell(bool inTable) { return !m_isCell && inTable ? &cellStory() : nullptr; }
    // Content of this flow after a table: the table gathered so far is shown
    // before it.
    void endGatheredTable()
    {
        if (hasTable())
            emitTable();
    }
    void emitTable();
    Story &cellStory();
    void closeCell(const BlockFormat &format);
    void closeRow(bool wrapped = false);
    bool hasTable() const { return !m_rows.empty() || !m_row.empty() || m_cell; }

    RtfSink &m_out;
    const bool m_isCell;
    bool m_pending = false;      // a \par not yet turned into a block separator
    BlockFormat m_pendingFormat; // the format of the paragraph it ended
    bool m_blockHasText = false;
    bool m_pageBreak = false; // the block now open starts a new page
    BlockFormat m_lastFormat;

    // The table being gathered.
    using Cells = std::vector<std::unique_ptr<RtfRecorder>>;
    struct Row {
        Cells cells;
        std::vector<int32_t> edges;
        std::vector<Merge> merges;
    };
    struct Placed {
        int column = 0, columnSpan = 1, rowSpan = 1;
        bool covered = false;
        size_t ownerRow = 0, ownerCell = 0; // for a covered cell, the cell covering it
    };
    static void appendCell(RtfRecorder &to, const RtfRecorder &from);
    static void foldLeftMerges(Row &row);
    // Vertical merges on top of the column spans.
    std::vector<std::vector<Placed>> place(const std::vector<std::vector<int>> &spans) const;
    // Column spans of each row's cells on one grid for the whole table.
    // `widths`: each column's width, when the rows' edges give them all.
    std::vector<std::vector<int>> layout(int &columns, std::vector<int32_t> &widths) const;
    std::vector<Row> m_rows;
    Cells m_row;
    std::vector<int32_t> m_edges;
    std::vector<Merge> m_merges;
    std::unique_ptr<RtfRecorder> m_cellRecorder;
    std::vector<std::unique_ptr<RtfRecorder>> m_spareRecorders; // for the next cells, cleared when taken
    std::unique_ptr<Story> m_cell;
    TableFormat m_tableFormat;
    int m_columns = 0;
};

} // namespace richtext
