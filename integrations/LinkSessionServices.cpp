/*
 * Passes the integration windows' requests straight on to the main window's link session, adding
 * no state or checks of its own. It holds only a reference, so the session must outlive this
 * object and whatever uses it.
 */
#include "integrations/LinkSessionServices.h"

#include "recorder/app/LinkSession.h"

namespace integrations {

bool LinkSessionServices::SendCommand(const std::string& line, bool armReplyTimer) {
    return m_link.SendCommand(line, armReplyTimer);
}
void LinkSessionServices::ResumePolling() { m_link.ResumePolling(); }
bool LinkSessionServices::IsBusy() const { return m_link.IsBusy(); }
void LinkSessionServices::AppendToCommsLog(const std::string& utf8) { m_link.LogText(utf8); }
void LinkSessionServices::LogStringId(int id) { m_link.LogStringId(static_cast<uint32_t>(id)); }
void LinkSessionServices::SetReplyEchoSuppressed(bool on) { m_link.SetReplyEchoSuppressed(on); }
bool LinkSessionServices::IsActionAllowed(uint32_t mask) const { return m_link.IsActionAllowed(mask); }

}  // namespace integrations
