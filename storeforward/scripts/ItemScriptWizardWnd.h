#pragma once
// The script wizard's sheet, which carries the encoded script and the
// target addresses from page to page, and its script pages, each of which
// holds the words it adds to the script: emptied when the page is left with
// Back, built afresh each time it is left with Next.
#include <string>

#include "storeforward/scripts/ScriptTokenCollection.h"
#include "storeforward/wizard/ItemWizardWnd.h"

class CItemScriptWizardSheet : public CItemWizardSheet {
public:
    using CItemWizardSheet::CItemWizardSheet;

    std::string GetScript() const { return m_script; }
    void SetScript(const std::string& script) { m_script = script; }
    std::string GetTargetIP() const { return m_targetIP; }
    void SetTargetIP(const std::string& ip) { m_targetIP = ip; }
    std::string GetTargetMAC() const { return m_targetMAC; }
    void SetTargetMAC(const std::string& mac) { m_targetMAC = mac; }

private:
    std::string m_script;
    std::string m_targetIP;
    std::string m_targetMAC;
};

class CItemScriptWizardPage : public CItemWizardPage {
public:
    using CItemWizardPage::CItemWizardPage;

    const scripts::CScriptTokenCollection& GetTokens() const { return m_tokens; }
    scripts::CScriptTokenCollection& GetTokens() { return m_tokens; }

    int OnWizardBack() override;
    int OnWizardNext() override;

protected:
    // Fills the emptied words from the page's controls; answers as
    // OnWizardNext does.
    virtual int BuildTokens(scripts::CScriptTokenCollection& tokens) = 0;

private:
    scripts::CScriptTokenCollection m_tokens;
};
