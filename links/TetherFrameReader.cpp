/*
 * Reads a frame in two steps, header then payload, and remembers the header between calls so that
 * a caller can learn the length first and come back with room. Receive builds on ReadFrame: it
 * drops stray version answers, probes a silent cable once and checks the command code. The state
 * follows the byte stream, so calls must not overlap.
 */
#include "links/TetherFrameReader.h"

#include <vector>

#include "links/TetherDriver.h"

namespace {

uint32_t GetU32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

int FromPipe(int r) {
    switch (r) {
        case UsbPipeOk: return TetherOk;
        case UsbPipeTimeout: return TetherTimeout;
        case UsbPipeOverflow: return TetherOverflow;
        // Kept apart from a time-out so that Receive can return at once, without sending a probe
        // and waiting again.
        case UsbPipeInterrupted: return UsbPipeInterrupted;
        default: return TetherFailure;
    }
}

}  // namespace

int TetherFrameReader::ReadFrame(TetherFrameSource& source, void* buffer, uint32_t room, uint32_t* length,
                                 uint32_t* code) {
    if (!m_headerPending) {
        uint8_t header[kTetherHeaderBytes];
        const int r = FromPipe(source.ReadExact(header, static_cast<int>(sizeof header)));
        if (r != TetherOk) return r;
        m_pendingCode = GetU32(header);
        m_pendingLength = GetU32(header + 4);
        // This limit also bounds the cast to int below and the scratch buffer in Receive.
        if (m_pendingLength > kTetherMaxReplyLength) {
            // Garbage where a header should be: what follows cannot be framed.
            source.PurgeInput();
            m_headerPending = false;
            return TetherFailure;
        }
        m_headerPending = true;
    }
    *code = m_pendingCode;
    *length = m_pendingLength;
    // The header stays pending: a call with room 0 on a 20-byte frame reports 20, and the next
    // with room 100 goes straight to the payload.
    if (m_pendingLength > room) return TetherTooSmall;
    const int r = FromPipe(source.ReadExact(buffer, static_cast<int>(m_pendingLength)));
    // The header is still pending here too, so after a time-out the next call asks for the payload
    // again instead of reading it as a header.
    if (r != TetherOk) return r;
    m_headerPending = false;
    return TetherOk;
}

int TetherFrameReader::Receive(TetherFrameSource& source, uint32_t expected, void* buffer, uint32_t room,
                               uint32_t* length) {
    bool probed = false;
    for (;;) {
        uint32_t code = 0;
        int r = ReadFrame(source, buffer, room, length, &code);
        if (r == UsbPipeInterrupted) return TetherTimeout;
        if ((r == TetherOk || r == TetherTooSmall) && code == TetherCmdVersion) {
            if (m_versionPending) {
                // Falls through to the code check. If the query's answer was slow and a probe
                // followed, the first answer serves the query and the second is dropped later.
                m_versionPending = false;
            } else {
                // The answer to an earlier probe.
                if (r == TetherTooSmall) {
                    // A peek has no room for the version text, yet it must be taken out or it
                    // would block the data frames behind it.
                    std::vector<uint8_t> scratch(*length);
                    uint32_t dropped = 0;
                    r = ReadFrame(source, scratch.data(), *length, &dropped, &code);
                    if (r != TetherOk) return r == UsbPipeInterrupted ? TetherTimeout : r;
                }
                continue;
            }
        }
        if (r == TetherTimeout && !probed) {
            probed = true;
            source.SendProbe();
            continue;
        }
        if (r != TetherOk) return r;
        return code == expected ? TetherOk : TetherWrongCode;
    }
}
