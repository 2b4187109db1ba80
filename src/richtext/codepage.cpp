#include "codepage.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

namespace richtext {

namespace {

constexpr char16_t Replacement = 0xFFFD;
constexpr int SymbolCodePage = 42; // Windows' CP_SYMBOL
constexpr uint16_t NotEncodable = 0xFFFF;

// The tables of one code page. Built once, never changed or freed afterwards:
// CodePage objects hold plain pointers into them.
struct Tables {
    int number = 1252;
    std::array<char16_t, 256> single{};
    std::unique_ptr<std::array<bool, 256>> lead;
    std::unique_ptr<std::vector<char16_t>> pairs; // 65536 entries, index lead << 8 | trail
    // Single-byte code pages: the character of an RTF escape \'hh by its two
    // digits (the first in the low byte), 0 where they are no hex pair or
    // give a control byte. 65536 entries, of which the 484 hex pairs are read.
    std::unique_ptr<std::vector<char16_t>> escapes;
    std::once_flag reverseOnce;
    std::vector<uint16_t> reverse; // char16_t -> byte or lead << 8 | trail; built on first encode
};

bool isDoubleByteNumber(int cp)
{
    return cp == 932 || cp == 936 || cp == 949 || cp == 950 || cp == 1361 || cp == 10001 || cp == 10002
        || cp == 10003 || cp == 10008;
}

QByteArray iconvName(int cp)
{
    switch (cp) {
    case SymbolCodePage:
        return "CP1252";
    case 10000:
        return "MACINTOSH";
    // The Mac East Asian code pages are the Windows ones as far as text goes.
    case 10001:
        return "CP932";
    case 10002:
        return "CP950";
    case 10003:
        return "CP949";
    case 10008:
        return "CP936";
    case 1361:
        return "JOHAB";
    case 20127:
        return "ASCII";
    case 28591:
        return "ISO-8859-1";
    default:
        return "CP" + QByteArray::number(cp);
    }
}

// Converts `in` with `cd`; returns the UTF-16 units written, or -1 when the
// input is incomplete (a lead byte alone), or -2 when it is invalid.
int convert(iconv_t cd, const char *in, size_t inLen, char16_t *out, size_t outUnits)
{
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char *inPtr = const_cast<char *>(in);
    char *outPtr = reinterpret_cast<char *>(out);
    size_t outLeft = outUnits * sizeof(char16_t);
    size_t r = iconv(cd, &inPtr, &inLen, &outPtr, &outLeft);
    if (r == size_t(-1))
        return errno == EINVAL ? -1 : -2;
    // Flush any shift state (none of these code pages have one, but be safe).
    iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    return int((outUnits * sizeof(char16_t) - outLeft) / sizeof(char16_t));
}

std::unique_ptr<Tables> buildTables(int cp)
{
    iconv_t cd = iconv_open("UTF-16LE", iconvName(cp).constData());
    if (cd == iconv_t(-1))
        return nullptr;
    auto t = std::make_unique<Tables>();
    t->number = cp;
    const bool dbcs = isDoubleByteNumber(cp);
    // A lead byte standing alone is read as Windows-1252: writers meant the
    // Western character (a lone \'a9 for the copyright sign).
    iconv_t lone = dbcs ? iconv_open("UTF-16LE", "CP1252") : iconv_t(-1);
    if (dbcs)
        t->lead = std::make_unique<std::array<bool, 256>>();
    for (int b = 0; b < 256; ++b) {
        const char in = char(b);
        char16_t out[4];
        const int n = convert(cd, &in, 1, out, 4);
        if (n == 1) {
            t->single[b] = out[0];
        } else {
            t->single[b] = Replacement;
            if (n == -1 && dbcs) {
                (*t->lead)[b] = true;
                if (lone != iconv_t(-1) && convert(lone, &in, 1, out, 4) == 1)
                    t->single[b] = out[0];
            }
        }
    }
    if (dbcs) {
        t->pairs = std::make_unique<std::vector<char16_t>>(65536, Replacement);
        for (int l = 0x80; l < 256; ++l) {
            if (!(*t->lead)[l])
                continue;
            for (int tr = 0x30; tr < 256; ++tr) {
                const char in[2] = {char(l), char(tr)};
                char16_t out[4];
                if (convert(cd, in, 2, out, 4) == 1)
                    (*t->pairs)[(l << 8) | tr] = out[0];
            }
        }
    }
    iconv_close(cd);
    if (lone != iconv_t(-1))
        iconv_close(lone);
    if (cp == SymbolCodePage)
        t->single[0xB7] = 0x2022; // the list bullet, as symbol fonts draw it
    if (!dbcs) {
        t->escapes = std::make_unique<std::vector<char16_t>>(65536, char16_t(0));
        constexpr char digits[] = "0123456789abcdefABCDEF";
        const auto value = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
        for (char hi : std::string_view(digits)) {
            for (char lo : std::string_view(digits)) {
                const int b = value(hi) * 16 + value(lo);
                if (b >= 0x20)
                    (*t->escapes)[size_t(uint8_t(hi)) | size_t(uint8_t(lo)) << 8] = t->single[size_t(b)];
            }
        }
    }
    return t;
}

// Characters that are structure, not text, to QTextDocument and the reader.
bool isStructure(char16_t c)
{
    return c < 0x20 || c == 0x2028 || c == 0x2029 || c == 0xFDD0 || c == 0xFDD1;
}

// A text code page keeps every byte from 0x20 up (and every pair) clear of
// control characters and separators. EBCDIC code pages do not (0x25 is a
// line feed there); no RTF writer uses them, and reading them would let
// bytes of text turn into paragraph breaks.
bool isTextCodePage(const Tables &t)
{
    for (int b = 0x20; b < 256; ++b) {
        if (isStructure(t.single[size_t(b)]))
            return false;
    }
    if (t.pairs) {
        for (char16_t c : *t.pairs) {
            if (isStructure(c))
                return false;
        }
    }
    return true;
}

// Code page number -> tables. Unknown numbers are remembered as 1252 so a
// hostile document naming thousands of code pages costs one failed
// iconv_open each and no memory beyond the map entry.
const Tables &tablesFor(int cp)
{
    static std::mutex mutex;
    static std::map<int, std::unique_ptr<Tables>> built;
    static std::map<int, const Tables *> aliases;
    std::lock_guard lock(mutex);
    if (auto it = aliases.find(cp); it != aliases.end())
        return *it->second;
    // Bound the alias map: past this many distinct numbers, unknown ones are
    // resolved without being remembered.
    constexpr size_t MaxRemembered = 256;
    auto make = [&](int number) -> const Tables * {
        if (auto it = built.find(number); it != built.end())
            return it->second.get();
        auto t = buildTables(number);
        if (!t || !isTextCodePage(*t))
            return nullptr;
        const Tables *p = t.get();
        built.emplace(number, std::move(t));
        return p;
    };
    const Tables *t = cp > 0 && cp < 65536 ? make(cp) : nullptr;
    if (!t)
        t = make(1252);
    if (aliases.size() < MaxRemembered)
        aliases.emplace(cp, t);
    return *t;
}

void buildReverse(Tables &t)
{
    t.reverse.assign(65536, NotEncodable);
    for (int b = 255; b >= 0; --b) {
        if (t.single[b] != Replacement)
            t.reverse[t.single[b]] = uint16_t(b);
    }
    if (t.pairs) {
        for (int i = 65535; i >= 0x8000; --i) {
            const char16_t c = (*t.pairs)[i];
            if (c != Replacement && t.reverse[c] == NotEncodable)
                t.reverse[c] = uint16_t(i);
        }
    }
}

} // namespace

CodePage::CodePage(int codePage)
{
    const Tables &t = tablesFor(codePage);
    m_number = t.number;
    m_single = t.single.data();
    if (t.pairs) {
        m_lead = t.lead->data();
        m_pairs = t.pairs->data();
    } else {
        m_escapes = t.escapes->data();
    }
}

void CodePage::decode(QByteArrayView bytes, QString &out) const
{
    const qsizetype start = out.size();
    out.resize(start + bytes.size());
    char16_t *dst = reinterpret_cast<char16_t *>(out.data()) + start;
    char16_t *const begin = dst;
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *end = p + bytes.size();
    if (!m_pairs) {
        while (p < end)
            *dst++ = m_single[*p++];
    } else {
        while (p < end) {
            const unsigned char b = *p++;
            // A lead byte without a plausible trail reads alone; the trail
            // is kept as a character of its own.
            if (!m_lead[b] || p == end || *p < 0x30)
                *dst++ = m_single[b];
            else
                *dst++ = m_pairs[(b << 8) | *p++];
        }
    }
    out.resize(start + (dst - begin));
}

QString decodeCodePage(QByteArrayView bytes, int codePage)
{
    QString out;
    CodePage(codePage).decode(bytes, out);
    return out;
}

QByteArray encodeCodePage(QStringView text, int codePage)
{
    Tables &t = const_cast<Tables &>(tablesFor(codePage));
    std::call_once(t.reverseOnce, [&t] { buildReverse(t); });
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i; // outside the BMP: none of these code pages has it
        const uint16_t e = QChar::isSurrogate(c) ? NotEncodable : t.reverse[c];
        if (e == NotEncodable) {
            out.append('?');
        } else if (e > 0xFF) {
            out.append(char(e >> 8));
            out.append(char(e & 0xFF));
        } else {
            out.append(char(e));
        }
    }
    return out;
}

int codePageOfCharset(int charset)
{
    switch (charset) {
    case 0:
        return 1252; // ANSI is Western, whatever \ansicpg says
    case 2:
        return SymbolCodePage;
    case 77:
        return 10000; // Mac Roman
    case 78:
        return 10001; // Mac Japanese
    case 79:
        return 10003; // Mac Korean
    case 80:
        return 10008; // Mac Simplified Chinese
    case 81:
        return 10002; // Mac Traditional Chinese
    case 128:
        return 932; // Shift JIS
    case 129:
        return 949; // Hangul
    case 130:
        return 1361; // Johab
    case 134:
        return 936; // GB2312
    case 136:
        return 950; // Big5
    case 161:
        return 1253; // Greek
    case 162:
        return 1254; // Turkish
    case 163:
        return 1258; // Vietnamese
    case 177:
        return 1255; // Hebrew
    case 178:
        return 1256; // Arabic
    case 179:
        return 1256; // Arabic traditional
    case 180:
        return 1256; // Arabic user
    case 181:
        return 1255; // Hebrew user
    case 186:
        return 1257; // Baltic
    case 204:
        return 1251; // Cyrillic
    case 222:
        return 874; // Thai
    case 238:
        return 1250; // Central European
    case 254:
        return 437; // PC 437
    case 255:
        return 850; // OEM
    default:
        return 0; // 1 default and unknown: \ansicpg
    }
}

} // namespace richtext
