#pragma once
// The W2 Plus receiver in the registry: its window, its Integrations entry
// and the lines it takes.
#include "recorder/app/FamilyRegistry.h"
#include "recorder/dialogs/PendingDlg.h"

class CDlgW2Plus : public CPendingDialog {};

namespace integrations {

class W2PlusWindows : public recorder::DeviceFamily {
public:
    explicit W2PlusWindows(recorder::FamilyContext& context);
    ~W2PlusWindows() override;

    std::string_view Name() const override { return "w2plus"; }
    bool Serves(int deviceKind) const override;
    recorder::KindTraits Traits(int deviceKind) const override;
    void AddControlStates(const recorder::ControlInputs& in, recorder::ControlStates& out) const override;
    const std::vector<int>& MenuCommands() const override;
    bool OnMenuCommand(int command) override;
    void CloseWindows() override;

    CDlgW2Plus* Dialog() const { return m_Dlg; }

private:
    CDlgW2Plus* m_Dlg = nullptr;
};

}  // namespace integrations
