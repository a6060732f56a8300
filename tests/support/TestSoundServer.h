#pragma once
// A sound server of the test's own: a private PulseAudio daemon with one
// null sink, run from a scratch folder, that ALSA's default device of a
// given home folder plays into, and a capture of what the sink played
// (its monitor, 16-bit samples at the sink's rate). The daemon and the
// capture end with the object, also when the test fails.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ChildProcess.h"

namespace testsupport {

class TestSoundServer {
public:
    // The sink plays 16-bit signed samples at this rate and channel count.
    explicit TestSoundServer(uint32_t sampleRate = 8000, uint16_t channels = 1);
    ~TestSoundServer();
    TestSoundServer(const TestSoundServer&) = delete;
    TestSoundServer& operator=(const TestSoundServer&) = delete;

    // Starts the daemon and waits until its socket answers; false, with
    // Error() saying why, when it cannot (the packages are missing, say).
    bool Start();
    // Makes ALSA's default device of programs whose home is homeFolder play
    // here (its .asoundrc and the sound client's settings); false on failure.
    bool RouteAlsaDefault(const std::string& homeFolder);
    // Empty when the machine's wave-out device opens through this server
    // (call after RouteAlsaDefault with this process's home); else why not.
    std::string CheckSystemDevice() const;

    // Captures the sink from now on; true once the capture runs.
    bool StartCapture();
    // The samples captured so far, interleaved.
    std::vector<int16_t> Captured() const;
    // Ends the capture and returns everything captured.
    std::vector<int16_t> StopCapture();

    // Ends the capture and the daemon; Start may be called again.
    void Stop();

    const std::string& Error() const { return m_error; }
    // The address clients use: "unix:" and the socket's path.
    std::string Address() const { return "unix:" + m_socket; }
    uint32_t SampleRate() const { return m_rate; }
    uint16_t Channels() const { return m_channels; }

private:
    bool Fail(const std::string& why);
    std::string DaemonLogTail() const;

    uint32_t m_rate;
    uint16_t m_channels;
    std::string m_folder;   // the scratch folder, owner-only
    std::string m_socket;
    std::string m_captureFile;
    std::string m_error;
    platform::ChildProcess m_daemon;
    platform::ChildProcess m_capture;
};

}  // namespace testsupport
