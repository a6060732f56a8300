#pragma once
// The store-and-forward receiver in the registry: its control window, its
// Integrations entry (32772), the lines it takes (every line, before the
// reply tables) and the bytes of the dual link's data channel, which go to
// the control window while it expects binary data.
#include "integrations/LinkSessionServices.h"
#include "recorder/app/FamilyRegistry.h"
#include "storeforward/receiver/SnfControlDlg.h"
#include "storeforward/receiver/SnfLinkSessionServices.h"

namespace storeforward {

class SnfWindows : public recorder::DeviceFamily {
public:
    explicit SnfWindows(recorder::FamilyContext& context);
    ~SnfWindows() override;

    std::string_view Name() const override { return "snf"; }
    bool Serves(int deviceKind) const override;
    recorder::KindTraits Traits(int deviceKind) const override;
    // Every line while a receiver is connected: nonzero when the control
    // window took it.
    int OnLine(int deviceKind, const std::string& line) override;
    bool Recognise(const std::string& line) override;
    void OnChannelData(int deviceKind, int channel, const char* data, size_t length) override;
    // An erase or a download runs, or the user still wants one.
    bool IsBusy(int deviceKind) const override;
    void AddControlStates(const recorder::ControlInputs& in, recorder::ControlStates& out) const override;
    const std::vector<int>& MenuCommands() const override;
    bool OnMenuCommand(int command) override;
    void CloseWindows() override;

    // Data-channel bytes arrived while the control window expected none.
    bool HasUnexpectedData() const { return m_Data.HasUnexpectedData(); }
    void ClearUnexpectedData() { m_Data.ClearUnexpectedData(); }
    CDlgSnfControl* Dialog() const { return m_Dlg; }

private:
    recorder::LinkSession& m_Link;
    integrations::LinkSessionServices m_Services;
    snf::SnfLinkSessionServices m_Data;
    CDlgSnfControl* m_Dlg = nullptr;
};

}  // namespace storeforward
