// Recorder session: the recorder's clock, VOX, erasing and low-level
// formatting its memory, the bad-block report and test mode. Windows these
// open wait until the reply handler has returned.
#include <cinttypes>
#include <string>
#include <vector>

#include "common/TextHelpers.h"
#include "common/UserRights.h"
#include "language/ids.h"
#include "platform/Format.h"
#include "platform/ProfileFile.h"
#include "platform/Prompt.h"
#include "platform/StringTable.h"
#include "platform/UiQueue.h"
#include "recorder/app/MainWindowTimers.h"
#include "recorder/dialect/BadBlockReport.h"
#include "recorder/dialect/CommandLineRules.h"
#include "recorder/dialect/RecorderClock.h"
#include "recorder/dialect/RecorderCommandTable.h"
#include "recorder/dialect/RecorderSession.h"
#include "recorder/dialect/VoxSettings.h"
#include "recorder/transfer/DownloadFiles.h"

namespace recorder {

namespace {

using platform::LoadResString;

// The command words do not match the method names: OnErase sends FMT, answered in OnFormatReply,
// while OnLowLevelFormat sends CHK, answered in OnCheckReply.
constexpr const char* kEraseLine = "$V2,FMT\r\n";
constexpr const char* kFormatLine = "$V2,CHK\r\n";
constexpr const char* kBadBlockLine = "$V2,BAD\r\n";
constexpr const char* kClockLine = "$V2,TIME\r\n";
constexpr const char* kVoxOffLine = "$V2,VOX,OFF\r\n";

// Counted from 0, the field after the kind word in field 3. In a line split as "a,b,c,END,7" it is
// 7.
constexpr int16_t kFieldNumber = 4;

std::string AppName() { return LoadResString(ids::IDS_APP_NAME); }

// A message box after the current handler; it needs nothing of the session.
void PostMessageBox(std::string text, std::string caption, unsigned style) {
    // The strings move into the closure because the caller's own are gone when it runs. Unlike
    // Later there is no check on the session, so the box appears even if the session has ended
    // meanwhile.
    platform::PostToUi([text = std::move(text), caption = std::move(caption), style] {
        platform::ShowMessage(text, caption, style);
    });
}

int32_t NumberField(const std::string& line) {
    int32_t value = 0;
    return ParseLong(value, GetField(line, kFieldNumber)) ? value : 0;
}

// A Yes/No question with No as the default: true for Yes.
bool AskYesNo(const std::string& text, const std::string& caption) {
    return platform::ShowMessage(text, caption,
                                 platform::MB_YESNO | platform::MB_ICONEXCLAMATION | platform::MB_DEFBUTTON2) ==
           platform::IDYES;
}

std::string WithRecorderId(uint32_t id, const std::string& recorderId) {
    return platform::StrPrintf(platform::LoadFormatString(id, "%s", "%s").c_str(), recorderId.c_str());
}

}  // namespace

// Runs fn after the current handler, but only if the session object still exists and is still in
// the same generation. A window asked for by an earlier session is thus dropped.
void RecorderSession::Later(std::function<void()> fn) {
    platform::PostToUi([alive = std::weak_ptr<int>(m_Alive), generation = m_Generation, this, fn = std::move(fn)] {
        // The expiry test must come first: m_Generation is read through this, which is no longer
        // valid once m_Alive is gone.
        if (alive.expired() || generation != m_Generation) return;
        fn();
    });
}

// --- Clock ---

void RecorderSession::OnRecorderClock() {
    if (!m_RecorderIdentified || !m_Link.IsActionAllowed(RightsTimeSync)) return;
    m_Link.LogStringId(ids::IDS_ASKING_CLOCK);
    // Tells OnDeviceTime that the next clock reply is meant for the dialog. It is set before
    // sending so that no reply can come ahead of it.
    m_ClockDialogRequested = true;
    m_Link.SendCommand(kClockLine, true);
}

// Gives a clock reading to one taker: an explicit request first, then a clock dialog already open,
// which is refreshed, then the schedule dialog. With none of them waiting the reading is dropped.
void RecorderSession::OnDeviceTime(const DateTime& recorderClock) {
    if (m_ClockDialogRequested) {
        m_ClockDialogRequested = false;
        Later([this, recorderClock] { m_Host.ShowClockDialog(recorderClock); });
        m_Link.LogStringId(ids::IDS_CLOCK_SHOWN);
    } else if (m_Host.IsClockDialogShown()) {
        Later([this, recorderClock] { m_Host.ShowClockDialog(recorderClock); });
    } else if (m_TimerDialogRequested) {
        TakeClockForTimerProgramme(recorderClock);
    }
}

bool RecorderSession::SetRecorderClock(const DateTime& when) {
    const std::string line = ClockSetLine(when);
    // An empty line means the date cannot be expressed in the command. The user is told, and
    // nothing is sent.
    if (line.empty()) {
        platform::ShowMessage(LoadResString(ids::IDS_CLOCK_OUT_OF_RANGE), AppName(), platform::MB_ICONEXCLAMATION);
        return false;
    }
    m_Link.LogStringId(ids::IDS_SETTING_CLOCK);
    // The result tells whether the command was sent, not whether the recorder accepted it.
    return m_Link.SendCommand(line, true);
}

// Writes both places: the profile keeps the choice for later runs, and the settings in memory are
// what OnTimeReply reads in this one.
void RecorderSession::SetIgnoreRTC(int value) {
    platform::WriteProfileInt("Options", "IgnoreRTC", value);
    m_Link.Settings().ignoreRtc = value;
}

// --- VOX ---

void RecorderSession::OnVoxOn() {
    if (!m_RecorderIdentified) return;
    // VOX is not switched on yet. The query fetches the present values, OnVoxReply offers them in
    // the dialog, and SendVoxOn follows only if the user confirms.
    m_VoxEnableRequested = true;
    m_Link.SendCommand(kVoxQueryLine, false);
}

void RecorderSession::OnVoxOff() {
    if (!m_RecorderIdentified) return;
    // Withdraws a pending request to switch on, so that a late reply to its query opens no dialog.
    m_VoxEnableRequested = false;
    m_Link.SendCommand(kVoxOffLine, false);
}

void RecorderSession::SendVoxOn(uint32_t durationSeconds, uint32_t level) {
    m_Link.SendCommand(VoxOnLine(durationSeconds, level), false);
}

void RecorderSession::OnVoxReply() {
    platform::GetClock().KillTimer(this, TimerVox);
    m_VoxSupported = true;
    // Saved before the flag is cleared, because the last step of this method still needs to know
    // whose query was answered.
    const bool chainQuery = m_VoxQueryPending;
    m_VoxQueryPending = false;
    const VoxReply reply = ParseVoxReply(m_Link.CurrentReply());
    if (m_VoxEnableRequested) {
        m_VoxEnableRequested = false;
        // Missing values are only logged; the dialog still opens with whatever level and duration
        // the parsed reply holds, within the limits below.
        if (!reply.hasValues) m_Link.LogStringId(ids::IDS_VOX_REPLY_INCOMPLETE);
        const int level = ClampVoxLevel(reply.level);
        // The duration arrives unsigned and the dialog takes an int. A value of 3000000000 would
        // turn negative in the cast, so it is cut to 2147483647.
        const int seconds = static_cast<int>(std::min<uint32_t>(reply.durationSeconds, INT32_MAX));
        Later([this, level, seconds] {
            int chosenLevel = level, chosenSeconds = seconds;
            // The recorder may have gone while the dialog was open, hence the second look at
            // m_RecorderIdentified before sending.
            if (m_Host.RunVoxDialog(chosenLevel, chosenSeconds) && m_RecorderIdentified)
                SendVoxOn(static_cast<uint32_t>(chosenSeconds), static_cast<uint32_t>(chosenLevel));
        });
    } else {
        m_Host.ShowVoxState(reply.on);
        m_Link.UpdateControls();
    }
    // Only the identification chain's own query ends in the check.
    if (chainQuery) m_Download.CheckInterruptedDownload();
}

void RecorderSession::OnVoxRefused() {
    platform::GetClock().KillTimer(this, TimerVox);
    m_VoxSupported = false;
    const bool chainQuery = m_VoxQueryPending;
    m_VoxQueryPending = false;
    // A refused query opens no dialog later.
    m_VoxEnableRequested = false;
    m_Link.LogStringId(ids::IDS_NO_VOX);
    m_Link.UpdateControls();
    if (chainQuery) m_Download.CheckInterruptedDownload();
    m_Link.ResumePolling();
}

// --- Erase, low-level format, bad blocks ---

bool RecorderSession::AllRecordingsDownloaded() const {
    // Decides whether OnErase and OnLowLevelFormat ask their extra question. An empty list counts
    // as downloaded, and a row that gives no data is passed over.
    const int rows = m_Host.RecordingRowCount();
    for (int row = 0; row < rows; ++row) {
        const std::optional<DownloadRow> r = m_DownloadHost.Row(row);
        if (!r) continue;
        const int64_t done = DownloadedPages(r->number);
        // The pages on disk must reach the recording's count: 119 of 120 is not enough. No pages
        // at all means not downloaded, even for a recording of 0 pages.
        if (done == 0 || done < r->pages) return false;
    }
    return true;
}

// Returns true when the action must not go on, and has then already told the user why. Callers
// test it last so that this message appears only to someone who could otherwise proceed.
bool RecorderSession::RefuseMaintenanceWhileBusy() {
    if (!IsBusy() && !m_Host.IsConversionRunning()) return false;
    platform::ShowMessage(LoadResString(ids::IDS_MAINTENANCE_REFUSED_BUSY), AppName(), platform::MB_ICONEXCLAMATION);
    return true;
}

void RecorderSession::OnErase() {
    if (!m_RecorderIdentified || !m_Link.IsActionAllowed(RightsErase) || RefuseMaintenanceWhileBusy()) return;
    if (!AskYesNo(WithRecorderId(ids::IDS_ERASE_QUESTION, m_RecorderId), AppName())) return;
    if (!AllRecordingsDownloaded() && !AskYesNo(WithRecorderId(ids::IDS_ERASE_NOT_DOWNLOADED, m_RecorderId), AppName()))
        return;
    // Pinging stops before the command goes out, and only after the last question, so a cancelled
    // erase leaves it running.
    m_Link.KillPingTimer();
    m_Link.LogStringId(ids::IDS_ERASING_MEMORY);
    m_Link.SendCommand(kEraseLine, true);
}

void RecorderSession::OnFormatReply() {
    const std::string& line = m_Link.CurrentReply();
    // The kind word is looked for anywhere in the line, and the first match in the order START,
    // BAD, END decides.
    if (line.find("START") != std::string::npos) {
        m_DownloadHost.ClosePlayback();
        // Stays set until END arrives. If it never does, BeginSession finds the flag and closes
        // the window.
        m_EraseRunning = true;
        const std::string text = platform::StrPrintf("%s %s.\n%s", LoadResString(ids::IDS_ERASING_RECORDER).c_str(),
                                                     m_RecorderId.c_str(), LoadResString(ids::IDS_PLEASE_WAIT).c_str());
        Later([this, text] { m_Host.ShowEraseNotice(text); });
        m_Link.LogText(platform::StrPrintf(" %s. %s\r\n", LoadResString(ids::IDS_ERASE_STARTED).c_str(),
                                           LoadResString(ids::IDS_PLEASE_WAIT).c_str()));
    } else if (line.find("BAD") != std::string::npos) {
        m_Link.LogText(platform::StrPrintf(" %s: %" PRId32 "\r\n", LoadResString(ids::IDS_BAD_BLOCK).c_str(),
                                           NumberField(line)));
    } else if (line.find("END") != std::string::npos) {
        m_EraseRunning = false;
        Later([this] { m_Host.CloseEraseNotice(); });
        m_Link.LogText(platform::StrPrintf(" %s! %s: %" PRId32 "\r\n", LoadResString(ids::IDS_ERASE_FINISHED).c_str(),
                                           LoadResString(ids::IDS_ERASE_BAD_BLOCKS).c_str(), NumberField(line)));
        // The recordings have gone, so the list is read again; its end also brings a fresh
        // free-memory figure through the chain.
        ListRecordings();
    }
    m_Link.UpdateControls();
}

void RecorderSession::OnLowLevelFormat() {
    if (!m_RecorderIdentified || !m_Link.IsActionAllowed(RightsErase) || RefuseMaintenanceWhileBusy()) return;
    if (!m_Host.ConfirmLowLevelFormat()) return;
    if (!AllRecordingsDownloaded() && !AskYesNo(LoadResString(ids::IDS_FORMAT_NOT_DOWNLOADED), std::string())) return;
    m_Link.KillPingTimer();
    m_Link.LogStringId(ids::IDS_STARTING_FORMAT);
    m_Link.SendCommand(kFormatLine, true);
}

void RecorderSession::OnCheckReply() {
    const std::string& line = m_Link.CurrentReply();
    std::vector<std::string> fields;
    SplitString(fields, line, ',');
    // The kind must match field 3 exactly here, unlike in OnFormatReply. A line of fewer than four
    // fields gives an empty kind and only updates the controls.
    const std::string kind = fields.size() > 3 ? fields[3] : std::string();
    const auto now = static_cast<uint32_t>(platform::NowMs());
    if (kind == "START") {
        m_FormatProgress.Start(now);
        m_DownloadHost.ClosePlayback();
        m_EraseRunning = true;
        Later([this, id = m_RecorderId] { m_Host.ShowFormatProgress(id); });
    } else if (kind == "POS") {
        FormatProgressView view;
        // A position line that cannot be read is logged and leaves the progress window as it was.
        if (m_FormatProgress.OnPosition(fields, now, view))
            Later([this, view] { m_Host.UpdateFormatProgress(view); });
        else
            m_Link.LogStringId(ids::IDS_FORMAT_LINE_UNREADABLE);
    } else if (kind == "END") {
        m_EraseRunning = false;
        Later([this] {
            m_Host.CloseFormatProgress();
            m_Host.Beep();
        });
        // Posted without the session check that Later makes, so the end of the format is reported
        // even if the session has been replaced by then.
        PostMessageBox(LoadResString(ids::IDS_FORMAT_ENDED), AppName(), platform::MB_ICONEXCLAMATION);
        m_Link.LogText(
            platform::StrPrintf(" %s %" PRId32 "\r\n", LoadResString(ids::IDS_FORMAT_ENDED_BAD_BLOCKS).c_str(), NumberField(line)));
        ListRecordings();
    }
    m_Link.UpdateControls();
}

void RecorderSession::OnBadBlockReport() {
    if (!m_RecorderIdentified) return;
    m_Link.LogStringId(ids::IDS_ASKING_BAD_BLOCKS);
    // Mode 1 means the user asked and wants the report shown; mode 2 is the query after a
    // download, whose reply opens no window; 0 means none is awaited.
    m_BadBlockMode = 1;
    m_Link.SendCommand(kBadBlockLine, false);
}

void RecorderSession::SendBadBlockQueryAfterDownload() {
    m_BadBlockMode = 2;
    m_Link.SendCommand(kBadBlockLine, true);
}

void RecorderSession::OnBadBlockReply(int part) {
    // Other parts are ignored and leave the mode as it is, so the report still waits for part 2.
    if (part != 2) return;
    if (m_BadBlockMode == 1)
        PostMessageBox(BadBlockReportText(GetField(m_Link.CurrentReply(), kFieldNumber), m_TotalEraseBlocks),
                       AppName(), platform::MB_ICONINFORMATION);
    m_BadBlockMode = 0;
}

// --- Test mode ---

void RecorderSession::OnLeaveTestMode() {
    if (!m_RecorderIdentified) return;
    m_Link.LogStringId(ids::IDS_LEAVING_TEST_MODE);
    // The second command is sent only if the first one could be.
    if (m_Link.SendCommand(GuardedLine("TST,0"), false)) m_Link.SendCommand(GuardedLine("TST,OFF"), false);
}

void RecorderSession::OnTestModeReply(bool accepted) {
    if (!accepted) {
        PostMessageBox(LoadResString(ids::IDS_TEST_MODE_REFUSED), LoadResString(ids::IDS_TEST_MODE_CAPTION),
                       platform::MB_ICONEXCLAMATION);
        // After a refusal m_TestMode keeps its value, as the recorder has not left the mode.
        return;
    }
    m_TestMode = false;
    m_Link.UpdateControls();
}

}  // namespace recorder
