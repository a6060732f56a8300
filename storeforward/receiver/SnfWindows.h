#pragma once
// The store-and-forward receiver in the registry: its control window, its
// Integrations entry, the lines it takes (every line, before the reply
// tables) and the bytes of the dual link's data channel.
#include "recorder/app/FamilyRegistry.h"
#include "recorder/dialogs/PendingDlg.h"

class CDlgSnfControl : public CPendingDialog {};

namespace storeforward {

class SnfWindows : public recorder::DeviceFamily {
public:
    explicit SnfWindows(recorder::FamilyContext& context);
    ~SnfWindows() override;

    std::string_view Name() const override { return "snf"; }
    bool Serves(int deviceKind) const override;
    recorder::KindTraits Traits(int deviceKind) const override;
    bool Recognise(const std::string& line) override;
    void OnChannelData(int deviceKind, int channel, const char* data, size_t length) override;
    void AddControlStates(const recorder::ControlInputs& in, recorder::ControlStates& out) const override;
    void CloseWindows() override;

    // Data-channel bytes arrived while the control window expected none.
    bool HasUnexpectedData() const { return m_UnexpectedData; }
    void ClearUnexpectedData() { m_UnexpectedData = false; }
    CDlgSnfControl* Dialog() const { return m_Dlg; }

private:
    recorder::LinkSession& m_Link;
    CDlgSnfControl* m_Dlg = nullptr;
    bool m_UnexpectedData = false;
};

}  // namespace storeforward
