#pragma once
// Windows code pages through iconv. Single-byte code pages decode through a
// 256-entry table that iconv fills once per code page.

#include <QByteArrayView>
#include <QString>

namespace richtext {

// Decodes bytes of Windows code page `codePage` (1256, 1252, 932, ...).
// Unknown code pages fall back to 1252. Bytes that do not map give U+FFFD.
QString decodeCodePage(QByteArrayView bytes, int codePage);
// Encodes to a code page; characters outside it become '?'.
QByteArray encodeCodePage(QStringView text, int codePage);
// The code page of an RTF \fcharsetN value, or 0 for "use \ansicpg".
int codePageOfCharset(int charset);

} // namespace richtext
