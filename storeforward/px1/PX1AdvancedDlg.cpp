/*
 * Edits a working copy of the session's advanced values, one category at a time. m_values holds
 * the values of all categories, while the grid holds just the rows of m_category. ShowCategory
 * copies values into the grid and Commit copies them back, so Commit must run before the grid is
 * refilled or the values are used. Connected, the values go out through the session; offline, OK
 * commits them and ends the dialog. Cancel ends it without a commit.
 */
#include "storeforward/px1/PX1AdvancedDlg.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/grid.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/valtext.h>

#include "controls/GridCellPasswordCtrl.h"
#include "language/ids.h"
#include "platform/Format.h"
#include "platform/Prompt.h"
#include "platform/StringTable.h"
#include "platform/WxResources.h"
#include "storeforward/px1/PX1AdvancedCategories.h"
#include "storeforward/px1/PX1DevicePin.h"
#include "storeforward/px1/PX1SetupWizardWnd.h"

namespace {

constexpr int kLabelColumn = 0, kValueColumn = 1;
const wxColour kLabelBackground(0xE4, 0xE4, 0xE4);

// A cell editor that takes digits only, as the port row needs.
class DigitsEditor : public wxGridCellTextEditor {
public:
    DigitsEditor() { SetValidator(wxTextValidator(wxFILTER_DIGITS)); }
    // Without this override a clone would be a plain text editor and lose the digit filter.
    wxGridCellEditor* Clone() const override { return new DigitsEditor; }
};

}  // namespace

wxBEGIN_EVENT_TABLE(CPX1AdvancedDlg, wxDialog)
    EVT_CHOICE(ids::IDC_PX1ADV_CATEGORY, CPX1AdvancedDlg::OnCategory)
    EVT_BUTTON(ids::IDC_PX1ADV_SEND, CPX1AdvancedDlg::OnSend)
    EVT_BUTTON(ids::IDC_PX1ADV_PIN_RESET, CPX1AdvancedDlg::OnPinReset)
    EVT_BUTTON(ids::IDC_PX1ADV_WIZARD, CPX1AdvancedDlg::OnSetupWizard)
    EVT_BUTTON(wxID_OK, CPX1AdvancedDlg::OnOK)
    EVT_BUTTON(wxID_CANCEL, CPX1AdvancedDlg::OnCancel)
    EVT_GRID_CELL_CHANGING(CPX1AdvancedDlg::OnCellChanging)
    EVT_GRID_SELECT_CELL(CPX1AdvancedDlg::OnCellSelected)
wxEND_EVENT_TABLE()

CPX1AdvancedDlg::CPX1AdvancedDlg(wxWindow* parent, px1::PX1Session& session)
    : m_session(session), m_values(session.AdvancedValues()) {
    // The fallback builds the category list, the grid and the description but no buttons, so the
    // button lookups further down allow for null.
    if (!platform::LoadDialogTemplate(this, parent, ids::IDD_PX1_ADVANCED)) {
        Create(parent, wxID_ANY, platform::ResString(ids::IDS_PX1ADV_TITLE), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(new wxChoice(this, ids::IDC_PX1ADV_CATEGORY), 0, wxEXPAND | wxALL, 5);
        sizer->Add(new wxGrid(this, ids::IDC_PX1ADV_GRID, wxDefaultPosition, wxSize(340, 180)), 1, wxEXPAND | wxALL, 5);
        sizer->Add(new wxStaticText(this, ids::IDC_PX1ADV_DESCRIPTION, wxString()), 0, wxEXPAND | wxALL, 5);
        SetSizer(sizer);
    }
    SetTitle(platform::ResString(ids::IDS_PX1ADV_TITLE));
    m_categories = wxDynamicCast(FindWindow(ids::IDC_PX1ADV_CATEGORY), wxChoice);
    m_grid = wxDynamicCast(FindWindow(ids::IDC_PX1ADV_GRID), wxGrid);
    m_description = wxDynamicCast(FindWindow(ids::IDC_PX1ADV_DESCRIPTION), wxStaticText);
    // Entries are added in table order, so the selected index is the category number ShowCategory
    // expects.
    if (m_categories)
        for (const px1::PX1AdvancedCategory& c : px1::AdvancedCategories())
            m_categories->Append(platform::ResString(static_cast<uint32_t>(c.nameId)));
    if (m_grid) {
        // A grid may be created once only. It starts without rows, and ShowCategory adds them for
        // each category.
        m_grid->CreateGrid(0, 2);
        // The grid's own row labels are hidden; column 0 takes their place.
        m_grid->SetRowLabelSize(0);
        m_grid->SetColLabelValue(kLabelColumn, platform::ResString(ids::IDS_PX1ADV_HEADER_SETTING));
        m_grid->SetColLabelValue(kValueColumn, platform::ResString(ids::IDS_PX1ADV_HEADER_VALUE));
        m_grid->SetColLabelAlignment(wxALIGN_LEFT, wxALIGN_CENTRE);
        m_grid->SetColSize(kLabelColumn, 120);
        m_grid->SetColSize(kValueColumn, 210);
    }
    const bool connected = session.GetMode() == px1::PX1Connected;
    // Send and OK exclude each other: a connected dialog shows Send, an offline one shows OK.
    if (wxWindow* send = FindWindow(ids::IDC_PX1ADV_SEND)) send->Show(connected);
    if (wxWindow* ok = FindWindow(wxID_OK)) ok->Show(!connected);
    // Offline there is no unit whose PIN could be reset.
    if (wxWindow* pin = FindWindow(ids::IDC_PX1ADV_PIN_RESET)) pin->Enable(connected);
    // Filled before Layout and Fit, so that the dialog is sized with its contents in place.
    ShowCategory(0);
    Layout();
    Fit();
}

void CPX1AdvancedDlg::ShowCategory(int category) {
    const std::span<const px1::PX1AdvancedCategory> all = px1::AdvancedCategories();
    // This also turns away the -1 that an empty selection in the category list gives.
    if (category < 0 || category >= static_cast<int>(all.size())) return;
    m_category = category;
    // SetSelection raises no choice event, so this does not lead back into OnCategory.
    if (m_categories) m_categories->SetSelection(category);
    if (!m_grid) return;
    const std::span<const px1::PX1AdvancedRow> rows = all[static_cast<size_t>(category)].rows;
    // Removing the old rows also drops their editors and read-only marks, which must not carry
    // over to the new category.
    if (m_grid->GetNumberRows() > 0) m_grid->DeleteRows(0, m_grid->GetNumberRows());
    m_grid->AppendRows(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const px1::PX1AdvancedRow& row = rows[static_cast<size_t>(r)];
        const wxString value = wxString::FromUTF8(m_values[static_cast<size_t>(row.slot)]);
        m_grid->SetCellValue(r, kLabelColumn, platform::ResString(static_cast<uint32_t>(row.labelId)));
        m_grid->SetReadOnly(r, kLabelColumn);
        m_grid->SetCellBackgroundColour(r, kLabelColumn, kLabelBackground);
        switch (row.kind) {
            case px1::PX1CellKind::Password:
                CGridCellPassword::Attach(*m_grid, r, kValueColumn);
                CGridCellPassword::SetPassword(*m_grid, r, kValueColumn, value);
                // Skips the SetCellValue after the switch, which would write the password into the
                // cell as plain text.
                continue;
            // The grid takes ownership of the editor, so it is not deleted here.
            case px1::PX1CellKind::Number: m_grid->SetCellEditor(r, kValueColumn, new DigitsEditor); break;
            case px1::PX1CellKind::Choice: {
                wxArrayString options;
                for (const std::string& o : px1::AdvancedChoices(row.slot)) options.Add(wxString::FromUTF8(o));
                // The false bars typing a value that is not in the list.
                m_grid->SetCellEditor(r, kValueColumn, new wxGridCellChoiceEditor(options, false));
                break;
            }
            case px1::PX1CellKind::Text: break;
        }
        m_grid->SetCellValue(r, kValueColumn, value);
    }
    m_grid->ForceRefresh();
    ShowDescription(1);
}

void CPX1AdvancedDlg::Commit() {
    if (!m_grid) return;
    // An edit still open counts as typed.
    if (m_grid->IsCellEditControlEnabled()) m_grid->SaveEditControlValue();
    const std::span<const px1::PX1AdvancedRow> rows = px1::AdvancedCategories()[static_cast<size_t>(m_category)].rows;
    for (int r = 0; r < static_cast<int>(rows.size()) && r < m_grid->GetNumberRows(); ++r) {
        const px1::PX1AdvancedRow& row = rows[static_cast<size_t>(r)];
        // Password text is fetched through the helper that stored it, not from the cell value.
        const wxString text = row.kind == px1::PX1CellKind::Password
                                  ? CGridCellPassword::GetPassword(*m_grid, r, kValueColumn)
                                  : m_grid->GetCellValue(r, kValueColumn);
        m_values[static_cast<size_t>(row.slot)] = std::string(text.utf8_str());
    }
}

void CPX1AdvancedDlg::ShowDescription(int row) {
    if (!m_description) return;
    const int id = px1::AdvancedDescription(m_category, row);
    m_description->SetLabel(id ? platform::ResString(static_cast<uint32_t>(id)) : wxString());
    // Wrap puts line breaks into the label, so it must follow each SetLabel. The width is kept at
    // 120 pixels or more, even when the control is still narrow.
    m_description->Wrap(std::max(120, m_description->GetSize().GetWidth()));
}

void CPX1AdvancedDlg::ChooseCategory(int category) {
    // Commit finds its rows through m_category, which ShowCategory changes; in the other order the
    // old cells would be lost.
    Commit();
    ShowCategory(category);
}

bool CPX1AdvancedDlg::Send() {
    Commit();
    return m_session.SendAdvanced(m_values);
}

// The PIN is not one of the grid's values, so nothing is committed first.
bool CPX1AdvancedDlg::ResetPin() { return m_session.ResetPin(px1::DefaultDevicePin()); }

bool CPX1AdvancedDlg::RunSetupWizard() {
    // m_wizard is set just while the wizard runs, so a second call meanwhile returns false.
    if (m_wizard) return false;
    // The wizard starts from what is in the grid now, including an edit still open.
    Commit();
    CPX1SetupWizard wizard(this, m_values);
    m_wizard = &wizard;
    const bool finished = wizard.DoModal() == platform::IDOK && wizard.Finished();
    // The pointer refers to a local object and must be cleared before that object goes out of
    // scope.
    m_wizard = nullptr;
    if (!finished) return false;
    m_values = wizard.Values();
    // The grid still shows the earlier texts; without this refill the next Commit would write them
    // over the wizard's values.
    ShowCategory(m_category);
    // Connected, what the wizard set goes to the unit as the send button sends it.
    return m_session.GetMode() != px1::PX1Connected || m_session.SendAdvanced(m_values);
}

void CPX1AdvancedDlg::Accept() {
    Commit();
    if (IsModal()) EndModal(wxID_OK);
}

void CPX1AdvancedDlg::Cancel() {
    // Hiding the editor does not save its text, so cancelling in the middle of an edit raises no
    // message about a refused value.
    if (m_grid && m_grid->IsCellEditControlEnabled()) m_grid->HideCellEditControl();
    if (IsModal()) EndModal(wxID_CANCEL);
}

void CPX1AdvancedDlg::OnCategory(wxCommandEvent&) {
    if (m_categories) ChooseCategory(m_categories->GetSelection());
}

void CPX1AdvancedDlg::OnSend(wxCommandEvent&) { Send(); }
void CPX1AdvancedDlg::OnPinReset(wxCommandEvent&) { ResetPin(); }
void CPX1AdvancedDlg::OnSetupWizard(wxCommandEvent&) { RunSetupWizard(); }
void CPX1AdvancedDlg::OnOK(wxCommandEvent&) { Accept(); }
void CPX1AdvancedDlg::OnCancel(wxCommandEvent&) { Cancel(); }

void CPX1AdvancedDlg::OnCellChanging(wxGridEvent& event) {
    const std::span<const px1::PX1AdvancedRow> rows = px1::AdvancedCategories()[static_cast<size_t>(m_category)].rows;
    const int r = event.GetRow();
    if (r < 0 || r >= static_cast<int>(rows.size())) return;
    const int slot = rows[static_cast<size_t>(r)].slot;
    // At this point the event carries the new text, while the cell still holds the old one.
    if (px1::IsAcceptableAdvancedValue(slot, std::string(event.GetString().utf8_str()))) return;
    // The veto keeps the old value in the cell.
    event.Veto();
    px1::ShowValueRefused(rows[static_cast<size_t>(r)].labelId, ids::IDS_PX1ADV_TITLE);
}

void CPX1AdvancedDlg::OnCellSelected(wxGridEvent& event) {
    // Grid rows count from 0 and descriptions from 1.
    ShowDescription(event.GetRow() + 1);
    event.Skip();
}
