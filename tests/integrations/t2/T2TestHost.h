#pragma once
// The main window's side of the T2 in tests: its services from the stand-in,
// the lines holding one of the T2's reply rows to the session (from the
// row's text on, as the link session cuts them), its reply timer's expiry to
// the session, and the dialog made on first use by `makeView`.
#include <functional>
#include <string>

#include "integrations/t2/T2Session.h"
#include "tests/integrations/support/HostStandIn.h"

namespace testsupport {

class T2TestHost : public integrations::T2Host {
public:
    T2TestHost(HostStandIn& link, std::function<integrations::T2View*(integrations::T2Session&)> makeView)
        : m_link(link), m_makeView(std::move(makeView)), m_session(*this) {
        HostStandIn::Routing r;
        r.line = [this](const std::string& line) {
            for (const integrations::t2::T2ReplyRow& row : integrations::t2::ReplyRows()) {
                const size_t at = line.find(row.text);
                if (at != std::string::npos) return m_session.ParseT2Reply(row.kind, line.substr(at));
            }
            return 0;
        };
        r.replyTimeout = [this] { m_session.OnReplyTimeout(); };
        m_link.SetRouting(std::move(r));
    }

    integrations::T2Session& Session() { return m_session; }
    int DialogsMade() const { return m_made; }

    bool SendCommand(const std::string& line, bool armReplyTimer) override {
        return m_link.SendCommand(line, armReplyTimer);
    }
    void QueueTransmitterLine(const std::string& line) override { m_link.QueueTransmitterLine(line); }
    void ClearTransmitterQueue() override { m_link.ClearTransmitterQueue(); }
    void SendNextTransmitterLine() override { m_link.SendNextTransmitterLine(); }
    std::string FirmwareVersionText() const override { return m_link.FirmwareVersionText(); }
    void AppendToCommsLog(const std::string& text) override { m_link.AppendToCommsLog(text); }
    integrations::T2View* CreateTransmitterDialog() override {
        ++m_made;
        return m_makeView(m_session);
    }

private:
    HostStandIn& m_link;
    std::function<integrations::T2View*(integrations::T2Session&)> m_makeView;
    integrations::T2Session m_session;
    int m_made = 0;
};

}  // namespace testsupport
