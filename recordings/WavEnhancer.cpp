/*
 * Reads a 16-bit WAV file block by block, filters it and levels its loudness as the chosen setting
 * asks, and writes the result to a new file. EnhanceWav checks the choice, the paths and the input
 * format before it creates the output. Each block then passes through the kernels in order, with
 * filter history and level state carried over to the next one. Failures in the loop meet in one
 * cleanup that deletes the partial output.
 */
#include "recordings/WavEnhancer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/FileException.h"
#include "platform/FileHandle.h"
#include "platform/ProgramFile.h"
#include "recordings/EnhanceKernels.h"
#include "recordings/FileWave.h"
#include "recordings/FirFilter.h"

namespace recordings {

namespace {

constexpr double kLowEdgeHz = 300.0;
constexpr double kHighEdgeHz = 3300.0;
constexpr int kDesignTaps = 32;

// The index is the user's choice: 0 and 1 keep the band between both edges, 2 and 3 cut only below
// it, 4 and 5 only above it. Odd choices add level control, and 6 is level control without a
// filter. The order is therefore part of the interface.
constexpr EnhanceSetting kSettings[kEnhanceChoices] = {
    {true, kLowEdgeHz, kHighEdgeHz, false}, {true, kLowEdgeHz, kHighEdgeHz, true},
    {true, kLowEdgeHz, 0.0, false},         {true, kLowEdgeHz, 0.0, true},
    {true, 0.0, kHighEdgeHz, false},        {true, 0.0, kHighEdgeHz, true},
    {false, 0.0, 0.0, true},
};

// Thrown inside the block loop to carry its result to the common cleanup. It is a type of its own,
// so the handler for CFileException does not take it.
struct Failure {
    EnhanceResult result;
};

}  // namespace

const EnhanceSetting* EnhanceSettingFor(int choice)
{
    return choice >= 0 && choice < kEnhanceChoices ? &kSettings[choice] : nullptr;
}

const char* EnhanceResultName(EnhanceResult result)
{
    switch (result) {
    case EnhanceResult::Done: return "done";
    case EnhanceResult::Cancelled: return "cancelled";
    case EnhanceResult::BadChoice: return "no such enhancement";
    case EnhanceResult::SameFile: return "output is the input file";
    case EnhanceResult::InputNotOpened: return "input not opened";
    case EnhanceResult::InputNotSupported: return "input format not supported";
    case EnhanceResult::OutputNotCreated: return "output not created";
    case EnhanceResult::ReadFailed: return "input read failed";
    case EnhanceResult::WriteFailed: return "output write failed";
    }
    return "?";
}

LevelControl::LevelControl(uint32_t sampleRate, int channels)
{
    (void)channels;
    // Both factors depend on the sample rate, so that they describe times and not sample counts.
    // Over 2 seconds of samples decay multiplies up to exp(-3), about 0.05; over 0.1 seconds
    // attack multiplies up to exp(3), about 20.
    const double rate = static_cast<double>(sampleRate);
    m_chain.decay = std::exp(-3.0 / (2.0 * rate));
    m_chain.attack = std::exp(3.0 / (0.1 * rate));
}

void LevelControl::Track(int ch, double y) { enhance_kernels::TrackSample(m_chain, ch, y); }

double LevelControl::Gain() const { return enhance_kernels::LevelGain(m_chain.level); }

EnhanceOutcome EnhanceWav(const std::string& inputPath, const std::string& outputPath, int choice,
                          const EnhanceProgress& progress)
{
    // The result starts as Done, so the code below sets it only on failure. An input without
    // samples also ends as Done, with 0 frames and no progress call.
    EnhanceOutcome outcome;
    const EnhanceSetting* setting = EnhanceSettingFor(choice);
    if (!setting) {
        outcome.result = EnhanceResult::BadChoice;
        return outcome;
    }
    // Creating the output empties it: it must never be the file being read.
    if (inputPath == outputPath || platform::IsSameFile(inputPath, outputPath)) {
        outcome.result = EnhanceResult::SameFile;
        return outcome;
    }

    CFileWave input;
    try {
        outcome.waveResult = input.Open(inputPath, WaveAccess::Read);
    } catch (const CFileException&) {
        outcome.waveResult = WaveResult::OpenFailed;
    }
    if (outcome.waveResult != WaveResult::Ok) {
        outcome.result = EnhanceResult::InputNotOpened;
        return outcome;
    }
    const WaveFormat format = input.GetFormat();
    const int channels = format.channels;
    // A filter edge must lie below half the sample rate. With the 3300 Hz edge, a rate of 6600 is
    // refused and 8000 passes; choice 6 has no filter and skips this test.
    const double nyquist = format.sampleRate / 2.0;
    if (format.bitsPerSample != 16 || channels < 1 || channels > 2 ||
        (setting->filter && std::max(setting->lowHz, setting->highHz) >= nyquist)) {
        outcome.result = EnhanceResult::InputNotSupported;
        return outcome;
    }

    CFir filters[2];
    if (setting->filter) {
        // Edges are passed as fractions of the Nyquist frequency: at 8000 Hz, 300 becomes 0.075
        // and 3300 becomes 0.825. An open upper edge becomes 1.0, an open lower edge stays 0.
        const double low = setting->lowHz * 2.0 / format.sampleRate;
        const double high = setting->highHz > 0.0 ? setting->highHz * 2.0 / format.sampleRate : 1.0;
        // Each channel has a filter of its own because its history differs, but the design is the
        // same for both.
        for (CFir& f : filters)
            f.Design(kDesignTaps, low, high);
    }
    LevelControl level(format.sampleRate, channels);

    CFileWave output;
    bool created = false;
    try {
        created = output.Open(outputPath, WaveAccess::Write) == WaveResult::Ok &&
                  output.SetFormat(format.sampleRate, format.bitsPerSample, format.channels) == WaveResult::Ok;
    } catch (const CFileException&) {
        created = false;
    }
    if (!created) {
        // The file is removed only if it was opened here; after a refused open, whatever stands at
        // that path is left alone.
        if (output.IsOpen()) {
            try {
                output.Close();
            } catch (const CFileException&) {
            }
            platform::RemoveFile(outputPath);
        }
        outcome.result = EnhanceResult::OutputNotCreated;
        return outcome;
    }

    const uint64_t total = input.GetDataSize();
    uint64_t done = 0;
    // A block goes from the file's bytes to doubles per channel, through the
    // filter and the level chain, and back to bytes in the same buffer.
    std::vector<uint8_t> pcm(kEnhanceBlockSamples * 2);
    // A full block is 64000 bytes: 32000 mono frames or 16000 stereo frames, so the per-channel
    // buffers are large enough for both.
    const std::size_t frameBytes = static_cast<std::size_t>(channels) * 2;
    std::vector<double> samples[2], filtered[2];
    for (int ch = 0; ch < channels; ++ch) {
        samples[ch].resize(kEnhanceBlockSamples);
        filtered[ch].resize(kEnhanceBlockSamples);
    }
    std::vector<double> levels(setting->levelControl ? kEnhanceBlockSamples : 0);
    double* const x[2] = {samples[0].data(), channels > 1 ? samples[1].data() : nullptr};
    double* const y[2] = {filtered[0].data(), channels > 1 ? filtered[1].data() : nullptr};
    double* const lv = setting->levelControl ? levels.data() : nullptr;
    const bool filter = setting->filter && filters[0].GetTapCount() > 0;
    try {
        for (;;) {
            uint32_t got = 0;
            try {
                // Read errors are caught apart from write errors, since both arrive as
                // CFileException and the outcome must tell them apart.
                got = input.Read(pcm.data(), static_cast<uint32_t>(pcm.size()));
            } catch (const CFileException&) {
                throw Failure{EnhanceResult::ReadFailed};
            }
            // Cuts an incomplete last frame: 4003 bytes of stereo become 4000. Less than one frame
            // counts as the end of the input.
            got -= static_cast<uint32_t>(got % frameBytes);
            if (got == 0)
                break;
            const std::size_t frames = got / frameBytes;
            enhance_kernels::FromPcm16(pcm.data(), channels, frames, x);
            if (filter) {
                const double* history[2] = {};
                for (int ch = 0; ch < channels; ++ch)
                    history[ch] = filters[ch].AppendBlock(x[ch], frames);
                // The taps of the first filter serve both channels, as the designs are equal.
                // EndBlock comes after the kernel has run, because the kernel still reads through
                // the history pointers.
                const std::vector<double>& taps = filters[0].GetTaps();
                enhance_kernels::FirTrack(taps.data(), taps.size(), history, y, channels, frames,
                                          setting->levelControl ? &level.Chain() : nullptr, lv);
                for (int ch = 0; ch < channels; ++ch)
                    filters[ch].EndBlock();
            } else if (setting->levelControl) {
                enhance_kernels::Track(level.Chain(), x, channels, frames, y, lv);
            } else {
                // Reached only when a filter was asked for but its design has no taps, and level
                // control is off.
                for (int ch = 0; ch < channels; ++ch)
                    filters[ch].FilterBlock(x[ch], y[ch], frames);
            }
            enhance_kernels::ToPcm16(y, lv, channels, frames, pcm.data());
            try {
                output.Write(pcm.data(), got);
            } catch (const CFileException&) {
                throw Failure{EnhanceResult::WriteFailed};
            }
            done += got;
            outcome.frames += got / frameBytes;
            // Progress is reported after the write, so a cancel discards the output even at 1000.
            const int permille = total > 0 ? static_cast<int>(std::min<uint64_t>(done * 1000 / total, 1000)) : 1000;
            if (progress && progress(permille))
                throw Failure{EnhanceResult::Cancelled};
        }
        // Closing belongs to the try block: an error here counts as a failed write, and the file
        // is deleted.
        output.Close();
    } catch (const Failure& failure) {
        outcome.result = failure.result;
    } catch (const CFileException&) {
        outcome.result = EnhanceResult::WriteFailed;
    }
    if (outcome.result != EnhanceResult::Done) {
        // The file is closed before it is removed, and an error in closing is swallowed so that
        // the removal still takes place and the first failure stays the result.
        try {
            output.Close();
        } catch (const CFileException&) {
        }
        platform::RemoveFile(outputPath);
        outcome.frames = 0;
    }
    return outcome;
}

}  // namespace recordings
