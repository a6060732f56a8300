#pragma once
// The "Scripts" tab of the receiver's control window: the receiver's script
// slots with each slot's state and target addresses, reset and delete of a
// slot's script, and the script wizard, whose script goes into a free slot.
// The slots live in the receiver pages' slot list; the control window routes
// the receiver's lines there and then hands each line to AfterReply, so that
// the page shows what changed.
#include <string>
#include <string_view>

#include <wx/panel.h>

#include "language/ids.h"
#include "storeforward/scripts/PageScriptsHost.h"
#include "storeforward/scripts/ScriptSlotList.h"

class CScriptWizard;
class wxCommandEvent;
class wxListBox;
class wxTextCtrl;

class CPageScripts : public wxPanel {
public:
    static constexpr int kTemplateId = ids::IDD_SNF_SCRIPTS_PAGE;
    static constexpr int kIconId = ids::IDI_SNF_SCRIPTS;
    static constexpr const char* kTitle = "Scripts";

    CPageScripts(wxWindow* parent, scripts::PageScriptsHost& host);
    ~CPageScripts() override;

    // The control window reads the receiver again: the slots are forgotten.
    void ClearPage();
    // A line the control window's router took.
    void AfterReply(std::string_view line);
    // The slot shown in the boxes: the list's selection.
    void ShowSlot();

    void OnNewScript(wxCommandEvent& event);
    void OnReset(wxCommandEvent& event);
    void OnDelete(wxCommandEvent& event);
    void RunScriptWizard();

    // The wizard while it runs (scripted runs drive it), else none.
    CScriptWizard* RunningWizard() const { return m_wizard; }
    // The selected slot, none without a selection.
    const scripts::ScriptSlotInfo* SelectedSlot() const;

private:
    void OnInitDialog();
    void OnSlotSelected(wxCommandEvent& event);
    void FillList();
    void ClearControls();
    scripts::ScriptSlotList& Slots();

    scripts::PageScriptsHost& m_host;
    CScriptWizard* m_wizard = nullptr;
    wxListBox* m_list = nullptr;
    wxTextCtrl* m_free = nullptr;
    wxTextCtrl* m_state = nullptr;
    wxTextCtrl* m_ip = nullptr;
    wxTextCtrl* m_mac = nullptr;

    wxDECLARE_EVENT_TABLE();
};
