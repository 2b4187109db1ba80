#pragma once
// The floor the benchmarks measure against: a chapter's zlib stream inflated
// in 4096-byte steps into one buffer, as staging inflates it, with nothing
// written or kept. No road through a chapter can be faster than this.

#include <QByteArrayView>
#include <QtGlobal>
#include <isa-l/igzip_lib.h>
#include <memory>
#include <zlib.h>

namespace bench {

// Inflates `stored` step by step; returns the inflated size.
inline qint64 inflateInSteps(QByteArrayView stored)
{
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return 0;
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(stored.data()));
    z.avail_in = uInt(stored.size());
    unsigned char step[4096];
    qint64 total = 0;
    int rc = Z_OK;
    while (rc == Z_OK) {
        z.next_out = step;
        z.avail_out = sizeof step;
        rc = inflate(&z, Z_NO_FLUSH);
        total += qint64(sizeof step - z.avail_out);
    }
    inflateEnd(&z);
    return total;
}

// The same with ISA-L, the inflater staging uses for sound streams, its check
// value included: what staging costs beyond it is the road's own.
inline qint64 inflateInStepsWithIsal(QByteArrayView stored)
{
    if (stored.size() < 2)
        return 0;
    const auto state = std::make_unique<inflate_state>();
    isal_inflate_init(state.get());
    state->crc_flag = ISAL_ZLIB_NO_HDR_VER;
    state->next_in = reinterpret_cast<uint8_t *>(const_cast<char *>(stored.data())) + 2;
    state->avail_in = uint32_t(stored.size() - 2);
    uint8_t step[4096];
    qint64 total = 0;
    while (state->block_state != ISAL_BLOCK_FINISH) {
        state->next_out = step;
        state->avail_out = sizeof step;
        if (isal_inflate(state.get()) != ISAL_DECOMP_OK || state->avail_out == sizeof step)
            break;
        total += qint64(sizeof step - state->avail_out);
    }
    return total;
}

} // namespace bench
