/*
 * Builds the wizard by adding its pages in a fixed order, which is also the order of travel: a
 * page whose handler returns 0 leads to the page added after it, while others jump by template id.
 * The confirm page collects tokens only from pages with a lower index, so a new script page must
 * be added before it.
 */
#include "storeforward/scripts/ScriptWizardWnd.h"

#include "language/ids.h"
#include "storeforward/scripts/WizCommandPagesWnd.h"
#include "storeforward/scripts/WizSendPagesWnd.h"
#include "storeforward/wizard/WizExteriorPagesWnd.h"

CScriptWizard::CScriptWizard(wxWindow* parent, const std::string& downloadFolder)
    : CItemScriptWizardSheet(ids::IDS_SCRIPT_WIZARD_CAPTION, parent, ids::IDB_WIZ_WATERMARK, ids::IDB_WIZ_HEADER) {
    AddPage(new CWizWelcomePage(this, ids::IDD_WIZ_WELCOME, ids::IDS_SCRIPT_WIZARD_PAGE, ids::IDS_WIZ_WELCOME_TITLE,
                                ids::IDS_WIZ_WELCOME_SUBTITLE));
    AddPage(new CWizSelectActionPage(this));
    AddPage(new CWizScriptAssignCommands(this));
    AddPage(new CWizPowerControlPage(this));
    AddPage(new CWizSetRecSchedulePage(this));
    AddPage(new CWizLinkPowerCtlPage(this));
    AddPage(new CWizLinkSchedulePage(this));
    AddPage(new CWizConfirmActionsPage(this));
    AddPage(new CWizSaveSendOptionsPage(this));
    AddPage(new CWizSaveAsPage(this, downloadFolder));
    AddPage(new CWizFileSavedPage(this));
    AddPage(new CWizTargetPage(this));
    // Kept as a plain pointer besides being added, so SendPage() can hand out this page without a
    // lookup by template id.
    m_sendPage = new CWizSendProgressPage(this);
    AddPage(m_sendPage);
    AddPage(new CWizCompletionPage(this, ids::IDD_WIZ_COMPLETION, ids::IDS_SCRIPT_WIZARD_PAGE,
                                   ids::IDS_WIZ_COMPLETION_TITLE, ids::IDS_WIZ_COMPLETION_SUBTITLE));
}
