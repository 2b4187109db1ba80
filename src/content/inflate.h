#pragma once
// The two inflaters chapter staging reads a chapter's zlib stream with. The
// package is in memory, so each is given the whole stream at once and only
// the output comes in steps.
//
// FastInflater (ISA-L) is more than twice as fast as zlib's inflater on the
// book's chapters, and a search inflates every one of them. But ISA-L takes
// Huffman codes that do not add up (incomplete codes), which zlib refuses
// when it reads a block's header, and a stream built around one can carry
// text and a check value that match: zlib says "invalid ... set", ISA-L
// gives the text. The package is written for zlib, so zlib's verdict is the
// one that counts. FastInflater therefore stops ISA-L at the end of every
// block and lets zlib itself read the next block's header (BlockHeaderCheck)
// before ISA-L may decode it: a header zlib refuses, and anything else short
// of a stream that ended and matched its check value (the zlib header
// refused, corrupt data, the input used up, a wrong check), leaves it
// doubtful(), and ZlibInflater reads the stream again and decides. A book in
// good order never needs the second.
//
// Why that is enough: once zlib has taken every header, the codes are
// complete, or incomplete only where zlib allows it (a single code of one
// bit, or no distance codes); ISA-L refuses the missing codes of those when
// they are used, as zlib does, and the two refuse the same distances too far
// back. So a stream ISA-L inflates to its end under zlib's headers, with its
// check value matching, is one zlib inflates to the same bytes.

#include <QByteArrayView>
#include <array>
#include <cstdint>
#include <memory>
#include <zlib.h>

struct inflate_state;

namespace content {

// zlib's own reading of one deflate block header, at any bit of a raw
// deflate stream: its inflater stops right after the header (Z_TREES), so
// the cost is the header's, not the block's.
class BlockHeaderCheck {
public:
    BlockHeaderCheck();
    ~BlockHeaderCheck();
    BlockHeaderCheck(const BlockHeaderCheck &) = delete;
    BlockHeaderCheck &operator=(const BlockHeaderCheck &) = delete;

    // False when zlib refuses the header that starts at bit `bit` of
    // `stream` (bit 0 the lowest of byte 0), as it would in the whole stream.
    bool accepts(QByteArrayView stream, uint64_t bit);

private:
    z_stream m_z{};
    bool m_ready = false;
};

class FastInflater {
public:
    explicit FastInflater(QByteArrayView stored);
    ~FastInflater();
    FastInflater(const FastInflater &) = delete;
    FastInflater &operator=(const FastInflater &) = delete;

    // Up to `capacity` inflated bytes into `out`; 0 when the stream has ended
    // and matched its check, or when it became doubtful.
    int read(char *out, int capacity);
    bool doubtful() const { return m_doubtful; }

private:
    static constexpr uint32_t kWindow = 32 * 1024; // the farthest deflate reaches back

    bool startBlock();
    bool trailerMatches() const;
    void remember(const unsigned char *bytes, uint32_t size);

    QByteArrayView m_stored;
    std::unique_ptr<inflate_state> m_state; // about 85 KiB, so on the heap
    BlockHeaderCheck m_headers;
    // The last kWindow inflated bytes, a ring: a block after the first may
    // reach back into them, and ISA-L starts each block afresh. Made at the
    // first block that is not the last.
    std::unique_ptr<std::array<unsigned char, kWindow>> m_history;
    uint64_t m_inflated = 0;
    uint64_t m_blocks = 0;
    uint32_t m_check = 1; // Adler-32 of what inflated
    bool m_lastBlock = false;
    bool m_atBlockStart = true;
    bool m_ended = false;
    bool m_doubtful;
};

class ZlibInflater {
public:
    explicit ZlibInflater(QByteArrayView stored); // throws InflateError
    ~ZlibInflater();
    ZlibInflater(const ZlibInflater &) = delete;
    ZlibInflater &operator=(const ZlibInflater &) = delete;

    // Up to `capacity` inflated bytes into `out`. 0 means the stream has
    // ended or the input ran out (a stream cut short is not an error).
    // Throws InflateError for corrupt data, a wrong check value included.
    int read(char *out, int capacity);

private:
    z_stream m_z{};
    bool m_ended = false;
};

} // namespace content
