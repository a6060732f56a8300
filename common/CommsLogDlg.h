#pragma once
// The communications log window: a modeless, resizable window that shows
// what the program sends and receives, and copies every entry with a time
// stamp into the day's log file.
#include "language/ids.h"
#include <functional>
#include <string>

#include <wx/dialog.h>

#include "common/CommsLogFile.h"
// EVT_OPEN_LOG: posted to the window by the edit's "Open Log".
#include "controls/MenuEditCtrl.h"
#include "platform/Clock.h"

class CMenuEdit;
class wxTextCtrl;

class CCommsLogDlg : public wxDialog, public platform::TimerHost {
public:
    static constexpr int IDD = 140;
    static constexpr int IDC_LOG_EDIT = 1060;
    static constexpr int ID_SHOW_COMMS_LOG = ids::ID_SHOW_COMMS_LOG;
    static constexpr int kMinWidth = 288;
    static constexpr int kMinHeight = 100;

    // Creates the window at once; it is shown when it was shown last time.
    explicit CCommsLogDlg(wxWindow* parent);
    ~CCommsLogDlg() override;

    // Shows the text and writes it to the day's file.
    void AppendText(const wxString& text);
    void WriteLogLine(const std::string& text);
    std::string GetLogFileName(const std::tm& day) const { return m_log.GetLogFileName(day); }
    void OnOpenLog();

    // Showing and hiding through here keeps the main menu's check mark and
    // the "Display" setting in step.
    bool Show(bool show = true) override;
    bool Destroy() override;
    void OnTimerTick(int id) override;

    CMenuEdit* Edit() const { return m_edit; }
    CommsLogFile& LogFile() { return m_log; }

    // Opens a file with the desktop's application for it; tests replace it.
    using Launcher = std::function<void(const std::string& path)>;
    static void SetLauncher(Launcher launcher);

private:
    void OnInitDialog();
    void OnSize(wxSizeEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnOpenLogEvent(wxCommandEvent& event);
    void OnDestroyWindow();
    void CheckMainMenu(bool shown);

    CommsLogFile m_log;
    CMenuEdit* m_edit = nullptr;
    bool m_destroying = false;
};
