// Link session: received bytes to lines and blocks, and the dispatch of
// each line to the device families.
#include <algorithm>
#include <vector>

#include "language/ids.h"
#include "platform/Clock.h"
#include "platform/Format.h"
#include "platform/StringTable.h"
#include "recorder/app/LinkSession.h"
#include "recorder/app/LinkTimeouts.h"
#include "recorder/app/MainWindowTimers.h"
#include "recorder/dialect/CommandLineRules.h"

namespace recorder {

namespace {

// The most one notification reads; what is left is notified again.
constexpr long kMaxLineChunk = 65536;
// Two block buffers of 256 pages of 528 bytes; one notification fills at
// most one of them.
constexpr long kBlockBufferBytes = 256 * 528;

// Searched for anywhere in a line, so text before or after it does not matter.
constexpr const char* kBusyLine = "$V2,MSG,BUSY";

}  // namespace

void LinkSession::OnSerialNotify(unsigned msg, int channel, long bytes) {
    // A notification may arrive after closing has begun, so it is dropped before anything is read.
    if (m_ShutDown || !IsLinkOpen()) return;
    if (msg == WM_SERIAL_RXCHAR) OnLinkData(channel, bytes);
}

// Channel 2 bypasses lines and blocks and goes straight to the current family. On other channels
// the block side's mode decides whether bytes become lines or go to a transfer. The result is 0
// only for an empty count outside channel 2.
long LinkSession::OnLinkData(int channel, long count) {
    DeviceFamily* family = m_Families.ForKind(m_DeviceKind);
    if ((channel & 0xFF) == 2) {
        // A negative count becomes 0 and reads nothing; a large one is cut to 256 * 528 = 135168
        // bytes.
        std::vector<char> data(static_cast<size_t>(std::clamp(count, 0L, kBlockBufferBytes)));
        const int n = data.empty() ? 0 : m_Serial.ReadChannel(2, data.data(), static_cast<unsigned>(data.size()));
        if (family && n > 0) family->OnChannelData(m_DeviceKind, 2, data.data(), static_cast<size_t>(n));
        return 1;
    }
    if (count <= 0) return 0;

    if (!m_Blocks || m_Blocks->IsLineMode()) {
        if (ReadLineBytes(std::min(count, kMaxLineChunk)) <= 0) return 1;
        const bool recognised = DispatchWaitingLines();
        // Also reached when the bytes completed no line. The kind and the link are looked at after
        // dispatch, because a handler may have changed the one or closed the other.
        if (!recognised && !m_SessionEstablished && m_Families.Traits(m_DeviceKind).sendsContinueByte && IsLinkOpen())
            SendByte('c');
        return 1;
    }

    // Block mode: the bytes belong to a transfer, or to nobody.
    std::vector<char> data(static_cast<size_t>(std::min(count, kBlockBufferBytes)));
    const int n = m_Serial.Read(data.data(), static_cast<unsigned>(data.size()));
    if (n <= 0) return 1;
    if (!m_Blocks->OnBlockBytes(reinterpret_cast<const uint8_t*>(data.data()), static_cast<size_t>(n)))
        LogText(" " + platform::StrPrintf(platform::LoadFormatString(ids::IDS_BLOCK_DATA_DROPPED, "%u", "%u").c_str(),
                                          static_cast<unsigned>(n)) + "\r\n");
    return 1;
}

// The family sees the raw bytes before they are cut into lines, including those the assembler then
// drops and reports here.
int LinkSession::ReadLineBytes(long max) {
    std::vector<char> data(static_cast<size_t>(max));
    const int n = data.empty() ? 0 : m_Serial.Read(data.data(), static_cast<unsigned>(data.size()));
    if (n <= 0) return 0;
    if (DeviceFamily* family = m_Families.ForKind(m_DeviceKind))
        family->OnLineBytes(m_DeviceKind, data.data(), static_cast<size_t>(n));
    const size_t dropped = m_Lines.Append(data.data(), static_cast<size_t>(n));
    if (dropped > 0)
        LogText(" " + platform::StrPrintf(platform::LoadFormatString(ids::IDS_LINE_DROPPED, "%u", "%u").c_str(),
                                          static_cast<unsigned>(dropped)) + "\r\n");
    return n;
}

// Lines are taken one at a time because a handler may send a command, which can add to or trim the
// buffer. The |= still dispatches every line after one was recognised; a short-circuiting || would
// skip them.
bool LinkSession::DispatchWaitingLines() {
    bool recognised = false;
    std::string line;
    while (m_Lines.TakeLine(line)) recognised |= DispatchReply(line);
    return recognised;
}

bool LinkSession::DispatchReceivedLines() {
    if (!IsLinkOpen() || (m_Blocks && !m_Blocks->IsLineMode())) return false;
    // A link whose read goes to the device is read only when it says it has bytes.
    if (m_Serial.ReadNeverWaits()) ReadLineBytes(kMaxLineChunk);
    // While a line is being handled, the new ones are left to the loop already running, so replies
    // are not handled inside one another.
    return !m_Dispatching && DispatchWaitingLines();
}

bool LinkSession::DispatchReply(const std::string& line) {
    // The former value is restored, not false, so a nested call does not lift the guard while the
    // outer line is still being handled.
    const bool outer = m_Dispatching;
    m_Dispatching = true;
    const bool result = HandleReply(line);
    m_Dispatching = outer;
    return result;
}

// A kind that takes every line is asked first, then the route table, then RouteUnmatchedReply. A
// routed line counts as recognised whatever its handler does.
bool LinkSession::HandleReply(const std::string& line) {
    KillReplyAndPingTimers();

    m_CurrentReply = line;
    if (IsEchoedReply(line) && !m_ReplyEchoSuppressed) LogText(">> " + m_Families.MaskForLog(MaskSecrets(line)) + "\r\n");

    bool result = true;
    DeviceFamily* current = m_Families.ForKind(m_DeviceKind);
    DeviceFamily* owner = nullptr;
    const FamilyRoute* route = nullptr;
    if (current && current->Traits(m_DeviceKind).takesEveryLine) {
        result = current->OnLine(m_DeviceKind, line) != 0;
        if (!result) StartPingTimer();
    } else if (m_Families.FindRoute(line, owner, route)) {
        // Text before the reply's talker (line noise) does not shift its fields.
        const size_t at = line.find(route->text);
        // If the route's text starts at index 2, the two characters before it are removed.
        if (at > 0) m_CurrentReply.erase(0, at);
        // The handler gets a copy, since a command it sends clears m_CurrentReply.
        const std::string routed = m_CurrentReply;
        owner->OnRoute(*route, routed);
    } else {
        result = RouteUnmatchedReply(line);
    }

    // Empty here usually means a handler sent a command; a ping now would purge the link and could
    // destroy its reply.
    if (!m_CurrentReply.empty()) ResumePolling();
    m_CurrentReply.clear();
    // An unrecognised line is no proof of a working speed, so it leaves the search count and the
    // waiting time alone.
    if (result) NoteReplyTime();
    return result;
}

// Took is 0 when no timed command was waiting, which counts as prompt. The step count starts again
// in every case.
void LinkSession::NoteReplyTime() {
    const uint64_t sent = m_FirstUnansweredMs;
    m_FirstUnansweredMs = 0;
    m_StepsKeepingSpeed = 0;
    const int32_t usual = m_DefaultLinkTimeouts[TimeoutReply];
    const int32_t most = std::max(kMaxBackoffReplyMs, usual);
    const uint64_t took = sent == 0 ? 0 : platform::NowMs() - sent;
    // A prompt reply, or a recorder that turned up after a longer search.
    if (took <= static_cast<uint64_t>(usual) || took > static_cast<uint64_t>(most)) return;
    int32_t& current = m_LinkTimeouts[TimeoutReply];
    if (took > static_cast<uint64_t>(current)) {
        // With a usual and current time-out of 1000 ms, a reply after 1500 ms gives max(2000,
        // 2500) = 2500 ms. One after 3500 ms would give 4500 and is held to 4000; one after 5000
        // ms was already ignored above.
        m_ReplyBackoffMs = std::min(most, std::max(2 * current, static_cast<int32_t>(took) + usual));
        current = m_ReplyBackoffMs;
    }
    if (m_LateReplyLogged) return;
    m_LateReplyLogged = true;
    LogText(" " +
            platform::StrPrintf(platform::LoadFormatString(ids::IDS_RECORDER_ANSWERS_LATE, "%d",
                                                           "The recorder answers late: replies are waited for %d ms.")
                                    .c_str(),
                                static_cast<int>(current)) +
            "\r\n");
}

bool LinkSession::RouteUnmatchedReply(const std::string& line) {
    if (DeviceFamily* family = m_Families.ForKind(m_DeviceKind)) {
        const KindTraits traits = family->Traits(m_DeviceKind);
        // Such a family has the last word: if it declines the line, no other family is asked.
        if (traits.takesUnmatchedLines) {
            // The handler runs before the family gets the same line, and an unset one is skipped
            // because calling an empty std::function throws.
            if (traits.busyLineStopsRecording && line.find(kBusyLine) != std::string::npos && m_BusyLineHandler)
                m_BusyLineHandler();
            const int taken = family->OnLine(m_DeviceKind, line);
            if (taken == 0) StartPingTimer();
            return taken != 0;
        }
    }
    // The first family to recognise the line ends the search, so the order of the set decides
    // between two that would. If none does, the ping timer keeps the search for a device going.
    for (const auto& family : m_Families.All())
        if (family->Recognise(line)) return true;
    StartPingTimer();
    return false;
}

}  // namespace recorder
