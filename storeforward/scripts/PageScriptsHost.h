#pragma once
// What the scripts page needs from the receiver's control window: sending a
// line at once (outside the window's queue of queries), the communications
// log, the receiver's pages (the slot list and the registration of a
// running send) and the folder the wizard offers for saving scripts.
#include <string>

namespace snf {
class SnfReceiverPages;
}

namespace scripts {

class PageScriptsHost {
public:
    virtual ~PageScriptsHost() = default;
    // A whole command line with its CR LF; false when it could not be sent.
    virtual bool SendLine(const std::string& line) = 0;
    virtual void AppendToCommsLog(const std::string& text) = 0;
    virtual snf::SnfReceiverPages& ReceiverPages() = 0;
    virtual std::string GetDownloadFolder() = 0;
};

}  // namespace scripts
