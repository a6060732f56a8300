#pragma once
// The DX10 GSM module in the registry (device kind V3C): its window, its
// Integrations entry, the lines and bytes it takes, and the main window's
// services to the DX10 session.
#include "integrations/dx10/DX10Session.h"
#include "integrations/dx10/PelloryDX10Dlg.h"
#include "recorder/app/FamilyRegistry.h"

namespace integrations {

class DX10Windows : public recorder::DeviceFamily, public DX10Host {
public:
    explicit DX10Windows(recorder::FamilyContext& context);
    ~DX10Windows() override;

    std::string_view Name() const override { return "dx10"; }
    bool Serves(int deviceKind) const override;
    recorder::KindTraits Traits(int deviceKind) const override;
    int OnLine(int deviceKind, const std::string& line) override;
    void OnLineBytes(int deviceKind, const char* data, size_t length) override;
    // While a run goes on: the ping's purge would cut the module's next reply, which is never sent again.
    bool IsBusy(int deviceKind) const override;
    void AddControlStates(const recorder::ControlInputs& in, recorder::ControlStates& out) const override;
    const std::vector<int>& MenuCommands() const override;
    bool OnMenuCommand(int command) override;
    // The DX10 window stays open when the session is reset.
    void CloseWindows() override {}

    DX10Session& Session() { return m_Session; }
    CDlgPelloryDX10* Dialog() const { return m_Dlg; }

    bool SendCommand(const std::string& line) override;
    bool SendByte(char c) override;
    void AppendToCommsLog(const std::string& text) override;
    void ResumePolling() override;

private:
    recorder::LinkSession& m_Link;
    DX10Session m_Session;
    CDlgPelloryDX10* m_Dlg = nullptr;
};

}  // namespace integrations
