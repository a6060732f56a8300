#pragma once
// The main window's side of the DX10 (device kind V3C) in tests: raw text to
// the session before line assembly, lines no routing entry claims to the
// session, sends and bytes through the stand-in, and the log masked.
#include <string>

#include "integrations/dx10/DX10Session.h"
#include "recorder/dialect/ReplyRoutingTable.h"
#include "tests/integrations/support/HostStandIn.h"

namespace testsupport {

class DX10TestHost : public integrations::DX10Host {
public:
    explicit DX10TestHost(HostStandIn& link) : m_link(link), m_session(*this) {
        HostStandIn::Routing r;
        r.raw = [this](const std::string& text) { m_session.OnRawReceive(text); };
        r.line = [this](const std::string& line) {
            if (recorder::FindReplyRoute(line)) return 0;
            return m_session.ParseReply(line);
        };
        r.mask = [](std::string_view line) { return integrations::dx10::MaskSecrets(line); };
        m_link.SetRouting(std::move(r));
    }

    integrations::DX10Session& Session() { return m_session; }

    bool SendCommand(const std::string& line) override { return m_link.SendCommand(line, false); }
    bool SendByte(char c) override { return m_link.SendByte(c); }
    void AppendToCommsLog(const std::string& text) override { m_link.AppendToCommsLog(text); }
    void ResumePolling() override { m_link.ResumePolling(); }

private:
    HostStandIn& m_link;
    integrations::DX10Session m_session;
};

}  // namespace testsupport
