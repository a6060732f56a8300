#pragma once
// The V5 radio switch and its key fob in the registry: their sessions on the
// link session's services, their windows, the Integrations entry (which
// asks the switch for its mode first) and the lines they take.
#include "integrations/LinkSessionServices.h"
#include "integrations/v5/V5Session.h"
#include "integrations/v5/V5SettingsDlg.h"
#include "integrations/v5/V5SwTarnCfgDlg.h"
#include "recorder/app/FamilyRegistry.h"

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
    // While either settings dialog runs its queue.
    bool IsBusy(int deviceKind) const override;
    void AddControlStates(const recorder::ControlInputs& in, recorder::ControlStates& out) const override;
    const std::vector<int>& MenuCommands() const override;
    bool OnMenuCommand(int command) override;
    // Fob, switching, chooser: each stops and hides.
    void CloseWindows() override;

    void OnRfSwitchModeCommand();
    // The switch's "$V2,ACK,RFSWITCH,MODE," reply: mode 2 opens the
    // chooser, any other the fob settings; only after the command asked.
    void OnRfSwitchMode(const std::string& line);
    bool ModeRequested() const { return m_ModeRequested; }
    // A read of the dialog's settings, unless that dialog is already shown.
    void OpenFobSettings();
    void OpenSwitchingSettings();

    V5Session& FobSession() { return m_FobSession; }
    V5Session& SwitchingSession() { return m_SwitchingSession; }
    CDlgV5SwSettings* PairingDialog() const { return m_Pairing; }
    CDlgV5SwTarnSettings* SwitchingDialog() const { return m_Switching; }
    CDlgV5SwTarnCfg* ChooserDialog() const { return m_Chooser; }

private:
    recorder::LinkSession& m_Link;
    LinkSessionServices m_Services;
    V5Session m_FobSession;
    V5Session m_SwitchingSession;
    bool m_ModeRequested = false;
    CDlgV5SwSettings* m_Pairing = nullptr;
    CDlgV5SwTarnSettings* m_Switching = nullptr;
    CDlgV5SwTarnCfg* m_Chooser = nullptr;
};

}  // namespace integrations
