#pragma once
// The main window's link session offering its services to the integration
// windows.
#include "integrations/IntegrationServices.h"

namespace recorder {
class LinkSession;
}

namespace integrations {

class LinkSessionServices : public IntegrationServices {
public:
    explicit LinkSessionServices(recorder::LinkSession& link) : m_link(link) {}

    bool SendCommand(const std::string& line, bool armReplyTimer) override;
    void ResumePolling() override;
    bool IsBusy() const override;
    void AppendToCommsLog(const std::string& utf8) override;
    void LogStringId(int id) override;
    void SetReplyEchoSuppressed(bool on) override;
    bool IsActionAllowed(uint32_t mask) const override;

private:
    recorder::LinkSession& m_link;
};

}  // namespace integrations
