// WAV files a user may open: the checked header and chunk walk in memory,
// then the file on disk read to its end, its overview and its enhancement.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "recordings/FileWave.h"
#include "recordings/WavEnhancer.h"
#include "recordings/WaveHeader.h"
#include "recordings/WaveOverview.h"
#include "tests/fuzz/FuzzBytes.h"
#include "tests/fuzz/ScratchFiles.h"

using namespace recordings;

// Parses the input as a WAV file from memory, then writes it to disk and expects the file class to
// give the same verdict and the same amount of data. The layout from the first parse is the
// yardstick for the later steps, including the format of the enhanced copy. The overview is built
// for rejected files as well, whereas enhancement needs a file that parsed.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzBytes in(data, size);
    const int choice = static_cast<int>(in.Range(0, kEnhanceChoices));
    const std::string_view file = in.Rest();

    WaveLayout layout;
    const WaveResult parsed = ParseWaveFile(
        [&](uint64_t offset, uint8_t* dst, size_t count) -> size_t {
            // Reading at or past the end gives nothing. It also keeps the subtraction below from
            // wrapping, and a read across the end comes back short: 10 bytes asked at 4 before the
            // end give 4.
            if (offset >= file.size()) return 0;
            const size_t n = std::min<size_t>(count, file.size() - offset);
            std::memcpy(dst, file.data() + offset, n);
            return n;
        },
        file.size(), layout);
    if (parsed == WaveResult::Ok) {
        fuzz::Check(layout.format.IsSupported(), "accepted an unsupported format");
        // The offset is compared first, so the room left behind it cannot wrap. Comparing the size
        // with that difference also avoids a sum that might overflow.
        fuzz::Check(layout.dataOffset <= file.size() && layout.dataSize <= file.size() - layout.dataOffset,
                    "data reaches past the file");
        // A supported format is checked above, before its block size is used as a divisor.
        fuzz::Check(layout.dataSize % layout.format.BlockAlign() == 0, "data holds a partial frame");
    }
    WaveResultName(parsed);

    const std::string path = fuzz::WriteScratchFile("input.wav", file);
    {
        CFileWave wav;
        const WaveResult opened = wav.Open(path, WaveAccess::Read);
        fuzz::Check(opened == parsed, "the file opens otherwise than its bytes parse");
        if (opened == WaveResult::Ok) {
            uint8_t buffer[4096];
            uint64_t total = 0;
            for (uint32_t n; (n = wav.Read(buffer, static_cast<uint32_t>(in.Range(1, sizeof buffer)) | 1)) > 0;)
                total += n;
            fuzz::Check(total == layout.dataSize, "read another amount than the data chunk holds");
            wav.GetDuration();
            wav.Close();
        }
    }
    WaveOverview overview;
    BuildWavOverview(path, overview);
    // Inputs of 65536 bytes or more stop after the overview.
    if (parsed == WaveResult::Ok && file.size() < 65536) {
        const std::string out = fuzz::ScratchPath("output.wav");
        const EnhanceOutcome e = EnhanceWav(path, out, choice);
        if (e.result == EnhanceResult::Done) {
            CFileWave result;
            // A finished enhancement has to leave a file the same class can open again. Other
            // outcomes are accepted without a look at the output.
            fuzz::Check(result.Open(out, WaveAccess::Read) == WaveResult::Ok, "enhanced file does not open");
            fuzz::Check(result.GetFormat() == layout.format, "enhanced file has another format");
        }
    }
    return 0;
}
