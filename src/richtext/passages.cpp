#include "richtext/passages.h"

#include "richtext/couplets.h"
#include "richtext/rtfdocument.h"

#include <QCryptographicHash>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

namespace richtext {

namespace {

bool hasLetter(QStringView text)
{
    for (QChar c : text) {
        if (c.isLetter())
            return true;
    }
    return false;
}

// Whether the blocks over [start, end] hold a letter; block by block, so a
// long chapter is not copied out whole for it.
bool lettersBetween(const QTextDocument &document, int start, int end)
{
    for (QTextBlock b = document.findBlock(start); b.isValid() && b.position() <= end; b = b.next()) {
        if (hasLetter(b.text()))
            return true;
    }
    return false;
}

void collect(const QTextDocument &document, QTextFrame *frame, std::vector<Passage> &out)
{
    const auto add = [&out, &document](int start, int end) {
        if (end > start && lettersBetween(document, start, end))
            out.push_back({start, end});
    };
    for (QTextFrame::iterator it = frame->begin(); !it.atEnd(); ++it) {
        if (QTextFrame *child = it.currentFrame()) {
            auto *table = qobject_cast<QTextTable *>(child);
            if (!table) {
                collect(document, child, out);
                continue;
            }
            // A couplet is one passage in either of its shapes (side by side,
            // or stacked in two rows).
            if (table->format().boolProperty(CoupletProperty)) {
                add(table->firstPosition(), table->lastPosition());
                continue;
            }
            for (int row = 0; row < table->rows(); ++row) {
                const int start = table->cellAt(row, 0).firstPosition();
                const int end = table->cellAt(row, table->columns() - 1).lastPosition();
                add(start, end);
            }
        } else if (const QTextBlock block = it.currentBlock(); block.isValid()) {
            add(block.position(), block.position() + block.length() - 1);
        }
    }
}

} // namespace

std::vector<Passage> passages(const QTextDocument &document)
{
    std::vector<Passage> out;
    collect(document, document.rootFrame(), out);
    return out;
}

int passageAt(const std::vector<Passage> &list, int position)
{
    for (int i = 0; i < int(list.size()); ++i) {
        // The end counts: a point beside a line's end (past a short line
        // of a right-to-left paragraph) hits the position after its text.
        if (position <= list[i].end)
            return i;
    }
    return int(list.size()) - 1;
}

QString passageFingerprint(QStringView text)
{
    QString letters;
    letters.reserve(text.size());
    for (QChar c : text) {
        char16_t u = c.unicode();
        if (!c.isLetter() || u == 0x0640) // tatweel only stretches a letter
            continue;
        if (u == 0x064A || u == 0x0649)
            u = 0x06CC;
        else if (u == 0x0643)
            u = 0x06A9;
        letters.append(QChar(u));
    }
    const QByteArray hash = QCryptographicHash::hash(letters.toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(hash.toHex().left(16));
}

QString passageWords(QStringView text, int length)
{
    // As copy gives the text, without its note marks, and with the lines it
    // puts each hemistich and paragraph on run together.
    const QString flat = copyText(text).simplified();
    if (flat.size() <= length)
        return flat;
    qsizetype cut = flat.lastIndexOf(u' ', length);
    if (cut <= 0)
        cut = length;
    return flat.left(cut) + QStringLiteral("…");
}

} // namespace richtext
