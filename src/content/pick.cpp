#include "content/pick.h"

#include "content/bookinfo.h"

#include <QRandomGenerator>
#include <QString>

namespace content {

std::vector<int> falPool(const BookInfo &info, int chapterCount)
{
    std::vector<int> pool;
    for (int chapter : info.falChapters) {
        if (chapter >= 1 && chapter <= chapterCount)
            pool.push_back(chapter);
    }
    return pool;
}

int drawFal(const std::vector<int> &pool, QRandomGenerator &generator)
{
    if (pool.empty())
        return 0;
    // bounded() is uniform: it rejects the values that would favour the low end.
    return pool[std::size_t(generator.bounded(quint32(pool.size())))];
}

int parseChapterNumber(QStringView text, int chapterCount)
{
    const QStringView digits = text.trimmed();
    if (digits.isEmpty())
        return 0;
    qint64 n = 0;
    for (QChar c : digits) {
        const char16_t u = c.unicode();
        int d = -1;
        if (u >= u'0' && u <= u'9')
            d = u - u'0';
        else if (u >= 0x06F0 && u <= 0x06F9)
            d = u - 0x06F0;
        else if (u >= 0x0660 && u <= 0x0669)
            d = u - 0x0660;
        if (d < 0)
            return 0;
        n = n * 10 + d;
        if (n > chapterCount) // also keeps a long run of digits from overflowing
            return 0;
    }
    return n >= 1 ? int(n) : 0;
}

} // namespace content
