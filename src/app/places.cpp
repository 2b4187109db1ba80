#include "app/places.h"

#include "richtext/passages.h"
#include "richtext/richedit.h"

#include <QTextCursor>

namespace app {

namespace {

QStringView textOf(richtext::RichEdit &view, const richtext::Passage &passage)
{
    return QStringView(view.text()).sliced(passage.start, passage.end - passage.start);
}

} // namespace

content::PassageKey passageKey(richtext::RichEdit &view, int chapter, int position)
{
    const std::vector<richtext::Passage> list = richtext::passages(*view.formattedDocument());
    const int index = richtext::passageAt(list, position);
    if (index < 0)
        return {chapter, 0, {}};
    return {chapter, index, richtext::passageFingerprint(textOf(view, list[std::size_t(index)]))};
}

int topPassagePosition(richtext::RichEdit &view)
{
    const int top = view.topPosition();
    const std::vector<richtext::Passage> list = richtext::passages(*view.formattedDocument());
    const int index = richtext::passageAt(list, top);
    if (index < 0)
        return top;
    const auto lineTop = [&view](int position) {
        QTextCursor cursor(view.document());
        cursor.setPosition(position);
        return view.cursorRect(cursor).top();
    };
    const std::size_t i = std::size_t(index);
    // A couplet cut at the top has been read past only when most of it is
    // above the view: a few pixels lost to a page step leave it the one
    // the reader was on. Its height reaches to where the next one begins.
    if (i + 1 < list.size()) {
        const int top = lineTop(list[i].start), next = lineTop(list[i + 1].start);
        if (top < 0 && -top * 2 > next - top && next < view.viewport()->height())
            return list[i + 1].start;
    }
    return list[i].start;
}

QString passageWords(richtext::RichEdit &view, int position)
{
    const std::vector<richtext::Passage> list = richtext::passages(*view.formattedDocument());
    const int index = richtext::passageAt(list, position);
    return index < 0 ? QString() : richtext::passageWords(textOf(view, list[std::size_t(index)]));
}

int passagePosition(richtext::RichEdit &view, const content::PassageKey &key)
{
    const std::vector<richtext::Passage> list = richtext::passages(*view.formattedDocument());
    const int index = richtext::findPassage(list, key.passage, key.fingerprint,
                                            [&view](const richtext::Passage &p) { return textOf(view, p); });
    return index < 0 ? -1 : list[std::size_t(index)].start;
}

} // namespace app
