#pragma once
// A chapter as a list of passages: the units a place in it is remembered by
// (where the reader stopped, a bookmark, the couplet at the caret). A passage
// is a row of a table (a couplet set as two cells side by side) or a
// paragraph outside any table (a couplet set as one paragraph, a title, a
// note), and it holds at least one letter: empty separator paragraphs are
// none. Either way of setting a couplet makes it one passage, so a rebuilt
// book that sets its verse differently keeps the count.

#include <QString>
#include <QStringView>

#include <algorithm>
#include <vector>

class QTextDocument;

namespace richtext {

struct Passage {
    int start = 0; // character positions, as the view's selection counts them
    int end = 0;   // one past the last character
};

// The document's passages in document order.
std::vector<Passage> passages(const QTextDocument &document);

// The passage holding `position` (its end included), else the first after
// it, else the last;
// -1 when there is none.
int passageAt(const std::vector<Passage> &list, int position);

// A fingerprint of a passage's text: 16 hexadecimal digits over its letters
// only, with the yeh and kaf forms taken as one, so note marks, spacing and
// spelling choices of a rebuilt book leave it alone.
QString passageFingerprint(QStringView text);

// The first words of a passage's text (its note marks left out), at most
// about `length` characters, cut at a space, with an ellipsis when cut.
QString passageWords(QStringView text, int length = 60);

// Where the passage at `index` with `fingerprint` is in `list` (whose texts
// `text` gives): the index itself when its fingerprint matches (or none was
// kept), else the passage nearest to it that has the fingerprint; -1 when no
// passage has it.
template <class TextOf>
int findPassage(const std::vector<Passage> &list, int index, const QString &fingerprint, TextOf text)
{
    const int count = int(list.size());
    if (index >= 0 && index < count
        && (fingerprint.isEmpty() || passageFingerprint(text(list[index])) == fingerprint))
        return index;
    if (fingerprint.isEmpty())
        return -1;
    const int reach = std::max(index, count - index);
    for (int d = 1; d <= reach; ++d) {
        for (int i : {index - d, index + d}) {
            if (i >= 0 && i < count && passageFingerprint(text(list[i])) == fingerprint)
                return i;
        }
    }
    return -1;
}

} // namespace richtext
