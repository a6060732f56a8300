#pragma once
// The W2 Plus receiver in the registry: its window, its Integrations entry,
// the lines it takes (from their talker on), and the main window's services
// to the W2 Plus session.
#include "integrations/w2plus/W2PlusDlg.h"
#include "integrations/w2plus/W2PlusSession.h"
#include "recorder/app/FamilyRegistry.h"

namespace integrations {

class W2PlusWindows : public recorder::DeviceFamily, public W2PlusHost {
public:
    explicit W2PlusWindows(recorder::FamilyContext& context);
    ~W2PlusWindows() override;

    std::string_view Name() const override { return "w2plus"; }
    bool Serves(int deviceKind) const override;
    recorder::KindTraits Traits(int deviceKind) const override;
    int OnLine(int deviceKind, const std::string& line) override;
    void AddControlStates(const recorder::ControlInputs& in, recorder::ControlStates& out) const override;
    const std::vector<int>& MenuCommands() const override;
    bool OnMenuCommand(int command) override;
    // Stops the window's activity and hides it.
    void CloseWindows() override;

    W2PlusSession& Session() { return m_Session; }
    CDlgW2Plus* Dialog() const { return m_Dlg; }

    bool SendCommand(const std::string& line, bool armReplyTimer) override;
    void ResumePolling() override;

private:
    recorder::LinkSession& m_Link;
    W2PlusSession m_Session;
    CDlgW2Plus* m_Dlg = nullptr;
};

}  // namespace integrations
