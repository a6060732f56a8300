#pragma once
// The main window's link session offering its services to the receiver's
// control window. The file-name prefix and the player belong to the main
// window itself: it hands them in as hooks (none: no prefix, no player).
#include <functional>
#include <string>

#include "integrations/LinkSessionServices.h"
#include "storeforward/receiver/SnfControlServices.h"

namespace recorder {
class LinkSession;
}

namespace snf {

struct SnfMainWindowHooks {
    std::function<std::string()> filePrefix;
    std::function<void()> closePlayback;
    std::function<void(const std::string&)> openRecordingFile;
};

class SnfLinkSessionServices : public SnfControlServices {
public:
    explicit SnfLinkSessionServices(recorder::LinkSession& link) : m_link(link), m_common(link) {}

    void SetMainWindowHooks(SnfMainWindowHooks hooks) { m_hooks = std::move(hooks); }
    // Data-channel bytes came while none were expected.
    void NoteUnexpectedData() { m_unexpected = true; }

    bool SendCommand(const std::string& line, bool armReplyTimer) override;
    void ResumePolling() override;
    bool IsBusy() const override;
    void AppendToCommsLog(const std::string& utf8) override;
    void LogStringId(int id) override;
    void SetReplyEchoSuppressed(bool on) override;
    bool IsActionAllowed(uint32_t mask) const override;

    bool SendByte(uint8_t byte) override;
    void SetLinkDataReadSize(int bytes) override;
    void EnableLinkSerialPolling(bool on) override;
    void SetBinaryDataExpected(bool on) override { m_binaryExpected = on; }
    bool IsBinaryDataExpected() const override { return m_binaryExpected; }
    bool HasUnexpectedData() const override { return m_unexpected; }
    void ClearUnexpectedData() override { m_unexpected = false; }
    std::string GetDownloadFolder() override;
    std::string GetFilePrefix() override;
    void ClosePlayback() override;
    void OpenRecordingFile(const std::string& path) override;

private:
    recorder::LinkSession& m_link;
    integrations::LinkSessionServices m_common;
    SnfMainWindowHooks m_hooks;
    bool m_binaryExpected = false;
    bool m_unexpected = false;
};

}  // namespace snf
