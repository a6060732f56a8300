#pragma once
// Sound output of PCM buffers, in the order written. A buffer written is
// copied into the device's own queue; once it has been played (or dropped by
// Reset or Close) the done callback runs with its byte count, on whatever
// thread the device uses, so the callback must be quick and must not call
// back into the device.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace platform {

struct PcmFormat {
    uint32_t sampleRate = 44100;
    uint16_t bitsPerSample = 16;  // 8 (unsigned) or 16 (signed little-endian)
    uint16_t channels = 2;

    uint16_t BlockAlign() const { return static_cast<uint16_t>(bitsPerSample * channels / 8); }
    uint32_t ByteRate() const { return sampleRate * BlockAlign(); }
    bool IsSupported() const {
        return sampleRate > 0 && (bitsPerSample == 8 || bitsPerSample == 16) && (channels == 1 || channels == 2);
    }
};

enum class WaveOutResult : int32_t {
    Ok = 0,
    NoDevice,     // no output device on this machine, or it refused to start
    BadFormat,    // a format the device cannot play
    NotOpen,
    QueueFull,    // every slot of the queue holds a buffer not yet played
    BadBuffer,    // empty, or larger than a slot
};

const char* WaveOutResultName(WaveOutResult result);

class WaveOut {
public:
    // bytes: the buffer's size; played: false when Reset or Close dropped it.
    using DoneCallback = std::function<void(std::size_t bytes, bool played)>;

    virtual ~WaveOut() = default;

    // Opens the device for this format with a queue of slots buffers of up to
    // slotBytes each; playing starts with the first buffer written.
    virtual WaveOutResult Open(const PcmFormat& format, std::size_t slots, std::size_t slotBytes,
                               DoneCallback done) = 0;
    virtual WaveOutResult Write(std::span<const uint8_t> buffer) = 0;
    // Holds the output where it is (silence meanwhile) until Restart.
    virtual void Pause() = 0;
    virtual void Restart() = 0;
    // Drops every queued buffer and ends a pause.
    virtual void Reset() = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // Bytes played since Open or the last Reset.
    virtual uint64_t PlayedBytes() const = 0;
    // Why the last Open failed, for a log or a message.
    virtual std::string LastError() const = 0;
};

// The machine's default output device.
std::unique_ptr<WaveOut> CreateSystemWaveOut();

// What the players use: the system device unless a test installed another maker.
using WaveOutFactory = std::function<std::unique_ptr<WaveOut>()>;
std::unique_ptr<WaveOut> CreateWaveOut();
// An empty factory goes back to the system device.
void SetWaveOutFactory(WaveOutFactory factory);

}  // namespace platform
