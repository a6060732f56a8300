// Main window: received bytes to lines and blocks, and the reply dispatcher.
#include "recorder/app/Corvane2Dlg.h"

#include <algorithm>
#include <vector>

#include "platform/Format.h"
#include "platform/StringTable.h"
#include "platform/WxResources.h"
#include "recorder/dialect/CommandLineRules.h"
#include "recorder/app/MainWindowTimers.h"
#include "recorder/app/ReplyLineAssembler.h"
#include "recorder/dialect/ReplyRoutingTable.h"

using platform::ResString;

namespace {

constexpr int kIdsSnfConnected = 38057;
constexpr int kIdsPX1Connected = 38132;
constexpr int kIdsLineDropped = 39102;
constexpr int kIdsBlockDataDropped = 39103;

// The most one notification reads; what is left is notified again.
constexpr long kMaxLineChunk = 65536;
// Two block buffers of 256 pages of 528 bytes; one notification fills at
// most one of them.
constexpr long kBlockBufferBytes = 256 * 528;

bool Contains(const std::string& line, const char* part) { return line.find(part) != std::string::npos; }

}  // namespace

// A notification can still arrive after the window began to close or the link was shut, and is
// then dropped.
void CCorvane2Dlg::OnSerialNotify(unsigned msg, int channel, long bytes) {
    if (m_Destroyed || !IsLinkOpen()) return;
    if (msg == WM_SERIAL_RXCHAR) OnLinkData(channel, bytes);
}

// Reads what the link announced and sends it one of three ways: channel 2 to the SnF device, line
// mode to DispatchReply, block mode to OnBlockData. It returns 0 for an empty notification on the
// main channel and 1 otherwise, even if the read gave nothing.
long CCorvane2Dlg::OnLinkData(int channel, long count) {
    // The low byte alone names the channel, so 0x102 counts as channel 2 as well.
    if ((channel & 0xFF) == 2) {
        // The clamp turns a negative count into 0, which would otherwise become a huge size_t, and
        // caps the read at 256 * 528 = 135168 bytes.
        std::vector<char> data(static_cast<size_t>(std::clamp(count, 0L, kBlockBufferBytes)));
        const int n = data.empty() ? 0 : m_Serial.ReadChannel(2, data.data(), static_cast<unsigned>(data.size()));
        // The bytes have been read from the channel by now; for any other device they are simply
        // discarded.
        if (m_DeviceKind == DeviceSnF && n > 0) {
            if (SnfExpectsBinaryData())
                PassRawToDeviceDialog(DeviceSnF, data.data(), static_cast<size_t>(n));
            else
                m_SnfUnexpectedData = true;
        }
        return 1;
    }
    // Keeps a zero or negative count away from the size_t casts below.
    if (count <= 0) return 0;

    if (m_ReceiveMode & ReceiveMode::LineMode) {
        // With 70000 bytes waiting, 65536 are read here and 4464 stay in the link.
        std::vector<char> data(static_cast<size_t>(std::min(count, kMaxLineChunk)));
        const int n = m_Serial.Read(data.data(), static_cast<unsigned>(data.size()));
        if (n <= 0) return 1;
        // This device gets the raw bytes before they are cut into lines; the same bytes then also
        // go through the line path.
        if (m_DeviceKind == DeviceV3C) PassRawToDeviceDialog(DeviceV3C, data.data(), static_cast<size_t>(n));
        // The buffer and overflow state are members, so that a line arriving in two reads can be
        // completed by the second. The return value counts the bytes that were thrown away, which
        // are reported in the log.
        const size_t dropped =
            recorder::ReplyLineAssembler::Append(m_LineBuffer, m_LineOverflow, data.data(), static_cast<size_t>(n));
        if (dropped > 0)
            LogText(" " + platform::StrPrintf(platform::LoadFormatString(kIdsLineDropped, "%u", "%u").c_str(),
                                              static_cast<unsigned>(dropped)) + "\r\n");
        // Collects whether any line was understood. The |= in the loop does not short-circuit, so
        // lines after a recognised one are still dispatched.
        bool recognised = false;
        std::string line;
        while (recorder::ReplyLineAssembler::TakeLine(m_LineBuffer, line)) recognised |= DispatchReply(line);
        // With no session and nothing understood, one 'c' is sent. The link is tested again
        // because a reply handler may have closed it in the loop above.
        if (!recognised && !m_SessionEstablished && m_DeviceKind != DeviceSnF && m_DeviceKind != DevicePX1 &&
            IsLinkOpen())
            SendByte('c');
        return 1;
    }

    // Block mode: the bytes belong to a transfer, or to nobody.
    std::vector<char> data(static_cast<size_t>(std::min(count, kBlockBufferBytes)));
    const int n = m_Serial.Read(data.data(), static_cast<unsigned>(data.size()));
    if (n <= 0) return 1;
    // Bytes go to the transfer code while a download or preview bit is set in the receive mode.
    // Otherwise their number is logged and the data dropped.
    if (m_ReceiveMode & (ReceiveMode::DownloadStates | ReceiveMode::Preview))
        OnBlockData(reinterpret_cast<const uint8_t*>(data.data()), static_cast<size_t>(n));
    else
        LogText(" " + platform::StrPrintf(platform::LoadFormatString(kIdsBlockDataDropped, "%u", "%u").c_str(),
                                          static_cast<unsigned>(n)) + "\r\n");
    return 1;
}

// Handles one complete line and tells OnLinkData whether it was recognised. The device kind
// decides first; only lines that are not for an SnF or PX1 device are looked up in the reply
// routing table.
bool CCorvane2Dlg::DispatchReply(const std::string& line) {
    auto& clock = platform::GetClock();
    // Any line shows that the other side is alive, so both waits end before the handler runs, and
    // a timer the handler starts is not killed afterwards.
    clock.KillTimer(this, TimerReply);
    clock.KillTimer(this, TimerPing);

    // The handlers take no text argument and read the line from this member. One that clears it
    // also prevents the ResumePolling call at the end.
    m_CurrentReply = line;
    // The text is masked before it reaches the log, while the handlers still see the full line.
    if (IsEchoedReply(line) && !m_ReplyEchoSuppressed) LogText(">> " + recorder::MaskSecrets(line) + "\r\n");

    bool result = true;
    if (m_DeviceKind == DeviceSnF) {
        result = PassReplyToDeviceDialog(DeviceSnF, line) != 0;
        if (!result) StartPingTimer();
    } else if (m_DeviceKind == DevicePX1) {
        // Strips leading white space. A line of nothing but white space has no start position and
        // is erased completely; it then counts as recognised and just resumes polling.
        const size_t start = m_CurrentReply.find_first_not_of(" \t\r\n\v\f");
        m_CurrentReply.erase(0, start == std::string::npos ? m_CurrentReply.size() : start);
        if (!m_CurrentReply.empty()) {
            result = PassReplyToDeviceDialog(DevicePX1, m_CurrentReply) != 0;
            if (!result) StartPingTimer();
        } else {
            ResumePolling();
        }
    } else if (const recorder::ReplyRoute* route = recorder::FindReplyRoute(line)) {
        // A line with a route leaves result true, whatever its handler does.
        RunReplyHandler(static_cast<int>(route->handler), route->arg);
    } else {
        result = RouteUnmatchedReply(line);
    }

    // Polling goes on unless the handler cleared the reply. The blank PX1 line above has already
    // resumed it and is empty here, so it is not resumed twice.
    if (!m_CurrentReply.empty()) ResumePolling();
    m_CurrentReply.clear();
    return result;
}

void CCorvane2Dlg::RunReplyHandler(int handler, int arg) {
    using H = recorder::ReplyHandler;
    // Maps the table's handler number to a method. The argument lets several replies share one
    // handler, as a number or as a yes or no; a value without a case does nothing.
    switch (static_cast<H>(handler)) {
        case H::Pong: OnPong(); break;
        case H::ListAck: OnListAck(); break;
        case H::ListEntry: OnListEntry(); break;
        case H::CheckReply: OnCheckReply(); break;
        case H::TypeReply: OnTypeReply(); break;
        case H::FreeReply: OnFreeReply(); break;
        case H::RecordReply: OnRecordReply(arg != 0); break;
        case H::RecordOffReply: OnRecordOffReply(); break;
        case H::FormatReply: OnFormatReply(); break;
        case H::DownloadEnd: OnDownloadEnd(); break;
        case H::DownloadCancelled: OnDownloadCancelled(); break;
        case H::FinishRecordingDownload: FinishRecordingDownload(); break;
        case H::DownloadAck: OnDownloadAck(); break;
        case H::DownloadNak: OnDownloadNak(); break;
        case H::PreviewEnd: OnPreviewEnd(); break;
        case H::PreviewCancelled: OnPreviewCancelled(); break;
        case H::PreviewAck: OnPreviewAck(); break;
        case H::PasswordReply: OnPasswordReply(arg != 0); break;
        case H::LedReply: OnLedReply(); break;
        case H::ComReply: OnComReply(); break;
        case H::BeginSession: BeginSession(); break;
        case H::TimerModeOn: OnTimerModeOn(); break;
        case H::TimerModeOff: OnTimerModeOff(); break;
        case H::TimerProgramReply: OnTimerProgramReply(arg); break;
        case H::T2Reply: ParseT2Reply(arg); break;
        case H::TimeReply: OnTimeReply(); break;
        case H::PasswordChallenge: OnPasswordChallenge(); break;
        case H::VersionReply: OnVersionReply(); break;
        case H::BadBlockReply: OnBadBlockReply(arg); break;
        case H::FlashReply: OnFlashReply(); break;
        case H::TestModeReply: OnTestModeReply(arg != 0); break;
        case H::HighSpeedReply: OnHighSpeedReply(); break;
        case H::VoxReply: OnVoxReply(); break;
        case H::VoxRefused: OnVoxRefused(); break;
        // Adds the fields to the reply so that OnPong, which reads m_CurrentReply, can treat it as
        // a ping answer: "X" becomes "X,1,T2".
        case H::T2Ready:
            m_CurrentReply += ",1,T2";
            OnPong();
            break;
        case H::HoldReply: OnHoldReply(arg != 0); break;
        case H::RfSwitchMode: OnRfSwitchMode(); break;
    }
}

// Lines without a route go to the dialog of the known device. If the kind is none of those listed,
// the line may instead identify a new device by its "$KSA," or "$KSM," part.
bool CCorvane2Dlg::RouteUnmatchedReply(const std::string& line) {
    switch (m_DeviceKind) {
        case DeviceV3C:
        case DeviceW2P:
        case DeviceQ1:
        case DeviceQ2: {
            // A busy reply is handled here and still offered to the device dialog below.
            if (Contains(line, "$V2,MSG,BUSY")) OnBusyReply();
            int taken = 0;
            if (m_DeviceKind == DeviceW2P) {
                // The first prefix of this list found anywhere in the line wins. Text before it is
                // cut, so "xx$KPA,1" is passed as "$KPA,1", and no further prefix is tried even if
                // the dialog refuses the line.
                for (const char* talker : {"$KPA,", "$KPM,", "$KPN,", "$KRA,", "$KRM,", "$KRN,"}) {
                    const size_t at = line.find(talker);
                    if (at == std::string::npos) continue;
                    taken = PassReplyToDeviceDialog(DeviceW2P, line.substr(at));
                    break;
                }
            } else {
                taken = PassReplyToDeviceDialog(m_DeviceKind, line);
            }
            // DispatchReply killed the ping timer, so a line that nobody took has to start it
            // again.
            if (taken == 0) StartPingTimer();
            return taken != 0;
        }
        // Acknowledgements and refusals are passed on alike; the flag separates the SWITCHING
        // replies from those for FOB and PAIR. Every line counts as recognised for this device.
        case DeviceV5RF:
            if (Contains(line, "$V2,ACK,RFSWITCH,FOB") || Contains(line, "$V2,ACK,RFSWITCH,PAIR") ||
                Contains(line, "$V2,NAK,RFSWITCH,FOB") || Contains(line, "$V2,NAK,RFSWITCH,PAIR"))
                PassRfSwitchReply(false, line);
            else if (Contains(line, "$V2,ACK,RFSWITCH,SWITCHING") || Contains(line, "$V2,NAK,RFSWITCH,SWITCHING"))
                PassRfSwitchReply(true, line);
            return true;
        default:
            break;
    }
    // Setting the device kind changes the path of later lines, which DispatchReply then hands to
    // the PX1 branch. The dialog is told just if it exists.
    if (Contains(line, "$KSA,")) {
        m_DeviceKind = DevicePX1;
        ShowIntegrationsEntry(DevicePX1);
        SetStatusText(ResString(kIdsPX1Connected));
        UpdateControls();
        if (m_pPX1Dlg) {
            m_pPX1Dlg->SetMode(1);
            m_pPX1Dlg->ReadDevice();
        }
        return true;
    }
    if (Contains(line, "$KSM,")) {
        if (line.find("DEVICE,SNF", 1) != std::string::npos) {
            // The recorder states are cleared because the connected device is now an SnF. The kind
            // is set before SnfReadDevice so that replies to it take the SnF branch.
            m_SessionEstablished = m_Recording = m_RecorderLocked = false;
            m_RecorderIdentified = true;
            m_DeviceKind = DeviceSnF;
            ShowIntegrationsEntry(DeviceSnF);
            SetStatusText(ResString(kIdsSnfConnected));
            UpdateControls();
            SnfReadDevice();
        } else {
            // Another device answered with this prefix, so it is asked to identify itself. The
            // line still counts as recognised, which keeps OnLinkData from sending its 'c'.
            Ping(true);
        }
        return true;
    }
    // The false result lets OnLinkData send its 'c' if no session exists.
    StartPingTimer();
    return false;
}

// The device dialogs take their lines and bytes here as they are built.
int CCorvane2Dlg::PassReplyToDeviceDialog(int /*kind*/, const std::string& /*text*/) { return 0; }
void CCorvane2Dlg::PassRawToDeviceDialog(int /*kind*/, const char* /*data*/, size_t /*length*/) {}
void CCorvane2Dlg::PassRfSwitchReply(bool /*switching*/, const std::string& /*line*/) {}
int CCorvane2Dlg::ParseT2Reply(int /*kind*/) { return 0; }
bool CCorvane2Dlg::SnfExpectsBinaryData() const { return false; }
bool CCorvane2Dlg::SnfIsBusy() const { return false; }
bool CCorvane2Dlg::PX1QueueEmpty() const { return true; }
void CCorvane2Dlg::SnfReadDevice() {}
