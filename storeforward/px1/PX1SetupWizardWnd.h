#pragma once
// The PX1 set-up wizard: a welcome page, the unit's mobile data access
// point, its FTP upload, and the completion page with what was set. The
// settings pages start from the advanced values the wizard is given; a
// finished wizard holds them with what was typed (each field checked as the
// advanced grid checks it), and the caller takes them only then.
#include <span>
#include <string>

#include "storeforward/px1/PX1Settings.h"
#include "storeforward/wizard/ItemWizardWnd.h"

// A field of a settings page: its control, the advanced value it edits and
// the label a refusal names.
struct PX1WizardField {
    int controlId;
    int slot;
    int labelId;
};

class CWizPX1SettingsPage : public CItemWizardPage {
public:
    CWizPX1SettingsPage(CItemWizardSheet* sheet, int templateId, int subtitleId,
                        std::span<const PX1WizardField> fields, std::string summaryLine,
                        px1::PX1AdvancedValues& values);

    void OnInitPage() override;
    // Every field checked, then kept; the summary line added. A field the
    // unit cannot take is named and the page stays.
    int OnWizardNext() override;

private:
    std::span<const PX1WizardField> m_fields;
    std::string m_summaryLine;
    px1::PX1AdvancedValues& m_values;
};

class CWizPX1APNSettingsPage : public CWizPX1SettingsPage {
public:
    CWizPX1APNSettingsPage(CItemWizardSheet* sheet, px1::PX1AdvancedValues& values);
};

class CWizPX1FTPSettingsPage : public CWizPX1SettingsPage {
public:
    CWizPX1FTPSettingsPage(CItemWizardSheet* sheet, px1::PX1AdvancedValues& values);
};

class CPX1SetupWizard : public CItemWizardSheet {
public:
    CPX1SetupWizard(wxWindow* parent, const px1::PX1AdvancedValues& values);

    // The values with the settings pages' fields once they were passed.
    const px1::PX1AdvancedValues& Values() const { return m_values; }

private:
    px1::PX1AdvancedValues m_values;
};
