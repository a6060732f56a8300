#pragma once
// CWav: plays a PCM WAV file on the wave-out device, with lengths and
// positions in milliseconds. Play runs from the current position to the end;
// Stop and Pause keep the position; Seek stops playing and moves it.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "common/File64.h"
#include "recordings/WaveHeader.h"
#include "recordings/WavePlay.h"

namespace recordings {

// Error codes of CWav; 0 is success.
enum : uint32_t {
    kWavOk = 0,
    kWavNotOpen = 1,     // no file open
    kWavBadFile = 2,     // the file cannot be opened or is no PCM WAV file we play
    kWavNoDevice = 3,    // the sound output device cannot be used
    kWavOutOfRange = 4,  // a position beyond the end
};

class CWav {
public:
    // Runs on the player's own thread when a Play reaches the end.
    using Notify = std::function<void()>;

    CWav() = default;
    CWav(const CWav&) = delete;
    CWav& operator=(const CWav&) = delete;
    virtual ~CWav();

    // Closes first; a refused file leaves nothing open.
    uint32_t Open(Notify notify, const std::string& path);
    uint32_t Play();
    uint32_t Stop();
    uint32_t Pause();
    uint32_t Seek(uint32_t ms);
    uint32_t GetLength();
    uint32_t GetPosition();
    uint32_t Close();

    bool IsOpen() const;
    // Playing or paused; false again once a Play has reached the end or the device stopped.
    bool IsPlaying() const;
    // Why the last Open refused the file.
    WaveResult GetFileResult() const;
    platform::WaveOutResult GetDeviceResult() const;

private:
    enum class State { Closed, Stopped, Playing, Paused };

    void Feed(uint64_t from);
    void StopFeeder();
    uint64_t PositionBytes() const;  // under m_mutex
    uint32_t BytesToMs(uint64_t bytes) const;

    mutable std::mutex m_mutex;
    CFile64 m_file;
    WaveLayout m_layout;
    WaveResult m_fileResult = WaveResult::NotOpen;
    std::unique_ptr<CWavePlay> m_wave;
    Notify m_notify;
    State m_state = State::Closed;
    uint64_t m_position = 0;  // bytes into the data while not playing
    uint64_t m_playBase = 0;  // where the device's count of played bytes starts
    std::thread m_feeder;
    std::atomic<bool> m_stopFeeding{false};
};

}  // namespace recordings
