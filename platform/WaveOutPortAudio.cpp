// The system's wave-out device on PortAudio: a callback stream pulls from our
// queue and fills with silence whatever the queue cannot give. Once the queue
// has given nothing for a while the stream ends, so that an idle or paused
// device does not fill silence for ever (on a device that does not pace, that
// spins a core); the next Write or Restart starts it again.
#include <portaudio.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <utility>

#include "platform/SoundLibraryMessages.h"
#include "platform/WaveOut.h"
#include "platform/WaveQueue.h"

namespace platform {

namespace {

// PortAudio is started once per process user and ended with the last one.
std::mutex g_paMutex;
int g_paUsers = 0;

bool AcquirePortAudio(std::string& error)
{
    std::lock_guard lock(g_paMutex);
    if (g_paUsers == 0) {
        SilenceSoundLibraryMessages();
        const PaError e = Pa_Initialize();
        if (e != paNoError) {
            error = Pa_GetErrorText(e);
            return false;
        }
    }
    ++g_paUsers;
    return true;
}

void ReleasePortAudio()
{
    std::lock_guard lock(g_paMutex);
    if (g_paUsers > 0 && --g_paUsers == 0)
        Pa_Terminate();
}

class WaveOutPortAudio : public WaveOut {
public:
    ~WaveOutPortAudio() override { Close(); }

    WaveOutResult Open(const PcmFormat& format, std::size_t slots, std::size_t slotBytes, DoneCallback done) override
    {
        Close();
        std::lock_guard control(m_controlMutex);
        std::lock_guard lock(m_mutex);
        m_lastError.clear();
        if (!format.IsSupported() || slots == 0 || slotBytes == 0) {
            m_lastError = "format not supported";
            return WaveOutResult::BadFormat;
        }
        if (!AcquirePortAudio(m_lastError))
            return WaveOutResult::NoDevice;
        const PaDeviceIndex device = Pa_GetDefaultOutputDevice();
        if (device == paNoDevice) {
            m_lastError = "no default output device";
            ReleasePortAudio();
            return WaveOutResult::NoDevice;
        }
        m_queue.Configure(slots, slotBytes, std::move(done));
        m_format = format;
        PaStreamParameters out{};
        out.device = device;
        out.channelCount = format.channels;
        out.sampleFormat = format.bitsPerSample == 8 ? paUInt8 : paInt16;
        if (const PaDeviceInfo* info = Pa_GetDeviceInfo(device))
            out.suggestedLatency = info->defaultHighOutputLatency;
        PaError e = Pa_OpenStream(&m_stream, nullptr, &out, format.sampleRate, paFramesPerBufferUnspecified,
                                  paNoFlag, &WaveOutPortAudio::Callback, this);
        if (e == paNoError) {
            // Silence for as long as the stream's latency, at least 100 ms,
            // before it ends: a stream that ends drops what the library still
            // holds of its last buffers.
            const PaStreamInfo* info = Pa_GetStreamInfo(m_stream);
            const double latency = std::max(info ? info->outputLatency : 0.0, 0.1);
            m_tailFrames = static_cast<unsigned long>(latency * format.sampleRate);
            m_silentFrames = 0;
            e = Pa_StartStream(m_stream);
            if (e != paNoError) {
                Pa_CloseStream(m_stream);
                m_stream = nullptr;
            }
        }
        if (e != paNoError) {
            m_stream = nullptr;
            m_lastError = Pa_GetErrorText(e);
            ReleasePortAudio();
            return e == paSampleFormatNotSupported || e == paInvalidSampleRate || e == paInvalidChannelCount
                       ? WaveOutResult::BadFormat
                       : WaveOutResult::NoDevice;
        }
        return WaveOutResult::Ok;
    }

    WaveOutResult Write(std::span<const uint8_t> buffer) override
    {
        if (!IsOpen())
            return WaveOutResult::NotOpen;
        const WaveOutResult result = m_queue.Push(buffer);
        if (result == WaveOutResult::Ok)
            WakeUp();
        return result;
    }

    void Pause() override { m_queue.SetPaused(true); }
    void Restart() override
    {
        m_queue.SetPaused(false);
        WakeUp();
    }
    void Reset() override
    {
        if (IsOpen())
            m_queue.Drop();
    }

    void Close() override
    {
        std::lock_guard control(m_controlMutex);
        PaStream* stream = nullptr;
        {
            std::lock_guard lock(m_mutex);
            stream = std::exchange(m_stream, nullptr);
        }
        if (!stream)
            return;
        Pa_AbortStream(stream);
        Pa_CloseStream(stream);
        ReleasePortAudio();
        m_queue.Drop();
    }

    bool IsOpen() const override
    {
        std::lock_guard lock(m_mutex);
        return m_stream != nullptr;
    }
    uint64_t PlayedBytes() const override { return m_queue.PlayedBytes(); }
    std::string LastError() const override
    {
        std::lock_guard lock(m_mutex);
        return m_lastError;
    }

private:
    // Starts a stream that ended for want of audio, once there is some.
    void WakeUp()
    {
        std::lock_guard control(m_controlMutex);
        PaStream* stream = nullptr;
        {
            std::lock_guard lock(m_mutex);
            stream = m_stream;
        }
        if (!stream || !m_queue.TakeWakeUp())
            return;
        // A stream that completed must be stopped before it starts again.
        Pa_StopStream(stream);
        m_silentFrames = 0;
        const PaError e = Pa_StartStream(stream);
        if (e != paNoError) {
            m_queue.MarkIdle();
            std::lock_guard lock(m_mutex);
            m_lastError = Pa_GetErrorText(e);
        }
    }

    static int Callback(const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
                        PaStreamCallbackFlags, void* user)
    {
        auto* self = static_cast<WaveOutPortAudio*>(user);
        auto* dst = static_cast<uint8_t*>(output);
        const std::size_t want = frames * self->m_format.BlockAlign();
        const std::size_t got = self->m_queue.Pull(dst, want);
        // Silence: the midpoint for unsigned 8-bit samples, zero for 16-bit.
        std::memset(dst + got, self->m_format.bitsPerSample == 8 ? 0x80 : 0, want - got);
        if (got > 0) {
            self->m_silentFrames = 0;
            return paContinue;
        }
        self->m_silentFrames += frames;
        return self->m_silentFrames >= self->m_tailFrames && self->m_queue.GoIdle() ? paComplete : paContinue;
    }

    // Serialises starting, stopping and closing the stream.
    std::mutex m_controlMutex;
    mutable std::mutex m_mutex;
    WaveQueue m_queue;
    PcmFormat m_format;
    PaStream* m_stream = nullptr;
    std::string m_lastError;
    unsigned long m_tailFrames = 0;
    // Silence played since the queue last gave something; the callback's own.
    unsigned long m_silentFrames = 0;
};

}  // namespace

std::unique_ptr<WaveOut> CreateSystemWaveOut() { return std::make_unique<WaveOutPortAudio>(); }

}  // namespace platform
