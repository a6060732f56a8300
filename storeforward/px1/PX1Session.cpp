/*
 * Runs the unit's conversations one at a time: a request is checked, turned into lines, and handed
 * to a queue that sends them through the host and waits for replies. Replies come in through
 * ParseReply, which updates the settings, refreshes the controls and lets the queue go on. The
 * settings are shared with the host's controls, so they are pulled before use and pushed after a
 * change. When a sequence finishes, the progress window closes, polling resumes, and a read also
 * shows the window.
 */
#include "storeforward/px1/PX1Session.h"

#include "common/TextHelpers.h"
#include "common/UserRights.h"
#include "language/ids.h"
#include "platform/Format.h"
#include "platform/LocalTime.h"
#include "platform/Prompt.h"
#include "platform/StringTable.h"
#include "storeforward/px1/PX1SettingsFile.h"
#include "storeforward/px1/PX1TimerClash.h"

namespace px1 {

namespace {

constexpr const char* kSetFilter = "set files (*.set)|*.set||";
constexpr const char* kSetExtension = "set";

integrations::LineQueuePolicy QueuePolicy() {
    integrations::LineQueuePolicy p;
    p.replyTimerId = PX1Session::kReplyTimerId;
    p.replyTimeoutMs = PX1Session::kReplyTimeoutMs;
    p.maxSends = PX1Session::kMaxSends;
    p.matches = PX1QueueMatch;
    return p;
}

std::string Caption() { return platform::LoadResString(ids::IDS_PX1_TITLE); }

}  // namespace

// Tries the ordinary match first. Otherwise a pending line with PWD in field 1 is also answered by
// a reply with PWD in field 2, counted from the dollar sign so that text before it does not shift
// the fields. The npos test must come before substr, which throws on that position.
bool PX1QueueMatch(const std::string& pending, const std::string& reply) {
    if (integrations::MatchTalkerAndKeyword(pending, reply)) return true;
    const size_t dollar = reply.find('$');
    return GetField(pending, 1) == "PWD" && dollar != std::string::npos &&
           GetField(reply.substr(dollar), 2) == "PWD";
}

PX1Session::PX1Session(PX1SessionHost& host)
    : m_host(host), m_queue(*this, QueuePolicy()), m_now([] { return platform::UtcSecondsNow(); }) {}

PX1Session::~PX1Session() = default;

// Another value is stored without telling the host. It then counts as not connected, but it does
// not arm the reconnect in OnHidden either, which looks for offline exactly.
void PX1Session::SetMode(int mode) {
    m_mode = mode;
    if (mode == PX1Offline || mode == PX1Connected) m_host.OnModeChanged(mode);
}

void PX1Session::Tell(const std::string& text) {
    platform::ShowMessage(text, Caption(), platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

// Callers test the mode and the rights first, so the busy message appears only for a request that
// could otherwise have run.
bool PX1Session::IdleOrTell() {
    if (!IsSequenceActive()) return true;
    Tell(platform::LoadResString(ids::IDS_PX1_BUSY));
    return false;
}

bool PX1Session::LinesOrTell(const PX1Lines& lines) {
    if (lines.Ok()) return true;
    const std::string format = platform::LoadFormatString(
        ids::IDS_PX1_VALUE_REFUSED, "%s",
        "The %s cannot go to the unit: it is out of range, too long, or holds a comma, a dollar sign, a line "
        "end or another character the unit cannot take.");
    Tell(platform::StrPrintf(format.c_str(), lines.refused.c_str()));
    return false;
}

// The caller has made sure that the queue is idle. Loading comes first because the progress total
// is read from the queue, and the end action is set before Start so that OnQueueFinished finds the
// right one.
void PX1Session::StartSequence(std::vector<std::string> lines) {
    m_queue.Load(std::move(lines));
    m_endAction = EndLeaveWindow;
    m_host.ShowProgress(ids::IDS_INTEG_WRITING, static_cast<int>(m_queue.Lines().size()));
    m_queue.Start();
}

bool PX1Session::ClashCheckPasses() { return CheckTimerClashesAndReport(m_settings, m_now()); }

void PX1Session::ReadDevice() {
    // What an earlier sequence left must not run on behind the new one.
    StopActivity();
    if (m_mode != PX1Connected) {
        m_host.ResumePolling();
        m_host.ShowWindow();
        return;
    }
    // The rights decide which queries are asked. The window appears when the queue finishes, and
    // cancelling does not prevent that.
    m_queue.Load(ReadQueries(m_host.IsActionAllowed(RightsNetworkSettings)));
    m_endAction = EndShowWindow;
    m_host.ShowProgress(ids::IDS_INTEG_READING, static_cast<int>(m_queue.Lines().size()));
    m_queue.Start();
}

bool PX1Session::WriteSettings() {
    if (m_mode != PX1Connected || !IdleOrTell()) return false;
    // The order matters: the checks must see what the controls hold now, and no line leaves until
    // both the clash check and the line check have passed. A refused write still leaves the pulled
    // values in m_settings.
    m_host.PullSettings(m_settings);
    if (!ClashCheckPasses()) return false;
    const PX1Lines lines = BuildWriteLines(m_settings);
    if (!LinesOrTell(lines)) return false;
    StartSequence(lines.lines);
    return true;
}

bool PX1Session::FormatUnit() {
    if (m_mode != PX1Connected || !m_host.IsActionAllowed(RightsErase) || !IdleOrTell()) return false;
    StartSequence({FormatLine()});
    return true;
}

bool PX1Session::SyncTime(int choice, const DateTime& value) {
    if (m_mode != PX1Connected || !IdleOrTell()) return false;
    // No line for this choice and value means nothing is sent and no message is shown.
    const std::optional<std::string> line = TimeLine(choice, value);
    if (!line) return false;
    StartSequence({*line});
    return true;
}

bool PX1Session::SendAdvanced(const PX1AdvancedValues& values) {
    if (m_mode != PX1Connected || !m_host.IsActionAllowed(RightsNetworkSettings) || !IdleOrTell()) return false;
    const PX1Lines lines = BuildAdvancedSendLines(values);
    if (!LinesOrTell(lines)) return false;
    // Stored only after the values have passed the line check, so refused ones do not replace the
    // earlier advanced settings.
    m_settings.advanced = values;
    StartSequence(lines.lines);
    return true;
}

// Takes the same path as SendAdvanced, but the PIN goes into the line alone and is not kept in the
// settings.
bool PX1Session::ResetPin(const std::string& pin) {
    if (m_mode != PX1Connected || !m_host.IsActionAllowed(RightsNetworkSettings) || !IdleOrTell()) return false;
    const PX1Lines lines = BuildPinResetLine(pin);
    if (!LinesOrTell(lines)) return false;
    StartSequence(lines.lines);
    return true;
}

int PX1Session::ParseReply(const std::string& line) {
    // Edits made since the last pull are fetched first; otherwise the push below would overwrite
    // them with older values.
    m_host.PullSettings(m_settings);
    const PX1ReplyOutcome outcome = ParsePX1Reply(line, m_settings);
    if (!outcome.consumed) return 0;
    // Other lines of the unit are claimed with 1, but they neither refresh the controls nor move
    // the queue on.
    if (outcome.type != PX1ReplyType::Acknowledgement) return 1;
    if (outcome.applied) m_host.PushSettings(m_settings);
    // Comes after the push, so that if this reply ends a read, the window opens with the new
    // values in place.
    m_queue.OnReply(line);
    return 1;
}

// Does not resume polling; OnHidden does that itself, and ReadDevice leaves it to the end of the
// new sequence.
void PX1Session::StopActivity() {
    m_host.HideProgress();
    m_queue.Stop();
}

void PX1Session::OnHidden() {
    StopActivity();
    m_host.ResumePolling();
    // Offline work kept the link closed; leaving it lets the link open again.
    if (m_mode == PX1Offline) m_host.ScheduleReconnect();
}

void PX1Session::Detach() { m_queue.Stop(); }

void PX1Session::ResetToDefaults(const DateTime& todayUtc) {
    // Pulled first so that whatever the defaults do not cover keeps the value now in the controls.
    m_host.PullSettings(m_settings);
    m_settings.ResetToDefaults(todayUtc);
    m_host.PushSettings(m_settings);
}

// Pass false right after a push, true after a click. The rules work on m_settings itself, so the
// caller should read the settings again afterwards.
PX1ControlStates PX1Session::UpdateControls(bool fromControls) {
    if (fromControls) m_host.PullSettings(m_settings);
    return ApplyControlRules(m_settings);
}

bool PX1Session::SaveSettingsFile() {
    m_host.PullSettings(m_settings);
    // Clashes are reported before a file name is asked for. Saving does not need a connected unit.
    if (!ClashCheckPasses()) return false;
    platform::FileChoice choice;
    choice.title = platform::LoadResString(ids::IDS_PX1_SAVE_TITLE);
    choice.filter = kSetFilter;
    choice.defaultExtension = kSetExtension;
    choice.overwritePrompt = true;
    const std::optional<std::string> path = platform::GetPrompt().ChooseSaveFile(choice);
    // A cancelled prompt or an empty name ends the save without a message.
    if (!path || path->empty()) return false;
    const PX1FileResult result =
        SavePX1SettingsFile(*path, m_settings, m_host.IsActionAllowed(RightsNetworkSettings));
    switch (result.kind) {
        case PX1FileResult::Ok: return true;
        // Reuses the message of a refused write: the list of lines is empty and only the refused
        // name matters.
        case PX1FileResult::Refused: LinesOrTell({{}, result.refused}); return false;
        case PX1FileResult::OpenFailed:
            ShowFileError(ids::IDS_PX1_SAVE_TITLE, ids::IDS_PX1_FILE_OPEN_FAILED, result.cause);
            return false;
        default: ShowFileError(ids::IDS_PX1_SAVE_TITLE, ids::IDS_PX1_FILE_ERROR, result.cause); return false;
    }
}

bool PX1Session::LoadSettingsFile() {
    platform::FileChoice choice;
    choice.title = platform::LoadResString(ids::IDS_PX1_LOAD_TITLE);
    choice.filter = kSetFilter;
    choice.defaultExtension = kSetExtension;
    choice.mustExist = true;
    const std::optional<std::string> path = platform::GetPrompt().ChooseOpenFile(choice);
    if (!path || path->empty()) return false;
    // Pulled after the prompt, so that settings the file does not set keep what the controls show.
    m_host.PullSettings(m_settings);
    const PX1FileResult result =
        LoadPX1SettingsFile(*path, m_settings, m_host.IsActionAllowed(RightsNetworkSettings));
    // A read error keeps the lines read before it.
    m_host.PushSettings(m_settings);
    if (result.kind == PX1FileResult::OpenFailed)
        ShowFileError(ids::IDS_PX1_LOAD_TITLE, ids::IDS_PX1_FILE_OPEN_FAILED, result.cause);
    else if (result.kind != PX1FileResult::Ok)
        ShowFileError(ids::IDS_PX1_LOAD_TITLE, ids::IDS_PX1_FILE_ERROR, result.cause);
    return result.kind == PX1FileResult::Ok;
}

// The cause fills the %d, and the fallback text depends on whether opening or a later step failed.
void PX1Session::ShowFileError(int titleId, int messageId, int cause) {
    const std::string format = platform::LoadFormatString(static_cast<uint32_t>(messageId), "%d",
                                                          messageId == ids::IDS_PX1_FILE_OPEN_FAILED
                                                              ? "The settings file could not be opened (cause %d)."
                                                              : "The settings file could not be read or written "
                                                                "(cause %d).");
    platform::ShowMessage(platform::StrPrintf(format.c_str(), cause),
                          platform::LoadResString(static_cast<uint32_t>(titleId)),
                          platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

void PX1Session::SendQueuedLine(const std::string& line) { m_host.SendToDevice(line); }
void PX1Session::LogStringId(int id) { m_host.LogStringId(id); }
bool PX1Session::IsCancelRequested() { return m_host.IsProgressCancelled(); }
void PX1Session::ClearCancelRequest() { m_host.ClearProgressCancelled(); }
// The total was already given to ShowProgress, so only the count is passed on: 3 of 12 lines done
// sets position 3.
void PX1Session::OnQueueProgress(int done, int /*total*/) { m_host.SetProgressPos(done); }

void PX1Session::OnQueueFinished(bool /*cancelled*/) {
    m_host.HideProgress();
    m_host.ResumePolling();
    // Writes, formatting and clock changes use EndLeaveWindow, so a window hidden in the meantime
    // is not brought back.
    if (m_endAction == EndShowWindow) m_host.ShowWindow();
}

}  // namespace px1
