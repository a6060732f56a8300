#pragma once
// The script wizard's pages that save and send the script: the choice of
// saving and sending, the file to save in, the target addresses, and the
// send into a receiver slot.
#include <string>

#include "storeforward/scripts/ItemScriptWizardWnd.h"
#include "storeforward/scripts/ScriptSendHandshake.h"

class CIPAddressCtrl;
class wxCommandEvent;

namespace scripts {
class PageScriptsHost;
}

class CWizSaveSendOptionsPage : public CItemWizardPage {
public:
    enum Choice : int { SaveOnly = 0, SaveAndSend = 1, SendOnly = 2 };

    explicit CWizSaveSendOptionsPage(CItemScriptWizardSheet* sheet);
    int OnWizardNext() override;
    int GetChoice() const;
};

class CWizSaveAsPage : public CItemWizardPage {
public:
    CWizSaveAsPage(CItemScriptWizardSheet* sheet, std::string downloadFolder);
    void OnInitPage() override;
    int OnWizardNext() override;
    void OnBrowse(wxCommandEvent& event);

private:
    std::string m_downloadFolder;
    wxDECLARE_EVENT_TABLE();
};

class CWizFileSavedPage : public CItemWizardPage {
public:
    explicit CWizFileSavedPage(CItemScriptWizardSheet* sheet);
    int OnWizardNext() override;
};

class CWizTargetPage : public CItemWizardPage {
public:
    explicit CWizTargetPage(CItemScriptWizardSheet* sheet);
    void OnInitPage() override;
    int OnWizardBack() override;
    int OnWizardNext() override;
    CIPAddressCtrl* AddressCtrl() const { return m_ip; }

private:
    void FillList(int listId, int radioId, const std::vector<std::string>& entries);
    bool Typed(int typedRadioId) const;
    std::vector<std::string> ListEntries(int listId) const;
    std::string Selected(int listId) const;

    CIPAddressCtrl* m_ip = nullptr;
};

class CWizSendProgressPage : public CItemWizardPage, private scripts::ScriptSendHost {
public:
    explicit CWizSendProgressPage(CItemScriptWizardSheet* sheet);

    // The control window the script goes through (none: nothing can be sent).
    void SetControlDialog(scripts::PageScriptsHost* host) { m_host = host; }
    // Every reply to a script save while the wizard runs. Answers 0.
    int OnScriptReply(const snf::Fields& fields) { return m_send.OnScriptReply(fields); }
    scripts::ScriptSendHandshake& Handshake() { return m_send; }
    bool GetResult(scripts::ScriptSlotInfo& result) const;

    void OnSetActive() override;
    int OnWizardNext() override;

private:
    bool SendLine(const std::string& line) override;
    void StepChanged(int step) override;
    void OnCancel(wxWizardEvent& event);

    scripts::PageScriptsHost* m_host = nullptr;
    scripts::ScriptSendHandshake m_send{*this};
};
