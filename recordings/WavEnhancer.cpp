#include "recordings/WavEnhancer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/FileException.h"
#include "platform/FileHandle.h"
#include "platform/ProgramFile.h"
#include "recordings/FileWave.h"
#include "recordings/FirFilter.h"

namespace recordings {

namespace {

constexpr double kLowEdgeHz = 300.0;
constexpr double kHighEdgeHz = 3300.0;
constexpr int kDesignTaps = 32;

constexpr EnhanceSetting kSettings[kEnhanceChoices] = {
    {true, kLowEdgeHz, kHighEdgeHz, false}, {true, kLowEdgeHz, kHighEdgeHz, true},
    {true, kLowEdgeHz, 0.0, false},         {true, kLowEdgeHz, 0.0, true},
    {true, 0.0, kHighEdgeHz, false},        {true, 0.0, kHighEdgeHz, true},
    {false, 0.0, 0.0, true},
};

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
    const double rate = static_cast<double>(sampleRate);
    m_decay = std::exp(-3.0 / (2.0 * rate));
    m_attack = std::exp(3.0 / (0.1 * rate));
}

void LevelControl::Track(int ch, double y)
{
    m_mean[ch] = 0.0001 * y + 0.9999 * m_mean[ch];
    if (std::fabs(y - m_mean[ch]) > std::fabs(m_level))
        m_level *= m_attack;
    else
        m_level = std::max(m_level * m_decay, kLevelFloor);
}

double LevelControl::Gain() const { return std::min(10000.0 / m_level, 8.0); }

EnhanceOutcome EnhanceWav(const std::string& inputPath, const std::string& outputPath, int choice,
                          const EnhanceProgress& progress)
{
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
    const double nyquist = format.sampleRate / 2.0;
    if (format.bitsPerSample != 16 || channels < 1 || channels > 2 ||
        (setting->filter && std::max(setting->lowHz, setting->highHz) >= nyquist)) {
        outcome.result = EnhanceResult::InputNotSupported;
        return outcome;
    }

    CFir filters[2];
    if (setting->filter) {
        const double low = setting->lowHz * 2.0 / format.sampleRate;
        const double high = setting->highHz > 0.0 ? setting->highHz * 2.0 / format.sampleRate : 1.0;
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
    std::vector<uint8_t> in(kEnhanceBlockSamples * 2);
    std::vector<uint8_t> out(kEnhanceBlockSamples * 2);
    const std::size_t frameBytes = static_cast<std::size_t>(channels) * 2;
    std::vector<double> samples[2], filtered[2];
    for (int ch = 0; ch < channels; ++ch) {
        samples[ch].resize(kEnhanceBlockSamples);
        filtered[ch].resize(kEnhanceBlockSamples);
    }
    try {
        for (;;) {
            uint32_t got = 0;
            try {
                got = input.Read(in.data(), static_cast<uint32_t>(in.size()));
            } catch (const CFileException&) {
                throw Failure{EnhanceResult::ReadFailed};
            }
            got -= static_cast<uint32_t>(got % frameBytes);
            if (got == 0)
                break;
            const std::size_t frames = got / frameBytes;
            for (int ch = 0; ch < channels; ++ch) {
                double* x = samples[ch].data();
                for (std::size_t f = 0; f < frames; ++f) {
                    const std::size_t at = f * frameBytes + static_cast<std::size_t>(ch) * 2;
                    x[f] = static_cast<int16_t>(in[at] | (in[at + 1] << 8));
                }
                if (setting->filter)
                    filters[ch].FilterBlock(x, filtered[ch].data(), frames);
                else
                    std::copy(x, x + frames, filtered[ch].data());
            }
            for (std::size_t f = 0; f < frames; ++f) {
                double y[2];
                for (int ch = 0; ch < channels; ++ch) {
                    y[ch] = filtered[ch][f];
                    if (setting->levelControl)
                        level.Track(ch, y[ch]);
                }
                const double gain = setting->levelControl ? level.Gain() : 1.0;
                for (int ch = 0; ch < channels; ++ch) {
                    double v = setting->levelControl ? level.Apply(ch, y[ch], gain) : y[ch];
                    v = std::clamp(v, -32768.0, 32767.0);
                    const auto s = static_cast<uint16_t>(static_cast<int16_t>(v));
                    const std::size_t at = f * frameBytes + static_cast<std::size_t>(ch) * 2;
                    out[at] = static_cast<uint8_t>(s & 0xFF);
                    out[at + 1] = static_cast<uint8_t>(s >> 8);
                }
            }
            try {
                output.Write(out.data(), got);
            } catch (const CFileException&) {
                throw Failure{EnhanceResult::WriteFailed};
            }
            done += got;
            outcome.frames += got / frameBytes;
            const int permille = total > 0 ? static_cast<int>(std::min<uint64_t>(done * 1000 / total, 1000)) : 1000;
            if (progress && progress(permille))
                throw Failure{EnhanceResult::Cancelled};
        }
        output.Close();
    } catch (const Failure& failure) {
        outcome.result = failure.result;
    } catch (const CFileException&) {
        outcome.result = EnhanceResult::WriteFailed;
    }
    if (outcome.result != EnhanceResult::Done) {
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
