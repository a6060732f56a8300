#pragma once
// The V5 radio switch and its key fob in the registry: their windows, the
// Integrations entry (which asks the switch for its mode first) and the
// lines they take.
#include "recorder/app/FamilyRegistry.h"
#include "recorder/dialogs/PendingDlg.h"

class CDlgV5SwSettings : public CPendingDialog {};
class CDlgV5SwTarnSettings : public CPendingDialog {};
class CDlgV5SwTarnCfg : public CPendingDialog {};

namespace integrations {

class V5Windows : public recorder::DeviceFamily {
public:
    explicit V5Windows(recorder::FamilyContext& context);
    ~V5Windows() override;

    std::string_view Name() const override { return "v5"; }
    bool Serves(int deviceKind) const override;
    recorder::KindTraits Traits(int deviceKind) const override;
    const std::vector<recorder::FamilyRoute>& Routes() const override;
    void OnRoute(const recorder::FamilyRoute& route, const std::string& line) override;
    int OnLine(int deviceKind, const std::string& line) override;
    void AddControlStates(const recorder::ControlInputs& in, recorder::ControlStates& out) const override;
    const std::vector<int>& MenuCommands() const override;
    bool OnMenuCommand(int command) override;
    void CloseWindows() override;

    void OnRfSwitchModeCommand();
    // The switch's "$V2,ACK,RFSWITCH,MODE," reply: mode 2 opens the
    // chooser, any other the fob settings; only after the command asked.
    void OnRfSwitchMode(const std::string& line);
    bool ModeRequested() const { return m_ModeRequested; }

    CDlgV5SwSettings* PairingDialog() const { return m_Pairing; }
    CDlgV5SwTarnSettings* SwitchingDialog() const { return m_Switching; }
    CDlgV5SwTarnCfg* ChooserDialog() const { return m_Chooser; }

private:
    recorder::LinkSession& m_Link;
    bool m_ModeRequested = false;
    CDlgV5SwSettings* m_Pairing = nullptr;
    CDlgV5SwTarnSettings* m_Switching = nullptr;
    CDlgV5SwTarnCfg* m_Chooser = nullptr;
};

}  // namespace integrations
