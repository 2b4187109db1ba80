/*
 * Builds book package entries for tests by compressing bytes with zlib at its highest level and
 * wrapping them as numbered entries.
 */
#pragma once
// Small packages made in memory for tests.

#include "content/package.h"

#include <QByteArray>
#include <zlib.h>

inline QByteArray zlibMax(const QByteArray &bytes)
{
    uLongf size = compressBound(uLong(bytes.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    compress2(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(bytes.constData()),
              uLong(bytes.size()), Z_BEST_COMPRESSION);
    // compressBound gave a worst-case size; compress2 has put the real length in size.
    out.resize(qsizetype(size));
    return out;
}

inline content::NewEntry chapterEntry(int n, const QByteArray &rtf)
{
    return {QStringLiteral("rtf"), QStringLiteral("trial%1").arg(n), 1025, zlibMax(rtf)};
}
