/*
 * Runs EnhanceWav on WAV files synthesised in a temporary folder and checks the outcome, the
 * progress calls and the output samples. WavBytes with Tone or Passages makes the input, and
 * ReadSamples or ReadBytes fetches the result back. LevelControl is also driven alone, sample by
 * sample, to pin its time constant, floor and gain. The last test compares a hash of whole output
 * files with stored digests, with and without the vector loops, so it notices changes that the
 * tolerances elsewhere let through.
 */
#include "recordings/WavEnhancer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "platform/FileHandle.h"
#include "recordings/EnhanceKernels.h"
#include "recordings/FileWave.h"
#include "recordings/FirFilter.h"
#include "tests/recordings/RecordingTestFiles.h"

namespace recordings {
namespace {

using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;

// Header plus samples as one file image. The RIFF size counts the 36 header bytes after its own
// field as well as the data, hence data + 36.
std::vector<uint8_t> WavBytes(const WaveFormat& format, const std::vector<int16_t>& samples)
{
    const auto data = static_cast<uint32_t>(samples.size() * 2);
    const WaveHeaderBytes h = BuildWaveHeader(format, data + 36, data);
    std::vector<uint8_t> bytes(h.begin(), h.end());
    for (int16_t s : samples) {
        bytes.push_back(static_cast<uint8_t>(static_cast<uint16_t>(s) & 0xFF));
        bytes.push_back(static_cast<uint8_t>(static_cast<uint16_t>(s) >> 8));
    }
    return bytes;
}

// Opens through CFileWave, so the output's header is parsed on the way; a failed open is recorded
// as a test failure but does not stop the caller.
std::vector<int16_t> ReadSamples(const std::string& path, WaveFormat* format = nullptr)
{
    CFileWave wav;
    EXPECT_EQ(WaveResult::Ok, wav.Open(path, WaveAccess::Read));
    if (format)
        *format = wav.GetFormat();
    std::vector<uint8_t> bytes(wav.GetDataSize());
    wav.Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
    std::vector<int16_t> samples(bytes.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return samples;
}

// count is in frames, so the result holds count x channels interleaved samples. Channel ch gets
// (ch + 1) times the frequency: at 440 Hz the second channel carries 880 Hz, and a mix-up of
// channels changes the result.
std::vector<int16_t> Tone(std::size_t count, double hz, double rate, double amplitude, int channels = 1)
{
    std::vector<int16_t> s(count * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < count; ++i)
        for (int ch = 0; ch < channels; ++ch)
            s[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(ch)] =
                static_cast<int16_t>(amplitude * std::sin(2 * 3.14159265358979 * hz * (ch + 1) * static_cast<double>(i) / rate));
    return s;
}

class WavEnhancerTest : public ::testing::Test {
protected:
    TempFolder dir;
};

TEST_F(WavEnhancerTest, OutputHasTheInputsFormatAndLength)
{
    const std::string in = dir / "in.wav";
    WriteBytes(in, WavBytes({8000, 16, 1}, Tone(70000, 1000, 8000, 8000)));
    for (int choice = 0; choice < kEnhanceChoices; ++choice) {
        const std::string out = dir / ("out" + std::to_string(choice) + ".wav");
        std::vector<int> steps;
        const EnhanceOutcome o = EnhanceWav(in, out, choice, [&](int p) {
            steps.push_back(p);
            return false;
        });
        ASSERT_EQ(EnhanceResult::Done, o.result) << choice;
        EXPECT_EQ(70000u, o.frames);
        WaveFormat format;
        EXPECT_EQ(70000u, ReadSamples(out, &format).size()) << choice;
        EXPECT_EQ((WaveFormat{8000, 16, 1}), format);
        ASSERT_EQ(3u, steps.size());  // blocks of 32,000 samples
        EXPECT_EQ(1000, steps.back());
    }
}

TEST_F(WavEnhancerTest, FilterChoiceAppliesTheFirPerChannel)
{
    const std::string in = dir / "stereo.wav";
    const std::vector<int16_t> input = Tone(5000, 440, 11025, 12000, 2);
    WriteBytes(in, WavBytes({11025, 16, 2}, input));
    ASSERT_EQ(EnhanceResult::Done, EnhanceWav(in, dir / "lp.wav", 4).result);
    const std::vector<int16_t> out = ReadSamples(dir / "lp.wav");
    ASSERT_EQ(input.size(), out.size());
    // A filter carries samples over from call to call, so each channel needs its own; one shared
    // filter would blend left and right. The edge is given relative to half the sample rate: 6600
    // / 11025 = 0.599.
    CFir left, right;
    left.Design(32, 0.0, 3300.0 * 2 / 11025);
    right.Design(32, 0.0, 3300.0 * 2 / 11025);
    for (std::size_t i = 0; i < input.size(); i += 2) {
        ASSERT_EQ(static_cast<int16_t>(left.Filter(input[i])), out[i]) << i;
        ASSERT_EQ(static_cast<int16_t>(right.Filter(input[i + 1])), out[i + 1]) << i;
    }
}

// The cases name the same output path. The one run that succeeds, level only, removes its file so
// that the existence check at the end speaks for the refusals alone.
TEST_F(WavEnhancerTest, RefusedInputsWriteNothing)
{
    const std::string out = dir / "out.wav";
    // 8-bit samples.
    {
        const std::string in = dir / "eight.wav";
        const WaveHeaderBytes h = BuildWaveHeader({8000, 8, 1}, 36 + 100, 100);
        std::vector<uint8_t> bytes(h.begin(), h.end());
        bytes.resize(bytes.size() + 100, 0x80);
        WriteBytes(in, bytes);
        EXPECT_EQ(EnhanceResult::InputNotSupported, EnhanceWav(in, out, 0).result);
    }
    // A 3300 Hz edge at 6000 Hz is above the Nyquist frequency; level only is fine.
    {
        const std::string in = dir / "slow.wav";
        WriteBytes(in, WavBytes({6000, 16, 1}, Tone(1000, 100, 6000, 1000)));
        EXPECT_EQ(EnhanceResult::InputNotSupported, EnhanceWav(in, out, 0).result);
        EXPECT_EQ(EnhanceResult::InputNotSupported, EnhanceWav(in, out, 5).result);
        EXPECT_FALSE(platform::FileExists(out));
        EXPECT_EQ(EnhanceResult::Done, EnhanceWav(in, out, 6).result);
        platform::RemoveFile(out);
    }
    // Truncated: the header promises more samples than the file holds.
    {
        const std::string in = dir / "cut.wav";
        std::vector<uint8_t> bytes = WavBytes({8000, 16, 1}, Tone(10000, 100, 8000, 1000));
        bytes.resize(bytes.size() / 2);
        WriteBytes(in, bytes);
        const EnhanceOutcome o = EnhanceWav(in, out, 1);
        EXPECT_EQ(EnhanceResult::InputNotOpened, o.result);
        EXPECT_EQ(WaveResult::SizeBeyondFile, o.waveResult);
    }
    // Cut inside the header, and missing.
    {
        const std::string in = dir / "stub.wav";
        std::vector<uint8_t> bytes = WavBytes({8000, 16, 1}, {});
        bytes.resize(30);
        WriteBytes(in, bytes);
        EXPECT_EQ(WaveResult::TooShort, EnhanceWav(in, out, 1).waveResult);
        EXPECT_EQ(EnhanceResult::InputNotOpened, EnhanceWav(dir / "none.wav", out, 1).result);
    }
    // The input does not exist either, so BadChoice here means the choice is checked before the
    // file is opened. Valid choices end at 6.
    EXPECT_EQ(EnhanceResult::BadChoice, EnhanceWav(dir / "none.wav", out, 7).result);
    EXPECT_FALSE(platform::FileExists(out));
}

TEST_F(WavEnhancerTest, OutputNeverReplacesTheInput)
{
    const std::string in = dir / "same.wav";
    const std::vector<uint8_t> bytes = WavBytes({8000, 16, 1}, Tone(3000, 300, 8000, 5000));
    WriteBytes(in, bytes);
    EXPECT_EQ(EnhanceResult::SameFile, EnhanceWav(in, in, 0).result);
    // The same file under another spelling: comparing the two path strings would miss it.
    EXPECT_EQ(EnhanceResult::SameFile, EnhanceWav(in, dir / "./same.wav", 0).result);
    // The refusal must come before the output is opened, since opening it for writing would
    // truncate the input.
    EXPECT_EQ(bytes, ReadBytes(in));
}

TEST_F(WavEnhancerTest, CancelDeletesThePartialOutput)
{
    const std::string in = dir / "long.wav";
    WriteBytes(in, WavBytes({8000, 16, 1}, Tone(100000, 300, 8000, 5000)));
    // A callback that returns true cancels. The 100000 samples span several blocks, so the output
    // is unfinished when the first call stops the run.
    const EnhanceOutcome o = EnhanceWav(in, dir / "gone.wav", 1, [](int) { return true; });
    EXPECT_EQ(EnhanceResult::Cancelled, o.result);
    EXPECT_FALSE(platform::FileExists(dir / "gone.wav"));
}

TEST(LevelControlTest, MeanFollowsTheOffsetWithATimeConstantOf10000Samples)
{
    LevelControl agc(8000, 1);
    // After n samples of a constant 1000 the mean stands at 1000 x (1 - exp(-n / 10000)); at n =
    // 10000 that is 632.1.
    for (int i = 0; i < 10000; ++i)
        agc.Track(0, 1000.0);
    EXPECT_NEAR(1000.0 * (1.0 - std::exp(-1.0)), agc.Mean(0), 0.5);
}

TEST(LevelControlTest, LevelRecoversAfterLongSilence)
{
    LevelControl agc(8000, 1);
    for (int i = 0; i < 8000 * 600; ++i)  // ten minutes of digital silence
        agc.Track(0, 0.0);
    // The level stops at its floor rather than falling to zero, which holds the gain at 8 and
    // leaves the level able to climb again.
    EXPECT_EQ(LevelControl::kLevelFloor, agc.Level());
    EXPECT_EQ(8.0, agc.Gain());
    // A loud passage brings the gain down within a fraction of a second.
    for (int i = 0; i < 2000; ++i)
        agc.Track(0, (i % 2 ? 20000.0 : -20000.0));
    // 2000 samples are a quarter of a second at 8000 Hz; the alternating sign keeps the mean near
    // zero, so the level sees the full swing.
    EXPECT_LT(agc.Gain(), 1.0);
}

TEST_F(WavEnhancerTest, LevelOnlyRemovesAConstantOffset)
{
    const std::string in = dir / "dc.wav";
    std::vector<int16_t> samples = Tone(80000, 500, 8000, 3000);
    for (int16_t& s : samples)
        s = static_cast<int16_t>(s + 2000);
    WriteBytes(in, WavBytes({8000, 16, 1}, samples));
    ASSERT_EQ(EnhanceResult::Done, EnhanceWav(in, dir / "level.wav", 6).result);
    const std::vector<int16_t> out = ReadSamples(dir / "level.wav");
    ASSERT_EQ(samples.size(), out.size());
    double tail = 0.0;
    // The last 8000 samples hold 500 whole periods of the 500 Hz tone, which cancel out, so the
    // average shows the remaining offset: before gain, 2000 x exp(-7.2) is about 1.5 when the tail
    // begins.
    for (std::size_t i = out.size() - 8000; i < out.size(); ++i)
        tail += out[i];
    EXPECT_LT(std::fabs(tail / 8000), 100.0);  // the offset is gone after 8 time constants
}


// Passages that drive every branch of the enhancement: full-scale square
// bursts the filter clips, a quiet part, digital silence long enough for the
// level to reach its floor, and speech-like tones over a hum and an offset.
// The channels run the passages out of step. Integer arithmetic only, so the
// input is the same everywhere.
std::vector<int16_t> Passages(std::size_t frames, uint32_t rate, int channels, uint32_t seed)
{
    // The standard fixes the sequence of mt19937 for a seed but not the results of the library's
    // distributions, so the noise is taken with a plain remainder.
    std::mt19937 rng(seed);
    // An odd period loses one step to the division but stays in range: period 7 gives half 3, and
    // p = 0, 3, 6 give -1000, 1000, -1000. A period under 2 would divide by zero.
    const auto triangle = [](std::size_t i, std::size_t period) {
        const auto p = static_cast<int64_t>(i % period);
        const auto half = static_cast<int64_t>(period / 2);
        return static_cast<int32_t>((p < half ? p : 2 * half - p) * 2000 / half - 1000);  // -1000..1000
    };
    std::vector<int16_t> s(frames * static_cast<std::size_t>(channels));
    for (std::size_t f = 0; f < frames; ++f) {
        for (int ch = 0; ch < channels; ++ch) {
            // Tenths of a second into the schedule; the second channel runs 1.3 s ahead.
            const std::size_t tenth = (f * 10 / rate + static_cast<std::size_t>(13 * ch)) % 70;
            // Drawn in each passage, silence included, so the random sequence advances by one per
            // sample whatever the schedule does. The range is -300 to 300.
            const int32_t noise = static_cast<int32_t>(rng() % 601) - 300;
            // Needs more than 16 bits: a burst at 32767 plus noise reaches 33067 and is clamped
            // below. At 8000 Hz the burst is high for 10 of 20 frames.
            int32_t v = 0;
            if (tenth < 10)  // loud square bursts at 400 Hz
                v = (f % (rate / 400) < rate / 800 ? 32767 : -32768) + noise;
            else if (tenth < 25)  // quiet tone
                v = triangle(f, rate / 1100) / 4 + noise / 10;
            else if (tenth < 50)  // silence
                v = 0;
            else  // speech-like: two tones, hum, offset
                v = triangle(f, rate / 700) * 9 + triangle(f, rate / 1900) * 4 + triangle(f, rate / 50) * 3 + 1500 +
                    noise;
            s[f * static_cast<std::size_t>(channels) + static_cast<std::size_t>(ch)] =
                static_cast<int16_t>(std::clamp<int32_t>(v, -32768, 32767));
        }
    }
    return s;
}

uint64_t Fnv1a(const std::vector<uint8_t>& bytes)
{
    // 64-bit FNV-1a: the byte is mixed in before the multiplication, which wraps modulo 2^64 by
    // the rules of unsigned arithmetic.
    uint64_t h = 0xcbf29ce484222325ull;
    for (uint8_t b : bytes)
        h = (h ^ b) * 0x100000001b3ull;
    return h;
}

struct EnhancedDigest {
    uint32_t rate;
    int channels;
    std::size_t frames;  // cut so that the last block is odd
    int choice;
    uint64_t digest;  // of the whole output file, as the frame-by-frame loops wrote it
};

// Rows of one input stand together, because the test writes a new input file when rate or channels
// differ from the row that made the last one. A row that differs in frames alone would reuse the
// old input.
const EnhancedDigest kEnhancedDigests[] = {
    {8000, 1, 70001, 0, 0xa45dda2b3f82403cull},
    {8000, 1, 70001, 1, 0x6855e0b1e090b8a9ull},
    {8000, 1, 70001, 2, 0xdd81ccf591c852e8ull},
    {8000, 1, 70001, 3, 0x06460c4590248a8cull},
    {8000, 1, 70001, 4, 0x5e6a81fb861ea88aull},
    {8000, 1, 70001, 5, 0x9059546f673cd1f0ull},
    {8000, 1, 70001, 6, 0x4b2fe619685c5d01ull},
    {8000, 2, 40007, 0, 0xfaa5c8aeee5d896full},
    {8000, 2, 40007, 1, 0xaac1860fe51a9121ull},
    {8000, 2, 40007, 2, 0x0196f3d09bae38d5ull},
    {8000, 2, 40007, 3, 0x8aedf7fff42fd6b7ull},
    {8000, 2, 40007, 4, 0x68f97e989f6e1696ull},
    {8000, 2, 40007, 5, 0x1ead263af511a4a6ull},
    {8000, 2, 40007, 6, 0x12db1e6e4993326aull},
    {11025, 2, 33333, 0, 0xa747e9864cf1d4a8ull},
    {11025, 2, 33333, 1, 0xc9729f573d6707bcull},
    {11025, 2, 33333, 2, 0xb5b23c220a6c9962ull},
    {11025, 2, 33333, 3, 0xc1b72b4042b83592ull},
    {11025, 2, 33333, 4, 0x47b2afb04af550f2ull},
    {11025, 2, 33333, 5, 0xed8a81c4272a66d8ull},
    {11025, 2, 33333, 6, 0xd4810b832e697ff3ull},
    {16000, 1, 50021, 0, 0xf6948443f979f08bull},
    {16000, 1, 50021, 1, 0x520dac63c9551cb5ull},
    {16000, 1, 50021, 2, 0x6e5a0a023196934dull},
    {16000, 1, 50021, 3, 0x284118da91668f88ull},
    {16000, 1, 50021, 4, 0x6bbabf3fb9ddd90aull},
    {16000, 1, 50021, 5, 0xa3a5d46a472cad48ull},
    {16000, 1, 50021, 6, 0x7bed8d9c791aa70bull},
};

// The block loops, with and without the vector unit, write the very bytes
// that the frame-by-frame loops wrote before them.
TEST_F(WavEnhancerTest, OutputIsBitForBitWhatTheFrameByFrameLoopsWrote)
{
    {
        // The passages take the level down to its floor and up again.
        LevelControl agc(8000, 1);
        // upAgain counts only once the floor was met, so the assertion below shows that the input
        // of the first table rows covers both the slow fall and the recovery.
        bool floor = false, upAgain = false;
        for (int16_t v : Passages(70001, 8000, 1, 8000)) {
            agc.Track(0, v);
            floor = floor || agc.Level() == LevelControl::kLevelFloor;
            upAgain = upAgain || (floor && agc.Level() > 20000.0);
        }
        ASSERT_TRUE(floor && upAgain);
    }
    const std::string in = dir / "in.wav";
    const std::string out = dir / "out.wav";
    const EnhancedDigest* input = nullptr;
    for (const EnhancedDigest& d : kEnhancedDigests) {
        if (!input || input->rate != d.rate || input->channels != d.channels) {
            input = &d;
            WriteBytes(in, WavBytes({d.rate, 16, static_cast<uint16_t>(d.channels)},
                                    Passages(d.frames, d.rate, d.channels, d.rate)));
        }
        for (const bool vector : {true, false}) {
            SCOPED_TRACE(testing::Message() << d.rate << " Hz, " << d.channels << " channel(s), choice " << d.choice
                                            << (vector ? ", vector loops" : ", plain loops"));
            enhance_kernels::AllowVector(vector);
            const EnhanceOutcome o = EnhanceWav(in, out, d.choice);
            // The switch stays set after the call, so it is turned back on before the assertion,
            // which leaves the test when it fails.
            enhance_kernels::AllowVector(true);
            ASSERT_EQ(EnhanceResult::Done, o.result);
            EXPECT_EQ(d.digest, Fnv1a(ReadBytes(out)));
            platform::RemoveFile(out);
        }
    }
}

}  // namespace
}  // namespace recordings
