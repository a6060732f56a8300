#pragma once
// The script wizard: its sheet with the fourteen pages in order, from the
// welcome page through the script pages, saving, the target and the send
// into a receiver slot, to the completion page.
#include <string>

#include "storeforward/scripts/ItemScriptWizardWnd.h"

class CWizSendProgressPage;

class CScriptWizard : public CItemScriptWizardSheet {
public:
    // Scripts are saved in downloadFolder unless the user chooses another.
    CScriptWizard(wxWindow* parent, const std::string& downloadFolder);

    CWizSendProgressPage* SendPage() const { return m_sendPage; }
    template <typename Page>
    Page* PageOf(int templateId) const {
        return dynamic_cast<Page*>(PageByTemplate(templateId));
    }

private:
    CWizSendProgressPage* m_sendPage = nullptr;
};
