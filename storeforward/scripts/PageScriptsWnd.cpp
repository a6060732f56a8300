/*
 * Shows the receiver's script slots and sends the commands that change them. The records belong to
 * the receiver pages' slot list; the page keeps a copy and the number of the listing it last
 * showed, and SyncWithModel compares both to decide whether to empty the page, refill the list or
 * only refresh the boxes. Reset and delete just send a line. RunScriptWizard registers the
 * wizard's send handshake for as long as the wizard runs and then applies its result to the slot
 * list.
 */
#include "storeforward/scripts/PageScriptsWnd.h"

#include <wx/listbox.h>
#include <wx/textctrl.h>

#include "controls/ColourStaticCtrl.h"
#include "controls/WxControlsXmlHandler.h"
#include "platform/Prompt.h"
#include "platform/WxResources.h"
#include "recorder/app/FamilyRegistry.h"
#include "storeforward/receiver/SnfControlDlg.h"
#include "storeforward/receiver/SnfReceiverPages.h"
#include "storeforward/scripts/ScriptWizardWnd.h"
#include "storeforward/scripts/WizSendPagesWnd.h"

wxBEGIN_EVENT_TABLE(CPageScripts, CSnfTabPage)
    EVT_LISTBOX(ids::IDC_SNF_SCRIPT_LIST, CPageScripts::OnSlotSelected)
    EVT_BUTTON(ids::IDC_SNF_SCRIPT_NEW, CPageScripts::OnNewScript)
    EVT_BUTTON(ids::IDC_SNF_SCRIPT_RESET, CPageScripts::OnReset)
    EVT_BUTTON(ids::IDC_SNF_SCRIPT_DELETE, CPageScripts::OnDelete)
wxEND_EVENT_TABLE()

CPageScripts::CPageScripts(scripts::PageScriptsHost& host) : CSnfTabPage(kTemplateId, "Scripts", kIconId), m_host(host) {
    // The handlers have to be registered before CreateSnfPage loads the template that may use
    // these controls.
    RegisterControlsXmlHandlers();
}

CPageScripts::~CPageScripts() {
    // A window that goes while a wizard runs leaves no send registered.
    if (m_wizard)
        m_host.ReceiverPages().SetSendPage(nullptr);
}

void CPageScripts::OnInitPage() {
    m_list = dynamic_cast<wxListBox*>(FindWindow(ids::IDC_SNF_SCRIPT_LIST));
    m_free = dynamic_cast<wxTextCtrl*>(FindWindow(ids::IDC_SNF_SCRIPT_FREE));
    m_state = dynamic_cast<wxTextCtrl*>(FindWindow(ids::IDC_SNF_SCRIPT_STATE));
    m_ip = dynamic_cast<wxTextCtrl*>(FindWindow(ids::IDC_SNF_SCRIPT_IP));
    m_mac = dynamic_cast<wxTextCtrl*>(FindWindow(ids::IDC_SNF_SCRIPT_MAC));
    SetUpTitle("Scripts")->InvalidateBestSize();
    // Listings counted up to now are taken as shown, so FillList waits until the count differs.
    m_shownListing = Slots().Listings();
}

scripts::ScriptSlotList& CPageScripts::Slots() { return m_host.ReceiverPages().Scripts(); }

void CPageScripts::ClearControls() {
    m_shown.clear();
    if (m_list)
        m_list->Clear();
    for (wxTextCtrl* box : {m_free, m_state, m_ip, m_mac})
        if (box)
            box->ChangeValue(wxEmptyString);
}

void CPageScripts::ClearPage() {
    Slots().Clear();
    ClearControls();
}

void CPageScripts::SyncWithModel() {
    const scripts::ScriptSlotList& slots = Slots();
    if (slots.Listing()) {
        // Lines keep arriving during a listing, so the controls are cleared only if something is
        // still shown.
        if (!m_shown.empty() || (m_list && m_list->GetCount() > 0))
            ClearControls();
        return;
    }
    // The count is compared, not just the records: a new listing may bring the same records, or
    // none, and the list and free count still have to be filled again.
    if (slots.Listings() != m_shownListing) {
        FillList();
        return;
    }
    // Only the boxes are refreshed here, so the rows and the user's selection stay as they are.
    if (slots.Slots() != m_shown) {
        m_shown = slots.Slots();
        ShowSlot();
    }
}

void CPageScripts::FillList() {
    m_shownListing = Slots().Listings();
    m_shown = Slots().Slots();
    if (m_free)
        m_free->ChangeValue(wxString::Format("%d", Slots().FreeSlots()));
    if (!m_list)
        return;
    m_list->Clear();
    const std::vector<scripts::ScriptSlotInfo>& slots = Slots().Slots();
    // Each row stores its index, not a pointer to the record, since a pointer would dangle once
    // the vector is refilled. Row 0 therefore stores a null pointer, which is why SelectedSlot
    // tests the selection and not the client data.
    for (size_t i = 0; i < slots.size(); ++i)
        m_list->Append(wxString::FromUTF8(scripts::ScriptSlotList::SlotLabel(slots[i])),
                       reinterpret_cast<void*>(static_cast<uintptr_t>(i)));
    if (!slots.empty())
        m_list->SetSelection(0);
    // SetSelection sends no selection event, so the boxes have to be filled explicitly.
    ShowSlot();
}

const scripts::ScriptSlotInfo* CPageScripts::SelectedSlot() const {
    if (!m_list || m_list->GetSelection() == wxNOT_FOUND)
        return nullptr;
    const auto index = reinterpret_cast<uintptr_t>(m_list->GetClientData(static_cast<unsigned>(m_list->GetSelection())));
    const std::vector<scripts::ScriptSlotInfo>& slots = m_host.ReceiverPages().Scripts().Slots();
    // The slot list may have shrunk since the rows were made, so the stored index is checked
    // against its present size.
    return index < slots.size() ? &slots[index] : nullptr;
}

void CPageScripts::ShowSlot() {
    const scripts::ScriptSlotInfo* slot = SelectedSlot();
    const auto show = [](wxTextCtrl* box, const std::string& text) {
        if (box)
            box->ChangeValue(wxString::FromUTF8(text));
    };
    show(m_state, slot ? scripts::ScriptSlotList::StateText(*slot) : std::string());
    show(m_ip, slot ? scripts::ScriptSlotList::IpText(*slot) : std::string());
    show(m_mac, slot ? scripts::ScriptSlotList::MacText(*slot) : std::string());
}

void CPageScripts::OnSlotSelected(wxCommandEvent&) { ShowSlot(); }

void CPageScripts::OnReset(wxCommandEvent&) {
    if (const scripts::ScriptSlotInfo* slot = SelectedSlot())
        m_host.SendLine(snf::SnfScriptResetLine(slot->slot));
}

void CPageScripts::OnDelete(wxCommandEvent&) {
    const scripts::ScriptSlotInfo* slot = SelectedSlot();
    if (!slot)
        return;
    // The number is copied before the question is shown: events still run while the message box is
    // open, and a routed line could change the vector that slot points into.
    const int number = slot->slot;
    const std::string question =
        "Delete the script in " + scripts::ScriptSlotList::SlotLabel(*slot) + " from the receiver?";
    if (platform::ShowMessage(question, "Delete Script", platform::MB_YESNO | platform::MB_ICONQUESTION) !=
        platform::IDYES)
        return;
    m_host.SendLine(snf::SnfScriptDeleteLine(number));
}

void CPageScripts::OnNewScript(wxCommandEvent&) { RunScriptWizard(); }

void CPageScripts::RunScriptWizard() {
    if (m_wizard)
        return;
    CScriptWizard wizard(this, m_host.GetDownloadFolder());
    CWizSendProgressPage* sendPage = wizard.SendPage();
    sendPage->SetControlDialog(&m_host);
    // Registered before DoModal, which returns only when the wizard has closed, so the handshake
    // is in place for the whole run.
    m_host.ReceiverPages().SetSendPage(&sendPage->Handshake());
    m_wizard = &wizard;
    wizard.DoModal();
    m_wizard = nullptr;
    // The wizard and its send page live on this stack frame, so the pointers handed out above must
    // be withdrawn before the function returns.
    m_host.ReceiverPages().SetSendPage(nullptr);
    sendPage->SetControlDialog(nullptr);
    sendPage->Handshake().Stop();
    scripts::ScriptSlotInfo result;
    // No receiver line need follow the wizard's end, so the page is brought up to date here.
    if (sendPage->GetResult(result) && Slots().ApplySendResult(result))
        SyncWithModel();
}

namespace recorder {
// The receiver's control window holds this page in its first tab.
void RegisterScriptsPage(FamilyRegistry&) {
    // Only stores the maker; the page itself is made when the control window calls it, with that
    // window as the host.
    CDlgSnfControl::SetScriptsPageMaker([](CDlgSnfControl& control) -> CSnfTabPage* {
        return new CPageScripts(control);
    });
}
}  // namespace recorder
