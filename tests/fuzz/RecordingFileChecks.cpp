/*
 * Decodes a recording page by page into a reference of PCM and statuses, then decodes it again in
 * batches and after seeks, and compares both with that reference. All three passes share one
 * reader and its position, so the rewind must come between the first two. The input bytes choose
 * only the batch size and the pages sought. A file that does not open ends the run without a
 * finding.
 */
#include "tests/fuzz/RecordingFileChecks.h"

#include <cstring>
#include <vector>

#include "recordings/Ix2File.h"
#include "recordings/PageBatchDecoder.h"
#include "recordings/PageDecoder.h"
#include "recordings/RecordingReader.h"
#include "tests/fuzz/FuzzBytes.h"

namespace fuzz {

using namespace recordings;

namespace {
// More than any input holds: a reader that never reaches the end is a finding.
constexpr int64_t kMostPages = 4096;
}  // namespace

void ReadRecordingFile(const std::string& path, FuzzBytes& in) {
    CIx2 decoder;
    RecordingReader reader(decoder);
    if (reader.Open(path) != RecordingResult::Ok) return;
    decoder.GetStartTime();
    decoder.GetRecordingStartTime();
    decoder.CheckModelSupported(false);
    // The format is known only after the file is open, so this cannot move above Open.
    const size_t per = static_cast<size_t>(DecodedBytesPerPage(decoder.GetFormat()));

    std::vector<std::vector<uint8_t>> pcm;
    std::vector<PageStatus> statuses;
    for (;;) {
        uint8_t out[kMaxDecodedBytes];
        uint16_t bytes = 0;
        PageStatus status = 0;
        const RecordingResult r = reader.DecodeNextPage(out, bytes, status);
        // The end and a failure stop the loop alike; the reference is what was read until then.
        if (r != RecordingResult::Ok) break;
        Check(bytes == per, "a page decodes to another amount than its format gives");
        pcm.emplace_back(out, out + bytes);
        statuses.push_back(status);
        Check(static_cast<int64_t>(pcm.size()) < kMostPages, "the reader does not reach the end");
    }

    // Again in batches: the same pages, PCM and statuses.
    static PageBatchDecoder batch(1);
    if (reader.Rewind() != RecordingResult::Ok) return;
    const size_t most = in.Range(1, 24);
    // The buffers hold a full batch; count says how much of them the last call filled. Ten pages
    // in batches of 4 can come as 4, 4 and 2.
    std::vector<uint8_t> pages(most * kPageSize);
    std::vector<uint8_t> out(most * per);
    std::vector<PageStatus> st(most);
    size_t at = 0;
    for (;;) {
        size_t count = 0, outBytes = 0;
        if (reader.DecodePages(batch, pages, out, st, count, outBytes) != RecordingResult::Ok) break;
        Check(outBytes == count * per, "a batch decodes to another amount");
        for (size_t i = 0; i < count; ++i, ++at) {
            // Must come before the lookups below, which would otherwise read past the reference.
            Check(at < pcm.size(), "batches read more pages than one by one");
            Check(st[i] == statuses[at], "a batch gives a page another status");
            Check(std::memcmp(out.data() + i * per, pcm[at].data(), per) == 0, "a batch decodes a page otherwise");
        }
    }
    Check(at == pcm.size(), "batches read fewer pages than one by one");

    // A seek lands on the page the reading met there.
    for (int k = 0; k < 3 && !pcm.empty(); ++k) {
        // The range includes pcm.size(), one past the last page, so a seek to the very end is
        // tried too.
        const int64_t n = static_cast<int64_t>(in.Range(0, static_cast<uint32_t>(pcm.size())));
        const RecordingResult r = reader.SeekToPage(n);
        if (r != RecordingResult::Ok) continue;
        uint8_t page[kMaxDecodedBytes];
        uint16_t bytes = 0;
        PageStatus status = 0;
        if (reader.DecodeNextPage(page, bytes, status) != RecordingResult::Ok) continue;
        // A page beyond the reference has nothing to be compared with, and carrier recordings are
        // sought and decoded but not compared.
        if (static_cast<size_t>(n) < pcm.size() && !reader.IsCarrier()) {
            Check(status == statuses[static_cast<size_t>(n)], "a sought page has another status");
            Check(std::memcmp(page, pcm[static_cast<size_t>(n)].data(), bytes) == 0, "a sought page decodes otherwise");
        }
    }
    reader.Close();
}

}  // namespace fuzz
