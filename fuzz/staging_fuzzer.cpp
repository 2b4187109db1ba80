// Stages arbitrary bytes as a chapter stream into a scratch folder of its
// own, through the check the staging tests run over the kept regressions.
// Run under ASan and UBSan.
//
// Random changes to a zlib stream almost always make it corrupt at once, so
// the mutator mostly changes the inflated bytes and deflates them again, at
// a random level or in blocks of chosen Huffman codes (complete, incomplete,
// single, none: deflate_writer.h) with the right check value, sometimes with
// a long run appended (a bomb past the check's limit) or cut short; the rest
// of the time it changes the stream's own bytes.
#include "deflate_writer.h"
#include "staging_target.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>
#include <zlib.h>

extern "C" size_t LLVMFuzzerMutate(uint8_t *data, size_t size, size_t maxSize);

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t *data, size_t size, size_t maxSize, unsigned int seed)
{
    std::minstd_rand random(seed);
    if (random() % 4 == 0)
        return LLVMFuzzerMutate(data, size, maxSize);

    // The inflated bytes, up to a little past the check's limit.
    constexpr size_t kRoom = checks::kCheckLimit + (64 << 10);
    const checks::Inflated inflated = checks::inflateWhole(
        QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)), checks::kCheckLimit);
    std::vector<uint8_t> plain(kRoom);
    size_t n = std::min(size_t(inflated.bytes.size()), plain.size());
    std::memcpy(plain.data(), inflated.bytes.constData(), n);
    n = LLVMFuzzerMutate(plain.data(), n, std::min(plain.size(), n + 4096));
    if (random() % 8 == 0) { // a long run: deflates a thousandfold
        const size_t run = std::min(plain.size() - n, size_t(random() % kRoom));
        std::memset(plain.data() + n, int(random() % 256), run);
        n += run;
    }

    uLongf packed = compressBound(uLong(n));
    std::vector<uint8_t> out(packed);
    if (random() % 3 == 0) {
        const QByteArrayView text(reinterpret_cast<const char *>(plain.data()), qsizetype(n));
        const QByteArray stream =
            deflatewriter::zlibStream(text, deflatewriter::randomPlan(random, text.size()));
        packed = uLongf(stream.size());
        out.assign(stream.begin(), stream.end());
    } else if (compress2(out.data(), &packed, plain.data(), uLong(n), int(random() % 10)) != Z_OK) {
        return LLVMFuzzerMutate(data, size, maxSize);
    }
    if (packed > maxSize)
        return LLVMFuzzerMutate(data, size, maxSize);
    if (random() % 8 == 0 && packed > 1) // cut short
        packed = 1 + random() % (packed - 1);
    std::memcpy(data, out.data(), packed);
    return packed;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    return stagingtarget::useOwnScratchFolder();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView input(reinterpret_cast<const char *>(data), qsizetype(size));
    stagingtarget::checkOrStop(input, "staging check");
    return 0;
}
