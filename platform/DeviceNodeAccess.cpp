/*
 * Collects the facts that decide whether the user can open a device node through its group.
 * InspectDeviceNodeAccess takes the group from the node, then asks two sources about it: the
 * credentials of this process and the account database. The answers may differ, because a running
 * process does not pick up later changes to the database.
 */
#include "platform/DeviceNodeAccess.h"

#include <algorithm>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

std::string GroupName(gid_t gid) {
    std::vector<char> buf(16384);
    struct group gr {};
    struct group* result = nullptr;
    if (::getgrgid_r(gid, &gr, buf.data(), buf.size(), &result) == 0 && result && result->gr_name)
        return result->gr_name;
    return std::to_string(gid);
}

bool ProcessHoldsGroup(gid_t gid) {
    if (::getegid() == gid) return true;
    // A size of 0 only asks for the number of supplementary groups. They need not include the
    // effective group, hence the separate test above.
    const int n = ::getgroups(0, nullptr);
    if (n <= 0) return false;
    std::vector<gid_t> groups(static_cast<size_t>(n));
    const int got = ::getgroups(n, groups.data());
    return got > 0 && std::find(groups.begin(), groups.begin() + got, gid) != groups.begin() + got;
}

// The groups the account database gives the user: what a fresh login holds.
bool AccountListsGroup(const std::string& user, gid_t primary, gid_t gid) {
    if (primary == gid) return true;
    int n = 64;
    std::vector<gid_t> groups(static_cast<size_t>(n));
    // On a too small array getgrouplist fails and sets n to the size needed: with 70 groups the
    // first call leaves n at 70 and the second one fits. A failure that does not raise n ends the
    // loop.
    while (::getgrouplist(user.c_str(), primary, groups.data(), &n) < 0) {
        if (n <= static_cast<int>(groups.size())) return false;
        groups.resize(static_cast<size_t>(n));
    }
    return std::find(groups.begin(), groups.begin() + n, gid) != groups.begin() + n;
}

}  // namespace

DeviceNodeAccess InspectDeviceNodeAccess(const std::string& path) {
    DeviceNodeAccess access;
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return access;
    access.found = true;
    access.group = GroupName(st.st_gid);
    access.superuserGroup = st.st_gid == 0;
    // Both bits are needed: mode 0660 gives true, 0640 gives false.
    access.groupMayReadWrite = (st.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP);
    access.memberNow = ProcessHoldsGroup(st.st_gid);

    std::vector<char> buf(16384);
    struct passwd pw {};
    struct passwd* me = nullptr;
    // A failed lookup leaves user empty and memberListed false, while the results above stand.
    if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &me) == 0 && me && me->pw_name) {
        access.user = me->pw_name;
        access.memberListed = AccountListsGroup(access.user, me->pw_gid, st.st_gid);
    }
    return access;
}

}  // namespace platform
