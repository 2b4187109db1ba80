// Staging against zlib where the check value cannot tell them apart: the
// input is raw deflate data, and the stream staged is that data with a zlib
// header and, where the data ends for an inflater that asks nothing of its
// Huffman codes (ISA-L on its own), the check value of what that inflater
// made of it. Whatever such an inflater accepts then looks sound to every
// other test, so only zlib's own verdict can refuse it: staging must agree
// with zlib on every input, text or error, through the staging check.
// Run under ASan and UBSan.
//
// The mutator mostly inflates the data, changes the text and writes it again
// in blocks of chosen codes (deflate_writer.h), most complete, the rest
// incomplete, single or none; the rest of the time it changes the bytes.
#include "deflate_writer.h"
#include "staging_target.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <isa-l/igzip_lib.h>
#include <memory>
#include <random>
#include <vector>
#include <zlib.h>

namespace {

// What ISA-L alone inflates from raw deflate data, up to `cap` bytes, and
// the byte after the bit where its last block ended (the data's size when it
// did not reach one).
struct Unchecked {
    QByteArray bytes;
    qsizetype end = 0;
};

Unchecked inflateUnchecked(QByteArrayView raw, qsizetype cap)
{
    Unchecked out;
    out.end = raw.size();
    const auto z = std::make_unique<inflate_state>();
    isal_inflate_init(z.get());
    z->crc_flag = ISAL_DEFLATE;
    z->next_in = reinterpret_cast<uint8_t *>(const_cast<char *>(raw.data()));
    z->avail_in = uint32_t(raw.size());
    while (z->block_state != ISAL_BLOCK_FINISH && out.bytes.size() <= cap) {
        char step[4096];
        z->next_out = reinterpret_cast<uint8_t *>(step);
        z->avail_out = sizeof step;
        const uint32_t in = z->avail_in;
        const int rc = isal_inflate(z.get());
        out.bytes.append(step, qsizetype(sizeof step - z->avail_out));
        if (rc != ISAL_DECOMP_OK || (z->avail_in == in && z->avail_out == sizeof step))
            return out;
    }
    if (z->block_state == ISAL_BLOCK_FINISH) {
        const uint64_t bit = uint64_t(z->next_in - reinterpret_cast<const uint8_t *>(raw.data())) * 8
            - uint64_t(std::max(0, int(z->read_in_length)));
        out.end = qsizetype((bit + 7) / 8);
    }
    return out;
}

QByteArray streamOf(QByteArrayView raw)
{
    const Unchecked unchecked = inflateUnchecked(raw, checks::kCheckLimit + 4096);
    QByteArray stream("\x78\x9c", 2);
    stream.append(raw.first(std::min(unchecked.end, raw.size())));
    const uLong check =
        adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef *>(unchecked.bytes.constData()),
                uInt(unchecked.bytes.size()));
    for (int shift = 24; shift >= 0; shift -= 8)
        stream.append(char(check >> shift));
    return stream;
}

// zlib's reading of raw deflate data, up to `cap` bytes, stopping at damage.
QByteArray inflateRaw(QByteArrayView raw, qsizetype cap)
{
    QByteArray out;
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return out;
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(raw.data()));
    z.avail_in = uInt(raw.size());
    int rc = Z_OK;
    while (rc == Z_OK && out.size() <= cap) {
        char step[4096];
        z.next_out = reinterpret_cast<Bytef *>(step);
        z.avail_out = sizeof step;
        rc = inflate(&z, Z_NO_FLUSH);
        out.append(step, qsizetype(sizeof step - z.avail_out));
    }
    inflateEnd(&z);
    return out;
}

} // namespace

extern "C" size_t LLVMFuzzerMutate(uint8_t *data, size_t size, size_t maxSize);

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t *data, size_t size, size_t maxSize, unsigned int seed)
{
    std::minstd_rand random(seed);
    if (random() % 4 == 0)
        return LLVMFuzzerMutate(data, size, maxSize);
    const QByteArray text = inflateRaw(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)),
                                       checks::kCheckLimit);
    std::vector<uint8_t> plain(size_t(text.size()) + 4096);
    std::memcpy(plain.data(), text.constData(), size_t(text.size()));
    const size_t n = LLVMFuzzerMutate(plain.data(), size_t(text.size()), plain.size());
    const QByteArrayView changed(reinterpret_cast<const char *>(plain.data()), qsizetype(n));
    const QByteArray raw =
        deflatewriter::rawDeflate(changed, deflatewriter::randomPlan(random, changed.size()));
    if (size_t(raw.size()) > maxSize)
        return LLVMFuzzerMutate(data, size, maxSize);
    std::memcpy(data, raw.constData(), size_t(raw.size()));
    return size_t(raw.size());
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    return stagingtarget::useOwnScratchFolder();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView input(reinterpret_cast<const char *>(data), qsizetype(size));
    stagingtarget::checkOrStop(streamOf(input), "staging differential");
    return 0;
}
