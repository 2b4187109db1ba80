#pragma once
// Writes zlib streams in dynamic deflate blocks whose Huffman codes are
// chosen, not optimal: complete, incomplete (room left unused), a single
// code of one or two bits, or none. zlib refuses a block whose codes do not
// add up, except a single one-bit code and no distance codes at all, even
// when the stream never uses the missing codes and its check value is right;
// an inflater that does not check takes such a stream. The staging tests,
// the staging fuzzer's mutator and the differential fuzzer build streams
// with it.

#include <QByteArray>
#include <QByteArrayView>
#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <vector>
#include <zlib.h>

namespace deflatewriter {

enum class Code {
    Complete,      // every code space used
    Incomplete,    // room left unused; zlib refuses it
    SingleOneBit,  // one code of one bit; zlib takes it for literals/lengths and distances
    SingleTwoBits, // one code of two bits; zlib refuses it
    None,          // no code at all; zlib takes it for distances (then no match may be used)
};

struct BlockPlan {
    qsizetype bytes = 0; // of the text; the last block takes the rest
    Code literals = Code::Complete;
    Code distances = Code::Complete;
    Code lengths = Code::Complete; // the code-lengths code
};

// Whether zlib takes every header of such a plan.
inline bool zlibTakes(const std::vector<BlockPlan> &plan)
{
    for (const BlockPlan &b : plan) {
        if (b.lengths != Code::Complete)
            return false;
        if (b.literals != Code::Complete && b.literals != Code::SingleOneBit)
            return false;
        if (b.distances == Code::Incomplete || b.distances == Code::SingleTwoBits)
            return false;
    }
    return true;
}

class BitWriter {
public:
    void bits(uint32_t value, int count)
    {
        for (int i = 0; i < count; ++i) {
            if (m_used == 0)
                m_out.append('\0');
            if ((value >> i) & 1)
                m_out.back() = char(uchar(m_out.back()) | (1u << m_used));
            m_used = (m_used + 1) % 8;
        }
    }
    // A Huffman code goes out from its first (highest) bit.
    void code(uint32_t code, int length)
    {
        for (int i = length - 1; i >= 0; --i)
            bits((code >> i) & 1, 1);
    }
    void alignToByte() { m_used = 0; }
    QByteArray &bytes() { return m_out; }

private:
    QByteArray m_out;
    int m_used = 0;
};

namespace detail {

struct Token {
    uint16_t length = 0; // 0: a literal
    uint16_t distance = 0;
    uint8_t literal = 0;
};

inline int lengthSymbol(int length, int *extraBits, int *extra)
{
    static constexpr int base[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                   31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    static constexpr int bits[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                   2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    int i = 28;
    while (base[i] > length)
        --i;
    *extraBits = bits[i];
    *extra = length - base[i];
    return 257 + i;
}

inline int distanceSymbol(int distance, int *extraBits, int *extra)
{
    static constexpr int base[] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                   33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                   1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
    int i = 29;
    while (base[i] > distance)
        --i;
    *extraBits = i < 4 ? 0 : i / 2 - 1;
    *extra = distance - base[i];
    return i;
}

// Greedy matching over the text before `from`, within deflate's window. With
// `distanceOne`, only matches one byte back (a run), so a single distance
// symbol serves them all; with `noMatches`, literals only.
inline std::vector<Token> tokens(QByteArrayView text, qsizetype from, qsizetype to, bool distanceOne,
                                 bool noMatches)
{
    std::vector<Token> out;
    std::vector<qsizetype> head(1 << 15, -1);
    const auto *t = reinterpret_cast<const uchar *>(text.data());
    const auto hash = [&](qsizetype i) { return ((t[i] << 10) ^ (t[i + 1] << 5) ^ t[i + 2]) & 0x7FFF; };
    for (qsizetype i = std::max<qsizetype>(0, from - 32768); i + 2 < from; ++i)
        head[hash(i)] = i;
    for (qsizetype i = from; i < to;) {
        qsizetype best = 0, where = -1;
        if (!noMatches && i + 2 < to) {
            const qsizetype candidate = distanceOne ? i - 1 : head[hash(i)];
            if (candidate >= 0 && i - candidate <= 32768) {
                qsizetype n = 0;
                while (n < 258 && i + n < to && t[candidate + n] == t[i + n])
                    ++n;
                if (n >= 3) {
                    best = n;
                    where = candidate;
                }
            }
        }
        if (best > 0) {
            out.push_back({uint16_t(best), uint16_t(i - where), 0});
            for (qsizetype k = 0; k < best; ++k, ++i)
                if (i + 2 < text.size())
                    head[hash(i)] = i;
        } else {
            out.push_back({0, 0, t[i]});
            if (i + 2 < text.size())
                head[hash(i)] = i;
            ++i;
        }
    }
    return out;
}

// Code lengths for the symbols marked used (of `count`), in the form asked
// for. A complete code may need spare symbols; they are taken from the unused
// ones, from `spareFrom` on.
inline std::vector<int> lengthsFor(const std::vector<bool> &used, Code form, int spareFrom = 0)
{
    const int count = int(used.size());
    std::vector<int> lengths(count, 0);
    std::vector<int> symbols;
    for (int s = 0; s < count; ++s)
        if (used[s])
            symbols.push_back(s);
    const auto take = [&](int how) {
        for (int s = spareFrom; s < count && int(symbols.size()) < how; ++s)
            if (std::find(symbols.begin(), symbols.end(), s) == symbols.end())
                symbols.push_back(s);
    };
    switch (form) {
    case Code::None:
        return lengths;
    case Code::SingleOneBit:
    case Code::SingleTwoBits:
        if (symbols.empty())
            take(1);
        lengths[symbols.front()] = form == Code::SingleOneBit ? 1 : 2;
        return lengths;
    case Code::Incomplete: {
        if (symbols.empty())
            take(1);
        int bits = 2;
        while ((1 << bits) <= int(symbols.size()))
            ++bits;
        for (int s : symbols)
            lengths[s] = bits;
        return lengths;
    }
    case Code::Complete: {
        take(2);
        const int n = int(symbols.size());
        int bits = 1;
        while ((1 << bits) < n)
            ++bits;
        // 2^bits - n codes one bit shorter fill the space exactly.
        const int shorter = (1 << bits) - n;
        for (int i = 0; i < n; ++i)
            lengths[symbols[i]] = i < shorter ? bits - 1 : bits;
        return lengths;
    }
    }
    return lengths;
}

// Canonical codes for lengths, as deflate assigns them.
inline std::vector<uint32_t> codesFor(const std::vector<int> &lengths)
{
    std::array<uint32_t, 17> count{}, next{};
    for (int l : lengths)
        if (l > 0)
            ++count[l];
    uint32_t code = 0;
    for (int bits = 1; bits <= 16; ++bits) {
        code = (code + count[bits - 1]) << 1;
        next[bits] = code;
    }
    std::vector<uint32_t> codes(lengths.size(), 0);
    for (std::size_t s = 0; s < lengths.size(); ++s)
        if (lengths[s] > 0)
            codes[s] = next[lengths[s]]++;
    return codes;
}

inline void writeBlock(BitWriter &out, QByteArrayView text, qsizetype from, qsizetype to,
                       const BlockPlan &plan, bool last)
{
    const bool noMatches = plan.distances == Code::None || plan.literals == Code::SingleOneBit;
    const bool distanceOne = plan.distances == Code::SingleOneBit || plan.distances == Code::SingleTwoBits;
    // A single literal/length code can only be the end of the block.
    const std::vector<Token> toks = plan.literals == Code::SingleOneBit
        ? std::vector<Token>{}
        : tokens(text, from, to, distanceOne, noMatches);

    std::vector<bool> litUsed(286, false), distUsed(30, false);
    litUsed[256] = true;
    int eb = 0, e = 0;
    for (const Token &t : toks) {
        if (t.length == 0) {
            litUsed[t.literal] = true;
        } else {
            litUsed[lengthSymbol(t.length, &eb, &e)] = true;
            distUsed[distanceSymbol(t.distance, &eb, &e)] = true;
        }
    }
    const std::vector<int> litLengths = lengthsFor(litUsed, plan.literals, 257);
    const std::vector<int> distLengths = lengthsFor(distUsed, plan.distances);
    const std::vector<uint32_t> litCodes = codesFor(litLengths), distCodes = codesFor(distLengths);

    int hlit = 286;
    while (hlit > 257 && litLengths[hlit - 1] == 0)
        --hlit;
    int hdist = 30;
    while (hdist > 1 && distLengths[hdist - 1] == 0)
        --hdist;

    // The lengths of both codes in one run, zero runs as symbols 17 and 18.
    std::vector<int> all(litLengths.begin(), litLengths.begin() + hlit);
    all.insert(all.end(), distLengths.begin(), distLengths.begin() + hdist);
    struct Run {
        int symbol, extra, extraBits;
    };
    std::vector<Run> runs;
    for (std::size_t i = 0; i < all.size();) {
        std::size_t n = 1;
        while (all[i] == 0 && i + n < all.size() && all[i + n] == 0 && n < 138)
            ++n;
        if (all[i] == 0 && n >= 11)
            runs.push_back({18, int(n - 11), 7});
        else if (all[i] == 0 && n >= 3)
            runs.push_back({17, int(n - 3), 3});
        else {
            runs.push_back({all[i], 0, 0});
            n = 1;
        }
        i += n;
    }
    std::vector<bool> clUsed(19, false);
    for (const Run &r : runs)
        clUsed[r.symbol] = true;
    const std::vector<int> clLengths = lengthsFor(clUsed, plan.lengths);
    const std::vector<uint32_t> clCodes = codesFor(clLengths);
    static constexpr int order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    int hclen = 19;
    while (hclen > 4 && clLengths[order[hclen - 1]] == 0)
        --hclen;

    out.bits(last ? 1 : 0, 1);
    out.bits(2, 2); // dynamic codes
    out.bits(uint32_t(hlit - 257), 5);
    out.bits(uint32_t(hdist - 1), 5);
    out.bits(uint32_t(hclen - 4), 4);
    for (int i = 0; i < hclen; ++i)
        out.bits(uint32_t(clLengths[order[i]]), 3);
    for (const Run &r : runs) {
        out.code(clCodes[r.symbol], clLengths[r.symbol]);
        out.bits(uint32_t(r.extra), r.extraBits);
    }
    for (const Token &t : toks) {
        if (t.length == 0) {
            out.code(litCodes[t.literal], litLengths[t.literal]);
            continue;
        }
        const int ls = lengthSymbol(t.length, &eb, &e);
        out.code(litCodes[ls], litLengths[ls]);
        out.bits(uint32_t(e), eb);
        const int ds = distanceSymbol(t.distance, &eb, &e);
        out.code(distCodes[ds], distLengths[ds]);
        out.bits(uint32_t(e), eb);
    }
    out.code(litCodes[256], litLengths[256]);
}

} // namespace detail

// The raw deflate data of `text` in blocks as planned; the last block takes
// whatever text the others leave. A block with a single literal/length code
// holds no text (that code is its end).
inline QByteArray rawDeflate(QByteArrayView text, const std::vector<BlockPlan> &plan)
{
    BitWriter out;
    qsizetype at = 0;
    for (std::size_t i = 0; i < plan.size(); ++i) {
        const bool last = i + 1 == plan.size();
        qsizetype to = last ? text.size() : std::min(text.size(), at + plan[i].bytes);
        if (plan[i].literals == Code::SingleOneBit)
            to = at;
        if (last && to < text.size()) // the rest, then, in a block of complete codes
            detail::writeBlock(out, text, at, text.size(), BlockPlan{}, false);
        detail::writeBlock(out, text, at, to, plan[i], last);
        at = to;
    }
    return out.bytes();
}

// The same as a zlib stream: header, the blocks, and the check value of the text.
inline QByteArray zlibStream(QByteArrayView text, const std::vector<BlockPlan> &plan)
{
    QByteArray stream("\x78\x9c", 2);
    stream += rawDeflate(text, plan);
    const uLong check =
        adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef *>(text.data()), uInt(text.size()));
    for (int shift = 24; shift >= 0; shift -= 8)
        stream.append(char(check >> shift));
    return stream;
}

// A plan of one to four blocks for `size` bytes of text, most codes
// complete, the rest of each other form: for the fuzzers' mutators.
inline std::vector<BlockPlan> randomPlan(std::minstd_rand &random, qsizetype size)
{
    const auto form = [&] {
        static constexpr Code forms[] = {Code::Incomplete, Code::SingleOneBit, Code::SingleTwoBits,
                                         Code::None};
        return random() % 2 == 0 ? Code::Complete : forms[random() % 4];
    };
    std::vector<BlockPlan> plan(1 + random() % 4);
    for (BlockPlan &b : plan) {
        b.bytes = size > 0 ? qsizetype(random() % uint32_t(size + 1)) : 0;
        b.literals = random() % 4 == 0 ? form() : Code::Complete;
        b.distances = form();
        b.lengths = random() % 4 == 0 ? form() : Code::Complete;
    }
    return plan;
}

} // namespace deflatewriter
