#pragma once
// Loading a chapter file the way the rich-text control does: RTF when the bytes
// are RTF, otherwise plain text with one paragraph per line.
//
// Character positions (find, selection, search hits) are offsets into the
// document's own character sequence: QTextDocument positions, where each
// paragraph boundary counts as one character (U+2029 in the sequence below).
// loadText() produces exactly that sequence without building a document, so
// the search can scan a chapter at the speed of reading it.

#include <QByteArrayView>
#include <QString>
#include <memory>

class QTextDocument;

namespace richtext {

struct RtfOptions;

// The character sequence of the document loadDocument() would build: same
// length, same characters, position for position (paragraph separators as
// U+2029, table frame markers as QTextDocument has them: U+FDD0 before each
// cell, U+FDD1 after the last). It equals QTextDocument::toRawText() of that
// document. Footnote and endnote texts follow the body, after one empty
// separator block.
QString loadText(QByteArrayView bytes);
// The same with reader options (hidden text, notes), for comparisons.
QString loadText(QByteArrayView bytes, const RtfOptions &options);
// The same into `out`, replacing what it held and keeping its storage, so a
// caller reading chapter after chapter allocates only to grow.
void loadTextInto(QByteArrayView bytes, QString &out);

// The formatted document for display and printing. Needs a QGuiApplication
// (fonts).
std::unique_ptr<QTextDocument> loadDocument(QByteArrayView bytes);

// True when the bytes start an RTF document ("{\rtf", leading white space allowed).
bool isRtf(QByteArrayView bytes);

} // namespace richtext
