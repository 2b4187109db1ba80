#include "inflate.h"

#include "failure.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <isa-l/igzip_lib.h>

namespace content {

namespace {

// A stream may hold blocks of a few bits each (an empty block is ten), and
// starting ISA-L afresh at a block costs a few microseconds, about what it
// takes ISA-L to inflate a kilobyte of input or four of output. Encoders
// write blocks of thousands of symbols, and a flush between paragraphs still
// leaves kilobytes between blocks; a stream with more blocks than that pays
// for, past the first few, is left to zlib, which passes a block's end at no
// such cost. So the fast road never costs much more than inflating.
constexpr uint64_t kFreeBlocks = 16;
constexpr uint64_t kInputPerBlock = 1024;
constexpr uint64_t kOutputPerBlock = 4096;

} // namespace

BlockHeaderCheck::BlockHeaderCheck()
{
    m_ready = inflateInit2(&m_z, -MAX_WBITS) == Z_OK; // raw deflate: no zlib header
}

BlockHeaderCheck::~BlockHeaderCheck()
{
    if (m_ready)
        inflateEnd(&m_z);
}

bool BlockHeaderCheck::accepts(QByteArrayView stream, uint64_t bit)
{
    const uint64_t size = uint64_t(stream.size());
    uint64_t byte = bit / 8;
    const int skip = int(bit % 8);
    if (!m_ready || byte >= size || inflateReset(&m_z) != Z_OK)
        return false;
    const auto *in = reinterpret_cast<const Bytef *>(stream.data());
    // The bits of the header's first byte that are the header's own.
    if (skip > 0 && inflatePrime(&m_z, 8 - skip, in[byte++] >> skip) != Z_OK)
        return false;
    m_z.next_in = const_cast<Bytef *>(in + byte);
    m_z.avail_in = uInt(std::min<uint64_t>(size - byte, UINT_MAX));
    // Nothing is inflated: Z_TREES returns once the header has been read
    // (and, for a header with codes, their tables built and checked).
    Bytef nothing = 0;
    m_z.next_out = &nothing;
    m_z.avail_out = 0;
    return inflate(&m_z, Z_TREES) != Z_DATA_ERROR;
}

// The state is left uninitialised for isal_inflate_init() to set up: zeroing
// all of it would cost more than inflating a small chapter.
FastInflater::FastInflater(QByteArrayView stored)
    : m_stored(stored), m_state(std::make_unique_for_overwrite<inflate_state>())
{
    isal_inflate_init(m_state.get());
    // Raw deflate: the zlib header is read here and the check value below,
    // both by zlib's rules, and ISA-L is started at every block.
    m_state->crc_flag = ISAL_DEFLATE;
    const auto *in = reinterpret_cast<const unsigned char *>(stored.data());
    const bool header = stored.size() > 2 && (in[0] << 8 | in[1]) % 31 == 0 && (in[0] & 0x0F) == 8
        && (in[0] >> 4) <= 7 && (in[1] & 0x20) == 0; // no preset dictionary
    m_doubtful = !header || stored.size() > qsizetype(UINT32_MAX);
}

FastInflater::~FastInflater() = default;

// At the first bit of a block: zlib reads its header, then ISA-L is set to
// decode that block and no further, with the history of what inflated before.
// ISA-L stops only at the end of a block marked as the last, so the block is
// shown to it as the last one; whether it is, the caller learns from
// m_lastBlock.
bool FastInflater::startBlock()
{
    inflate_state &z = *m_state;
    const auto *begin = reinterpret_cast<const unsigned char *>(m_stored.data());
    uint64_t bit = 16; // after the zlib header
    if (m_blocks > 0) {
        if (z.read_in_length < 0)
            return false;
        bit = uint64_t(z.next_in - begin) * 8 - uint64_t(z.read_in_length);
    }
    const uint64_t byte = bit / 8;
    if (byte >= uint64_t(m_stored.size()) || !m_headers.accepts(m_stored, bit))
        return false;
    if (++m_blocks > kFreeBlocks + byte / kInputPerBlock + m_inflated / kOutputPerBlock)
        return false;

    isal_inflate_reset(&z);
    if (m_inflated > 0) {
        const uint32_t kept = uint32_t(std::min<uint64_t>(m_inflated, kWindow));
        const uint32_t end = uint32_t(m_inflated % kWindow);
        const unsigned char *dictionary = m_history->data();
        std::array<unsigned char, kWindow> joined;
        if (kept == kWindow && end > 0) { // the ring has wrapped: oldest byte first
            std::memcpy(joined.data(), m_history->data() + end, kWindow - end);
            std::memcpy(joined.data() + (kWindow - end), m_history->data(), end);
            dictionary = joined.data();
        }
        if (isal_inflate_set_dict(&z, const_cast<unsigned char *>(dictionary), kept) != COMP_OK)
            return false;
    }
    // The block's first bits go into ISA-L's bit buffer, its final-block bit
    // set; the bytes after them are read from the stream.
    const int skip = int(bit % 8);
    z.read_in = uint64_t(begin[byte] >> skip) | 1;
    z.read_in_length = 8 - skip;
    z.next_in = const_cast<unsigned char *>(begin) + byte + 1;
    z.avail_in = uint32_t(uint64_t(m_stored.size()) - byte - 1);
    m_lastBlock = (begin[byte] >> skip) & 1;
    return true;
}

// The Adler-32 after the last block, at the next byte, as zlib reads it.
bool FastInflater::trailerMatches() const
{
    const inflate_state &z = *m_state;
    const auto *begin = reinterpret_cast<const unsigned char *>(m_stored.data());
    if (z.read_in_length < 0)
        return false;
    const uint64_t bit = uint64_t(z.next_in - begin) * 8 - uint64_t(z.read_in_length);
    const uint64_t byte = (bit + 7) / 8;
    if (byte + 4 > uint64_t(m_stored.size()))
        return false; // cut short: zlib stages what inflated
    const unsigned char *t = begin + byte;
    return (uint32_t(t[0]) << 24 | uint32_t(t[1]) << 16 | uint32_t(t[2]) << 8 | t[3]) == m_check;
}

void FastInflater::remember(const unsigned char *bytes, uint32_t size)
{
    m_check = isal_adler32(m_check, bytes, size);
    // No block comes after the last one to reach back.
    if (!m_lastBlock && size > 0) {
        if (!m_history)
            m_history = std::make_unique_for_overwrite<std::array<unsigned char, kWindow>>();
        if (size > kWindow) {
            m_inflated += size - kWindow;
            bytes += size - kWindow;
            size = kWindow;
        }
        const uint32_t at = uint32_t(m_inflated % kWindow);
        const uint32_t first = std::min(size, kWindow - at);
        std::memcpy(m_history->data() + at, bytes, first);
        std::memcpy(m_history->data(), bytes + first, size - first);
    }
    m_inflated += size;
}

int FastInflater::read(char *out, int capacity)
{
    inflate_state &z = *m_state;
    z.next_out = reinterpret_cast<uint8_t *>(out);
    z.avail_out = uint32_t(capacity);
    while (z.avail_out > 0 && !m_doubtful && !m_ended) {
        if (m_atBlockStart || z.block_state == ISAL_BLOCK_FINISH) {
            if (!m_atBlockStart && m_lastBlock) {
                m_ended = true;
                m_doubtful = !trailerMatches();
                break;
            }
            m_atBlockStart = false;
            if (!startBlock()) {
                m_doubtful = true;
                break;
            }
        }
        uint8_t *const from = z.next_out;
        const uint32_t in = z.avail_in, room = z.avail_out;
        const int rc = isal_inflate(&z);
        const bool moved = z.avail_in != in || z.avail_out != room || z.block_state == ISAL_BLOCK_FINISH;
        m_doubtful = rc != ISAL_DECOMP_OK || !moved;
        remember(from, uint32_t(z.next_out - from));
    }
    return capacity - int(z.avail_out);
}

ZlibInflater::ZlibInflater(QByteArrayView stored)
{
    if (inflateInit(&m_z) != Z_OK)
        throw InflateError();
    m_z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(stored.data()));
    m_z.avail_in = uInt(std::min<qsizetype>(stored.size(), UINT_MAX));
}

ZlibInflater::~ZlibInflater()
{
    inflateEnd(&m_z);
}

int ZlibInflater::read(char *out, int capacity)
{
    m_z.next_out = reinterpret_cast<Bytef *>(out);
    m_z.avail_out = uInt(capacity);
    while (m_z.avail_out > 0 && !m_ended) {
        // With the input used up, zlib may still hold output (the rest of a
        // long match that did not fit the last step), so it is asked once
        // more; it says Z_BUF_ERROR when nothing is left.
        const uInt room = m_z.avail_out;
        const int rc = inflate(&m_z, Z_NO_FLUSH);
        if (rc == Z_STREAM_END)
            m_ended = true;
        else if (rc != Z_OK && rc != Z_BUF_ERROR)
            throw InflateError();
        else if (m_z.avail_in == 0 && m_z.avail_out == room)
            break;
    }
    return capacity - int(m_z.avail_out);
}

} // namespace content
