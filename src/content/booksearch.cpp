#include "booksearch.h"

#include "staging.h"

#include "richtext/find.h"
#include "richtext/rtfformat.h"

#include <algorithm>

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
    StageChapterTo(n, m_file, &m_bytes).keep();
    return m_load(m_bytes);
}

namespace {

// What ends a line of the chapter text: QTextDocument's paragraph and line
// separators, its table frame markers, and the line ends of plain text.
bool endsLine(QChar c)
{
    const char16_t u = c.unicode();
    // Letters, digits and spaces, nearly every character looked at, sit
    // between the two groups.
    if (u > u'\r' && u < 0x2028)
        return false;
    return u == 0x2029 || u == 0x2028 || u == u'\n' || u == u'\r' || richtext::isFrameMarker(u);
}

} // namespace

HitLine hitLine(QStringView text, int start, int length)
{
    const qsizetype size = text.size();
    const qsizetype hitBegin = std::clamp<qsizetype>(start, 0, size);
    const qsizetype hitEnd = std::clamp<qsizetype>(qsizetype(start) + std::max(length, 0), hitBegin, size);
    // Line ends are looked for only as far as the line would be kept.
    const qsizetype floor = std::max<qsizetype>(0, hitBegin - kHitLineContext);
    const qsizetype ceiling = std::min<qsizetype>(size, hitEnd + kHitLineContext);
    qsizetype begin = hitBegin;
    while (begin > floor && !endsLine(text[begin - 1]))
        --begin;
    qsizetype end = hitEnd;
    while (end < ceiling && !endsLine(text[end]))
        ++end;
    const bool cutBefore = begin == floor && begin > 0 && !endsLine(text[begin - 1]);
    const bool cutAfter = end == ceiling && end < size && !endsLine(text[end]);
    while (begin < hitBegin && text[begin].isSpace())
        ++begin;
    while (end > hitEnd && text[end - 1].isSpace())
        --end;

    const QChar ellipsis(0x2026);
    HitLine line;
    line.text.reserve(end - begin + 2);
    if (cutBefore)
        line.text += ellipsis;
    // The verse without its note marks ("...مژگان را3" reads "...مژگان را").
    const auto append = [&line](QStringView part) {
        // The stretches between marks, each at once.
        for (qsizetype mark; (mark = part.indexOf(QChar(richtext::NoteMarkChar))) >= 0;) {
            line.text += part.first(mark);
            part = part.sliced(mark + 1);
        }
        line.text += part;
    };
    append(text.sliced(begin, hitBegin - begin));
    line.hitStart = int(line.text.size());
    append(text.sliced(hitBegin, hitEnd - hitBegin));
    line.hitLength = int(line.text.size()) - line.hitStart;
    append(text.sliced(hitEnd, end - hitEnd));
    if (cutAfter)
        line.text += ellipsis;
    return line;
}

BookSearchOutcome searchBook(ChapterSource &source, const QString &what, int chapterCount,
                             const ChapterTitleTable &titles, SearchResultTable &results,
                             const std::function<void(const Tser_table &, const HitLine &)> &listed)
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
            listed(record, hitLine(text, record.Start, record.Length));
        }
    }
    return outcome;
}

} // namespace content
