#pragma once
// The main window's side of the V5 switch (device kind V5RF) in tests: the
// integration services over the stand-in, and the switch's acknowledgements
// and refusals to the fob or the switching session.
#include <string>

#include "integrations/IntegrationServices.h"
#include "integrations/v5/V5Session.h"
#include "platform/StringTable.h"
#include "tests/integrations/support/HostStandIn.h"

namespace testsupport {

class V5TestHost : public integrations::IntegrationServices {
public:
    explicit V5TestHost(HostStandIn& link)
        : m_link(link),
          m_fob(integrations::V5Settings::Fob, *this),
          m_switching(integrations::V5Settings::Switching, *this) {
        HostStandIn::Routing r;
        r.line = [this](const std::string& line) {
            switch (integrations::v5::RouteOf(line)) {
                case integrations::v5::V5Route::Fob: m_fob.ParseReply(line); break;
                case integrations::v5::V5Route::Switching: m_switching.ParseReply(line); break;
                case integrations::v5::V5Route::None: break;
            }
            // Returns 1 whatever the route, so a line with no V5 route counts the same as one a
            // session parsed, although neither session sees it.
            return 1;
        };
        r.mask = [](std::string_view line) { return integrations::v5::MaskSecrets(line); };
        m_link.SetRouting(std::move(r));
    }

    integrations::V5Session& Fob() { return m_fob; }
    integrations::V5Session& Switching() { return m_switching; }

    bool SendCommand(const std::string& line, bool armReplyTimer) override {
        return m_link.SendCommand(line, armReplyTimer);
    }
    void ResumePolling() override { m_link.ResumePolling(); }
    // Fixed at false, as IsActionAllowed() is fixed at true, so neither check holds a session
    // back.
    bool IsBusy() const override { return false; }
    void AppendToCommsLog(const std::string& utf8) override { m_link.AppendToCommsLog(utf8); }
    void LogStringId(int id) override {
        m_link.AppendToCommsLog(" " + platform::LoadResString(static_cast<uint32_t>(id)) + "\r\n");
    }
    void SetReplyEchoSuppressed(bool) override {}
    bool IsActionAllowed(uint32_t) const override { return true; }

private:
    HostStandIn& m_link;
    integrations::V5Session m_fob;
    integrations::V5Session m_switching;
};

}  // namespace testsupport
