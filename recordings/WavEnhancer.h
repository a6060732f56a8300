#pragma once

// Enhancement of a 16-bit WAV file: a speech-band FIR filter per channel and
// an optional automatic gain control that removes the DC offset and levels
// the loudness. The result is a new WAV file of the same format and length.

#include <cstdint>
#include <functional>
#include <string>

#include "recordings/EnhanceKernels.h"
#include "recordings/WaveHeader.h"

namespace recordings {

inline constexpr int kEnhanceChoices = 7;

// What one choice of the enhancement list does.
struct EnhanceSetting {
    bool filter;     // designed from lowHz / highHz (0 = open edge)
    double lowHz;
    double highHz;
    bool levelControl;
};

// Choices 0..6; null for any other.
const EnhanceSetting* EnhanceSettingFor(int choice);

enum class EnhanceResult : int32_t {
    Done = 0,
    Cancelled,          // the partial output was deleted
    BadChoice,
    SameFile,           // the output names the input file
    InputNotOpened,     // missing or not a readable PCM WAV file (see waveResult)
    InputNotSupported,  // not 16-bit, or a filter edge at or above the Nyquist frequency
    OutputNotCreated,
    ReadFailed,         // the partial output was deleted
    WriteFailed,        // the partial output was deleted
};

const char* EnhanceResultName(EnhanceResult result);

struct EnhanceOutcome {
    EnhanceResult result = EnhanceResult::Done;
    WaveResult waveResult = WaveResult::Ok;  // why the input was not opened
    uint64_t frames = 0;                     // sample frames written
};

// Called after each block with the progress in 0..1000; true asks to cancel.
using EnhanceProgress = std::function<bool(int permille)>;

// Samples per processing block, over all channels.
inline constexpr std::size_t kEnhanceBlockSamples = 32000;

EnhanceOutcome EnhanceWav(const std::string& inputPath, const std::string& outputPath, int choice,
                          const EnhanceProgress& progress = {});

// The gain control: its state and one frame at a time; the enhancement runs
// its chain over whole blocks.
class LevelControl {
public:
    explicit LevelControl(uint32_t sampleRate, int channels);
    // Updates the DC mean of channel ch and the shared level with sample y.
    void Track(int ch, double y);
    // The gain for the frame just tracked.
    double Gain() const;
    double Mean(int ch) const { return m_chain.mean[ch]; }
    double Level() const { return m_chain.level; }
    enhance_kernels::LevelChain& Chain() { return m_chain; }

    static constexpr double kLevelFloor = enhance_kernels::kLevelFloor;

private:
    enhance_kernels::LevelChain m_chain;
};

}  // namespace recordings
