#pragma once
// The floor the benchmarks measure against: a chapter's zlib stream inflated
// by zlib in 4096-byte steps into one buffer, with nothing written or kept.

#include "content/inflate.h"

#include <QByteArray>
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

// The same with the inflater staging uses for sound streams (ISA-L), its
// check value included: what staging costs beyond it is the road's own.
inline qint64 inflateInStepsFast(QByteArrayView stored)
{
    content::FastInflater inflater(stored);
    char step[4096];
    qint64 total = 0;
    for (int got; (got = inflater.read(step, sizeof step)) > 0;)
        total += got;
    return total;
}

// The inflated bytes themselves (zlib), for what a figure must show.
inline QByteArray inflated(QByteArrayView stored)
{
    QByteArray out;
    content::ZlibInflater inflater(stored);
    char step[4096];
    for (int got; (got = inflater.read(step, sizeof step)) > 0;)
        out.append(step, got);
    return out;
}

} // namespace bench
