#include "booksearch.h"

#include "staging.h"

#include "richtext/find.h"

namespace content {

SearchResultTable SearchResults;
ChapterTitleTable ChapterTitles;

void ChapterTitleTable::assign(const QStringList &lines)
{
    const qsizetype count = std::min<qsizetype>(lines.size(), kCapacity);
    m_titles.assign(lines.cbegin(), lines.cbegin() + count);
}

QString ChapterTitleTable::operator[](int chapter) const
{
    if (chapter < 1 || std::size_t(chapter) > m_titles.size())
        return {};
    return m_titles[std::size_t(chapter - 1)];
}

StagedChapters::StagedChapters(Loader load) : m_load(std::move(load))
{
    EnsureScratchFolder();
    m_file = ScratchFile(kChapterFile);
}

const QString &StagedChapters::chapterText(int n)
{
    StageChapterTo(n, m_file).keep();
    return m_load(m_file);
}

BookSearchOutcome searchBook(ChapterSource &source, const QString &what, int chapterCount,
                             const ChapterTitleTable &titles, SearchResultTable &results,
                             const std::function<void(const Tser_table &)> &listed)
{
    BookSearchOutcome outcome;
    // Made ready once for the whole book.
    const richtext::FindPattern pattern(what);
    // A text that finds nothing (empty, or only marks and spaces): skip the pass over the book.
    if (pattern.isEmpty())
        return outcome;
    for (int chapter = 1; chapter <= chapterCount; ++chapter) {
        const QString &text = source.chapterText(chapter);
        const int textLength = int(text.size());
        richtext::Match found = pattern.find(text, 0, textLength);
        while (found.found()) {
            if (outcome.hits == SearchResultTable::kCapacity) {
                outcome.cut = true;
                return outcome;
            }
            ++outcome.hits;
            Tser_table &record = results[outcome.hits];
            record = {found.start, found.length, chapter, titles[chapter]};
            const int next = found.end();
            found = pattern.find(text, next, textLength - next);
            listed(record);
        }
    }
    return outcome;
}

} // namespace content
