#pragma once
// The player of IX2 and IM2 recordings. Its thread owns the file, the
// decoder and the wave-out device; the user-interface thread only posts
// requests into the decoder's request block and reads what the thread
// publishes under the lock.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "common/DateTime.h"
#include "recordings/Ix2File.h"
#include "recordings/RecordingReader.h"
#include "recordings/WavePlay.h"

namespace recordings {

class RecordingPlayer {
public:
    // How long the user-interface thread waits for the thread to serve a request.
    static constexpr uint32_t kRequestWaitMs = 5000;

    // Texts for the user come from the thread; the default sink shows them in
    // a message box on the user-interface thread.
    using MessageSink = std::function<void(const std::string& text)>;

    // Starts the player thread.
    RecordingPlayer();
    RecordingPlayer(const RecordingPlayer&) = delete;
    RecordingPlayer& operator=(const RecordingPlayer&) = delete;
    ~RecordingPlayer();

    void SetMessageSink(MessageSink sink);

    // Closes the open file, then opens path; nonzero when the file is open.
    int Open(const std::string& path);
    RecordingResult GetOpenResult() const;
    bool Close();
    void Play();
    // Back to the start of the recording, nothing queued.
    bool Stop();
    // true: pause; false: resume.
    void Pause(bool pause);
    // Positions at the page that holds ms; refused below 0 and beyond the end of the file.
    RecordingResult Seek(int64_t ms);
    // Playing or paused.
    bool IsPlaying() const;
    int32_t GetPlayState() const;
    bool IsOpen() const;

    // Time heard so far, from the start of the recording's window.
    int64_t GetPlayPositionMs() const;
    DateTime GetPlayPositionTime() const;
    DateTime GetStartTime() const;
    int64_t GetLengthMs() const;
    int64_t GetFileLengthMs() const;
    int64_t MsToPage(int64_t ms) const;
    std::string GetDeviceName() const;
    bool IsFileBad() const;
    bool IsFileComplete() const;
    // The device's open result, Ok while nothing is open.
    platform::WaveOutResult GetDeviceResult() const;

private:
    struct Published {
        bool open = false;
        RecordingFormat format;
        int64_t lengthMs = 0;
        int64_t fileLengthMs = 0;
        DateTime startTime;
        DateTime recordingStart;
        int64_t baseMs = 0;     // the time of the pages before the window
        int64_t seekBaseMs = 0; // where the device's count of played bytes starts
        std::string deviceName;
        bool fileBad = false;
        bool fileComplete = false;
        platform::WaveOutResult deviceResult = platform::WaveOutResult::Ok;
    };

    void Run();
    void ServeOpenClose();
    void PlayOnePage();
    void ServeStop();
    void ServeSeek();
    void EndOfPlay();
    // Base of the played-bytes count after the device was emptied.
    void Restarted(int64_t pageOfWindow);
    void Publish();
    void Tell(const std::string& text);
    bool Interrupting() const;
    void Wake();
    void Served();
    // Waits until done() or the bound; false on the bound.
    bool WaitServed(const std::function<bool()>& done);
    void IdleWait(uint32_t ms);

    CIx2 m_decoder{true};
    RecordingReader m_reader{m_decoder};
    std::unique_ptr<CWavePlay> m_wave;  // replaced only under m_lock
    int64_t m_seekBasePage = 0;
    uint64_t m_endWaitSince = 0;
    int m_endWaitFree = 0;
    std::string m_currentPath;

    mutable std::mutex m_lock;  // m_published, m_wave's lifetime, the path, the sink
    Published m_published;
    MessageSink m_sink;
    RecordingResult m_openResult = RecordingResult::NotOpen;
    RecordingResult m_seekResult = RecordingResult::Ok;

    std::mutex m_wakeMutex;
    std::condition_variable m_wakeSignal;
    uint64_t m_wakeCount = 0;
    std::mutex m_servedMutex;
    std::condition_variable m_servedSignal;

    std::thread m_thread;
};

}  // namespace recordings
