/*
 * Each script page overrides BuildTokens to append its words to the collection it is given and to
 * return the next step, 0 for the page that follows or a template id to jump to. What a page
 * contributes stays with that page until the confirm page gathers it, so going back and choosing
 * again changes only that page's share.
 */
#pragma once
// The script wizard's pages that choose what the script does: the action,
// the assigned commands, the recorder's and the transmitter's timer mode
// and schedules, and the confirm page that assembles the script from the
// script pages on the way taken.
#include <array>
#include <memory>
#include <vector>

#include "storeforward/scripts/ItemScriptWizardWnd.h"
#include "storeforward/scripts/RecTimerListBoxWnd.h"
#include "storeforward/scripts/ScriptWizardWords.h"

class wxCommandEvent;
class wxSpinEvent;

// Derives from the plain wizard page, not the script page: it only steers the way and has no
// tokens to collect.
class CWizSelectActionPage : public CItemWizardPage {
public:
    explicit CWizSelectActionPage(CItemScriptWizardSheet* sheet);
    int OnWizardNext() override;
};

class CWizScriptAssignCommands : public CItemScriptWizardPage {
public:
    explicit CWizScriptAssignCommands(CItemScriptWizardSheet* sheet);
    void OnInitPage() override;

    void OnAssign(wxCommandEvent& event);
    void OnRemove(wxCommandEvent& event);
    const std::vector<scripts::CommandTokenInfo>& Assigned() const { return m_assigned; }

protected:
    int BuildTokens(scripts::CScriptTokenCollection& tokens) override;

private:
    void OnOfferedSelected(wxCommandEvent& event);
    void OnAssignedSelected(wxCommandEvent& event);
    void ShowLists();

    // The commands not yet assigned. Together with m_assigned it holds each offered command
    // exactly once; a move takes it from one vector and puts it in the other.
    std::vector<scripts::CommandTokenInfo> m_offered;
    // In the order of assigning, which is the order the words take in the script.
    std::vector<scripts::CommandTokenInfo> m_assigned;
    wxDECLARE_EVENT_TABLE();
};

class CWizPowerControlPage : public CItemScriptWizardPage {
public:
    explicit CWizPowerControlPage(CItemScriptWizardSheet* sheet);

protected:
    int BuildTokens(scripts::CScriptTokenCollection& tokens) override;
};

class CWizSetRecSchedulePage : public CItemScriptWizardPage {
public:
    explicit CWizSetRecSchedulePage(CItemScriptWizardSheet* sheet);
    void OnInitPage() override;

    void OnAddTimer(wxCommandEvent& event);
    void OnRemoveTimer(wxCommandEvent& event);
    const CRecTimerListBox& TimerList() const { return *m_timers; }

protected:
    int BuildTokens(scripts::CScriptTokenCollection& tokens) override;

private:
    void OnTimerSelected(wxCommandEvent& event);
    void OnDurationSpin(wxSpinEvent& event);
    void UpdateButtons();

    // Wraps the list box of this page's template, so it can be made only after the base class has
    // been constructed. The handlers use it without a null check.
    std::unique_ptr<CRecTimerListBox> m_timers;
    wxDECLARE_EVENT_TABLE();
};

class CWizLinkPowerCtlPage : public CItemScriptWizardPage {
public:
    explicit CWizLinkPowerCtlPage(CItemScriptWizardSheet* sheet);

protected:
    int BuildTokens(scripts::CScriptTokenCollection& tokens) override;
};

class CWizLinkSchedulePage : public CItemScriptWizardPage {
public:
    explicit CWizLinkSchedulePage(CItemScriptWizardSheet* sheet);
    void OnInitPage() override;
    // The duration step of a row (0-7), as its spin shows it.
    void SetDurationStep(size_t row, int step);

protected:
    int BuildTokens(scripts::CScriptTokenCollection& tokens) override;
};

// Overrides OnSetActive besides BuildTokens, because its text depends on the other pages and must
// be fresh each time it is shown.
class CWizConfirmActionsPage : public CItemScriptWizardPage {
public:
    explicit CWizConfirmActionsPage(CItemScriptWizardSheet* sheet);
    void OnSetActive() override;

protected:
    int BuildTokens(scripts::CScriptTokenCollection& tokens) override;

private:
    // Overwrites tokens instead of adding to them, unlike the other pages' BuildTokens.
    void Assemble(scripts::CScriptTokenCollection& tokens) const;
};
