#pragma once
// Who may open a device node: its group, and whether the user holds that
// group now or only in the account database (joined since logging in).
#include <string>

namespace platform {

struct DeviceNodeAccess {
    bool found = false;
    // The node's group by name; its number when the group has no name.
    std::string group;
    bool superuserGroup = false;     // group 0: joining it is no remedy
    bool groupMayReadWrite = false;  // the node's mode lets its group read and write
    bool memberNow = false;          // this process holds the group
    bool memberListed = false;       // the account database lists the user in it
    std::string user;                // the user's login name
};

// Follows symbolic links (a /dev/serial/by-id/ name gives its tty's node).
DeviceNodeAccess InspectDeviceNodeAccess(const std::string& path);

}  // namespace platform
