/*
 * Runs the settings dialogue with a GSM module, sending one line at a time. StartRun begins a run,
 * SendNext picks the first unanswered setting, SendCode wakes the module if needed and sends the
 * line, and ParseReply marks the answer and calls SendNext again until nothing is left. Window,
 * replies and profile files share m_controls, so actions that use its values take them from the
 * window first. m_asleep, changed by echoes, replies, clock lines and a timeout, decides whether a
 * line goes out at once.
 */
#include "integrations/dx10/DX10Session.h"

#include <algorithm>

#include "common/TextHelpers.h"
#include "language/ids.h"
#include "platform/Format.h"
#include "platform/ProfileFile.h"
#include "platform/Prompt.h"
#include "platform/StringTable.h"

namespace integrations {
namespace {

using dx10::CommandEntry;
using dx10::ControlKind;
using dx10::ProfileValue;
using dx10::SettingInfo;

constexpr const char* kProfileFilter = "Profiles (*.ini)|*.ini|All Files (*.*)|*.*||";

// ok decides both the icon shown and whether the reply's value is stored in the control.
struct StatusText {
    const char* status;
    uint32_t stringId;
    bool ok;
};
constexpr StatusText kStatusTexts[] = {
    {"ACK", ids::IDS_DX10_ACKNOWLEDGED, true},
    {"NAK", ids::IDS_DX10_REFUSED, false},
    {"INV", ids::IDS_DX10_INVALID, false},
};

// The file chooser of the profile commands, starting at the file named by key.
platform::FileChoice ProfileChoice(const char* key) {
    platform::FileChoice choice;
    choice.filter = kProfileFilter;
    choice.defaultExtension = "ini";
    choice.initialName = platform::GetProfileString(dx10::kSection, key);
    return choice;
}

std::string Clip(std::string text) {
    if (text.size() > dx10::kMaxProfileText) text.resize(dx10::kMaxProfileText);
    return text;
}

}  // namespace

// Creates an entry for the controls of the command table, because the window walks this map to
// know which controls to read and fill. The answered flags run parallel to the table, one per row.
DX10Session::DX10Session(DX10Host& host)
    : m_host(host),
      m_primaryAnswered(dx10::CommandTable().size()),
      m_secondaryAnswered(dx10::CommandTable().size()) {
    for (const CommandEntry& e : dx10::CommandTable()) {
        m_controls[e.checkBox];
        m_controls[e.primary.control];
        if (e.secondary) m_controls[e.secondary->control];
    }
    m_controls[dx10::kEditLpId];
}

void DX10Session::Log(const std::string& text) { m_host.AppendToCommsLog(text); }

void DX10Session::TakeControls() {
    if (m_view) m_view->TakeControls();
}

void DX10Session::Refresh() {
    if (m_view) m_view->RefreshControls();
}

// The view has to be set before this call, or the loaded values don't reach the window.
void DX10Session::Init() {
    LoadSettings();
    m_clockIcon = ids::IDI_DX10_CLOCK;
    m_statusIcon = ids::IDI_DX10_PENDING;
    ApplyEnabling();
    m_writeEnabled = false;
    m_customVisible = false;
    Refresh();
}

// ---- validation and values ----

bool DX10Session::Validate(const SettingInfo& s) {
    if (s.kind != ControlKind::Edit) return true;
    DX10Control& c = m_controls[s.control];
    // Digits only for every edit: anything else would change the line the module gets.
    bool valid = dx10::IsDigits(c.text);
    if (valid && s.validate) {
        if (s.numeric) {
            int32_t value = 0;
            // Nine digits at most keep the number inside int32_t, as 999999999 fits and 9999999999
            // does not. An empty text leaves value at 0, so with a minimum of 1 it fails below.
            valid = c.text.empty() || (c.text.size() <= 9 && ParseLong(value, c.text));
            valid = valid && value >= s.minimum && value <= s.maximum;
        } else {
            // Here the bounds count digits, not the value: with 4 and 8, "0012" passes and "123"
            // fails.
            const int length = static_cast<int>(c.text.size());
            valid = length >= s.minimum && length <= s.maximum;
        }
    }
    c.valid = valid;
    return valid;
}

bool DX10Session::ValidateAll() {
    bool all = true;
    for (const CommandEntry& e : dx10::CommandTable()) {
        // An unticked entry isn't written, so a red mark from an earlier check is cleared.
        if (!m_controls[e.checkBox].checked) {
            m_controls[e.primary.control].valid = true;
            if (e.secondary) m_controls[e.secondary->control].valid = true;
            continue;
        }
        // Validate stands left of && so that it runs even after a failure; the other way round,
        // entries after the first bad one would keep stale marks.
        all = Validate(e.primary) && all;
        if (e.secondary) all = Validate(*e.secondary) && all;
    }
    return all;
}

// The map is a parameter so that a write run can read its snapshot instead of the live controls.
std::string DX10Session::ValueText(const SettingInfo& s, const std::map<int, DX10Control>& values) const {
    const auto it = values.find(s.control);
    if (it == values.end()) return {};
    switch (s.kind) {
        case ControlKind::Check: return it->second.checked ? "1" : "0";
        case ControlKind::Combo: return std::to_string(it->second.index);
        case ControlKind::Edit: break;
    }
    return it->second.text;
}

void DX10Session::ApplyValue(const SettingInfo& s, const std::string& value) {
    DX10Control& c = m_controls[s.control];
    switch (s.kind) {
        case ControlKind::Check: c.checked = value == "1"; break;
        case ControlKind::Edit: c.text = value; break;
        case ControlKind::Combo: {
            int index = 0;
            const int items = static_cast<int>(dx10::ComboItems(s.control).size());
            // A value that is no number or lies outside the list keeps the present selection: with
            // 3 items, "2" is taken and "3" ignored.
            if (ParseInt(index, value) && index >= 0 && index < items) c.index = index;
            break;
        }
    }
}

void DX10Session::ApplyEnabling() {
    for (const CommandEntry& e : dx10::CommandTable()) {
        if (!e.governsControls) continue;
        const bool on = m_controls[e.checkBox].checked;
        m_controls[e.primary.control].enabled = on;
        if (e.secondary) m_controls[e.secondary->control].enabled = on;
    }
    // Comes last to override the loop above, so ticking an entry can't enable these controls.
    for (auto& [id, c] : m_controls)
        if (dx10::IsAlwaysDisabled(id)) c.enabled = false;
}

void DX10Session::OnEntryClicked(int checkBox) {
    // Taken first, so that the tests below see the box in its new state.
    TakeControls();
    // The PUK entry goes with the PIN entry.
    constexpr int kPinEntry = 1271, kPukEntry = 1272;
    if (checkBox == kPinEntry && !m_controls[kPinEntry].checked) m_controls[kPukEntry].checked = false;
    if (checkBox == kPukEntry && m_controls[kPukEntry].checked) m_controls[kPinEntry].checked = true;
    ApplyEnabling();
    Refresh();
}

// ---- runs ----

void DX10Session::OnRead() {
    TakeControls();
    StartRun(0);
}

void DX10Session::OnWrite() {
    TakeControls();
    if (!ValidateAll()) {
        m_writeEnabled = false;
        Refresh();
        return;
    }
    // Frozen because the live controls change during the run, through the user's edits and
    // accepted replies. The lines still to come are built from this copy.
    m_writeValues = m_controls;
    StartRun(1);
}

void DX10Session::OnCheck() {
    TakeControls();
    m_statusIcon = ids::IDI_DX10_PENDING;
    m_writeEnabled = ValidateAll();
    Refresh();
}

// m_runActive has to be set before SendNext, which returns at once without it. A write run with no
// entry ticked sends nothing and is over when this returns.
void DX10Session::StartRun(int mode) {
    m_mode = mode;
    ResetAnswered();
    m_runActive = true;
    SendNext();
    Refresh();
}

void DX10Session::ResetAnswered() {
    std::fill(m_primaryAnswered.begin(), m_primaryAnswered.end(), false);
    std::fill(m_secondaryAnswered.begin(), m_secondaryAnswered.end(), false);
}

// Stores no position: it scans the table from the top for a setting without an answer. For a row
// with two settings, one call sends the primary, the call after its reply sends the secondary, and
// later calls skip the row. Reaching the end of the table ends the run. Outside a run it does
// nothing, so the reply to a button's line triggers no further sending.
void DX10Session::SendNext() {
    if (!m_runActive) return;
    const std::vector<CommandEntry>& table = dx10::CommandTable();
    for (size_t i = 0; i < table.size(); ++i) {
        const CommandEntry& e = table[i];
        if (m_mode == 1 && !m_writeValues[e.checkBox].checked) continue;
        const SettingInfo* s = nullptr;
        if (!m_primaryAnswered[i])
            s = &e.primary;
        else if (e.secondary && !m_secondaryAnswered[i])
            s = &*e.secondary;
        if (!s) continue;
        SendCode(m_mode == 1 ? dx10::WriteLine(s->code, ValueText(*s, m_writeValues)) : dx10::QueryLine(s->code));
        return;
    }
    m_runActive = false;
}

void DX10Session::OnCode80() { SendCode(dx10::kButton80Line); }

void DX10Session::OnCode81() { SendCode(dx10::kButton81Line); }

void DX10Session::OnCustomCommand() {
    if (m_customCommand.empty() || m_customValue.empty()) return;
    SendCode(dx10::CustomLine(m_customCommand, m_customValue));
}

// While the module sleeps, the line waits in m_pendingLine and OnTimerTick finishes the job. From
// a count of 0 and without an echo, "*" goes out at 0, 250, 500 and 750 ms and the line at about
// 1000 ms.
void DX10Session::SendCode(const std::string& line) {
    platform::Clock& clock = platform::GetClock();
    m_statusIcon = ids::IDI_DX10_PENDING;
    m_pendingLine = line;
    if (m_asleep) {
        m_host.SendByte('*');
        clock.SetTimer(this, kWakeTimer, kWakeStepMs);
        ++m_wakeCount;
    } else {
        m_host.SendCommand(line);
        clock.SetTimer(this, kAwakeTimer, kAwakeMs);
        m_wakeCount = 0;
    }
    Refresh();
}

void DX10Session::OnTimerTick(int id) {
    platform::Clock& clock = platform::GetClock();
    if (id == kWakeTimer) {
        clock.KillTimer(this, kWakeTimer);
        // An echo seen by OnRawReceive clears m_asleep, so the next tick skips the remaining
        // bytes. After four bytes without an echo the line is sent all the same.
        if (m_asleep && m_wakeCount < kMaxWakeBytes) {
            m_host.SendByte('*');
            clock.SetTimer(this, kWakeTimer, kWakeStepMs);
            ++m_wakeCount;
        } else {
            m_host.SendCommand(m_pendingLine);
            clock.SetTimer(this, kAwakeTimer, kAwakeMs);
            m_wakeCount = 0;
        }
    } else if (id == kAwakeTimer) {
        clock.KillTimer(this, kAwakeTimer);
        // Twenty seconds after the last line sent, reply or upClock, the module counts as asleep
        // and the next line needs waking bytes again.
        m_asleep = true;
        // The module went back to sleep without answering: the run can go no further.
        if (m_runActive) {
            m_runActive = false;
            m_statusIcon = ids::IDI_DX10_FAILED;
            Log(" " + platform::LoadResString(ids::IDS_DX10_NO_REPLY) + "\r\n");
            Refresh();
            // The run flag is already cleared, so the host no longer sees the session as busy when
            // polling restarts.
            m_host.ResumePolling();
        }
    }
}

// ---- replies ----

bool DX10Session::OnRawReceive(std::string_view text) {
    // The pending line isn't sent from here; the running wake timer sends it on its next tick.
    if (!m_asleep || text.find('*') == std::string_view::npos) return false;
    m_asleep = false;
    return true;
}

int DX10Session::ParseReply(const std::string& line) {
    platform::Clock& clock = platform::GetClock();
    if (const std::optional<dx10::DxReply> reply = dx10::ParseDxLine(line)) {
        // Awake before the next line is sent: it needs no wake-up.
        m_asleep = false;
        clock.SetTimer(this, kAwakeTimer, kAwakeMs);
        HandleDxReply(*reply);
        Refresh();
        // Read after HandleDxReply has sent the next line or ended the run, so the last reply
        // gives 0.
        return m_runActive ? 1 : 0;
    }
    if (line.find("upClock") != std::string::npos) {
        m_clockIcon = ids::IDI_DX10_CLOCK_UP;
        m_asleep = false;
        clock.SetTimer(this, kAwakeTimer, kAwakeMs);
        Refresh();
        return 1;
    }
    if (line.find("downClock") != std::string::npos) {
        m_clockIcon = ids::IDI_DX10_CLOCK_DOWN;
        // The module has reported its sleep itself, so the timeout that would assume it is not
        // needed.
        clock.KillTimer(this, kAwakeTimer);
        m_asleep = true;
        Refresh();
        return 1;
    }
    return 0;
}

void DX10Session::HandleDxReply(const dx10::DxReply& reply) {
    if (!reply.wellFormed) {
        Log(platform::LoadResString(ids::IDS_DX10_MALFORMED) + "\r\n");
        m_statusIcon = ids::IDI_DX10_FAILED;
        SendNext();
        return;
    }
    uint32_t textId = ids::IDS_DX10_UNKNOWN_STATUS;
    bool ok = false;
    for (const StatusText& s : kStatusTexts) {
        if (reply.status != s.status) continue;
        textId = s.stringId;
        ok = s.ok;
    }
    Log(platform::StrPrintf(platform::LoadFormatString(textId, "%d", "%d").c_str(), reply.code) + "\r\n");
    m_statusIcon = ok ? ids::IDI_DX10_ACCEPTED : ids::IDI_DX10_FAILED;
    // Has to come before SendNext, which would otherwise find the same setting unanswered and send
    // it again.
    ApplyReply(ok, reply.code, reply.value);
    SendNext();
}

// Matches by code, and the first setting with that code takes the reply. A refused setting is
// marked answered too, so the run moves on while its control keeps its value.
void DX10Session::ApplyReply(bool ok, int code, const std::string& value) {
    const std::vector<CommandEntry>& table = dx10::CommandTable();
    for (size_t i = 0; i < table.size(); ++i) {
        const CommandEntry& e = table[i];
        if (e.primary.code == code) {
            m_primaryAnswered[i] = true;
            if (ok) ApplyValue(e.primary, value);
            return;
        }
        if (e.secondary && e.secondary->code == code) {
            m_secondaryAnswered[i] = true;
            if (ok) ApplyValue(*e.secondary, value);
            return;
        }
    }
}

// ---- settings and profiles ----

void DX10Session::ReadProfile(const platform::ProfileFile& file, bool secrets) {
    for (const dx10::ProfileKey& k : dx10::ProfileKeys()) {
        // A skipped secret leaves its control as it was, not emptied.
        if (k.secret && !secrets) continue;
        DX10Control& c = m_controls[k.control];
        switch (k.kind) {
            case ProfileValue::Text:
                c.text = Clip(file.GetString(dx10::kSection, k.key, k.textDefault));
                break;
            case ProfileValue::Check:
                c.checked = file.GetInt(dx10::kSection, k.key, k.intDefault) == 1;
                break;
            case ProfileValue::Combo: {
                const int items = static_cast<int>(dx10::ComboItems(k.control).size());
                // The inner max matters for an empty list, as std::clamp is undefined with an
                // upper bound of -1 below 0. With 3 items, a stored 7 becomes 2.
                c.index = std::clamp(file.GetInt(dx10::kSection, k.key, k.intDefault), 0, std::max(items - 1, 0));
                break;
            }
            case ProfileValue::Number: {
                // The limits come from the primary setting that uses the same control; without one
                // the number is taken as stored.
                const SettingInfo* s = nullptr;
                for (const CommandEntry& e : dx10::CommandTable())
                    if (e.primary.control == k.control) s = &e.primary;
                int32_t v = file.GetInt(dx10::kSection, k.key, k.intDefault);
                if (s) v = std::clamp(v, s->minimum, s->maximum);
                c.text = std::to_string(v);
                break;
            }
        }
    }
}

void DX10Session::WriteProfile(platform::ProfileFile& file, bool secrets) const {
    for (const dx10::ProfileKey& k : dx10::ProfileKeys()) {
        if (k.secret && !secrets) {
            // Skipping alone would leave an older secret in the file, so the key is removed.
            if (file.HasKey(dx10::kSection, k.key)) file.DeleteKey(dx10::kSection, k.key);
            continue;
        }
        const auto it = m_controls.find(k.control);
        const DX10Control c = it == m_controls.end() ? DX10Control{} : it->second;
        switch (k.kind) {
            case ProfileValue::Text: file.SetString(dx10::kSection, k.key, c.text); break;
            case ProfileValue::Check: file.SetInt(dx10::kSection, k.key, c.checked ? 1 : 0); break;
            case ProfileValue::Combo: file.SetInt(dx10::kSection, k.key, c.index); break;
            case ProfileValue::Number: {
                int32_t v = 0;
                if (!ParseLong(v, c.text)) v = 0;
                file.SetInt(dx10::kSection, k.key, v);
                break;
            }
        }
    }
}

void DX10Session::LoadSettings() {
    // false keeps secrets out of the program's own settings, as in SaveSettings; importing and
    // exporting a profile pass true.
    ReadProfile(platform::Profile(), false);
    ApplyEnabling();
    Refresh();
}

void DX10Session::SaveSettings() {
    TakeControls();
    platform::ProfileFile& settings = platform::Profile();
    WriteProfile(settings, false);
    settings.Save();
}

void DX10Session::OnImportProfile() {
    platform::FileChoice choice = ProfileChoice(dx10::kKeyLastLoaded);
    choice.mustExist = true;
    const std::optional<std::string> path = platform::GetPrompt().ChooseOpenFile(choice);
    if (!path) return;
    platform::ProfileFile file(*path);
    if (!file.Load())
        Log(" " + platform::StrPrintf(platform::LoadFormatString(ids::IDS_DX10_PROFILE_DAMAGED, "%s", "%s").c_str(),
                                      file.LastError().c_str()) + "\r\n");
    // Keeps what the user typed in controls the profile doesn't cover; otherwise the Refresh below
    // would put older values back.
    TakeControls();
    ReadProfile(file, true);
    m_customCommand = Clip(file.GetString(dx10::kSection, dx10::kKeyCustomCommand));
    m_customValue = Clip(file.GetString(dx10::kSection, dx10::kKeyCustomValue));
    // Two empty parts pass silently. Otherwise the pair has to be valid or both parts are dropped,
    // which also hides the button.
    if ((!m_customCommand.empty() || !m_customValue.empty()) &&
        !dx10::IsValidCustomCommand(m_customCommand, m_customValue)) {
        Log(" " + platform::LoadResString(ids::IDS_DX10_CUSTOM_REFUSED) + "\r\n");
        m_customCommand.clear();
        m_customValue.clear();
    }
    m_customVisible = !m_customCommand.empty() && !m_customValue.empty();
    platform::WriteProfileString(dx10::kSection, dx10::kKeyLastLoaded, *path);
    ApplyEnabling();
    Refresh();
}

void DX10Session::OnExportProfile() {
    platform::FileChoice choice = ProfileChoice(dx10::kKeyLastSaved);
    choice.overwritePrompt = true;
    const std::optional<std::string> path = platform::GetPrompt().ChooseSaveFile(choice);
    if (!path) return;
    TakeControls();
    // Other sections of an existing file stay; the file is written owner-only, as it holds the PINs.
    platform::ProfileFile file(*path);
    file.Load();
    WriteProfile(file, true);
    if (!file.Save()) {
        platform::ShowMessage(
            platform::StrPrintf(platform::LoadFormatString(ids::IDS_DX10_EXPORT_FAILED, "%s", "%s").c_str(),
                                file.LastError().c_str()),
            platform::LoadResString(ids::IDS_APP_NAME), platform::MB_ICONEXCLAMATION);
        return;
    }
    // Reached after a successful save, so a failed path isn't offered next time.
    platform::WriteProfileString(dx10::kSection, dx10::kKeyLastSaved, *path);
}

}  // namespace integrations
