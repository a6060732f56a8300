/*
 * Turns the errno of a failed open into a sentence for the user. PortOpenAdvice deals with a port
 * that has no node, then goes by the kind ClassifyPortOpenErrno gives, and leaves refusals to
 * RefusalAdvice, which picks the remedy from the facts about the node's group. The sentences are
 * format strings fetched through Text and filled by StrPrintf.
 */
#include "links/PortAccessAdvice.h"

#include <cerrno>
#include <system_error>

#include "language/ids.h"
#include "platform/Format.h"
#include "platform/StringTable.h"

namespace {

// conversions lists the arguments the StrPrintf call passes, one %s for each, and has to agree
// with fallback: kJoinGroup has five in both. A change to a sentence's arguments must be made in
// both strings, in the language text and in the call.
struct AdviceText {
    int id;
    const char* conversions;
    const char* fallback;
};

std::string Text(const AdviceText& t) { return platform::LoadFormatString(t.id, t.conversions, t.fallback); }

constexpr AdviceText kNotMapped{ids::IDS_PORT_NOT_MAPPED, "%s", "%s is not assigned to a device."};
constexpr AdviceText kMissing{ids::IDS_PORT_MISSING, "%s%s", "%s: %s is not there."};
constexpr AdviceText kJoinGroup{ids::IDS_PORT_JOIN_GROUP, "%s%s%s%s%s",
                                "%s: you may not open %s. Join the group %s (sudo adduser %s %s), then log in again."};
constexpr AdviceText kLogInAgain{ids::IDS_PORT_LOG_IN_AGAIN, "%s%s%s",
                                 "%s: you may not open %s yet. You joined the group %s after logging in: log in again."};
constexpr AdviceText kNoGroupAccess{ids::IDS_PORT_NO_GROUP_ACCESS, "%s%s%s",
                                    "%s: you may not open %s, nor may its group %s. Install the udev rules."};
constexpr AdviceText kDenied{ids::IDS_PORT_DENIED, "%s%s%s", "%s: you may not open %s (%s)."};
constexpr AdviceText kInUse{ids::IDS_PORT_IN_USE, "%s%s", "%s: %s is in use by another program."};
constexpr AdviceText kNotSerial{ids::IDS_PORT_NOT_SERIAL, "%s%s", "%s: %s is not a serial port."};
constexpr AdviceText kFailed{ids::IDS_PORT_OPEN_FAILED, "%s%s%s", "%s: %s could not be opened (%s)."};

// The message comes back as a string of its own, whereas strerror may hand out a buffer shared
// between threads.
std::string Reason(int err) { return std::error_code(err, std::generic_category()).message(); }

std::string RefusalAdvice(const std::string& port, const std::string& node, int err,
                          const platform::DeviceNodeAccess& access) {
    const char* p = port.c_str();
    const char* n = node.c_str();
    const char* g = access.group.c_str();
    // Without facts about the node no remedy can be named, so the system's own reason is given.
    if (!access.found) return platform::StrPrintf(Text(kDenied).c_str(), p, n, Reason(err).c_str());
    // Joining the superuser's group, or a group the node shuts out, opens nothing.
    if (access.superuserGroup || !access.groupMayReadWrite)
        return platform::StrPrintf(Text(kNoGroupAccess).c_str(), p, n, g);
    // A process keeps the groups it was started with, so a user just added to the group is listed
    // but not yet a member in this session. Hence the listing is tested before memberNow: only an
    // unlisted user is told to join.
    if (!access.memberListed) {
        // With no user name known, the shell fills in $USER when the command is run.
        const std::string user = access.user.empty() ? "$USER" : access.user;
        // The group goes in twice, once for the sentence and once for the command.
        return platform::StrPrintf(Text(kJoinGroup).c_str(), p, n, g, user.c_str(), g);
    }
    if (!access.memberNow) return platform::StrPrintf(Text(kLogInAgain).c_str(), p, n, g);
    // The group would allow access and the user is in it, so something else refused: only the
    // errno can explain it.
    return platform::StrPrintf(Text(kDenied).c_str(), p, n, Reason(err).c_str());
}

}  // namespace

PortOpenProblem ClassifyPortOpenErrno(int err) {
    switch (err) {
        case 0: return PortOpenProblem::None;
        case ENOENT:
        case ENOTDIR:
        case ENXIO:
        // ENXIO and ENODEV belong here because a node can exist with no device behind it.
        case ENODEV: return PortOpenProblem::Missing;
        case EACCES:
        case EPERM:
        case EROFS: return PortOpenProblem::NotPermitted;
        case EBUSY: return PortOpenProblem::InUse;
        case ENOTTY: return PortOpenProblem::NotSerial;
        default: return PortOpenProblem::Other;
    }
}

std::string PortOpenAdvice(const std::string& port, const std::string& node, int err,
                           const platform::DeviceNodeAccess& access) {
    // Tested before err, so an unmapped port gets this text whatever err holds.
    if (node.empty()) return platform::StrPrintf(Text(kNotMapped).c_str(), port.c_str());
    const char* p = port.c_str();
    const char* n = node.c_str();
    switch (ClassifyPortOpenErrno(err)) {
        case PortOpenProblem::None: return {};
        case PortOpenProblem::Missing: return platform::StrPrintf(Text(kMissing).c_str(), p, n);
        case PortOpenProblem::NotPermitted: return RefusalAdvice(port, node, err, access);
        case PortOpenProblem::InUse: return platform::StrPrintf(Text(kInUse).c_str(), p, n);
        case PortOpenProblem::NotSerial: return platform::StrPrintf(Text(kNotSerial).c_str(), p, n);
        case PortOpenProblem::Other: break;
    }
    return platform::StrPrintf(Text(kFailed).c_str(), p, n, Reason(err).c_str());
}
