#pragma once
// Windows code pages through iconv. Single-byte code pages decode through a
// 256-entry table that iconv fills once per code page; the double-byte ones
// (932, 936, 949, 950) through a lead-byte table and a 64K pair table, filled
// the same way on first use.

#include <QByteArrayView>
#include <QString>

#include <cstdint>

namespace richtext {

// Decodes bytes of Windows code page `codePage` (1256, 1252, 932, ...).
// Unknown code pages, and those that are not ASCII-based (EBCDIC), fall back
// to 1252. Bytes that do not map give U+FFFD.
QString decodeCodePage(QByteArrayView bytes, int codePage);
// Encodes to a code page; characters outside it become '?'.
QByteArray encodeCodePage(QStringView text, int codePage);
// The code page of an RTF \fcharsetN value, or 0 for "use \ansicpg"
// (\fcharset1, the default charset, and unknown values). \fcharset0 is
// Windows-1252; \fcharset2 (symbol fonts) is 42, read as 1252 with the
// list bullet.
int codePageOfCharset(int charset);

// A decoder for one code page, for callers that decode many small pieces
// (the RTF reader decodes \'hh bytes one at a time). The tables are shared
// and immutable once built, so a CodePage is cheap to copy and thread-safe
// to use.
class CodePage {
public:
    // Unknown code pages fall back to 1252.
    explicit CodePage(int codePage = 1252);

    int number() const { return m_number; }
    bool isDoubleByte() const { return m_pairs != nullptr; }
    // The character of a single byte (U+FFFD for an unmapped byte; a lead
    // byte standing alone reads as Windows-1252).
    char16_t single(unsigned char b) const { return m_single[b]; }
    // The character of an RTF escape \'hh in a single-byte code page, by
    // its two digits as they stand (the first in the low byte): 0 where
    // they are no hex pair or give a control byte, which the caller reads
    // the slow way.
    char16_t escape(uint16_t digits) const { return m_escapes[digits]; }
    // Appends the decoded bytes to `out`.
    void decode(QByteArrayView bytes, QString &out) const;

private:
    int m_number;
    const char16_t *m_single;
    const bool *m_lead = nullptr;
    const char16_t *m_pairs = nullptr;
    const char16_t *m_escapes = nullptr; // single-byte code pages only
};

} // namespace richtext
