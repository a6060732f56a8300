#pragma once
// The DX10 module's dialog logic: the values of its controls, the enabling
// and validation rules, the wake-up by single "*" bytes before a line while
// the module sleeps, read and write runs driven by the module's replies
// (one line per reply, no resend), and the values kept in the "DX10"
// settings section and in profile files. The window shows the state and
// hands the user's changes back (DX10View); the main window carries the
// lines and bytes (DX10Host).
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "integrations/dx10/DX10Dialect.h"
#include "platform/Clock.h"

namespace platform {
class ProfileFile;
}

namespace integrations {

struct DX10Control {
    std::string text;     // edits
    bool checked = false; // check boxes
    int index = 0;        // combo boxes
    bool enabled = true;
    bool valid = true;    // an edit that failed validation shows red
};

class DX10View {
public:
    virtual ~DX10View() = default;
    // The session's values from the controls.
    virtual void TakeControls() = 0;
    // The controls, icons and buttons from the session.
    virtual void RefreshControls() = 0;
};

class DX10Host {
public:
    virtual ~DX10Host() = default;
    // A line without the main window's reply timer.
    virtual bool SendCommand(const std::string& line) = 0;
    // A raw byte: no purge, no log.
    virtual bool SendByte(char c) = 0;
    virtual void AppendToCommsLog(const std::string& text) = 0;
    // A run ended without a last reply: the main window's ping may start again.
    virtual void ResumePolling() = 0;
};

class DX10Session : public platform::TimerHost {
public:
    static constexpr int kWakeTimer = 1;
    static constexpr int kAwakeTimer = 2;
    static constexpr uint32_t kWakeStepMs = 250;
    static constexpr uint32_t kAwakeMs = 20000;
    static constexpr int kMaxWakeBytes = 4;

    explicit DX10Session(DX10Host& host);

    void SetView(DX10View* view) { m_view = view; }
    // What the window does when it is made: settings, icons, enabling;
    // Write disabled and the custom command hidden.
    void Init();

    void OnRead();
    void OnWrite();
    void OnCheck();
    void OnCode80();
    void OnCode81();
    void OnCustomCommand();
    // An entry's check box was clicked.
    void OnEntryClicked(int checkBox);
    void OnImportProfile();
    void OnExportProfile();
    void LoadSettings();
    void SaveSettings();

    // Lines the main window does not handle itself while the kind is V3C.
    // Nonzero while a run goes on (more replies are to come).
    int ParseReply(const std::string& line);
    // Received text before line assembly: the wake-up echo.
    bool OnRawReceive(std::string_view text);

    DX10Control& Control(int id) { return m_controls[id]; }
    const std::map<int, DX10Control>& Controls() const { return m_controls; }
    int StatusIcon() const { return m_statusIcon; }
    int ClockIcon() const { return m_clockIcon; }
    bool WriteEnabled() const { return m_writeEnabled; }
    bool CustomVisible() const { return m_customVisible; }
    const std::string& CustomCommand() const { return m_customCommand; }
    const std::string& CustomValue() const { return m_customValue; }
    bool IsRunActive() const { return m_runActive; }
    bool IsAsleep() const { return m_asleep; }
    int Mode() const { return m_mode; }

    void OnTimerTick(int id) override;

private:
    bool Validate(const dx10::SettingInfo& s);
    bool ValidateAll();
    std::string ValueText(const dx10::SettingInfo& s, const std::map<int, DX10Control>& values) const;
    void ApplyValue(const dx10::SettingInfo& s, const std::string& value);
    void ApplyEnabling();
    void StartRun(int mode);
    void ResetAnswered();
    void SendNext();
    void SendCode(const std::string& line);
    void HandleDxReply(const dx10::DxReply& reply);
    void ApplyReply(bool ok, int code, const std::string& value);
    void ReadProfile(const platform::ProfileFile& file, bool secrets);
    void WriteProfile(platform::ProfileFile& file, bool secrets) const;
    void Log(const std::string& text);
    void TakeControls();
    void Refresh();

    DX10Host& m_host;
    DX10View* m_view = nullptr;
    std::map<int, DX10Control> m_controls;
    // The values as they stood when Write was pressed.
    std::map<int, DX10Control> m_writeValues;
    std::vector<bool> m_primaryAnswered;
    std::vector<bool> m_secondaryAnswered;
    int m_mode = 0;  // 1 write, 0 read
    bool m_runActive = false;
    bool m_asleep = true;
    int m_wakeCount = 0;
    std::string m_pendingLine;
    std::string m_customCommand;
    std::string m_customValue;
    int m_statusIcon = 0;
    int m_clockIcon = 0;
    bool m_writeEnabled = false;
    bool m_customVisible = false;
};

}  // namespace integrations
