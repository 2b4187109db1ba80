#pragma once
// One check of chapter staging on any chapter stream, run by the staging
// tests over the kept regressions and by the staging fuzzer
// (fuzz/staging_fuzzer.cpp): a package whose chapter 1 is `stream` is staged
// into the scratch folder, and the outcome must agree with zlib inflating
// the same stream in large steps of its own. Returns what went wrong, empty
// when nothing did. The caller chooses the scratch base.
//
// No difference from zlib is allowed: a stream zlib refuses, for whatever
// reason and however well its check value matches what another inflater
// makes of it, must be refused.

#include "content/failure.h"
#include "content/package.h"
#include "content/staging.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <zlib.h>

namespace checks {

// The chapter limit during the check: low, so that a bomb costs the fuzzer a
// fraction of a millisecond instead of inflating 64 MiB at every run.
inline constexpr qint64 kCheckLimit = 256 << 10;

struct Inflated {
    QByteArray bytes;     // what inflated, up to the first byte past `cap`
    bool corrupt = false; // zlib refused the data
};

// The stream inflated in one go: until its end, the end of the input (cut
// short), corrupt data, or more than `cap` bytes.
inline Inflated inflateWhole(QByteArrayView stream, qint64 cap)
{
    Inflated out;
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return {{}, true};
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(stream.data()));
    z.avail_in = uInt(stream.size());
    constexpr int kChunk = 1 << 16;
    for (;;) {
        const qsizetype had = out.bytes.size();
        out.bytes.resize(had + kChunk);
        z.next_out = reinterpret_cast<Bytef *>(out.bytes.data() + had);
        z.avail_out = kChunk;
        const int rc = inflate(&z, Z_NO_FLUSH);
        out.bytes.resize(had + kChunk - qsizetype(z.avail_out));
        if (rc == Z_STREAM_END || (rc == Z_BUF_ERROR && z.avail_in == 0) || out.bytes.size() > cap)
            break;
        if (rc != Z_OK) {
            out.corrupt = true;
            break;
        }
    }
    inflateEnd(&z);
    return out;
}

inline QString checkStaging(QByteArrayView stream)
{
    constexpr qint64 limit = kCheckLimit;
    using namespace content;
    constexpr int kStep = 4096;
    installBookPackage(Package::fromBytes(serialize({{QStringLiteral("rtf"), QStringLiteral("trial1"), 1025,
                                                      QByteArray(stream.data(), stream.size())}})));
    setChapterLimitForTesting(limit);
    EnsureScratchFolder();
    const QString file = ScratchFile(kChapterFile);
    const Inflated expected = inflateWhole(stream, limit + kStep);
    QString problem;
    bool failed = false;
    try {
        const StagedFile staged = StageChapter(1);
        QFile f(staged.path());
        const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        if (expected.corrupt)
            problem = QStringLiteral("staged a chapter zlib refuses");
        else if (expected.bytes.size() > limit)
            problem = QStringLiteral("staged a chapter past the limit");
        else if (bytes != expected.bytes)
            problem = QStringLiteral("the staged file is not what the stream inflates to");
    } catch (const ChapterTooLarge &) {
        failed = true;
        if (expected.bytes.size() <= limit)
            problem = QStringLiteral("refused as too large a chapter of %1 bytes").arg(expected.bytes.size());
    } catch (const InflateError &) {
        // Staging counts a 4096-byte step after inflating it, so it can meet
        // corrupt data within one step past the limit; zlib's own pass here
        // goes further than that and meets it too.
        failed = true;
        if (!expected.corrupt)
            problem = QStringLiteral("refused as corrupt a stream zlib inflates");
    } catch (const Failure &e) {
        failed = true;
        problem = QStringLiteral("unexpected failure: %1").arg(e.message());
    }
    if (problem.isEmpty() && failed && QFile::exists(file))
        problem = QStringLiteral("a failed staging left %1 behind").arg(file);
    DeleteScratchFile(file);
    setChapterLimitForTesting(0);
    return problem;
}

} // namespace checks
