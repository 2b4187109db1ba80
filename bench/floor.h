#pragma once
// The floor the benchmarks measure against: a chapter's zlib stream inflated
// in 4096-byte steps into one buffer, as staging inflates it, with nothing
// written or kept. No road through a chapter can be faster than this.

#include <QByteArrayView>
#include <QtGlobal>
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

} // namespace bench
