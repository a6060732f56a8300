// Recording pages as a file or a recorder may hold them, decoded one by one
// and in batches, with the lanes allowed and forbidden: every way gives the
// same PCM and the same statuses.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "recordings/PageBatchDecoder.h"
#include "recordings/PageDecoder.h"
#include "recordings/PageLaneDecoder.h"
#include "tests/fuzz/FuzzBytes.h"

namespace {

using namespace recordings;

// One group of lanes and a part of the next.
constexpr size_t kMaxPages = 20;

// Three draws in four take a listed gain; the fourth builds a double from 64 input bits, which can
// be any pattern, including subnormal numbers and other NaNs.
double Gain(fuzz::FuzzBytes& in) {
    // The list mixes ordinary gains with ones that push a sample out of range: 2147483648.0 is 2
    // to the power 31, one more than a 32-bit signed integer holds. Zero, a negative gain,
    // infinity and NaN are there too.
    static const double kGains[] = {1.0,  0.5,  2.0,  3.7,   1e-9, 40000.0, 2147483648.0, 3e9, 1e300,
                                    -1.0, 0.0,  std::numeric_limits<double>::quiet_NaN(),
                                    std::numeric_limits<double>::infinity(), 65536.5};
    if (in.Range(0, 3) != 0) return in.Pick(kGains);
    const uint64_t bits = uint64_t{in.U32()} | uint64_t{in.U32()} << 32;
    double g;
    std::memcpy(&g, &bits, sizeof g);
    return g;
}

// The PCM of the pages lies back to back, and statuses has one entry for each page in the same
// order.
struct Decoded {
    std::vector<uint8_t> pcm;
    std::vector<PageStatus> statuses;
};

Decoded Batched(PageBatchDecoder& batch, const std::vector<uint8_t>& pages, const RecordingHeader& header,
                size_t per, bool lanes) {
    // The switch is set outside the batch decoder and is put back to allowed below, so a run with
    // lanes forbidden does not carry over into the next one.
    AllowLaneDecoding(lanes);
    const size_t count = pages.size() / kPageSize;
    // The fillers expose gaps: a byte or status the batch leaves unwritten stays 0xEE or
    // 0xDEADBEEF and then differs from the page by page result, unless that happens to be the same
    // value.
    Decoded d{std::vector<uint8_t>(count * per, 0xEE), std::vector<PageStatus>(count, 0xDEADBEEF)};
    const size_t bytes = batch.Decode(pages, header, d.pcm, d.statuses);
    fuzz::Check(bytes == count * per, "batch wrote another amount");
    AllowLaneDecoding(true);
    return d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzBytes in(data, size);
    RecordingHeader header;
    FormatByte format{in.Byte()};
    ApplyFormatByte(header.format, format);
    static const DecoderKind kKinds[] = {DecoderKind::Kind3, DecoderKind::Kind4, DecoderKind::Kind5,
                                         DecoderKind::Kind6, DecoderKind::Carrier};
    ApplyDecoderKind(header.format, in.Pick(kKinds));
    header.recordingNumber = in.U16();
    header.serial = in.U16();
    header.startTime.value = in.U32();
    header.expectedSequence = in.U32();
    header.gain = Gain(in);
    const bool threaded = in.Bool();

    std::vector<uint8_t> pages;
    // Only whole pages are taken, at most kMaxPages; a shorter tail is left unread.
    while (in.Left() >= kPageSize && pages.size() < kMaxPages * kPageSize) {
        const std::string_view page = in.Take(kPageSize);
        pages.insert(pages.end(), page.begin(), page.end());
    }
    const size_t count = pages.size() / kPageSize;
    const int perPage = DecodedBytesPerPage(header.format);
    // The sign is tested before the cast, since a negative amount would turn into a huge size_t.
    fuzz::Check(perPage >= 0 && static_cast<size_t>(perPage) <= kMaxDecodedBytes, "page decodes beyond the maximum");
    const size_t per = static_cast<size_t>(perPage);

    Decoded single;
    // The loop advances a copy, because the batches must start from the original expectedSequence
    // and count on by themselves.
    RecordingHeader h = header;
    for (size_t i = 0; i < count; ++i) {
        uint8_t out[kMaxDecodedBytes + 16];
        // The 16 extra bytes are outside the span given to the decoder, so the first of them must
        // still hold 0xEE afterwards.
        std::memset(out, 0xEE, sizeof out);
        uint16_t n = 0;
        const PageBytes page(pages.data() + i * kPageSize, kPageSize);
        single.statuses.push_back(DecodePage(page, h, std::span(out, kMaxDecodedBytes), n));
        fuzz::Check(n == per, "page decoded to another amount");
        fuzz::Check(out[kMaxDecodedBytes] == 0xEE, "page decoded past its buffer");
        single.pcm.insert(single.pcm.end(), out, out + n);
        // The expected number rises by one for every page, whatever status the page got.
        ++h.expectedSequence;
    }
    // Without pages or PCM there is nothing to compare, but the checks on each single page have
    // already run.
    if (count == 0 || per == 0) return 0;

    // Both decoders live on between inputs, so they must also give the right result after pages of
    // another format.
    static PageBatchDecoder inline1(1);
    static PageBatchDecoder pool(3);
    const Decoded lanes = Batched(inline1, pages, header, per, true);
    const Decoded scalar = Batched(inline1, pages, header, per, false);
    // Without the threaded flag this is a copy of the lanes result, so the loop below needs no
    // special case.
    const Decoded pooled = threaded ? Batched(pool, pages, header, per, true) : lanes;
    for (const Decoded* d : {&lanes, &scalar, &pooled}) {
        fuzz::Check(d->statuses == single.statuses, "batch statuses differ from page by page");
        fuzz::Check(d->pcm == single.pcm, "batch PCM differs from page by page");
    }
    return 0;
}
