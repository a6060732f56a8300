/*
 * Plays the data of an open WAV file from a feeder thread while callers steer it from their own
 * threads. Open parses the header into m_layout, Play starts the feeder at m_position, and Feed
 * reads chunks and hands them to the device until the end or a stop request. m_mutex guards the
 * state and the position; m_stopFeeding is atomic so that the feeder can poll it without the lock.
 * The feeder uses m_file and m_wave without the lock, so Stop must have joined it before either is
 * changed or released.
 */
#include "recordings/WavPlayer.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "common/FileException.h"

namespace recordings {

CWav::~CWav() { Close(); }

bool CWav::IsOpen() const
{
    std::lock_guard lock(m_mutex);
    return m_state != State::Closed;
}

bool CWav::IsPlaying() const
{
    std::lock_guard lock(m_mutex);
    return m_state == State::Playing || m_state == State::Paused;
}

WaveResult CWav::GetFileResult() const
{
    std::lock_guard lock(m_mutex);
    return m_fileResult;
}

platform::WaveOutResult CWav::GetDeviceResult() const
{
    std::lock_guard lock(m_mutex);
    return m_wave ? m_wave->GetOpenResult() : platform::WaveOutResult::NotOpen;
}

uint32_t CWav::Open(Notify notify, const std::string& path)
{
    // Close comes before the lock because it takes m_mutex itself, and std::mutex cannot be locked
    // twice by one thread.
    Close();
    std::lock_guard lock(m_mutex);
    if (!m_file.Open(path, CFile64::genericRead, CFile64::shareRead | CFile64::shareWrite, CFile64::openExisting)) {
        m_fileResult = WaveResult::OpenFailed;
        return kWavBadFile;
    }
    try {
        const uint64_t size = m_file.GetLength();
        m_fileResult = ParseWaveFile(
            [this](uint64_t offset, uint8_t* dst, std::size_t count) {
                m_file.Seek(offset, CFile64::begin);
                return m_file.Read(dst, count);
            },
            size, m_layout);
    } catch (const CFileException&) {
        // A read error while parsing is reported the same way as a file that is too short.
        m_fileResult = WaveResult::TooShort;
    }
    if (m_fileResult != WaveResult::Ok) {
        m_file.Abort();
        m_layout = WaveLayout{};
        return kWavBadFile;
    }
    m_notify = std::move(notify);
    m_position = m_playBase = 0;
    m_state = State::Stopped;
    return kWavOk;
}

uint32_t CWav::BytesToMs(uint64_t bytes) const
{
    const uint32_t rate = m_layout.format.ByteRate();
    // The rate is 0 while the layout is empty. At 176400 bytes per second, 88200 bytes give 500
    // ms; results too large for 32 bits are capped.
    return rate == 0 ? 0 : static_cast<uint32_t>(std::min<uint64_t>(bytes * 1000 / rate, UINT32_MAX));
}

uint64_t CWav::PositionBytes() const
{
    // While playing or paused, the position is what the device has played since m_playBase, not
    // what the feeder has read ahead.
    if (m_state == State::Playing || m_state == State::Paused)
        return std::min(m_layout.dataSize, m_playBase + (m_wave ? m_wave->GetPlayedBytes() : 0));
    return m_position;
}

uint32_t CWav::GetLength()
{
    std::lock_guard lock(m_mutex);
    return m_state == State::Closed ? 0 : BytesToMs(m_layout.dataSize);
}

uint32_t CWav::GetPosition()
{
    std::lock_guard lock(m_mutex);
    return m_state == State::Closed ? 0 : BytesToMs(PositionBytes());
}

uint32_t CWav::Play()
{
    std::lock_guard lock(m_mutex);
    switch (m_state) {
    case State::Closed: return kWavNotOpen;
    case State::Playing: return kWavOk;
    // The feeder is still alive while paused, so resuming only restarts the device.
    case State::Paused:
        m_wave->Restart();
        m_state = State::Playing;
        return kWavOk;
    case State::Stopped: break;
    }
    // Created on the first Play and kept until Close, as the format cannot change while the file
    // is open.
    if (!m_wave) {
        m_wave = std::make_unique<CWavePlay>();
        const WaveFormat& f = m_layout.format;
        m_wave->SetFormat(f.sampleRate, f.bitsPerSample, f.channels);
    }
    if (!m_wave->IsOpen())
        return kWavNoDevice;
    // Assigning a new thread to a joinable std::thread would end the program, so the finished one
    // is joined first.
    if (m_feeder.joinable())
        m_feeder.join();  // a feeder that reached the end on its own
    if (m_position >= m_layout.dataSize)
        m_position = m_layout.dataSize;
    m_wave->Reset();
    m_playBase = m_position;
    // Must be cleared before the thread starts, or the new feeder would leave at once. With the
    // position at the end of the data, the feeder has nothing to read but still notifies.
    m_stopFeeding = false;
    m_state = State::Playing;
    m_feeder = std::thread([this, from = m_position] { Feed(from); });
    return kWavOk;
}

void CWav::Feed(uint64_t from)
{
    std::vector<uint8_t> chunk(CWavePlay::kBufferSize);
    // Handed to Write and Flush as well, so that they can ask for a stop too.
    const auto stop = [this] { return m_stopFeeding.load(); };
    uint64_t at = from;
    WavePlayResult w = WavePlayResult::Ok;
    while (at < m_layout.dataSize && !stop()) {
        const std::size_t want = static_cast<std::size_t>(std::min<uint64_t>(chunk.size(), m_layout.dataSize - at));
        std::size_t got = 0;
        try {
            m_file.Seek(m_layout.dataOffset + at, CFile64::begin);
            got = m_file.Read(chunk.data(), want);
        } catch (const CFileException&) {
            got = 0;
        }
        // A failed read is treated like the end of the data: w stays Ok, and what was written so
        // far is played out.
        if (got == 0)
            break;
        at += got;
        w = m_wave->Write(chunk.data(), got, stop);
        if (w != WavePlayResult::Ok)
            break;
    }
    if (w == WavePlayResult::Ok && !stop())
        w = m_wave->Flush(stop);
    // Until the device has played the end (or stopped handing buffers back).
    int lastFree = -1;
    auto since = std::chrono::steady_clock::now();
    while (w == WavePlayResult::Ok && !stop() && !m_wave->AllPlayed()) {
        const int free = m_wave->GetFreeBuffers();
        if (free != lastFree || m_wave->IsPaused()) {
            lastFree = free;
            since = std::chrono::steady_clock::now();
        } else if (std::chrono::steady_clock::now() - since > std::chrono::milliseconds(CWavePlay::kStallMs)) {
            w = WavePlayResult::Stalled;
            break;
        }
        m_wave->WaitForDone(50);
    }
    if (stop())
        return;
    Notify notify;
    {
        std::lock_guard lock(m_mutex);
        // Asked again under the lock, since Stop may have come in after the check above. Stop has
        // then already set the position and the state.
        if (m_stopFeeding.load())
            return;
        // After a device failure the position is what was really played; after a normal end it is
        // the end of the bytes read.
        m_position = PositionBytes();
        if (w == WavePlayResult::Ok)
            m_position = at;
        m_wave->Reset();
        m_state = State::Stopped;
        // Copied under the lock and called after its release: a callback that asks for GetPosition
        // would otherwise lock m_mutex twice.
        notify = m_notify;
    }
    if (w == WavePlayResult::Ok && notify)
        notify();
}

void CWav::StopFeeder()
{
    // Called under m_mutex; the feeder takes it only after asking m_stopFeeding.
    m_stopFeeding = true;
    // The flag is set before the wake, so a feeder roused from its wait finds it set.
    if (m_wave)
        m_wave->Wake();
}

uint32_t CWav::Stop()
{
    std::thread feeder;
    {
        std::lock_guard lock(m_mutex);
        if (m_state == State::Closed)
            return kWavNotOpen;
        if (m_state == State::Playing || m_state == State::Paused) {
            // Taken before the state changes and the device is reset, because PositionBytes
            // depends on both.
            m_position = PositionBytes();
            StopFeeder();
            m_state = State::Stopped;
        }
        // The thread is moved out and joined without the lock, since the feeder may itself be
        // waiting for m_mutex near its end.
        feeder = std::move(m_feeder);
    }
    if (feeder.joinable())
        feeder.join();
    std::lock_guard lock(m_mutex);
    if (m_wave)
        m_wave->Reset();
    return kWavOk;
}

uint32_t CWav::Pause()
{
    std::lock_guard lock(m_mutex);
    if (m_state == State::Closed)
        return kWavNotOpen;
    if (m_state == State::Playing) {
        m_wave->Pause();
        m_state = State::Paused;
    }
    return kWavOk;
}

uint32_t CWav::Seek(uint32_t ms)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_state == State::Closed)
            return kWavNotOpen;
        if (ms > BytesToMs(m_layout.dataSize))
            return kWavOutOfRange;
    }
    Stop();
    std::lock_guard lock(m_mutex);
    const WaveFormat& f = m_layout.format;
    const uint64_t align = std::max<uint64_t>(1, f.BlockAlign());
    // Rounded down to a whole sample frame, or the channels and bytes would be read out of step.
    // At 44100 bytes per second and 4 bytes a frame, 15 ms give 661, then 660.
    m_position = std::min(m_layout.dataSize, uint64_t{ms} * f.ByteRate() / 1000 / align * align);
    return kWavOk;
}

uint32_t CWav::Close()
{
    if (!IsOpen())
        return kWavOk;
    Stop();
    std::lock_guard lock(m_mutex);
    m_wave.reset();
    m_file.Abort();
    m_layout = WaveLayout{};
    m_state = State::Closed;
    m_position = m_playBase = 0;
    return kWavOk;
}

}  // namespace recordings
