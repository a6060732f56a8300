#pragma once
// What the receiver's downloads page needs of the main window besides the
// integration services every device window has: raw bytes, the dual link's
// data channel, the download folder and the player.
#include <cstdint>
#include <string>

namespace snf {

class SnfDownloadServices {
public:
    virtual ~SnfDownloadServices() = default;
    virtual bool SendByte(uint8_t byte) = 0;
    // The dual link's data-channel read size and its serial polling; no
    // effect on other links.
    virtual void SetLinkDataReadSize(int bytes) = 0;
    virtual void EnableLinkSerialPolling(bool on) = 0;
    // While set, data-channel bytes go to the control window; otherwise
    // they are dropped and noted as unexpected.
    virtual void SetBinaryDataExpected(bool on) = 0;
    virtual bool IsBinaryDataExpected() const = 0;
    virtual bool HasUnexpectedData() const = 0;
    virtual void ClearUnexpectedData() = 0;
    virtual std::string GetDownloadFolder() = 0;
    // The file-name prefix the user chose, made safe for a file name.
    virtual std::string GetFilePrefix() = 0;
    // The player lets go of any open file.
    virtual void ClosePlayback() = 0;
    // Opens a downloaded segment file in the player.
    virtual void OpenRecordingFile(const std::string& path) = 0;
};

}  // namespace snf
