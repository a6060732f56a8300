#pragma once
// The PX1 unit in the registry: its window (online on the PX1 port, or
// offline), its Integrations entry and the offline command, and the lines
// it takes: every line, before the reply tables.
#include "recorder/app/FamilyRegistry.h"
#include "recorder/dialogs/PendingDlg.h"

class CPX1Dlg : public CPendingDialog {
public:
    int GetMode() const { return m_mode; }
    void SetMode(int mode) { m_mode = mode; }
    void ReadDevice() {}

private:
    int m_mode = 0;
};

namespace storeforward {

class PX1Windows : public recorder::DeviceFamily {
public:
    explicit PX1Windows(recorder::FamilyContext& context);
    ~PX1Windows() override;

    std::string_view Name() const override { return "px1"; }
    bool Serves(int deviceKind) const override;
    recorder::KindTraits Traits(int deviceKind) const override;
    int OnLine(int deviceKind, const std::string& line) override;
    bool Recognise(const std::string& line) override;
    bool IsBusy(int deviceKind) const override;
    void AddControlStates(const recorder::ControlInputs& in, recorder::ControlStates& out) const override;
    const std::vector<int>& MenuCommands() const override;
    bool OnMenuCommand(int command) override;
    void CloseWindows() override;

    CPX1Dlg* Dialog() const { return m_Dlg; }

private:
    void WorkOffline();

    recorder::LinkSession& m_Link;
    CPX1Dlg* m_Dlg = nullptr;
};

}  // namespace storeforward
