// Real sound: the main window plays, through the machine's sound device, a
// recording downloaded from the simulated recorder and the WAV file its
// conversion made, into a private sound server whose capture must hold the
// recording's samples. The comparison itself is checked against captures of
// what can go wrong.
#include <gtest/gtest.h>
#include <wx/utils.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "language/ids.h"
#include "recorder/app/MainWindowPlayback.h"
#include "tests/recorder/app/RecorderWindowFixture.h"
#include "tests/support/SoundComparison.h"
#include "tests/support/TestSoundServer.h"

namespace {

using testsupport::Clock;
using testsupport::FindSound;
using testsupport::Prompt;
using testsupport::SoundMatch;
using testsupport::SoundRules;
namespace fs = std::filesystem;

// Shared by the sound server, the comparison rules, the simulated recording and the length
// calculation, which must agree on it.
constexpr uint32_t kRate = 8000;

// Joins two bytes into one sample, low byte first: 0x00, 0xC0 becomes 0xC000, which is -16384 as a
// signed value. An odd last byte is dropped.
std::vector<int16_t> Samples(const std::vector<uint8_t>& bytes) {
    std::vector<int16_t> out(bytes.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return out;
}

// The samples of a PCM WAV file's data chunk.
std::vector<int16_t> WavSamples(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), {});
    // The first 12 bytes are the RIFF id, the size and the WAVE id; the chunks follow.
    std::size_t at = 12;
    // A chunk's id and size take 8 bytes, so fewer than that at the end stop the walk before it
    // reads past the buffer.
    while (at + 8 <= file.size()) {
        uint32_t size = 0;
        std::memcpy(&size, file.data() + at + 4, 4);
        if (std::memcmp(file.data() + at, "data", 4) == 0) {
            // A size reaching beyond the file is cut to what is there.
            const std::size_t end = std::min(file.size(), at + 8 + size);
            return Samples(std::vector<uint8_t>(file.begin() + static_cast<std::ptrdiff_t>(at + 8),
                                                file.begin() + static_cast<std::ptrdiff_t>(end)));
        }
        // RIFF pads chunks to an even length: a chunk of 5 bytes takes 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    return {};
}

// Adds a private sound server to the recorder window, so playback takes the way through the
// system's sound device and can be captured. Sound needs real time while the window's timers
// follow the virtual clock; Serve moves both on together, and PlayAndListen builds on it.
class MainWindowSoundTest : public testsupport::RecorderWindowFixture {
protected:
    void SetUp() override {
        // The base comes first because it prepares root, where the sound routing is set up. A
        // failed assertion here skips the test body, but gtest still runs TearDown.
        RecorderWindowFixture::SetUp();
        ASSERT_TRUE(sound.Start()) << sound.Error();
        ASSERT_TRUE(sound.RouteAlsaDefault(root)) << sound.Error();
        ASSERT_EQ("", sound.CheckSystemDevice());
    }
    void TearDown() override {
        // The window goes before the server, so a playback still running keeps its device until
        // the window has closed.
        RecorderWindowFixture::TearDown();
        sound.Stop();
    }

    void Click(int id) {
        wxCommandEvent e(wxEVT_BUTTON, id);
        e.SetEventObject(wnd->FindWindow(id));
        wnd->FindWindow(id)->ProcessWindowEvent(e);
    }

    // Serves the window for ms, its clock going at the pace of the sound.
    void Serve(int ms) {
        for (int t = 0; t < ms; t += 100) {
            // The condition is never true, so this handles events for the full 100 ms before the
            // virtual clock moves on by the same amount.
            PumpUntil([] { return false; }, 100);
            Clock().Advance(100, Pump);
        }
    }

    // Presses Play (and, after pauseAfterMs, Pause and Play again a second
    // later) and serves the window until the playback has ended and the
    // capture holds the expected sound (or a limit passes); the capture's
    // verdict.
    SoundMatch PlayAndListen(const std::vector<int16_t>& expected, int pauseAfterMs = 0) {
        SoundMatch match;
        // The capture must run before Play is pressed, or it would miss the beginning of the
        // sound.
        if (!sound.StartCapture()) {
            match.problem = sound.Error();
            return match;
        }
        Click(ids::IDC_PLAY);
        // For example 14336 samples at 8000 per second are 1792 ms.
        const auto length = std::chrono::milliseconds(expected.size() * 1000 / kRate);
        const auto start = std::chrono::steady_clock::now();
        if (pauseAfterMs > 0) {
            Serve(pauseAfterMs);
            Click(ids::IDC_PAUSE);
            Serve(1000);
            // The fault is noted but not returned yet: the playback is first continued and served
            // to its end, and the check after the loop reports it.
            if (wnd->IsPlaying()) match.problem = "Pause did not pause";
            Click(ids::IDC_PLAY);
        }
        while (wnd->IsPlaying() && std::chrono::steady_clock::now() - start < length + std::chrono::seconds(6)) Serve(100);
        // The limit of the length plus 6 s leaves room for a pause. A playback over in less than
        // half its length, 896 of 1792 ms, is reported as ended at once, without searching the
        // capture.
        if (!match.problem.empty() || wnd->IsPlaying() || std::chrono::steady_clock::now() - start < length / 2) {
            sound.StopCapture();
            if (match.problem.empty())
                match.problem = wnd->IsPlaying() ? "the playback did not end" : "the playback ended at once";
            return match;
        }
        // What the device has taken is still on its way through the server.
        const auto settle = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        // Looks at the running capture until the sound is complete or 3 s have passed. The verdict
        // is taken once more from the stopped capture, which includes whatever came in after the
        // match.
        while (!FindSound(sound.Captured(), expected, rules).found && std::chrono::steady_clock::now() < settle)
            wxMilliSleep(50);
        return FindSound(sound.StopCapture(), expected, rules);
    }

    testsupport::TestSoundServer sound{kRate, 1};
    SoundRules rules{.sampleRate = kRate, .channels = 1};
};

TEST_F(MainWindowSoundTest, DownloadedRecordingAndItsWavFileAreHeardAsRecorded) {
    sim::SimRecording r;
    r.number = 1;
    r.sampleRate = kRate;
    r.bits = 16;
    r.channels = 1;
    // 56 pages of 256 samples are 14336 samples, or 1.79 s at 8000 per second.
    r.pages = 56;  // 1.8 s
    r.seed = 91;
    sim::RecorderSimConfig config;
    config.recorderId = "V3-01234";
    config.serial = 4321;
    config.recordings = {r};
    // No conversion is commanded in this test, so the WAV file read further down has to come from
    // the automatic work after the download.
    StartConfigured(config, "Baud=921600\nCommsOverride=1\nAutoDecrypt=1\nAcceleration=32\n");
    OpenAndIdentify();
    ASSERT_EQ(1, List()->GetItemCount());
    // The download works on the selected rows, so the only recording is selected before the button
    // is pressed.
    List()->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    ASSERT_TRUE(testsupport::PressToggleButton(wnd, ids::IDC_DOWNLOAD));
    // Waits for the conversion too, not just for the opened recording, because the WAV file is
    // read from disk below.
    ASSERT_TRUE(DriveQuiet([&] {
        return wnd->IsPlaybackOpen() && !wnd->Recorder().IsDownloadRunning() && wnd->IsConverting() == 0;
    }));
    ASSERT_TRUE(wnd->PlaysRecording()) << wnd->PlaybackFileText();
    const std::vector<int16_t> recorded = Samples(recorderSim->Fixture(0).pcm);
    ASSERT_EQ(56u * 256u, recorded.size());

    const SoundMatch fromRecording = PlayAndListen(recorded);
    EXPECT_TRUE(fromRecording.found) << "recording: " << Describe(fromRecording, rules);
    std::cout << "[ sound    ] recording: " << Describe(fromRecording, rules) << "\n";

    std::string wav;
    for (const auto& e : fs::directory_iterator(root + "/wav"))
        if (e.path().extension() == ".wav") wav = e.path().string();
    ASSERT_FALSE(wav.empty()) << "the conversion made no WAV file";
    const std::vector<int16_t> converted = WavSamples(wav);
    // Settles that the file's content is right before it is played, so a failure after this point
    // lies in the playback.
    ASSERT_EQ(recorded, converted);
    Prompt().QueuePath(wav);
    Click(ids::IDC_OPEN_FILE);
    ASSERT_TRUE(wnd->IsPlaybackOpen());
    ASSERT_FALSE(wnd->PlaysRecording());

    // Paused for a second on the way: the device rests meanwhile, and goes on
    // where it stopped.
    const SoundMatch fromWav = PlayAndListen(converted, 700);
    EXPECT_TRUE(fromWav.found) << "WAV file: " << Describe(fromWav, rules);
    // The pause must be visible as silence inside the capture. Without this check, a Pause button
    // without effect on the sound could still give a match.
    EXPECT_GE(fromWav.gaps, 1u) << Describe(fromWav, rules);
    std::cout << "[ sound    ] WAV file: " << Describe(fromWav, rules) << "\n";
}

// The comparison finds the sound through what the server adds, and refuses
// what a wrong player would have sent.
TEST(SoundComparisonTest, FindsThePlayedSoundAndNothingElse) {
    std::vector<int16_t> expected(4000);
    uint32_t noise = 12345;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // A fixed generator gives the same noise on every run. The noise keeps the stretches of
        // the tone from repeating, so a shifted piece cannot pass for the right one.
        noise = noise * 1103515245u + 12345u;
        const double tone = 6000.0 * std::sin(static_cast<double>(i) * 0.21);
        // The noise term runs from -1000 to 1000 and the tone to 6000 either way, so samples stay
        // within 7000.
        expected[i] = static_cast<int16_t>(tone + static_cast<int>((noise >> 16) % 2001) - 1000);
    }
    using Capture = std::vector<int16_t>;
    const auto silence = [](std::size_t n) { return Capture(n, 0); };
    const auto join = [](std::initializer_list<Capture> parts) {
        Capture out;
        for (const Capture& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    // The end is not included: part(300, 1200) holds 900 samples.
    const auto part = [&](std::size_t from, std::size_t to) {
        return Capture(expected.begin() + static_cast<std::ptrdiff_t>(from),
                       expected.begin() + static_cast<std::ptrdiff_t>(to));
    };
    Capture swapped = expected, changed = expected, everyOther, doubled, louder = expected;
    // Exchanges the two bytes of each sample, so 0x1234 becomes 0x3412.
    for (int16_t& s : swapped) s = static_cast<int16_t>(((s & 0xFF) << 8) | ((s >> 8) & 0xFF));
    changed[2500] = static_cast<int16_t>(changed[2500] + 300);
    for (std::size_t i = 0; i < expected.size(); i += 2) everyOther.push_back(expected[i]);
    for (int16_t s : expected) doubled.insert(doubled.end(), {s, s});
    // One eighth louder: at most 7000 + 875 = 7875, which still fits into 16 bits.
    for (int16_t& s : louder) s = static_cast<int16_t>(s + s / 8);

    struct Case {
        const char* what;
        Capture captured;
        bool found;
    };
    // The pairs fence in the limits: 300 missing samples at the start are accepted and 401 are
    // not, a deviation of 2 is accepted and one of 300 is not. Silence may be inserted, but sound
    // may not be lost, neither 10 samples after a silence nor a single one without.
    const std::vector<Case> cases = {
        {"as played, silence around it", join({silence(700), expected, silence(900)}), true},
        {"short missing start, two silences inside",
         join({silence(50), part(300, 1200), silence(400), part(1200, 3000), silence(77), part(3000, 4000), silence(5)}),
         true},
        {"within the tolerance", [&] {
             Capture c = expected;
             c[100] = static_cast<int16_t>(c[100] + 2);
             c[101] = static_cast<int16_t>(c[101] - 2);
             return c;
         }(), true},
        {"too much missing at the start", part(401, 4000), false},
        {"samples lost after a silence", join({part(0, 2000), silence(300), part(2010, 4000)}), false},
        {"samples lost without a silence", join({part(0, 2000), part(2001, 4000)}), false},
        {"one sample wrong", changed, false},
        {"louder", louder, false},
        {"bytes swapped", swapped, false},
        {"twice the rate", everyOther, false},
        {"half the rate", doubled, false},
        {"the end missing", part(0, 3900), false},
        {"sound after the end", join({expected, silence(100), part(0, 200)}), false},
        {"no sound", silence(8000), false},
        {"nothing captured", Capture{}, false},
    };
    for (const Case& c : cases) {
        const SoundMatch m = FindSound(c.captured, expected);
        EXPECT_EQ(c.found, m.found) << c.what << ": " << Describe(m);
        // A match and a problem text exclude each other, so a refusal has to give its reason.
        EXPECT_EQ(m.found, m.problem.empty()) << c.what;
    }
    // Uses the second case by its index, so that case must keep its place in the list.
    const SoundMatch gaps = FindSound(cases[1].captured, expected);
    // The case starts at sample 300 of the sound after 50 samples of silence. The two inner
    // silences add 400 + 77 = 477 frames; the 50 before and the 5 after the sound are not counted
    // as inserted.
    EXPECT_EQ(300u, gaps.missingStartFrames);
    EXPECT_EQ(50u, gaps.startFrame);
    EXPECT_EQ(2u, gaps.gaps);
    EXPECT_EQ(477u, gaps.insertedFrames);
}

}  // namespace
