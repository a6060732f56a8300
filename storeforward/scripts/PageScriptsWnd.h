#pragma once
// The "Scripts" tab of the receiver's control window: the receiver's script
// slots with each slot's state and target addresses, reset and delete of a
// slot's script, and the script wizard, whose script goes into a free slot.
// The slots live in the receiver pages' slot list, which the control
// window's router fills; after each routed line the window calls
// SyncWithModel and the page shows what changed. The control window makes
// the page through the maker this folder registers at start.
#include <string>
#include <vector>

#include "language/ids.h"
#include "storeforward/receiver/SnfTabPageWnd.h"
#include "storeforward/scripts/PageScriptsHost.h"
#include "storeforward/scripts/ScriptSlotList.h"

class CScriptWizard;
class wxCommandEvent;
class wxListBox;
class wxTextCtrl;

class CPageScripts : public CSnfTabPage {
public:
    static constexpr int kTemplateId = ids::IDD_SNF_SCRIPTS;
    static constexpr int kIconId = ids::IDI_SNF_SCRIPTS;

    // The window is made by CreateSnfPage.
    explicit CPageScripts(scripts::PageScriptsHost& host);
    ~CPageScripts() override;
    void OnInitPage() override;

    // The control window reads the receiver again: the slots are forgotten.
    void ClearPage() override;
    // A line was routed: a listing that starts empties the page, one that
    // has ended fills the list, a changed slot is shown again.
    void SyncWithModel() override;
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
    // What the page shows: the records of the listing it filled the list from.
    std::vector<scripts::ScriptSlotInfo> m_shown;
    unsigned m_shownListing = 0;

    wxDECLARE_EVENT_TABLE();
};
