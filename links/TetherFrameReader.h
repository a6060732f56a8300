#pragma once
// Cuts the third-generation cable's replies into frames: a little-endian u32
// command code, a u32 payload length, the payload. A header whose payload
// does not fit the caller's room stays pending until a read with room takes
// it; answers to version probes are passed over.
#include <cstdint>

// Where the frames come from and what the reader may ask of the cable.
class TetherFrameSource {
public:
    virtual ~TetherFrameSource() = default;
    // Exactly length bytes, or a pipe result (UsbPipeTimeout, ...).
    virtual int ReadExact(void* data, int length) = 0;
    // Empties the receive ring.
    virtual void PurgeInput() = 0;
    // Asks the cable for its version, to see whether it still answers.
    virtual void SendProbe() = 0;
};

class TetherFrameReader {
public:
    // The next frame's payload into buffer (at most room bytes): TetherOk,
    // TetherTooSmall (length and code tell of the waiting frame), or the
    // failing pipe result as a Tether* result.
    int ReadFrame(TetherFrameSource& source, void* buffer, uint32_t room, uint32_t* length, uint32_t* code);
    // The next frame that is no answer to a probe, which must carry
    // expected: TetherOk, TetherWrongCode, or why none came. A time-out is
    // followed by one probe before it counts.
    int Receive(TetherFrameSource& source, uint32_t expected, void* buffer, uint32_t room, uint32_t* length);
    // A version query of our own went out: its answer is the caller's.
    void ExpectVersionReply() { m_versionPending = true; }
    // Forgets a pending header (after a purge).
    void ForgetHeader() { m_headerPending = false; }
    void Reset() { *this = TetherFrameReader(); }

private:
    bool m_headerPending = false;
    uint32_t m_pendingCode = 0;
    uint32_t m_pendingLength = 0;
    bool m_versionPending = false;
};
