/*
 * Plays a recording on a thread of its own while the user interface steers it through atomic
 * request flags. A call stores its arguments, raises a flag and wakes the thread; calls that need
 * an answer then wait until the thread clears the flag. Run serves the requests between pages, and
 * PlayOnePage reads, decodes and writes one page to the sound device. The reader and decoder state
 * belong to the player thread, which copies what the getters need into m_published under m_lock.
 * Results are stored before the flag is cleared, so a caller that sees it cleared can read them.
 */
#include "recordings/RecordingPlayer.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <utility>

#include "language/ids.h"
#include "platform/Prompt.h"
#include "platform/StringTable.h"
#include "platform/ThreadPriority.h"
#include "platform/UiQueue.h"

namespace recordings {

namespace {

constexpr uint32_t kIdleMs = 100;

// The steady clock keeps the stall timing in PlayOnePage unaffected by changes to the system time.
uint64_t SteadyMs()
{
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

}  // namespace

RecordingPlayer::RecordingPlayer()
{
    m_sink = [](const std::string& text) {
        // The text is captured by value because the message is shown later on the user-interface
        // side, after Tell has returned.
        platform::PostToUi([text] {
            platform::ShowMessage(text, platform::LoadResString(ids::IDS_APP_NAME),
                                  platform::MB_OK | platform::MB_ICONEXCLAMATION);
        });
    };
    // Started last, since Run may call Tell at once and needs the sink in place.
    m_thread = std::thread([this] { Run(); });
}

// Quit is raised before the wake, so both the idle wait and a device write that polls Interrupting
// can end; the join then lets Run release the device before the members go away.
RecordingPlayer::~RecordingPlayer()
{
    m_decoder.m_requests.quit.store(1);
    Wake();
    if (m_thread.joinable())
        m_thread.join();
}

void RecordingPlayer::SetMessageSink(MessageSink sink)
{
    std::lock_guard lock(m_lock);
    m_sink = std::move(sink);
}

void RecordingPlayer::Tell(const std::string& text)
{
    // The sink is copied under the lock and called outside it, so it can use the getters, which
    // take m_lock themselves.
    MessageSink sink;
    {
        std::lock_guard lock(m_lock);
        sink = m_sink;
    }
    if (sink)
        sink(text);
}

// --- user-interface side ---

void RecordingPlayer::Wake()
{
    {
        std::lock_guard lock(m_wakeMutex);
        ++m_wakeCount;
    }
    m_wakeSignal.notify_all();
    std::lock_guard lock(m_lock);
    if (m_wave)
        m_wave->Wake();
}

void RecordingPlayer::Served()
{
    { std::lock_guard lock(m_servedMutex); }
    m_servedSignal.notify_all();
}

// Returns the final value of done, so false means the request was still pending when
// kRequestWaitMs ran out. The request stays raised and the thread may still serve it later.
bool RecordingPlayer::WaitServed(const std::function<bool()>& done)
{
    std::unique_lock lock(m_servedMutex);
    return m_servedSignal.wait_for(lock, std::chrono::milliseconds(kRequestWaitMs), done);
}

int RecordingPlayer::Open(const std::string& path)
{
    auto& rq = m_decoder.m_requests;
    {
        std::lock_guard lock(m_lock);
        // The path is in place before the flag goes up. One flag serves both directions: an empty
        // path asks for a close, as Close does.
        m_decoder.m_path = path;
    }
    rq.openClose.store(1);
    Wake();
    if (!WaitServed([&] { return rq.openClose.load() == 0; })) {
        std::lock_guard lock(m_lock);
        m_openResult = RecordingResult::PlayerNotResponding;
        return 0;
    }
    // This is the decoder's 1 or 0, stored just before the request flag was cleared; the reason
    // for a failure is kept in the player's own m_openResult for GetOpenResult.
    return m_decoder.m_openResult.load();
}

RecordingResult RecordingPlayer::GetOpenResult() const
{
    std::lock_guard lock(m_lock);
    return m_openResult;
}

bool RecordingPlayer::Close()
{
    auto& rq = m_decoder.m_requests;
    {
        std::lock_guard lock(m_lock);
        m_decoder.m_path.clear();
    }
    rq.openClose.store(1);
    Wake();
    return WaitServed([&] { return rq.openClose.load() == 0; });
}

void RecordingPlayer::Play()
{
    m_decoder.m_requests.playState.store(1);
    Wake();
}

bool RecordingPlayer::Stop()
{
    auto& rq = m_decoder.m_requests;
    // The state drops before the stop is raised; in the other order the thread could rewind and
    // then play a page from the start.
    rq.playState.store(0);
    rq.stop.store(1);
    Wake();
    return WaitServed([&] { return rq.stop.load() == 0; });
}

// Only raises a request; the thread changes the play state when it serves it, so GetPlayState may
// lag behind this call.
void RecordingPlayer::Pause(bool pause)
{
    (pause ? m_decoder.m_requests.pause : m_decoder.m_requests.resume).store(1);
    Wake();
}

RecordingResult RecordingPlayer::Seek(int64_t ms)
{
    if (ms < 0)
        return RecordingResult::SeekOutOfRange;
    auto& rq = m_decoder.m_requests;
    // An earlier seek may have timed out and still be pending, and its page must not be
    // overwritten. The call can therefore wait twice, each time up to kRequestWaitMs.
    if (!WaitServed([&] { return rq.seek.load() == 0; }))
        return RecordingResult::PlayerNotResponding;
    {
        std::lock_guard lock(m_lock);
        if (!m_published.open)
            return RecordingResult::NotOpen;
        // The published format is used because the decoder's own may be changing on the player
        // thread. The page is stored before the flag that makes the thread read it.
        rq.seekPage.store(recordings::MsToPage(ms, m_published.format));
    }
    rq.seek.store(1);
    Wake();
    if (!WaitServed([&] { return rq.seek.load() == 0; }))
        return RecordingResult::PlayerNotResponding;
    std::lock_guard lock(m_lock);
    return m_seekResult;
}

bool RecordingPlayer::IsPlaying() const { return m_decoder.m_requests.playState.load() != 0; }
int32_t RecordingPlayer::GetPlayState() const { return m_decoder.m_requests.playState.load(); }

bool RecordingPlayer::IsOpen() const
{
    std::lock_guard lock(m_lock);
    return m_published.open;
}

// Adds the time the device has played to the position of the last restart: at 16000 bytes per
// second, 8000 bytes played add 500 ms. Without an open device the base alone is returned.
int64_t RecordingPlayer::GetPlayPositionMs() const
{
    std::lock_guard lock(m_lock);
    if (!m_published.open)
        return 0;
    int64_t played = 0;
    if (m_wave && m_wave->IsOpen() && m_wave->GetFormat().ByteRate() > 0)
        played = static_cast<int64_t>(m_wave->GetPlayedBytes() * 1000 / m_wave->GetFormat().ByteRate());
    return m_published.seekBaseMs + played;
}

DateTime RecordingPlayer::GetPlayPositionTime() const
{
    // Fetched before the lock below, because GetPlayPositionMs takes m_lock itself.
    const int64_t position = GetPlayPositionMs();
    std::lock_guard lock(m_lock);
    return AddMilliseconds(m_published.recordingStart, m_published.baseMs + position);
}

DateTime RecordingPlayer::GetStartTime() const
{
    std::lock_guard lock(m_lock);
    return m_published.startTime;
}

int64_t RecordingPlayer::GetLengthMs() const
{
    std::lock_guard lock(m_lock);
    return m_published.lengthMs;
}

int64_t RecordingPlayer::GetFileLengthMs() const
{
    std::lock_guard lock(m_lock);
    return m_published.fileLengthMs;
}

int64_t RecordingPlayer::MsToPage(int64_t ms) const
{
    std::lock_guard lock(m_lock);
    return recordings::MsToPage(ms, m_published.format);
}

std::string RecordingPlayer::GetDeviceName() const
{
    std::lock_guard lock(m_lock);
    return m_published.deviceName;
}

bool RecordingPlayer::IsFileBad() const
{
    std::lock_guard lock(m_lock);
    return m_published.fileBad;
}

bool RecordingPlayer::IsFileComplete() const
{
    std::lock_guard lock(m_lock);
    return m_published.fileComplete;
}

platform::WaveOutResult RecordingPlayer::GetDeviceResult() const
{
    std::lock_guard lock(m_lock);
    return m_published.deviceResult;
}

// --- player thread ---

bool RecordingPlayer::Interrupting() const
{
    const auto& rq = m_decoder.m_requests;
    return rq.quit.load() || rq.openClose.load() || rq.stop.load() || rq.seek.load();
}

void RecordingPlayer::IdleWait(uint32_t ms)
{
    std::unique_lock lock(m_wakeMutex);
    const uint64_t seen = m_wakeCount;
    // The counter tells a real wake from a spurious one. The timeout limits how long a request
    // raised just before this wait can go unserved.
    m_wakeSignal.wait_for(lock, std::chrono::milliseconds(ms), [&] { return m_wakeCount != seen; });
}

// Each turn plays at most one page and then serves the requests, so their delay is bounded by one
// page or one wait. Open and close come first because the rest depends on whether a recording is
// open.
void RecordingPlayer::Run()
{
    platform::LowerCurrentThreadPriority();
    auto& rq = m_decoder.m_requests;
    while (!rq.quit.load()) {
        ServeOpenClose();
        if (!m_reader.IsOpen()) {
            // With nothing open the requests are dropped rather than kept, so a waiting Stop
            // returns at once and an old Play does not start the next recording.
            rq.playState.store(0);
            rq.stop.store(0);
            rq.pause.store(0);
            rq.resume.store(0);
            rq.seek.store(0);
            Served();
            IdleWait(kIdleMs);
            continue;
        }
        const int32_t state = rq.playState.load();
        if (state == 1)
            PlayOnePage();
        else
            IdleWait(kIdleMs);
        ServeStop();
        if (rq.pause.exchange(0)) {
            if (m_wave)
                m_wave->Pause();
            rq.playState.store(2);
            // Clears the stall clock, so time spent paused at the end of the data does not count
            // as a stalled device.
            m_endWaitSince = 0;
        }
        if (rq.resume.exchange(0)) {
            if (m_wave)
                m_wave->Restart();
            // A resume without a pause (Play lifts any pause first) leaves a stop alone.
            if (rq.playState.load() == 2)
                rq.playState.store(1);
        }
        ServeSeek();
        Served();
    }
    m_reader.Close();
    // The user-interface side uses m_wave under this lock, so the device must not be destroyed
    // outside it.
    std::lock_guard lock(m_lock);
    if (m_wave)
        m_wave->Reset();
    m_wave.reset();
    m_published = Published{};
}

// Closes the old recording in either case, then opens the new one if there is a path. The request
// flag is cleared last, after the result and the published values are in place.
void RecordingPlayer::ServeOpenClose()
{
    auto& rq = m_decoder.m_requests;
    if (!rq.openClose.load())
        return;
    m_reader.Close();
    std::string path;
    {
        std::lock_guard lock(m_lock);
        path = m_decoder.m_path;
        // From here until Publish the getters report a closed recording instead of mixing old and
        // new values.
        m_published = Published{};
    }
    m_currentPath = path;
    rq.playState.store(0);
    if (path.empty()) {
        std::lock_guard lock(m_lock);
        if (m_wave)
            m_wave->Reset();
        m_wave.reset();
        m_openResult = RecordingResult::NotOpen;
    } else {
        const RecordingResult r = m_reader.Open(path);
        if (r != RecordingResult::Ok) {
            std::string text = platform::LoadResString(ids::IDS_RECORDING_NOT_OPENED) + " " + path;
            // The reason is added only when it says more than that the file could not be opened.
            if (r != RecordingResult::OpenFailed)
                text += std::string(" (") + RecordingResultName(r) + ")";
            Tell(text);
        } else {
            std::unique_ptr<CWavePlay> wave;
            try {
                {
                    std::lock_guard lock(m_lock);
                    // The device is taken out under the lock but set up without it, so getters
                    // need not wait for the device to open; meanwhile they find no wave and count
                    // nothing as played.
                    wave = std::move(m_wave);
                }
                if (!wave)
                    wave = std::make_unique<CWavePlay>();
            } catch (const std::bad_alloc&) {
                Tell(platform::LoadResString(ids::IDS_SOUND_NO_MEMORY));
                // Closing the reader here is what turns the result below into OutOfMemory, since r
                // itself is still Ok.
                m_reader.Close();
            }
            if (wave) {
                wave->Reset();
                const RecordingFormat& f = m_decoder.GetFormat();
                const platform::WaveOutResult w = wave->SetFormat(
                    f.sampleRate, static_cast<uint16_t>(f.outputWidth), static_cast<uint16_t>(f.channels));
                // A device failure does not undo the open: the recording's details stay available,
                // the wave is kept so that Publish can report its result, and PlayOnePage ends any
                // attempt to play.
                if (w != platform::WaveOutResult::Ok) {
                    std::string text = platform::LoadResString(ids::IDS_SOUND_DEVICE_UNUSABLE);
                    if (const std::string why = wave->GetOpenError(); !why.empty())
                        text += " (" + why + ")";
                    Tell(text);
                }
                std::lock_guard lock(m_lock);
                m_wave = std::move(wave);
            }
        }
        std::lock_guard lock(m_lock);
        m_openResult = m_reader.IsOpen() ? RecordingResult::Ok
                                         : (r != RecordingResult::Ok ? r : RecordingResult::OutOfMemory);
    }
    m_seekBasePage = 0;
    m_endWaitSince = 0;
    Publish();
    m_decoder.m_queuedMs.store(0);
    m_decoder.m_openResult.store(m_reader.IsOpen() ? 1 : 0);
    rq.openClose.store(0);
    Served();
}

void RecordingPlayer::PlayOnePage()
{
    auto& rq = m_decoder.m_requests;
    if (!m_wave || !m_wave->IsOpen()) {
        // Nothing can be heard: playing ends rather than racing through the file.
        rq.playState.store(0);
        return;
    }
    uint8_t pcm[kMaxDecodedBytes];
    const RecordingResult r = m_reader.ReadNextPage();
    if (r == RecordingResult::Ok) {
        m_endWaitSince = 0;
        uint16_t bytes = 0;
        m_decoder.DecodePage(pcm, bytes);
        m_decoder.AdvancePage();
        // Stored before and after the write, because Write may wait for the device and the queue
        // changes meanwhile.
        m_decoder.m_queuedMs.store(m_wave->GetQueuedMs());
        const WavePlayResult w = m_wave->Write(pcm, bytes, [this] { return Interrupting(); });
        m_decoder.m_queuedMs.store(m_wave->GetQueuedMs());
        // Any other result just returns to Run, which then serves whatever request interrupted the
        // write.
        if (w == WavePlayResult::Stalled || w == WavePlayResult::NoDevice) {
            Tell(platform::LoadResString(ids::IDS_SOUND_DEVICE_UNUSABLE));
            m_wave->Reset();
            EndOfPlay();
        }
        return;
    }
    if (r != RecordingResult::EndOfData) {
        Tell(platform::LoadResString(ids::IDS_RECORDING_NOT_OPENED) + " " + m_currentPath + " (" + RecordingResultName(r) + ")");
        m_wave->Reset();
        EndOfPlay();
        return;
    }
    // The end of the data: the last partial buffer is heard too, then the
    // state changes once the device has played everything.
    if (m_wave->Flush([this] { return Interrupting(); }) != WavePlayResult::Ok)
        return;
    m_decoder.m_queuedMs.store(m_wave->GetQueuedMs());
    if (m_wave->AllPlayed()) {
        EndOfPlay();
        return;
    }
    // A device that hands no buffer back for the stall time has stopped.
    const uint64_t now = SteadyMs();
    // The clock restarts whenever the number of free buffers changes, so a long queue that is
    // still draining is not taken for a stall. Zero means no wait is running.
    if (m_endWaitSince == 0 || m_wave->GetFreeBuffers() != m_endWaitFree) {
        m_endWaitSince = now;
        m_endWaitFree = m_wave->GetFreeBuffers();
    }
    if (now - m_endWaitSince > CWavePlay::kStallMs) {
        Tell(platform::LoadResString(ids::IDS_SOUND_DEVICE_UNUSABLE));
        m_wave->Reset();
        EndOfPlay();
        return;
    }
    // A short wait, after which Run serves requests and comes back here through another EndOfData.
    m_wave->WaitForDone(kIdleMs);
}

void RecordingPlayer::EndOfPlay()
{
    m_reader.Rewind();
    Restarted(0);
    m_endWaitSince = 0;
    // The state changes last, so a caller that sees playing ended also sees the position back at
    // the start.
    m_decoder.m_requests.playState.store(0);
}

// Moves the position base, resets the device and publishes the new base, so the old queue is not
// heard at the new position. The reader must already be repositioned; m_lock must be free, as
// Publish takes it.
void RecordingPlayer::Restarted(int64_t pageOfWindow)
{
    m_seekBasePage = pageOfWindow;
    m_decoder.m_queuedMs.store(0);
    if (m_wave)
        m_wave->Reset();
    Publish();
}

void RecordingPlayer::ServeStop()
{
    auto& rq = m_decoder.m_requests;
    if (!rq.stop.load())
        return;
    m_reader.Rewind();
    Restarted(0);
    m_endWaitSince = 0;
    rq.stop.store(0);
    Served();
}

void RecordingPlayer::ServeSeek()
{
    auto& rq = m_decoder.m_requests;
    if (!rq.seek.load())
        return;
    const int64_t page = rq.seekPage.load();
    const RecordingResult r = m_reader.SeekToPage(page);
    // A failed seek leaves the position and the queued sound as they were, and playing goes on.
    if (r == RecordingResult::Ok) {
        Restarted(page);
        m_endWaitSince = 0;
    }
    {
        std::lock_guard lock(m_lock);
        m_seekResult = r;
    }
    rq.seek.store(0);
    Served();
}

// Copies the decoder's state for the getters; runs on the player thread after the reader or the
// position base has changed, and without m_lock held.
void RecordingPlayer::Publish()
{
    std::lock_guard lock(m_lock);
    Published& p = m_published;
    p.open = m_reader.IsOpen();
    if (!p.open) {
        p = Published{};
        return;
    }
    p.format = m_decoder.GetFormat();
    p.lengthMs = m_decoder.GetLengthMs();
    p.fileLengthMs = m_decoder.GetFileLengthMs();
    p.startTime = m_decoder.GetStartTime();
    p.recordingStart = m_decoder.GetRecordingStartTime();
    // The offset of the played part from the recording's start; GetPlayPositionTime adds it and
    // the position to recordingStart, while seekBaseMs counts from the window alone.
    p.baseMs = m_decoder.PagesToMs(m_decoder.IsCounted() ? m_decoder.GetFirstPage() : m_decoder.GetWindowStart());
    p.seekBaseMs = m_decoder.PagesToMs(m_seekBasePage);
    p.deviceName = m_reader.IsCarrier() ? m_decoder.GetCarrierDeviceName() : m_decoder.GetDeviceName();
    p.fileBad = m_decoder.IsFileBad();
    p.fileComplete = m_decoder.IsFileComplete();
    p.deviceResult = m_wave ? m_wave->GetOpenResult() : platform::WaveOutResult::Ok;
}

}  // namespace recordings
