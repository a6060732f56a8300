#pragma once
// What the main window's link session offers the device dialogs of the
// integrations: the one way out to the device, its polling, the
// communications log and the state they must respect.
#include <cstdint>
#include <string>

namespace integrations {

class IntegrationServices {
public:
    virtual ~IntegrationServices() = default;
    // A complete line ending in CR LF; purges the link first and logs "<< ".
    // A dialog passes armReplyTimer false and times its replies itself.
    virtual bool SendCommand(const std::string& line, bool armReplyTimer) = 0;
    // The ping resumes once the device has answered and nothing is busy.
    virtual void ResumePolling() = 0;
    // A recording, download or transfer is running.
    virtual bool IsBusy() const = 0;
    // UTF-8 text into the communications log as it stands.
    virtual void AppendToCommsLog(const std::string& utf8) = 0;
    // " " + string id + CR LF into the communications log.
    virtual void LogStringId(int id) = 0;
    // While on, received lines are not echoed into the communications log.
    virtual void SetReplyEchoSuppressed(bool on) = 0;
    // False when the user-rights lock refuses a bit of mask.
    virtual bool IsActionAllowed(uint32_t mask) const = 0;
};

}  // namespace integrations
