/*
 * Turns driver calls into command frames on the write pipe and gets replies through m_frames,
 * which calls back into this object for bytes, purges and probes. Open does a handshake: pipes,
 * open command, version query, then a port check that depends on the firmware text received. The
 * setters only send and wait for no answer. The driver has no lock of its own, so callers must
 * keep Read and Purge from overlapping, as both change the pending header.
 */
#include "links/TetherDriver.h"

#include <algorithm>
#include <cstring>

#include "common/TextHelpers.h"

namespace {

// Low byte first whatever the host's byte order: 504 (0x1F8) becomes F8 01 00 00.
void PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

}  // namespace

// For 1000 bytes this gives payloads of 504 and 496, so frames of 512 and 504 bytes, each
// repeating the code. The loop tests at its end: length 0 still yields one bare header, and
// exactly 504 yields one frame with no empty one after it.
std::vector<std::string> BuildTetherFrames(uint32_t code, const void* payload, size_t length) {
    std::vector<std::string> frames;
    const auto* p = static_cast<const char*>(payload);
    size_t at = 0;
    do {
        const size_t piece = std::min(length - at, kTetherMaxPayload);
        std::string frame;
        frame.reserve(kTetherHeaderBytes + piece);
        PutU32(frame, code);
        PutU32(frame, static_cast<uint32_t>(piece));
        if (piece > 0) frame.append(p + at, piece);
        frames.push_back(std::move(frame));
        at += piece;
    } while (at < length);
    return frames;
}

// Without a comma the whole reply is firmware and hardware becomes empty. Only the first comma
// splits, and either output may be null.
void SplitTetherVersion(const std::string& reply, std::string* firmware, std::string* hardware) {
    const size_t comma = reply.find(',');
    if (firmware != nullptr) *firmware = reply.substr(0, comma);
    if (hardware != nullptr) *hardware = comma == std::string::npos ? std::string() : reply.substr(comma + 1);
}

// "1.2.9" and "0.9.1" give true, "1.3.0" and "2.0.0" false. The third number must parse but does
// not affect the result; text of another shape gives false, so Open then skips the port check.
bool TetherFirmwareNeedsHighSpeed(const std::string& firmware) {
    std::vector<std::string> parts;
    if (SplitString(parts, firmware, '.') != 3) return false;
    int v[3];
    for (int i = 0; i < 3; ++i)
        if (!ParseInt(v[i], parts[static_cast<size_t>(i)])) return false;
    return v[0] <= 0 || (v[0] == 1 && v[1] < 3);
}

TetherDriver::TetherDriver(platform::UsbBulkBus& bus, size_t ringCapacity) : m_pipe(bus, ringCapacity) {}

TetherDriver::~TetherDriver() { Close(); }

// Stops at the first frame the pipe refuses; frames before it have already gone out. Any pipe
// error, a time-out included, comes back as TetherFailure.
int TetherDriver::SendCommand(uint32_t code, const void* payload, size_t length) {
    for (const std::string& frame : BuildTetherFrames(code, payload, length))
        if (m_pipe.Write(frame.data(), static_cast<int>(frame.size())) != UsbPipeOk) return TetherFailure;
    return TetherOk;
}

int TetherDriver::SendU16(uint32_t code, uint16_t value) {
    const uint8_t payload[2] = {static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>(value >> 8)};
    return SendCommand(code, payload, sizeof payload);
}

int TetherDriver::SendVersionQuery() {
    const int r = SendCommand(TetherCmdVersion, nullptr, 0);
    // This mark sets a query apart from SendProbe, which sends the same command: without it
    // Receive would drop the answer and Open would never see it.
    if (r == TetherOk) m_frames.ExpectVersionReply();
    return r;
}

int TetherDriver::Open(const platform::UsbPipeAddress& address, int index) {
    Close();
    m_problem = CableProblem::NotFound;
    if (!m_pipe.Open(address, index)) {
        m_problem = ProblemOf(m_pipe.LastOpenFailure());
        return TetherFailure;
    }
    // Set ahead of the handshake so that a failure in any of its steps leaves this reason; Close
    // does not touch m_problem.
    m_problem = CableProblem::Failed;
    int r = SendCommand(TetherCmdOpen, nullptr, 0);
    if (r == TetherOk) r = SendVersionQuery();
    char reply[kTetherVersionReplyBytes];
    uint32_t length = 0;
    if (r == TetherOk) r = m_frames.Receive(*this, TetherCmdVersion, reply, sizeof reply, &length);
    if (r != TetherOk) {
        Close();
        return r;
    }
    SplitTetherVersion(std::string(reply, length), &m_firmware, &m_hardware);
    if (TetherFirmwareNeedsHighSpeed(m_firmware) && !m_pipe.CheckHighSpeedPort(address, index)) {
        Close();
        m_problem = CableProblem::NeedsHighSpeed;
        return TetherFailure;
    }
    m_problem = CableProblem::None;
    return TetherOk;
}

void TetherDriver::Close() {
    if (!m_pipe.IsOpen()) return;
    // Has to go out while the pipe is open. Its result is ignored, so an unplugged cable still
    // gets its pipes closed and its frame state reset.
    SendCommand(TetherCmdClose, nullptr, 0);
    m_pipe.Close();
    m_frames.Reset();
}

int TetherDriver::Write(const void* data, size_t length) {
    if (!m_pipe.IsOpen()) return TetherFailure;
    return SendCommand(TetherCmdData, data, length);
}

int TetherDriver::Read(void* buffer, uint16_t* length) {
    if (length == nullptr) return TetherFailure;
    uint32_t got = 0;
    // The room goes in and the frame's length comes out through the same variable, so callers must
    // set it before every call. Accepted lengths end at 65535, so the cast back loses nothing.
    const int r = m_frames.Receive(*this, TetherCmdData, buffer, *length, &got);
    *length = static_cast<uint16_t>(got);
    return r;
}

int TetherDriver::Purge() {
    // The payload of a pending header is thrown away with the ring; if the header stayed, the next
    // frame's bytes would be taken for that payload.
    m_frames.ForgetHeader();
    return m_pipe.Purge() ? TetherOk : TetherFailure;
}

int TetherDriver::SetBaudRate(uint32_t baud) {
    uint8_t payload[4];
    for (int i = 0; i < 4; ++i) payload[i] = static_cast<uint8_t>((baud >> (8 * i)) & 0xFF);
    return SendCommand(TetherCmdBaudRate, payload, sizeof payload);
}

int TetherDriver::SetTxSize(uint16_t size) { return SendU16(TetherCmdTxSize, size); }

int TetherDriver::SetHighSpeedMode(bool on) { return SendU16(TetherCmdHighSpeed, on ? 1 : 0); }

int TetherDriver::SetOption9(bool on) { return SendU16(TetherCmdOption9, on ? 1 : 0); }

int TetherDriver::SetOption11(uint16_t value) { return SendU16(TetherCmdOption11, value); }

int TetherDriver::SetOption15(uint16_t value) { return SendU16(TetherCmdOption15, value); }

int TetherDriver::SetReadTimeout(uint32_t ms) {
    // Receive waits once, probes, then waits again, so on a silent cable 500 becomes two waits of
    // 250.
    m_pipe.SetReadTimeout(ms / 2);
    return TetherOk;
}

int TetherDriver::SetWriteTimeout(uint32_t ms) {
    m_pipe.SetWriteTimeout(ms);
    return TetherOk;
}

TetherDriver& GlobalTetherDriver() {
    static TetherDriver driver;
    return driver;
}
