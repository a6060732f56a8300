/*
 * Lets the user type the access point and FTP values page by page into a copy of the advanced
 * values. Two field tables drive one shared page class: it fills the boxes from the copy when a
 * page opens, and checks and stores them on Next. Both settings pages refer to the wizard's single
 * copy, so what one page stored is there for the next. The values given by the caller are not
 * altered here.
 */
#include "storeforward/px1/PX1SetupWizardWnd.h"

#include <wx/textctrl.h>

#include "language/ids.h"
#include "storeforward/px1/PX1AdvancedCategories.h"
#include "storeforward/wizard/WizExteriorPagesWnd.h"

namespace {

// Each slot is an index into the advanced values, so it must stay below kPX1AdvancedSlots and
// agree with the label beside it. The order of the rows is the order of checking, so the first bad
// field is the one named.
constexpr PX1WizardField kApnFields[] = {
    {ids::IDC_WIZ_PX1_APN, 8, ids::IDS_PX1ADV_PPP_LABEL[2]},
    {ids::IDC_WIZ_PX1_PPP_USER, 6, ids::IDS_PX1ADV_PPP_LABEL[0]},
    {ids::IDC_WIZ_PX1_PPP_PASSWORD, px1::kPX1PppPasswordSlot, ids::IDS_PX1ADV_PPP_LABEL[1]},
};

constexpr PX1WizardField kFtpFields[] = {
    {ids::IDC_WIZ_PX1_FTP_SERVER, 3, ids::IDS_PX1ADV_FTP_LABEL[2]},
    {ids::IDC_WIZ_PX1_FTP_PORT, 4, ids::IDS_PX1ADV_FTP_LABEL[3]},
    {ids::IDC_WIZ_PX1_FTP_USER, 1, ids::IDS_PX1ADV_FTP_LABEL[0]},
    {ids::IDC_WIZ_PX1_FTP_PASSWORD, px1::kPX1FtpPasswordSlot, ids::IDS_PX1ADV_FTP_LABEL[1]},
    {ids::IDC_WIZ_PX1_FTP_FOLDER, 5, ids::IDS_PX1ADV_FTP_LABEL[4]},
};

}  // namespace

// The page keeps a view of the fields and a reference to the values, not copies: the table and the
// values must both outlive it. The tables above are static and the values belong to the wizard.
CWizPX1SettingsPage::CWizPX1SettingsPage(CItemWizardSheet* sheet, int templateId, int subtitleId,
                                         std::span<const PX1WizardField> fields, std::string summaryLine,
                                         px1::PX1AdvancedValues& values)
    : CItemWizardPage(sheet, templateId, ids::IDS_PX1_WIZARD_PAGE, ids::IDS_PX1_WIZARD_SETTINGS_TITLE, subtitleId),
      m_fields(fields),
      m_summaryLine(std::move(summaryLine)),
      m_values(values) {}

void CWizPX1SettingsPage::OnInitPage() {
    for (const PX1WizardField& f : m_fields)
        if (auto* box = Control<wxTextCtrl>(f.controlId))
            box->ChangeValue(wxString::FromUTF8(m_values[static_cast<size_t>(f.slot)]));
}

int CWizPX1SettingsPage::OnWizardNext() {
    // Typed values gather in a copy, so a refusal on the third field does not leave the first two
    // stored.
    px1::PX1AdvancedValues typed = m_values;
    for (const PX1WizardField& f : m_fields) {
        auto* box = Control<wxTextCtrl>(f.controlId);
        // A field whose control is not found keeps the value it had.
        if (!box) continue;
        const std::string text = box->GetValue().utf8_string();
        if (!px1::IsAcceptableAdvancedValue(f.slot, text)) {
            px1::ShowValueRefused(f.labelId, ids::IDS_PX1_WIZARD_CAPTION);
            box->SetFocus();
            // Keeps the page open, with the focus on the refused field.
            return -1;
        }
        typed[static_cast<size_t>(f.slot)] = text;
    }
    m_values = typed;
    GetSheet()->AddSummaryLine(m_summaryLine);
    return 0;
}

CWizPX1APNSettingsPage::CWizPX1APNSettingsPage(CItemWizardSheet* sheet, px1::PX1AdvancedValues& values)
    : CWizPX1SettingsPage(sheet, ids::IDD_WIZ_PX1_APN, ids::IDS_PX1_WIZARD_APN_SUBTITLE, kApnFields,
                          "Set APN Settings", values) {}

CWizPX1FTPSettingsPage::CWizPX1FTPSettingsPage(CItemWizardSheet* sheet, px1::PX1AdvancedValues& values)
    : CWizPX1SettingsPage(sheet, ids::IDD_WIZ_PX1_FTP, ids::IDS_PX1_WIZARD_FTP_SUBTITLE, kFtpFields,
                          "Set FTP Settings", values) {}

CPX1SetupWizard::CPX1SetupWizard(wxWindow* parent, const px1::PX1AdvancedValues& values)
    : CItemWizardSheet(ids::IDS_PX1_WIZARD_CAPTION, parent, ids::IDB_WIZ_WATERMARK, ids::IDB_WIZ_HEADER),
      m_values(values) {
    AddPage(new CWizWelcomePage(this, ids::IDD_WIZ_PX1_WELCOME, ids::IDS_PX1_WIZARD_PAGE, ids::IDS_WIZ_WELCOME_TITLE,
                                ids::IDS_WIZ_WELCOME_SUBTITLE));
    // The two settings pages edit slots 6 to 8 and 1 to 5; slots 0 and 9 to 15 pass through the
    // wizard unchanged.
    AddPage(new CWizPX1APNSettingsPage(this, m_values));
    AddPage(new CWizPX1FTPSettingsPage(this, m_values));
    AddPage(new CWizCompletionPage(this, ids::IDD_WIZ_PX1_COMPLETION, ids::IDS_PX1_WIZARD_PAGE,
                                   ids::IDS_WIZ_COMPLETION_TITLE, ids::IDS_WIZ_COMPLETION_SUBTITLE));
}
