#pragma once
// The PX1 unit in the registry: its window (online on the PX1 port, or
// offline), its Integrations entry and the offline command, the lines it
// takes (every line, before the reply tables) and its passwords kept out of
// the communications log.
#include "integrations/LinkSessionServices.h"
#include "recorder/app/FamilyRegistry.h"
#include "storeforward/px1/PX1Dlg.h"

namespace storeforward {

class PX1Windows : public recorder::DeviceFamily {
public:
    explicit PX1Windows(recorder::FamilyContext& context);
    ~PX1Windows() override;

    std::string_view Name() const override { return "px1"; }
    bool Serves(int deviceKind) const override;
    recorder::KindTraits Traits(int deviceKind) const override;
    // Every line while the unit is current, leading blanks removed, for its window.
    int OnLine(int deviceKind, const std::string& line) override;
    bool Recognise(const std::string& line) override;
    // The window's queue holds lines: no ping.
    bool IsBusy(int deviceKind) const override;
    std::string MaskForLog(const std::string& line) const override;
    void AddControlStates(const recorder::ControlInputs& in, recorder::ControlStates& out) const override;
    const std::vector<int>& MenuCommands() const override;
    bool OnMenuCommand(int command) override;
    // Only a connected window closes; offline work stays open.
    void CloseWindows() override;

    CPX1Dlg* Dialog() const { return m_Dlg; }

private:
    void WorkOffline();

    recorder::LinkSession& m_Link;
    integrations::LinkSessionServices m_Services;
    CPX1Dlg* m_Dlg = nullptr;
};

}  // namespace storeforward
