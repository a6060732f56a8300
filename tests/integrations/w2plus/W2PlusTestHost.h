#pragma once
// The main window's side of the W2 Plus (device kind W2P) in tests: lines no
// routing entry claims, cut to begin at the first reply talker, go to the
// session; its sends go through the stand-in.
#include <string>

#include "integrations/w2plus/W2PlusSession.h"
#include "recorder/dialect/ReplyRoutingTable.h"
#include "tests/integrations/support/HostStandIn.h"

namespace testsupport {

class W2PlusTestHost : public integrations::W2PlusHost {
public:
    explicit W2PlusTestHost(HostStandIn& link) : m_link(link), m_session(*this) {
        HostStandIn::Routing r;
        r.line = [this](const std::string& line) {
            if (recorder::FindReplyRoute(line)) return 0;
            const auto text = integrations::w2plus::TextFromTalker(line);
            return text && m_session.ParseReply(*text) ? 1 : 0;
        };
        m_link.SetRouting(std::move(r));
    }

    integrations::W2PlusSession& Session() { return m_session; }

    bool SendCommand(const std::string& line, bool armReplyTimer) override {
        return m_link.SendCommand(line, armReplyTimer);
    }
    void ResumePolling() override { m_link.ResumePolling(); }

private:
    HostStandIn& m_link;
    integrations::W2PlusSession m_session;
};

}  // namespace testsupport
