#pragma once
// The two inflaters chapter staging reads a chapter's zlib stream with. The
// package is in memory, so each is given the whole stream at once and only
// the output comes in steps.
//
// FastInflater (ISA-L) is more than twice as fast as zlib's inflater on the
// book's chapters, a search inflates every one of them, and it checks the
// Adler-32 with vector instructions. But it accepts some damaged streams
// that zlib refuses (Huffman codes that do not add up, for one): in a whole
// stream the check value still catches damage that changes the text, in one
// cut short it would not. So it only ever answers for a stream that ended and
// matched its check value; anything short of that (the header refused,
// corrupt data, the input used up, a wrong check) leaves it doubtful(), and
// ZlibInflater, the inflater the package is written for, reads the stream
// again and decides. A book in good order never needs the second. The one
// difference left: a stream whose unused Huffman codes do not add up, with
// its text and check value intact, is read where zlib would refuse it.

#include <QByteArrayView>
#include <memory>
#include <zlib.h>

struct inflate_state;

namespace content {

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
    std::unique_ptr<inflate_state> m_state; // about 85 KiB, so on the heap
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
