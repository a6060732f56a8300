/*
 * Runs WavConversion on recordings built in a temporary folder and compares the WAV pieces,
 * reports, log and prompts with what the fixtures predict. The fixture classes capture the
 * engine's callbacks, script the user's answers and cancel at a chosen progress call. The first
 * tests check piece limits and names, the next ones whole conversions with cuts, failures, damage
 * and existing output. The parameterized tests at the end convert each recording kind and compare
 * the result with a plain page-by-page decoder, with lane decoding allowed and, in one test, also
 * switched off.
 */
#include "recorder/conversion/WavConversion.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "language/ids.h"
#include "platform/FileHandle.h"
#include "platform/Format.h"
#include "platform/Prompt.h"
#include "platform/StringTable.h"
#include "recordings/FileWave.h"
#include "recordings/Ix2File.h"
#include "recordings/PageDecoder.h"
#include "recordings/PageLaneDecoder.h"
#include "recordings/RecordingReader.h"
#include "tests/recordings/RecordingTestFiles.h"
#include "tests/recordings/fixtures/PageFixtures.h"

namespace recorder {
namespace {

using namespace recordings;
using namespace recordings::fixtures;
using recordings::test::ReadBytes;
using recordings::test::TempFolder;
using recordings::test::WriteBytes;

// The golden reports and the string table are found from here. Without the variable, the tests
// must be started in the source root.
std::string SourceDir()
{
    const char* dir = std::getenv("CORVANE_SOURCE_DIR");
    return dir ? dir : ".";
}

std::string ReadText(const std::string& path)
{
    const std::vector<uint8_t> bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// Reports, log lines and prompts are built from these strings, so the tests need the real English
// table. The old table is cleared first so that no entry of an earlier test remains.
void LoadConversionStrings()
{
    platform::ClearStringTable();
    std::string error;
    // A failed ASSERT leaves only this function; the SetUp that called it goes on.
    ASSERT_TRUE(platform::LoadStringTableXml(ReadText(SourceDir() + "/language/english/strings-convert.xml"), &error))
        << error;
    platform::SetResString(ids::IDS_APP_NAME, "Corvane2");
}

// The samples of a WAV file we wrote: the canonical header, then the data.
std::vector<uint8_t> WavSamples(const std::string& path, WaveFormat* format = nullptr)
{
    CFileWave wav;
    // EXPECT is used because gtest's ASSERT macros can't be used in a function that returns a
    // value.
    EXPECT_EQ(WaveResult::Ok, wav.Open(path, WaveAccess::Read)) << path;
    if (format)
        *format = wav.GetFormat();
    std::vector<uint8_t> data(wav.GetDataSize());
    EXPECT_EQ(data.size(), wav.Read(data.data(), static_cast<uint32_t>(data.size())));
    // Header plus data must make up the whole file, so extra chunks, stray bytes or a wrong data
    // size in the header fail here.
    EXPECT_EQ(data.size() + kWaveHeaderSize, ReadBytes(path).size()) << path;
    return data;
}

// Both directions are checked: a lone line feed and a lone carriage return each fail. Empty text
// fails too, as does a last line without its ending.
bool AllLinesEndCrLf(const std::string& text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            return false;
        if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))
            return false;
    }
    return !text.empty() && text.ends_with("\r\n");
}

// Runs a command line; the exit status and its standard output.
int Run(const std::string& command, std::string* out = nullptr)
{
    FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe)
        return -1;
    std::string text;
    char buffer[4096];
    std::size_t n = 0;
    // The output is read to its end before pclose, since a command blocked on a full pipe would
    // never exit.
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        text.append(buffer, n);
    const int status = ::pclose(pipe);
    if (out)
        *out = text;
    // This is the wait status as pclose gives it, not a plain exit code, so callers compare it
    // with 0 only.
    return status;
}

// Both tools are needed: soxi for the plain header check, sox for the rest.
bool HaveSox() { return Run("command -v sox >/dev/null && command -v soxi >/dev/null") == 0; }

// Keeps a path with spaces one word for the shell that Run starts. The path must not contain a
// single quote itself.
std::string Quote(const std::string& path) { return "'" + path + "'"; }

// sox reads the file with the format we wrote, and converts it to the same samples.
void CheckWithSox(const std::string& wavPath, const std::vector<uint8_t>& expected, const WaveFormat& format,
                  const TempFolder& dir)
{
    std::string out;
    ASSERT_EQ(0, Run("soxi " + Quote(wavPath), &out)) << wavPath;
    std::string rate, channels, bits, samples;
    ASSERT_EQ(0, Run("sox --i -r " + Quote(wavPath), &rate));
    ASSERT_EQ(0, Run("sox --i -c " + Quote(wavPath), &channels));
    ASSERT_EQ(0, Run("sox --i -b " + Quote(wavPath), &bits));
    ASSERT_EQ(0, Run("sox --i -s " + Quote(wavPath), &samples));
    EXPECT_EQ(std::to_string(format.sampleRate) + "\n", rate) << wavPath;
    EXPECT_EQ(std::to_string(format.channels) + "\n", channels);
    EXPECT_EQ(std::to_string(format.bitsPerSample) + "\n", bits);
    // sox counts samples per channel, so the byte count is divided by the size of one sample
    // across all channels.
    EXPECT_EQ(std::to_string(expected.size() / format.BlockAlign()) + "\n", samples);
    const std::string raw = dir / "sox-out.raw";
    // A raw file has no header, and with no other format given sox keeps the input's encoding, so
    // the output can be compared byte for byte with the data chunk.
    ASSERT_EQ(0, Run("sox " + Quote(wavPath) + " " + Quote(raw)));
    EXPECT_EQ(expected, ReadBytes(raw)) << wavPath;
}

// Holds what a conversion reports to its user. The callbacks from Callbacks() point into this
// object, so an engine made by Engine() must not outlive the test.
class WavConversionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LoadConversionStrings();
        platform::SetPrompt(&prompt);
    }
    void TearDown() override
    {
        // The global prompt pointer is reset before the member it points to is destroyed.
        platform::SetPrompt(nullptr);
        platform::ClearStringTable();
    }

    ConversionCallbacks Callbacks()
    {
        ConversionCallbacks c;
        c.log = [this](const std::string& text) { log += text; };
        c.started = [this](const std::string& text) { started.push_back(text); };
        c.progress = [this](int permille) {
            progress.push_back(permille);
            // True asks the engine to cancel. The count is the size of the progress list, which
            // keeps growing over several conversions unless a test clears it.
            return cancelAt > 0 && progress.size() >= cancelAt;
        };
        return c;
    }
    // cutTime is in minutes and cutSize in MiB; 0 switches the cut off.
    WavConversion Engine(int32_t cutTime, int32_t cutSize)
    {
        ConversionSettings s;
        s.waveCutTime = cutTime;
        s.waveCutSize = cutSize;
        // With no minimum interval, progress is told after each page, which lets cancelAt stand
        // for a number of pages.
        s.progressIntervalMs = 0;
        return WavConversion(s, Callbacks());
    }
    // Writes the chain "<name>.NNN.ix2" and returns the base.
    std::string WriteChain(const std::string& name, const RecordingFixture& rec, std::size_t perSegment)
    {
        const std::string base = dir / name;
        const auto chain = MakeIx2Chain(rec.pages, perSegment);
        // Segment numbers start at 1, list positions at 0, so chain[0] becomes segment 001.
        for (std::size_t i = 0; i < chain.size(); ++i)
            WriteBytes(SegmentFileName(base, static_cast<uint32_t>(i + 1)), chain[i]);
        return base;
    }
    // The report must match the golden file in every byte, so it may contain nothing that changes
    // from run to run, such as the temporary folder. Line endings are checked separately, which
    // gives a clearer message when only they are wrong.
    void ExpectGolden(const std::string& reportPath, const std::string& goldenName)
    {
        const std::string actual = ReadText(reportPath);
        EXPECT_TRUE(AllLinesEndCrLf(actual)) << reportPath;
        const std::string golden = ReadText(SourceDir() + "/tests/recorder/conversion/golden/" + goldenName);
        EXPECT_EQ(golden, actual) << "report " << reportPath << " differs from " << goldenName;
    }

    TempFolder dir;
    platform::ScriptedPrompt prompt;
    std::string log;
    std::vector<std::string> started;
    std::vector<int> progress;
    // The number of progress calls after which the conversion is cancelled; 0 lets it run to the
    // end.
    std::size_t cancelAt = 0;
};

// A time cut gives minutes x 60 x rate x bytes per sample x channels: 72 minutes at 8000 Hz,
// 16-bit mono are 72 x 60 x 16,000 = 69,120,000. The cap 0x7FF00000 is 2047 MiB and also applies
// when no cut is set.
TEST(PieceSizeLimitTest, FollowsTheCutSettingsUpToTheCap)
{
    const auto format = [](uint32_t rate, int width, int channels) {
        RecordingFormat f;
        f.sampleRate = rate;
        f.outputWidth = width;
        f.channels = channels;
        return f;
    };
    // The 6000-minute case needs the 64-bit product: cut to 32 bits it would be 1,687,228,928,
    // which lies below the cap and would pass as a real limit. In the last case the time cut is
    // used even though 7 MiB would be the smaller piece.
    const struct {
        int32_t minutes, mib;
        RecordingFormat format;
        uint32_t limit;
    } cases[] = {
        {72, 0, format(8000, 16, 1), 69'120'000u},
        {0, 2047, format(8000, 16, 1), 0x7FF00000u},
        {0, 0, format(8000, 16, 1), 0x7FF00000u},
        {6000, 0, format(22050, 16, 2), 0x7FF00000u},  // 31,752,000,000 in 64 bits
        {1, 0, format(8000, 8, 1), 480'000u},
        {0, 1, format(8000, 16, 1), 1'048'576u},
        {0, 640, format(11025, 16, 2), 671'088'640u},
        {-5, -1, format(8000, 16, 1), 0x7FF00000u},
        {5, 7, format(16000, 16, 2), 19'200'000u},  // the time cut wins
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.limit, PieceSizeLimit(c.minutes, c.mib, c.format)) << c.minutes << " min, " << c.mib << " MiB";
}

// Segment 0 stands for a single chosen file and leaves out the ".pNNN" part. Segments have three
// digits, pieces two.
TEST(PieceFileNameTest, MenuAndSegmentNames)
{
    EXPECT_EQ("/d/rec", PieceBaseName("/d/rec.wav"));
    EXPECT_EQ("/d/rec.00.wav", PieceFileName("/d/rec", 0, 0, ".wav"));
    EXPECT_EQ("/d/rec.12.txt", PieceFileName("/d/rec", 0, 12, ".txt"));
    EXPECT_EQ("/d/rec.p003.01.wav", PieceFileName("/d/rec", 3, 1, ".wav"));
}

TEST_F(WavConversionTest, SegmentChainGivesTheRecordingsPcmPieceBySegment)
{
    // 25 pages at 10 per segment give segments of 10, 10 and 5 pages.
    const RecordingFixture rec = MakeRecordingPages(FormatByte::Make(8000, 16, 1), 6, 25, 11);
    const std::string base = WriteChain("chain", rec, 10);
    WavConversion engine = Engine(0, 0);
    const std::vector<ConversionOutcome> outcomes = engine.ConvertSegmentChain(base, dir / "out.wav");
    ASSERT_EQ(3u, outcomes.size());

    std::vector<uint8_t> all;
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        const ConversionOutcome& o = outcomes[i];
        EXPECT_TRUE(o.result);
        EXPECT_FALSE(o.skipped);
        // Each segment starts again at piece 0; only the segment number moves on.
        const std::string wav = PieceFileName(dir / "out", static_cast<uint16_t>(i + 1), 0, ".wav");
        EXPECT_EQ(wav, o.firstWavName);
        ASSERT_EQ(std::vector<std::string>{wav}, o.wavFiles);
        const std::vector<uint8_t> samples = WavSamples(wav);
        all.insert(all.end(), samples.begin(), samples.end());
        EXPECT_TRUE(AllLinesEndCrLf(ReadText(PieceFileName(dir / "out", static_cast<uint16_t>(i + 1), 0, ".txt"))));
    }
    // The joined pieces must equal the whole recording, so no sample may be lost or repeated where
    // segments meet.
    EXPECT_EQ(rec.pcm, all);
    EXPECT_EQ(10, outcomes[0].pagesConverted);
    EXPECT_EQ(5, outcomes[2].pagesConverted);
    EXPECT_EQ(3u, started.size());
    EXPECT_EQ("Converting: chain.001.ix2", started[0]);
    EXPECT_NE(std::string::npos, log.find("WAV file: out.p002.00.wav\r\n"));
    // No output file existed before, so there was nothing to ask.
    EXPECT_TRUE(prompt.History().empty());
}

// The WAV pieces and their reports hold the recording: owner-only.
TEST_F(WavConversionTest, PiecesAndReportsAreCreatedOwnerOnly)
{
    const RecordingFixture rec = MakeRecordingPages(FormatByte::Make(8000, 8, 1), 4, 12, 5);
    const std::string base = WriteChain("private", rec, 10);
    WavConversion engine = Engine(0, 0);
    const std::vector<ConversionOutcome> outcomes = engine.ConvertSegmentChain(base, dir / "private.wav");
    ASSERT_EQ(2u, outcomes.size());
    for (uint16_t segment : {1, 2})
        for (const char* ending : {".wav", ".txt"}) {
            const std::string path = PieceFileName(dir / "private", segment, 0, ending);
            ASSERT_TRUE(std::filesystem::exists(path)) << path;
            // The mask leaves the nine read, write and execute bits, which must be exactly 0600.
            EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
                      std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
                << path;
        }
}

// 4-bit pages decode to 2042 bytes each, so a cut falls inside a page.
class CutConversionTest : public WavConversionTest {
protected:
    // Writes one IX2 segment of 1000 pages, which decodes to 2,042,000 bytes. The base SetUp comes
    // first, so strings and prompt are ready.
    void SetUp() override
    {
        WavConversionTest::SetUp();
        rec = MakeRecordingPages(FormatByte::Make(8000, 4, 1), 6, 1000, 21);
        // The piece sizes in the tests below rest on this number; if the decoder gives another,
        // they are meaningless.
        ASSERT_EQ(2042, DecodedBytesPerPage(rec.header.format));
        source = dir / "cut.ix2";
        WriteBytes(source, MakeIx2Segment(rec.pages, 0, rec.pages.size()));
    }
    // The part of the expected samples that one piece should hold. The range must lie inside the
    // recording.
    std::vector<uint8_t> Slice(std::size_t from, std::size_t count) const
    {
        return std::vector<uint8_t>(rec.pcm.begin() + static_cast<std::ptrdiff_t>(from),
                                    rec.pcm.begin() + static_cast<std::ptrdiff_t>(from + count));
    }

    RecordingFixture rec;
    std::string source;
};

TEST_F(CutConversionTest, TimeCutGivesWholeMinutePieces)
{
    WavConversion engine = Engine(1, 0);
    const ConversionOutcome o = engine.ConvertIx2ToWav(source, dir / "time.wav", 0);
    ASSERT_TRUE(o.result);
    ASSERT_EQ(3u, o.wavFiles.size());
    EXPECT_EQ(dir / "time.00.wav", o.firstWavName);
    EXPECT_EQ(1000, o.pagesConverted);
    // One minute of 16-bit mono at 8000 Hz is 960,000 bytes, which ends 260 bytes into the page
    // after the 470th. The three pieces hold 960,000, 960,000 and 122,000 bytes.
    const std::size_t piece = 8000 * 2 * 60;
    EXPECT_EQ(Slice(0, piece), WavSamples(o.wavFiles[0]));
    EXPECT_EQ(Slice(piece, piece), WavSamples(o.wavFiles[1]));
    EXPECT_EQ(Slice(2 * piece, rec.pcm.size() - 2 * piece), WavSamples(o.wavFiles[2]));
    ExpectGolden(dir / "time.00.txt", "time-cut.00.txt");
    ExpectGolden(dir / "time.01.txt", "time-cut.01.txt");
    ExpectGolden(dir / "time.02.txt", "time-cut.02.txt");
    // Progress counts in thousandths, and a finished conversion must end on the full 1000.
    EXPECT_EQ(1000, progress.back());
}

TEST_F(CutConversionTest, SizeCutEndsThePieceExactlyAtTheLimit)
{
    WavConversion engine = Engine(0, 1);
    const ConversionOutcome o = engine.ConvertIx2ToWav(source, dir / "size.wav", 0);
    ASSERT_TRUE(o.result);
    ASSERT_EQ(2u, o.wavFiles.size());
    // 1 MiB is 513 whole pages and 1030 bytes of the next, so the rest of that page has to open
    // the second piece.
    EXPECT_EQ(Slice(0, 1048576), WavSamples(o.wavFiles[0]));
    EXPECT_EQ(Slice(1048576, rec.pcm.size() - 1048576), WavSamples(o.wavFiles[1]));
    const std::string second = ReadText(dir / "size.01.txt");
    EXPECT_NE(std::string::npos, second.find("WAV file: size.01.wav\r\n"));
    // 1,048,576 bytes are 65.536 s: the second piece starts 65 s later.
    EXPECT_NE(std::string::npos, second.find("WAV file start: 2024/05/17 10:21:35\r\n"));
}

// Output that cannot be created is a failure the user hears of: no 100 %,
// no success, and nothing after the piece that failed.
TEST_F(CutConversionTest, OutputThatCannotBeCreatedFailsAndSaysWhy)
{
    WavConversion engine = Engine(0, 1);
    const ConversionOutcome missing = engine.ConvertIx2ToWav(source, dir / "no-such-folder/x.wav", 0);
    EXPECT_FALSE(missing.result);
    EXPECT_TRUE(missing.failed);
    EXPECT_FALSE(missing.cancelled);
    EXPECT_TRUE(missing.wavFiles.empty());
    // A failed conversion must not have told the user that it was complete, and it may have told
    // nothing at all.
    EXPECT_TRUE(progress.empty() || progress.back() < 1000);
    ASSERT_EQ(1u, prompt.History().size());
    const std::string& told = prompt.History()[0].text;
    EXPECT_NE(std::string::npos, told.find("no-such-folder/x.00.wav")) << told;
    EXPECT_NE(std::string::npos, told.find("No such file or directory")) << told;
    // The message shown to the user must also appear in the log.
    EXPECT_NE(std::string::npos, log.find(told)) << log;

    // The second piece's place is taken by a folder: the first piece stays,
    // the conversion stops there.
    prompt.ClearHistory();
    // Prompt history and progress are emptied so that the checks below see the second conversion
    // only.
    progress.clear();
    std::filesystem::create_directory(dir / "blocked.01.wav");
    const ConversionOutcome blocked = engine.ConvertIx2ToWav(source, dir / "blocked.wav", 0);
    EXPECT_FALSE(blocked.result);
    EXPECT_TRUE(blocked.failed);
    // Only the finished piece is listed; the one that could not be opened is left out.
    ASSERT_EQ(1u, blocked.wavFiles.size());
    EXPECT_EQ(Slice(0, 1048576), WavSamples(blocked.wavFiles[0]));
    EXPECT_EQ(1u, prompt.History().size());
    EXPECT_FALSE(platform::FileExists(dir / "blocked.02.wav"));
}

// The chain has three segments. The failed one still gets an outcome, so two are returned, and the
// third is never started.
TEST_F(WavConversionTest, ASegmentWhoseOutputFailsEndsTheChain)
{
    const RecordingFixture rec = MakeRecordingPages(FormatByte::Make(8000, 8, 1), 4, 90, 5);
    const std::string base = WriteChain("fail", rec, 30);
    std::filesystem::create_directory(dir / "fail.p002.00.wav");
    WavConversion engine = Engine(0, 0);
    const std::vector<ConversionOutcome> outcomes = engine.ConvertSegmentChain(base, dir / "fail.wav");
    ASSERT_EQ(2u, outcomes.size());
    EXPECT_TRUE(outcomes[0].result);
    EXPECT_TRUE(outcomes[1].failed);
    EXPECT_FALSE(platform::FileExists(dir / "fail.p003.00.wav"));
}

TEST_F(CutConversionTest, SoxReadsEveryPieceAsWritten)
{
    if (!HaveSox())
        GTEST_SKIP() << "sox is not installed";
    WavConversion engine = Engine(1, 0);
    const ConversionOutcome o = engine.ConvertIx2ToWav(source, dir / "sox.wav", 0);
    ASSERT_EQ(3u, o.wavFiles.size());
    // Each piece is compared with the recording from where the last one ended, so a gap or an
    // overlap between pieces shows up.
    std::size_t offset = 0;
    for (const std::string& wav : o.wavFiles) {
        WaveFormat format;
        const std::vector<uint8_t> samples = WavSamples(wav, &format);
        EXPECT_EQ(Slice(offset, samples.size()), samples);
        CheckWithSox(wav, samples, format, dir);
        offset += samples.size();
    }
    // The pieces together must also reach the recording's end.
    EXPECT_EQ(rec.pcm.size(), offset);
}

// A cancelled piece stays a valid WAV file: its header must match the samples written so far,
// which WavSamples checks.
TEST_F(CutConversionTest, CancelEndsTheReportWithoutItsClosingBlock)
{
    cancelAt = 5;
    WavConversion engine = Engine(0, 0);
    const ConversionOutcome o = engine.ConvertIx2ToWav(source, dir / "cancel.wav", 0);
    EXPECT_FALSE(o.result);
    EXPECT_TRUE(o.cancelled);
    EXPECT_EQ(5, o.pagesConverted);
    // The page whose progress call asked for the cancel is already written, so the file holds five
    // pages, or 10,210 bytes.
    EXPECT_EQ(Slice(0, 5 * 2042), WavSamples(dir / "cancel.00.wav"));
    ExpectGolden(dir / "cancel.00.txt", "cancelled.00.txt");
    EXPECT_NE(std::string::npos, log.find("Conversion cancelled.\r\n"));
}

// Cancelled inside the second block, with the blocks after it read and
// decoded ahead: the piece holds exactly the pages told, and the same
// engine's next conversion, on the memory the cancelled one used, gives the
// whole recording.
TEST_F(WavConversionTest, CancelWhileBlocksAreDecodedAheadThenConvertAgain)
{
    const RecordingFixture rec = MakeRecordingPages(FormatByte::Make(8000, 4, 1), 6, 2500, 9);
    const std::string source = dir / "long.ix2";
    WriteBytes(source, MakeIx2Segment(rec.pages, 0, rec.pages.size()));
    // Far enough in that blocks have been read ahead, and far from the end at 2500 pages.
    cancelAt = 700;
    WavConversion engine = Engine(0, 0);
    const ConversionOutcome cancelled = engine.ConvertIx2ToWav(source, dir / "first.wav", 0);
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_EQ(700, cancelled.pagesConverted);
    const std::vector<uint8_t> told(rec.pcm.begin(), rec.pcm.begin() + 700 * 2042);
    EXPECT_TRUE(told == WavSamples(dir / "first.00.wav"));

    // The progress list already has 700 entries, so without this reset the second conversion would
    // be cancelled at its first call.
    cancelAt = 0;
    const ConversionOutcome whole = engine.ConvertIx2ToWav(source, dir / "second.wav", 0);
    ASSERT_TRUE(whole.result);
    EXPECT_EQ(2500, whole.pagesConverted);
    EXPECT_TRUE(rec.pcm == WavSamples(dir / "second.00.wav"));
}

// Three of the twelve pages are bad in different ways: 3 and 8 have changed bytes, while 5 is
// intact but belongs to another recording.
TEST_F(WavConversionTest, DamagedPagesAreCountedInTheReport)
{
    RecordingFixture rec = MakeRecordingPages(FormatByte::Make(8000, 16, 1), 6, 12, 5);
    std::vector<uint8_t> seg = MakeIx2Segment(rec.pages, 0, rec.pages.size());
    // Finds page n, counted from 0, in the audio area of the segment. The iterator points into
    // seg, so seg must not be resized while it is in use.
    const auto pageAt = [&](std::size_t n) { return seg.begin() + static_cast<std::ptrdiff_t>(kIx2AudioOffset + n * kPageSize); };
    // XOR with a value other than 0 changes the byte whatever it held before.
    pageAt(3)[100] ^= 0x5A;  // check bytes no longer match
    pageAt(8)[7] ^= 0x01;
    // A page of another recording, properly sealed.
    RecordingRecipe other = RecipeFor(FormatByte::Make(8000, 16, 1), 6);
    // The spoiled log line below shows the fixture's recording as number 7, so 8 marks this page
    // as foreign.
    other.recordingNumber = 8;
    Payload plain{};
    const RecordingPage foreign = MakePage(other, 5, plain);
    std::copy(foreign.begin(), foreign.end(), pageAt(5));
    const std::string source = dir / "damaged.ix2";
    WriteBytes(source, seg);

    WavConversion engine = Engine(0, 0);
    const ConversionOutcome o = engine.ConvertIx2ToWav(source, dir / "damaged.wav", 0);
    ASSERT_TRUE(o.result);
    // Bad pages are still counted and still give their full share of bytes, so the audio after
    // them keeps its place in time.
    EXPECT_EQ(12, o.pagesConverted);
    EXPECT_EQ(rec.pcm.size(), WavSamples(o.firstWavName).size());
    ExpectGolden(dir / "damaged.00.txt", "damaged.00.txt");
    EXPECT_NE(std::string::npos, log.find(" Bad page, recorder:V2-00123 recording:00007 page:3\r\n"));
}

// An IM2 file is converted without a segment number, and its output is named like that of a single
// chosen file.
TEST_F(WavConversionTest, Im2FileConvertsWithItsOwnHead)
{
    const RecordingFixture rec = MakeRecordingPages(FormatByte::Make(22050, 16, 2), 6, 9, 3);
    const std::string source = dir / "whole.im2";
    WriteBytes(source, MakeIm2File(rec.pages));
    WavConversion engine = Engine(0, 0);
    const ConversionOutcome o = engine.ConvertIm2ToWav(source, dir / "whole.wav");
    ASSERT_TRUE(o.result);
    WaveFormat format;
    EXPECT_EQ(rec.pcm, WavSamples(dir / "whole.00.wav", &format));
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ((WaveFormat{22050, 16, 2}), format);
    ExpectGolden(dir / "whole.00.txt", "im2.00.txt");
    if (HaveSox())
        CheckWithSox(dir / "whole.00.wav", rec.pcm, format, dir);
}

// The carrier's pages are 8000 Hz, 8-bit and the recording inside is 16000 Hz, 16-bit. Different
// formats make it plain which of the two was converted.
TEST_F(WavConversionTest, CarrierSegmentConvertsTheInnerRecording)
{
    const RecordingFixture inner = MakeRecordingPages(FormatByte::Make(16000, 16, 1), 4, 40, 5);
    const std::vector<RecordingPage> carrier =
        MakeCarrierPages(RecipeFor(FormatByte::Make(8000, 8, 1), 31), Concatenate(inner.pages));
    const std::string source = dir / "carrier.ix2";
    WriteBytes(source, MakeIx2Segment(carrier, 0, carrier.size()));
    WavConversion engine = Engine(0, 0);
    const ConversionOutcome o = engine.ConvertIx2ToWav(source, dir / "carrier.wav", 0);
    ASSERT_TRUE(o.result);
    WaveFormat format;
    EXPECT_EQ(inner.pcm, WavSamples(o.firstWavName, &format));
    EXPECT_EQ((WaveFormat{16000, 16, 1}), format);
    // Inner pages are counted, not the carrier pages that were read.
    EXPECT_EQ(40, o.pagesConverted);
}

TEST_F(WavConversionTest, ExistingOutputOfAChosenFileIsKeptOnNo)
{
    const RecordingFixture rec = MakeRecordingPages(FormatByte::Make(8000, 16, 1), 6, 4, 1);
    const std::string source = dir / "keep.ix2";
    WriteBytes(source, MakeIx2Segment(rec.pages, 0, rec.pages.size()));
    const std::vector<uint8_t> old = {'o', 'l', 'd'};
    WriteBytes(dir / "keep.00.wav", old);
    prompt.QueueAnswer(platform::IDNO);
    WavConversion engine = Engine(0, 0);
    const ConversionOutcome o = engine.ConvertIx2ToWav(source, dir / "keep.wav", 0);
    // Keeping the old file is a skip, not a failure, so result stays true and callers must look at
    // skipped as well.
    EXPECT_TRUE(o.result);
    EXPECT_TRUE(o.skipped);
    EXPECT_EQ(old, ReadBytes(dir / "keep.00.wav"));
    ASSERT_EQ(1u, prompt.History().size());
    EXPECT_EQ(platform::ScriptedPrompt::Asked::Message, prompt.History()[0].kind);
    // The slash binds tighter than the plus, so folder and file name are joined before the text is
    // put around them.
    EXPECT_EQ("The WAV file (" + dir / "keep.00.wav" + ") exists already.\r\n Do you want to replace it?",
              prompt.History()[0].text);
    // The second button, No, is the default, so pressing Enter keeps the old file.
    EXPECT_EQ(platform::MB_YESNO | platform::MB_ICONEXCLAMATION | platform::MB_DEFBUTTON2, prompt.History()[0].style);
}

TEST_F(WavConversionTest, YesToAllConvertsLaterSegmentsWithoutAsking)
{
    const RecordingFixture rec = MakeRecordingPages(FormatByte::Make(8000, 16, 1), 6, 9, 1);
    const std::string base = WriteChain("again", rec, 3);
    // Each segment has an old file in its place, so without the stored answer there would be three
    // questions.
    for (uint16_t part = 1; part <= 3; ++part)
        WriteBytes(PieceFileName(dir / "again", part, 0, ".wav"), std::vector<uint8_t>(60, 0));
    // Unanswered, the question takes its default: yes, for all segments.
    WavConversion engine = Engine(0, 0);
    const std::vector<ConversionOutcome> outcomes = engine.ConvertSegmentChain(base, dir / "again.wav");
    ASSERT_EQ(3u, outcomes.size());
    ASSERT_EQ(1u, prompt.History().size());
    EXPECT_EQ(platform::ScriptedPrompt::Asked::MessageWithCheck, prompt.History()[0].kind);
    // The answer is kept in the engine, so a later chain run with the same engine would not ask
    // either.
    EXPECT_EQ(StoredAnswer::DoNotAsk, engine.GetStoredAnswer());
    std::vector<uint8_t> all;
    for (const ConversionOutcome& o : outcomes) {
        EXPECT_FALSE(o.skipped);
        const std::vector<uint8_t> s = WavSamples(o.firstWavName);
        all.insert(all.end(), s.begin(), s.end());
    }
    EXPECT_EQ(rec.pcm, all);
}

// No with the check set ends the whole chain, where a No for a single file only skips that file.
// The segment that was asked about still has its outcome.
TEST_F(WavConversionTest, NoToAllStopsTheChain)
{
    const RecordingFixture rec = MakeRecordingPages(FormatByte::Make(8000, 16, 1), 6, 9, 1);
    const std::string base = WriteChain("stop", rec, 3);
    WriteBytes(PieceFileName(dir / "stop", 1, 0, ".wav"), std::vector<uint8_t>(60, 0));
    prompt.QueueAnswer(platform::IDNO, true);
    WavConversion engine = Engine(0, 0);
    const std::vector<ConversionOutcome> outcomes = engine.ConvertSegmentChain(base, dir / "stop.wav");
    ASSERT_EQ(1u, outcomes.size());
    EXPECT_TRUE(outcomes[0].skipped);
    EXPECT_EQ(StoredAnswer::StopAll, engine.GetStoredAnswer());
    EXPECT_FALSE(platform::FileExists(PieceFileName(dir / "stop", 2, 0, ".wav")));
}

TEST_F(WavConversionTest, CancelledSegmentAsksBeforeTheNext)
{
    const RecordingFixture rec = MakeRecordingPages(FormatByte::Make(8000, 16, 1), 6, 9, 1);
    const std::string base = WriteChain("ask", rec, 3);
    // The first progress call already cancels, so the first segment stops after one page and the
    // engine has to ask about the remaining two.
    cancelAt = 1;
    prompt.QueueAnswer(platform::IDYES);  // stop converting
    WavConversion engine = Engine(0, 0);
    const std::vector<ConversionOutcome> outcomes = engine.ConvertSegmentChain(base, dir / "ask.wav");
    ASSERT_EQ(1u, outcomes.size());
    EXPECT_FALSE(outcomes[0].result);
    ASSERT_EQ(1u, prompt.History().size());
    EXPECT_EQ(platform::LoadResString(ids::IDS_STOP_REMAINING_SEGMENTS), prompt.History()[0].text);
}

// A source that can't be opened as a recording is skipped with result still true, and sourceResult
// tells the reason. Neither the start message nor an output file may appear before the source has
// been opened.
TEST_F(WavConversionTest, UnreadableSourceConvertsNothing)
{
    WriteBytes(dir / "stub.ix2", std::vector<uint8_t>(2000, 0));
    WavConversion engine = Engine(0, 0);
    const ConversionOutcome o = engine.ConvertIx2ToWav(dir / "stub.ix2", dir / "stub.wav", 0);
    EXPECT_TRUE(o.result);
    EXPECT_TRUE(o.skipped);
    EXPECT_EQ(RecordingResult::TooShort, o.sourceResult);
    EXPECT_FALSE(platform::FileExists(dir / "stub.00.wav"));
    EXPECT_TRUE(started.empty());
    EXPECT_NE(std::string::npos, log.find("stub.ix2"));
}


// The conversion reads ahead, decodes on the pool's threads and writes from
// the decoded blocks; its pieces must hold what reading and decoding the
// source page by page gives, cut at the same bytes, with the same page lines.
struct PageByPage {
    // If the source is refused, this says why and the other fields stay empty.
    RecordingResult opened = RecordingResult::Ok;
    // The samples of each expected WAV file, in order.
    std::vector<std::vector<uint8_t>> pieces;
    // The bad-page lines the log should hold, in the engine's wording and without line ends.
    std::vector<std::string> pageLines;
    int64_t pages = 0;
};

// The reference for the pipeline tests: one thread, one page at a time, no reading ahead. All
// samples are collected first and cut into pieces of limit bytes at the end, so the cutting can't
// affect the decoding. limit must be above 0, or the last loop would not advance.
PageByPage ConvertPageByPage(const std::string& path, uint32_t limit)
{
    PageByPage expected;
    CIx2 decoder;
    RecordingReader reader(decoder);
    expected.opened = reader.Open(path);
    if (expected.opened != RecordingResult::Ok)
        return expected;
    const bool im2 = reader.GetKind() == RecordingFileKind::Im2;
    std::vector<uint8_t> pcm;
    uint8_t out[kMaxDecodedBytes];
    // An IX2 segment ends at the page count the decoder gives. An IM2 file is read until a page
    // can't be read any more.
    while (im2 || expected.pages < decoder.GetPageCount()) {
        // Taken before the decode, because the line must name the page that is about to be read
        // and decoding moves the expected number on.
        const uint32_t sequence = decoder.GetExpectedSequence();
        uint16_t bytes = 0;
        PageStatus status = 0;
        if (reader.DecodeNextPage(out, bytes, status) != RecordingResult::Ok)
            break;
        if (status != 0)
            expected.pageLines.push_back(platform::StrPrintf(
                " %s:%s %s:%05u %s:%u", platform::LoadResString(ids::IDS_BAD_PAGE_RECORDER).c_str(),
                decoder.GetDeviceName().c_str(), platform::LoadResString(ids::IDS_RECORDING_WORD).c_str(),
                unsigned{decoder.GetRecordingNumber()}, platform::LoadResString(ids::IDS_PAGE_WORD).c_str(), sequence));
        // A bad page adds its bytes too, just as in the engine's output.
        pcm.insert(pcm.end(), out, out + bytes);
        ++expected.pages;
    }
    // With a limit of 1,048,576, samples of 2,500,000 bytes give pieces of 1,048,576, 1,048,576
    // and 402,848. The second condition gives one empty piece when there are no samples, and a
    // length that is an exact multiple gets no empty piece at its end.
    for (std::size_t from = 0; from < pcm.size() || expected.pieces.empty(); from += limit)
        expected.pieces.emplace_back(pcm.begin() + static_cast<std::ptrdiff_t>(from),
                                     pcm.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(pcm.size(), from + limit)));
    return expected;
}

// Picks the bad-page lines out of the full log, so the start and file messages around them don't
// matter.
std::vector<std::string> PageLinesOf(const std::string& log)
{
    std::vector<std::string> lines;
    const std::string mark = " " + platform::LoadResString(ids::IDS_BAD_PAGE_RECORDER) + ":";
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        // getline removes the line feed only, and the expected lines carry no carriage return.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.starts_with(mark))
            lines.push_back(line);
    }
    return lines;
}

// Bad pages among good ones (never the recording's last, whose trailer heads
// the recording).
std::vector<RecordingPage> WithBadPages(std::vector<RecordingPage> pages, uint32_t seed)
{
    // mt19937 gives the same numbers on every platform, so a seed always spoils the same pages.
    std::mt19937 rng(seed);
    // The first candidate is page 2 and the gaps run from 7 to 46 pages. Recordings of fewer than
    // four pages stay as they are.
    for (std::size_t i = 2; i + 1 < pages.size(); i += 7 + rng() % 40)
        SpoilPage(pages, i, rng);
    return pages;
}

// Runs once for each recording kind. Each check converts the same source twice, through the engine
// and through ConvertPageByPage, and expects equal pieces, page counts, open results and bad-page
// lines.
class ConversionPipelineTest : public WavConversionTest, public ::testing::WithParamInterface<KindCase> {
protected:
    void TearDown() override
    {
        // The switch is not part of the fixture, so it must be put back even when a test stops
        // early, or later tests would run without lanes.
        AllowLaneDecoding(true);
        WavConversionTest::TearDown();
    }
    // Converts every segment of the chain (or the IM2 file) and compares each
    // with its page-by-page conversion.
    void ExpectPageByPage(const std::vector<std::string>& sources, bool im2, int32_t cutMiB)
    {
        int64_t converted = 0;
        // One engine converts all the sources, so state left over from one segment would show in
        // the next.
        WavConversion engine = Engine(0, cutMiB);
        // With no time cut the limit doesn't depend on the format, so a default one will do.
        const uint32_t limit = PieceSizeLimit(0, cutMiB, RecordingFormat{});
        std::vector<std::string> expectedLines;
        for (std::size_t s = 0; s < sources.size(); ++s) {
            const PageByPage expected = ConvertPageByPage(sources[s], limit);
            expectedLines.insert(expectedLines.end(), expected.pageLines.begin(), expected.pageLines.end());
            // Segments are numbered from 1, and 0 gives an IM2 file its name without a segment
            // part.
            const auto part = static_cast<uint16_t>(im2 ? 0 : s + 1);
            const ConversionOutcome o = im2 ? engine.ConvertIm2ToWav(sources[s], dir / "out.wav")
                                            : engine.ConvertIx2ToWav(sources[s], dir / "out.wav", part);
            ASSERT_TRUE(o.result) << sources[s];
            // When both sides refuse a source they must give the same reason; the lists of pieces
            // are then empty on both.
            EXPECT_EQ(expected.opened, o.sourceResult) << sources[s];
            EXPECT_EQ(expected.pages, o.pagesConverted) << sources[s];
            converted += o.pagesConverted;
            ASSERT_EQ(expected.pieces.size(), o.wavFiles.size()) << sources[s];
            for (std::size_t k = 0; k < o.wavFiles.size(); ++k) {
                EXPECT_EQ(PieceFileName(dir / "out", part, static_cast<uint16_t>(k), ".wav"), o.wavFiles[k]);
                EXPECT_TRUE(expected.pieces[k] == WavSamples(o.wavFiles[k])) << o.wavFiles[k];
            }
        }
        // The log collects lines from all the sources, so they are compared once at the end. The
        // caller must clear the log before it calls this again.
        EXPECT_EQ(expectedLines, PageLinesOf(log));
        // A carrier cannot carry a carrier; every other recording converts.
        if (GetParam().model != 31) {
            // Without this check, a kind that both sides refused would pass with nothing compared.
            EXPECT_GT(converted, 0);
        }
    }
    // Sealed pages of random codes: any code sequence must convert alike.
    std::vector<RecordingPage> Recording(uint32_t count, uint32_t seed) const
    {
        // The page count, the seed and the test parameter fix the whole recording, so a failure
        // can be repeated.
        const KindCase& c = GetParam();
        const RecordingRecipe recipe = RecipeFor(FormatByte{c.format}, c.model, c.kind);
        std::mt19937 rng(seed);
        std::vector<RecordingPage> pages;
        Payload plain{};
        for (uint32_t i = 0; i < count; ++i) {
            for (uint8_t& b : plain)
                b = static_cast<uint8_t>(rng());
            // Sequence numbers run on without a gap from the recipe's first one, so only pages
            // spoiled later count as bad.
            pages.push_back(MakePage(recipe, recipe.firstSequence + i, plain));
        }
        return pages;
    }
    std::vector<std::string> WriteSegments(const std::string& name, const std::vector<RecordingPage>& pages,
                                           std::size_t perSegment, std::size_t tornBytes)
    {
        std::vector<std::vector<uint8_t>> chain = MakeIx2Chain(pages, perSegment);
        // Only the last segment gets the torn bytes, fewer than a full page, as if recording were
        // still going on. 0 leaves it whole.
        chain.back().insert(chain.back().end(), tornBytes, 0xA5);
        std::vector<std::string> paths;
        for (std::size_t i = 0; i < chain.size(); ++i) {
            paths.push_back(SegmentFileName(dir / name, static_cast<uint32_t>(i + 1)));
            WriteBytes(paths.back(), chain[i]);
        }
        return paths;
    }
};

// The kind's name becomes part of the test name, so gtest needs it to be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, ConversionPipelineTest, ::testing::ValuesIn(kEveryKind),
                         [](const testing::TestParamInfo<KindCase>& info) { return info.param.name; });

TEST_P(ConversionPipelineTest, ChainOfOddSegmentsWithBadAndTornPagesEqualsPageByPage)
{
    // Segments that end inside the stream's first, growing blocks and far
    // beyond them, the last one torn by a page still being written.
    const std::vector<RecordingPage> pages = WithBadPages(Recording(3301, 17), 5);
    // 3301 pages at 1999 per segment give segments of 1999 and 1302 pages. Both ways of decoding
    // get the same pages and must match the same reference.
    for (const bool lanes : {true, false}) {
        SCOPED_TRACE(lanes ? "lanes" : "page by page");
        AllowLaneDecoding(lanes);
        log.clear();
        // The sources get a different name in each round, while the WAV files are named alike and
        // are replaced in the second.
        ExpectPageByPage(WriteSegments(lanes ? "lanes" : "pages", pages, 1999, 300), false, 1);
    }
}

TEST_P(ConversionPipelineTest, OddSizesEqualPageByPage)
{
    const std::vector<RecordingPage> pages = WithBadPages(Recording(1030, 3), 9);
    // The lengths lie just below and above 16 and 256, where a block boundary is easily missed by
    // one page, and include recordings of one and two pages.
    const std::size_t sizes[] = {1, 2, 15, 17, 255, 256, 257, 1029};
    for (const std::size_t n : sizes) {
        SCOPED_TRACE(n);
        log.clear();
        const std::vector<RecordingPage> some(pages.begin(), pages.begin() + static_cast<std::ptrdiff_t>(n));
        // Each length is one segment. Those divisible by 3 (15, 255, 1029) end cleanly, and the
        // others get torn bytes, such as 17 for a length of 17.
        ExpectPageByPage(WriteSegments("odd" + std::to_string(n), some, n, n % 3 == 0 ? 0 : n % 527), false, 0);
    }
}

TEST_P(ConversionPipelineTest, Im2FileWithBadAndTornPagesEqualsPageByPage)
{
    std::vector<uint8_t> file = MakeIm2File(WithBadPages(Recording(1500, 23), 2));
    // The torn end matters more here, since the page-by-page side reads an IM2 file until a page
    // fails and must stop at these bytes.
    file.insert(file.end(), 100, 0x3C);
    WriteBytes(dir / "whole.im2", file);
    ExpectPageByPage({dir / "whole.im2"}, true, 1);
}

TEST_P(ConversionPipelineTest, CarrierChainEqualsPageByPage)
{
    // The bad pages are inside the carrier, whose own pages are intact, so the errors must be
    // found in the inner recording. A segment of 330 carrier pages holds 320 inner ones, which
    // splits the 700 into 320, 320 and 60.
    const std::vector<RecordingPage> carrier =
        MakeCarrierPages(RecipeFor(FormatByte::Make(8000, 8, 1), 31), Concatenate(WithBadPages(Recording(700, 31), 4)));
    // 33 carrier pages hold 32 inner pages: every segment starts with a whole one.
    ExpectPageByPage(WriteSegments("carrier", carrier, 330, 200), false, 1);
}

}  // namespace
}  // namespace recorder
