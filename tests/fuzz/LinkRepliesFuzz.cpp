// A device's side of the link as the link session meets it: bytes in any
// chunking through its receive path (lines, block data of a transfer, the
// second channel), dispatched to the registered families with the recorder
// session behind them, while downloads and previews run and the time-outs
// fall in between. What reaches the communications log is checked as the
// log window prepares it.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "links/TransportFactory.h"
#include "platform/ProfileFile.h"
#include "platform/Prompt.h"
#include "platform/UiQueue.h"
#include "platform/VirtualClock.h"
#include "recorder/app/FamilyRegistry.h"
#include "recorder/app/LinkSession.h"
#include "recorder/dialect/RecorderDeviceFamily.h"
#include "recorder/dialect/RecorderSession.h"
#include "tests/fuzz/FuzzBytes.h"
#include "tests/fuzz/FuzzStage.h"
#include "tests/fuzz/LineChecks.h"
#include "tests/fuzz/ScratchFiles.h"
#include "tests/recorder/transfer/DownloadTestRig.h"

namespace {

using namespace recorder;

using fuzz::CheckLogText;

// The line: what the device sent waits here until the session reads it.
struct Wire {
    // Bytes stay here until they are read or purged. A piece that arrives while the link is closed
    // waits for a later event.
    std::deque<char> input;
    // Held by the wire and not by a link, so a link opened afterwards fails its writes as well.
    bool failWrites = false;
};

// The transport every link kind opens.
class FuzzLink : public CSerialBase {
public:
    explicit FuzzLink(Wire& wire) : m_wire(wire) {}
    // Closing changes the flag alone and leaves the waiting bytes on the wire; Purge is what drops
    // them.
    int Close(int) override {
        m_open = false;
        return 0;
    }
    // Reports the full length or nothing. The bytes themselves are discarded, since device answers
    // come from the fuzz input and not from what was sent.
    int Write(const void*, int length) override { return m_open && !m_wire.failWrites ? length : 0; }
    // Never waits: it hands over at most maxLength bytes and returns 0 on an empty wire. With 10
    // bytes waiting and room for 4, the calls give 4, 4 and 2, which is how lines and blocks get
    // split.
    int Read(void* buffer, unsigned maxLength) override {
        unsigned n = 0;
        auto* out = static_cast<char*>(buffer);
        while (n < maxLength && !m_wire.input.empty()) {
            out[n++] = m_wire.input.front();
            m_wire.input.pop_front();
        }
        return static_cast<int>(n);
    }
    // The channel number is ignored: all channels draw from the same bytes, so one channel can
    // take what was meant for another.
    int ReadChannel(int, void* buffer, unsigned maxLength) override { return Read(buffer, maxLength); }
    int SetBaud(unsigned baud) override {
        m_Baud = static_cast<int>(baud);
        return 0;
    }
    std::string GetTypeName() const override { return "Fuzz"; }
    int SetNotifyMask(int) override { return 0; }
    int IsOpen() const override { return m_open; }
    void Purge() override { m_wire.input.clear(); }

private:
    Wire& m_wire;
    bool m_open = true;
};

class Host : public LinkSessionHost, public RecorderSessionHost, public PreviewHost, public RecorderWindow {
public:
    // LinkSessionHost
    void AppendToCommsLog(const std::string& text) override { CheckLogText(text); }
    void SetStatusText(const std::string&) override {}
    void UpdateControls() override {}
    // The session is created after the link session, which already holds this host, so a question
    // that comes before host.session is set is answered with "not busy".
    bool IsBusy() override { return session && session->IsBusy(); }
    bool IsDownloadRunning() override { return session && session->IsDownloadRunning(); }
    void OnSessionReset() override {}
    void ShowIntegrationsEntry(int) override {}
    void OnUnitIdentified() override {}
    void EndProgram(const std::string&) override {}
    void OnLinkLost(bool rawByte) override {
        if (session) session->OnLinkLost(rawByte);
    }
    // RecorderSessionHost
    void ClearRecordingList() override { rows = 0; }
    // Returns the new row's index, 0 to 63. From the 65th recording on it returns -1 and the count
    // stays at 64, so a device that lists without end also exercises the refused row.
    int AddRecordingRow(const RecordingEntry& entry) override {
        fuzz::Check(entry.pages >= 0, "a row with negative pages");
        return rows < 64 ? rows++ : -1;
    }
    void SetRowDownloadProgress(int, int64_t) override {}
    void SetRowSelected(int, bool) override {}
    int RecordingRowCount() override { return rows; }
    void OnListingComplete() override {}
    void FocusRecordingList() override {}
    void ShowRecorderId(const std::string& id) override {
        // Recording files carry the id in their name, as in "Site.V3-01234.1", so a slash would
        // turn part of the name into a folder.
        fuzz::Check(id.find('/') == std::string::npos, "the recorder id holds a separator");
    }
    std::string FilePrefix() override { return "Site"; }
    void SetV2UMenus(bool) override {}
    void ShowVoxState(bool) override {}
    void ShowLedMode(int) override {}
    void SetExtendedFirmware(bool) override {}
    void LoadDeviceProfiles() override {}
    void ShowClockWarning(const DateTime&, bool) override {}
    void ShowClockDialog(const DateTime&) override {}
    bool IsClockDialogShown() override { return false; }
    // Returning true with the values untouched plays a user who confirms the dialog as it opened,
    // so the command goes on to the device.
    bool RunVoxDialog(int& level, int& durationSeconds) override {
        fuzz::Check(level >= 0 && durationSeconds >= 0, "the VOX dialog starts from negative values");
        return true;
    }
    void ShowEraseNotice(const std::string& text) override { CheckLogText(text); }
    void CloseEraseNotice() override {}
    void ShowFormatProgress(const std::string& recorderId) override { CheckLogText(recorderId); }
    void UpdateFormatProgress(const FormatProgressView&) override {}
    void CloseFormatProgress() override {}
    void Beep() override {}
    void ShowTestModeNotice() override {}
    // Agreeing at once lets the format sequence run; a refusal would leave its replies untried.
    bool ConfirmLowLevelFormat() override { return true; }
    bool IsConversionRunning() override { return false; }
    void SelectProfileForSettings(int32_t, int, int, int) override {}
    void SelectProfileByName(const std::string& name) override { CheckLogText(name); }
    void ShowProfileCapacity() override {}
    void ShowPinEntry() override {}
    void ShowMessageLater(const std::string& text, unsigned) override { CheckLogText(text); }
    void AskForNewPin(bool) override {}
    bool BeginTimerProgramme() override { return true; }
    void ShowTimerSlot(const TimerSlot& slot, bool) override {
        // The start comes out of a device's reply, so this catches a date or time that was passed
        // on without being validated.
        fuzz::Check(slot.start.IsValid(), "a timer slot shown with an impossible start");
    }
    void ShowTimerProgramme(const DateTime&) override {}
    void ShowTimerModeOptions() override {}
    // PreviewHost
    bool SendByte(uint8_t b) override { return link->SendByte(static_cast<char>(b)); }
    bool SendLine(const std::string& line) override { return link->SendCommand(line, false); }
    void PrepareLinkForCommand() override { link->PrepareLinkForCommand(); }
    // The session is the owner of the timer, and KillTimer must name the same owner and id to find
    // it. The download window's timers come through here as well, so the ids of both engines share
    // this owner.
    bool SetTimer(int id, uint32_t ms) override {
        platform::GetClock().SetTimer(session, id, ms);
        return true;
    }
    void KillTimer(int id) override { platform::GetClock().KillTimer(session, id); }
    void RefreshControls() override {}
    int32_t Baud() override { return 115200; }
    bool IsVirtualPort() override { return false; }
    uint32_t CancelRetryMs() override { return 3000; }
    uint32_t TransferReplyMs() override { return 3000; }
    // Two rows exist, 0 and 1. The target requests rows 0 to 2, so the third one tests a preview
    // of a row that is not there.
    std::optional<PreviewRow> Row(int row) override {
        if (row < 0 || row > 1) return std::nullopt;
        return PreviewRow{static_cast<uint32_t>(row + 1), 40, row + 1};
    }
    void ShowOverview(const recordings::WaveOverview&, int) override {}
    void Message(const std::string&) override {}
    int32_t Acceleration() override { return 8; }
    bool Verbose() override { return true; }
    // RecorderWindow
    RecorderSession& Recorder() override { return *session; }

    // Both pointers are borrowed. The target owns the objects and fills these in once the two are
    // constructed.
    LinkSession* link = nullptr;
    RecorderSession* session = nullptr;
    int rows = 0;
};

// The download engine's window: the test rig's, with the link and the
// timers of the session.
class DownloadWindow : public testing::FakeHost {
public:
    // The settings and recordings stay with the test rig's host. Sending and timers go through
    // Host, so a download shares the wire and the clock with the session and competes with it for
    // the device's bytes.
    explicit DownloadWindow(Host& host) : m_host(host) {}
    bool SendByte(uint8_t b) override { return m_host.SendByte(b); }
    bool SendLine(const std::string& line) override { return m_host.SendLine(line); }
    bool SetTimer(int id, uint32_t ms) override { return m_host.SetTimer(id, ms); }
    void KillTimer(int id) override { m_host.KillTimer(id); }
    void AppendToCommsLog(const std::string& text) override { CheckLogText(text); }

private:
    Host& m_host;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Stage stage;
    platform::VirtualClock& clock = stage.clock;
    fuzz::FuzzBytes in(data, size);
    {
        // The inner block ends before the stage does, so the sessions are gone when the stage
        // empties the queue and takes the clock away. The wire comes first in it because the
        // openers and the links hold references to it.
        Wire wire;
        // Each kind gets the same opener, so whatever port is picked below, or the session tries
        // later, opens a FuzzLink and no real device.
        for (LinkKind kind : {LinkKind::None, LinkKind::Com, LinkKind::TetherI, LinkKind::Tether2,
                              LinkKind::QuickUSBDual, LinkKind::Tether3, LinkKind::Bluetooth, LinkKind::PX1})
            SetTransportOpener(kind, [&wire](const TransportRequest&) {
                TransportResult r;
                r.link = std::make_unique<FuzzLink>(wire);
                return r;
            });
        Host host;
        DownloadWindow downloads(host);
        downloads.settings.downloadFolder = fuzz::ScratchFolder();
        downloads.settings.decryptFolder = fuzz::ScratchFolder();
        downloads.settings.acceleration = static_cast<int32_t>(in.Range(1, 64));
        downloads.recorderId = "V3-01234";
        // Two recordings of 0 to 80 pages are ready for download; 0 covers a recording with
        // nothing in it.
        for (uint32_t n = 1; n <= 2; ++n) {
            testing::FakeRecording r;
            r.row.number = n;
            r.row.pages = in.Range(0, 80);
            r.row.sampleRate = 8000;
            r.row.bits = 8;
            r.row.channels = 1;
            downloads.recordings.push_back(r);
        }
        // The session takes a reference to the link, so the link is made first. The host's
        // pointers follow, before the families are made and the link is opened, because from then
        // on calls come back through the host.
        auto link = std::make_unique<LinkSession>(host);
        auto session = std::make_unique<RecorderSession>(*link, host, downloads, host);
        host.link = link.get();
        host.session = session.get();
        static const int32_t kPorts[] = {1, 2, PortTetherI, PortTether2, PortQuickUSBDual, PortTether3, PortBluetooth,
                                         PortPX1Base + 1};
        link->Settings().port = in.Pick(kPorts);
        FamilyRegistry registry;
        RegisterRecorderFamily(registry);
        // The family gets the host as its window, and Recorder() dereferences host.session, which
        // is why that pointer is already set.
        FamilyContext context{*link, nullptr, &host};
        link->Families().Make(registry, context);
        link->OpenLink();

        // One op per pass. Of op % 16, the values 0 to 8 are events and 9 to 15 all bring device
        // data, so nearly half of the op bytes feed the receive path; op 25, for example, gives 9.
        while (!in.Empty()) {
            // As the main loop would between two events.
            platform::DrainUiQueue();
            const uint8_t op = in.Byte();
            switch (op % 16) {
                // The reply time-outs above are 3000 ms, so one step of up to 40000 ms can end a
                // wait and the retries after it, or stop short of the first.
                case 0: clock.Advance(in.Range(1, 40000)); break;
                case 1:
                    // The flag is set before the handler runs, and case 7 clears it before the
                    // same call, so OnDownload is met in both states.
                    session->SetDownloadRunning(true);
                    session->Download().OnDownload();
                    break;
                case 2: session->Preview().Request(static_cast<int>(in.Range(0, 2))); break;
                case 3: link->ResetSession(); break;
                case 4: {
                    const std::string_view bytes = in.Piece();
                    // The bytes are on the wire before the event is raised, and the event reports
                    // all that is waiting, not just this piece, since earlier bytes may be unread.
                    // The default case differs in the first argument alone.
                    wire.input.insert(wire.input.end(), bytes.begin(), bytes.end());
                    if (link->IsLinkOpen()) link->OnLinkData(2, static_cast<long>(wire.input.size()));
                    break;
                }
                // A toggle, so a run can lose its writes in the middle of an exchange and get them
                // back later.
                case 5: wire.failWrites = !wire.failWrites; break;
                case 6: session->Download().CheckInterruptedDownload(); break;
                case 7:
                    session->SetDownloadRunning(false);
                    session->Download().OnDownload();
                    break;
                case 8: {
                    // The recorder's own commands from the menus.
                    switch (in.Byte() % 12) {
                        case 0: session->OnRecorderClock(); break;
                        case 1: session->OnVoxOn(); break;
                        case 2: session->OnErase(); break;
                        case 3: session->OnLowLevelFormat(); break;
                        case 4: session->OnBadBlockReport(); break;
                        case 5: session->OnLeaveTestMode(); break;
                        case 6: session->OnChangePin(); break;
                        // Up to six bytes of any value, not just digits, go in as the PIN.
                        case 7: session->SendPinResponse(std::string(in.Piece(6))); break;
                        case 8: session->OnReadTimerProgram(); break;
                        case 9: {
                            TimerSlot slot;
                            // The start is a fixed valid date, while the slot number and the full
                            // 32-bit duration come from the input, so very long durations are
                            // tried.
                            slot.slot = in.Range(0, 9);
                            slot.start = DateTime(2024, 5, 17, 10, 20, 30);
                            slot.durationSeconds = in.U32();
                            session->WriteTimerProgramme({slot});
                            break;
                        }
                        case 10: session->LeaveTimerMode(); break;
                        default: session->ListRecordings(); break;
                    }
                    break;
                }
                default: {
                    const std::string_view bytes = in.Piece();
                    wire.input.insert(wire.input.end(), bytes.begin(), bytes.end());
                    if (link->IsLinkOpen()) link->OnLinkData(0, static_cast<long>(wire.input.size()));
                    break;
                }
            }
        }
        // Taken down in reverse: the link is shut while its host and session still answer, then
        // the families go, which were made with references to both, then the session, which refers
        // to the link, and the link last.
        link->Shutdown();
        link->Families().Clear();
        session.reset();
        link.reset();
        // The openers outlive this run and captured the wire by reference. Replacing them with
        // empty ones keeps a later open from reaching a destroyed wire.
        for (LinkKind kind : {LinkKind::None, LinkKind::Com, LinkKind::TetherI, LinkKind::Tether2,
                              LinkKind::QuickUSBDual, LinkKind::Tether3, LinkKind::Bluetooth, LinkKind::PX1})
            SetTransportOpener(kind, {});
    }
    return 0;
}
