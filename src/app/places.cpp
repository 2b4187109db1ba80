#include "app/places.h"

#include "richtext/passages.h"
#include "richtext/richedit.h"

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
