#pragma once
// The main window's link session offering the downloads page what it needs
// besides the integration services. The file-name prefix and the player
// belong to the main window itself: it hands them in as hooks (none: the
// prefix of the settings, no player).
#include <functional>
#include <string>

#include "storeforward/receiver/SnfDownloadServices.h"

namespace recorder {
class LinkSession;
}

namespace snf {

struct SnfMainWindowHooks {
    std::function<std::string()> filePrefix;
    std::function<void()> closePlayback;
    std::function<void(const std::string&)> openRecordingFile;
};

class SnfLinkSessionServices : public SnfDownloadServices {
public:
    explicit SnfLinkSessionServices(recorder::LinkSession& link) : m_link(link) {}

    void SetMainWindowHooks(SnfMainWindowHooks hooks) { m_hooks = std::move(hooks); }
    // Data-channel bytes came while none were expected.
    void NoteUnexpectedData() { m_unexpected = true; }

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
    SnfMainWindowHooks m_hooks;
    bool m_binaryExpected = false;
    bool m_unexpected = false;
};

}  // namespace snf
