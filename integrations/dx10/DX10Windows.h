#pragma once
// The DX10 GSM module in the registry (device kind V3C): its window, its
// Integrations entry, and the lines and bytes it takes.
#include "recorder/app/FamilyRegistry.h"
#include "recorder/dialogs/PendingDlg.h"

class CDlgPelloryDX10 : public CPendingDialog {};

namespace integrations {

class DX10Windows : public recorder::DeviceFamily {
public:
    explicit DX10Windows(recorder::FamilyContext& context);
    ~DX10Windows() override;

    std::string_view Name() const override { return "dx10"; }
    bool Serves(int deviceKind) const override;
    recorder::KindTraits Traits(int deviceKind) const override;
    void AddControlStates(const recorder::ControlInputs& in, recorder::ControlStates& out) const override;
    const std::vector<int>& MenuCommands() const override;
    bool OnMenuCommand(int command) override;

    CDlgPelloryDX10* Dialog() const { return m_Dlg; }

private:
    CDlgPelloryDX10* m_Dlg = nullptr;
};

}  // namespace integrations
