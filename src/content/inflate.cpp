#include "inflate.h"

#include "failure.h"

#include <algorithm>
#include <climits>
#include <isa-l/igzip_lib.h>

namespace content {

// The state is left uninitialised for isal_inflate_init() to set up: zeroing
// all of it would cost more than inflating a small chapter.
FastInflater::FastInflater(QByteArrayView stored) : m_state(std::make_unique_for_overwrite<inflate_state>())
{
    isal_inflate_init(m_state.get());
    m_state->crc_flag = ISAL_ZLIB_NO_HDR_VER;
    // The two-byte zlib header is read here, by zlib's rules: a stream zlib
    // would refuse there is left to zlib.
    const auto *in = reinterpret_cast<const unsigned char *>(stored.data());
    const bool header = stored.size() > 2 && (in[0] << 8 | in[1]) % 31 == 0 && (in[0] & 0x0F) == 8
        && (in[0] >> 4) <= 7 && (in[1] & 0x20) == 0; // no preset dictionary
    m_doubtful = !header || stored.size() > qsizetype(UINT32_MAX);
    if (!m_doubtful) {
        m_state->next_in = const_cast<unsigned char *>(in) + 2;
        m_state->avail_in = uint32_t(stored.size() - 2);
    }
}

FastInflater::~FastInflater() = default;

int FastInflater::read(char *out, int capacity)
{
    inflate_state &z = *m_state;
    z.next_out = reinterpret_cast<uint8_t *>(out);
    z.avail_out = uint32_t(capacity);
    while (z.avail_out > 0 && !m_doubtful && z.block_state != ISAL_BLOCK_FINISH) {
        const uint32_t in = z.avail_in, room = z.avail_out;
        const int rc = isal_inflate(&z);
        const bool moved = z.avail_in != in || z.avail_out != room || z.block_state == ISAL_BLOCK_FINISH;
        m_doubtful = rc != ISAL_DECOMP_OK || !moved;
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
