#pragma once
// The floor the benchmarks measure against: a chapter's zlib stream inflated
// by zlib in 4096-byte steps into one buffer, with nothing written or kept.

#include "content/inflate.h"
#include "content/package.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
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

// The same with the inflater staging uses for sound streams (ISA-L, stopped
// at every block for zlib to read the next header), its check value
// included: what staging costs beyond it is the road's own.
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

// ISA-L left to run through the whole stream by itself, checking the value
// at its end, as staging did before zlib read each block's header: what
// those checks cost is the difference to inflateInStepsFast.
inline qint64 inflateInStepsIsalAlone(QByteArrayView stored)
{
    const auto z = std::make_unique<inflate_state>();
    isal_inflate_init(z.get());
    z->crc_flag = ISAL_ZLIB_NO_HDR_VER;
    z->next_in = reinterpret_cast<uint8_t *>(const_cast<char *>(stored.data())) + 2;
    z->avail_in = uint32_t(stored.size() - 2);
    uint8_t step[4096];
    qint64 total = 0;
    while (z->block_state != ISAL_BLOCK_FINISH) {
        z->next_out = step;
        z->avail_out = sizeof step;
        if (isal_inflate(z.get()) != ISAL_DECOMP_OK || z->avail_out == sizeof step)
            break;
        total += qint64(sizeof step - z->avail_out);
    }
    return total;
}

// The running book's chapter n as its package stores it (empty when it has
// none), and the floors over its chapters 1..last.
inline QString chapterName(int n)
{
    return QStringLiteral("trial%1").arg(n);
}
inline QByteArrayView storedChapter(int n)
{
    const content::Entry *e = content::bookPackage().find(chapterName(n), u"rtf");
    return e ? e->bytes : QByteArrayView();
}
inline void inflateChapters(int last)
{
    for (int n = 1; n <= last; ++n)
        inflateInSteps(storedChapter(n));
}
inline void inflateChaptersIsalAlone(int last)
{
    for (int n = 1; n <= last; ++n)
        inflateInStepsIsalAlone(storedChapter(n));
}

} // namespace bench
