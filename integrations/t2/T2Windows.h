#pragma once
// The T2 transmitter in the registry: its kind, its Integrations entry, its
// reply rows, and the main window's services to the T2 session (the
// transmitter queue among them). The window is made on first use.
#include "integrations/t2/T2Session.h"
#include "recorder/app/FamilyRegistry.h"

class CTarn2Dlg;

namespace recorder {
class RecorderSession;
}

namespace integrations {

class T2Windows : public recorder::DeviceFamily, public T2Host {
public:
    explicit T2Windows(recorder::FamilyContext& context);
    ~T2Windows() override;

    std::string_view Name() const override { return "t2"; }
    bool Serves(int deviceKind) const override;
    recorder::KindTraits Traits(int deviceKind) const override;
    const std::vector<recorder::FamilyRoute>& Routes() const override;
    void OnRoute(const recorder::FamilyRoute& route, const std::string& line) override;
    void AddControlStates(const recorder::ControlInputs& in, recorder::ControlStates& out) const override;
    const std::vector<int>& MenuCommands() const override;
    bool OnMenuCommand(int command) override;
    // A read of the transmitter ends when a reply does not come.
    bool OnReplyTimeout(int deviceKind) override;

    T2Session& Session() { return m_Session; }
    CTarn2Dlg* Dialog() const { return m_Dlg; }

    bool SendCommand(const std::string& line, bool armReplyTimer) override;
    void QueueTransmitterLine(const std::string& line) override;
    void ClearTransmitterQueue() override;
    void SendNextTransmitterLine() override;
    std::string FirmwareVersionText() const override;
    void AppendToCommsLog(const std::string& text) override;
    T2View* CreateTransmitterDialog() override;

private:
    recorder::LinkSession& m_Link;
    wxWindow* m_Parent;
    recorder::RecorderSession* m_Recorder;
    T2Session m_Session;
    CTarn2Dlg* m_Dlg = nullptr;
};

}  // namespace integrations
