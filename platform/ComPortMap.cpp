/*
 * Keeps a lasting table of COM numbers and device paths in the settings and fills it from the
 * serial ports found on the system. RefreshComPortMap lists the ports, skips those an entry
 * already names, directly or through links, and stores a number for each of the rest that can get
 * one. The other queries read the table afresh from the settings on each call, so an entry edited
 * there counts at once. The functions that list ports and test for presence can be replaced, and a
 * mutex guards only that pair.
 */
#include "platform/ComPortMap.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <libserialport.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/ProfileFile.h"

namespace platform {
namespace {

std::mutex g_discoveryMutex;
PortDiscovery g_discovery;

// Hands out a copy with the empty members filled in, so the callbacks run without the lock held
// and may themselves call SetPortDiscovery.
PortDiscovery CurrentDiscovery() {
    std::lock_guard<std::mutex> lock(g_discoveryMutex);
    PortDiscovery d = g_discovery;
    if (!d.list) d.list = ListSystemSerialPorts;
    if (!d.exists) d.exists = SerialDeviceExists;
    return d;
}

// Gives an empty string when the path does not resolve, as for an unplugged device; callers must
// not take two empty results for the same device.
std::string RealPath(const std::string& path) {
    char buf[PATH_MAX];
    if (realpath(path.c_str(), buf) == nullptr) return {};
    return buf;
}

// Follows links by name, so that a link to an absent device still names it.
std::string FollowLinks(std::string path) {
    // The limit of 16 hops ends the walk when links form a circle.
    for (int hop = 0; hop < 16; ++hop) {
        char buf[PATH_MAX];
        const ssize_t n = readlink(path.c_str(), buf, sizeof buf - 1);
        if (n <= 0) break;
        std::string target(buf, static_cast<size_t>(n));
        // A relative target counts from the link's own directory: "../../ttyUSB0" in
        // /dev/serial/by-id/ becomes "/dev/serial/by-id/../../ttyUSB0". The dots stay, which does
        // no harm to the base name taken from it.
        if (target[0] != '/') {
            const size_t slash = path.rfind('/');
            target = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + target;
        }
        path = target;
    }
    return path;
}

std::string BaseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// k for /dev/ttyS<k>, else -1.
int NativeIndex(const std::string& path) {
    static const std::string prefix = "/dev/ttyS";
    // At least one and at most four digits may follow the prefix, so k stays within 0 to 9999.
    if (!StartsWith(path, prefix.c_str()) || path.size() == prefix.size() || path.size() > prefix.size() + 4) return -1;
    int k = 0;
    for (size_t i = prefix.size(); i < path.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(path[i]))) return -1;
        k = k * 10 + (path[i] - '0');
    }
    return k;
}

std::string KeyFor(int number) { return "COM" + std::to_string(number); }

std::map<std::string, std::string> ByIdLinks() {
    std::map<std::string, std::string> links;  // device real path -> by-id path
    static const std::string dir = "/dev/serial/by-id";
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) return links;
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        const std::string link = dir + "/" + name;
        const std::string target = RealPath(link);
        // When several links lead to one device, the first one read is kept.
        if (!target.empty()) links.emplace(target, link);
    }
    closedir(d);
    return links;
}

}  // namespace

void SetPortDiscovery(PortDiscovery d) {
    std::lock_guard<std::mutex> lock(g_discoveryMutex);
    g_discovery = std::move(d);
}

std::vector<FoundPort> ListSystemSerialPorts() {
    std::vector<FoundPort> found;
    sp_port** list = nullptr;
    if (sp_list_ports(&list) != SP_OK || list == nullptr) return found;
    const auto byId = ByIdLinks();
    for (sp_port** p = list; *p != nullptr; ++p) {
        const char* name = sp_get_port_name(*p);
        if (name == nullptr) continue;
        FoundPort f;
        f.path = name;
        switch (sp_get_port_transport(*p)) {
        case SP_TRANSPORT_NATIVE: f.transport = PortTransport::Native; break;
        case SP_TRANSPORT_USB: f.transport = PortTransport::Usb; break;
        case SP_TRANSPORT_BLUETOOTH: f.transport = PortTransport::Bluetooth; break;
        default: f.transport = PortTransport::Unknown; break;
        }
        // An unresolved path gives an empty key, which ByIdLinks does not store, so such a port
        // simply gets no by-id name.
        const auto it = byId.find(RealPath(f.path));
        if (it != byId.end()) f.byIdPath = it->second;
        found.push_back(std::move(f));
    }
    sp_free_port_list(list);
    return found;
}

bool SerialDeviceExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

int ParseComPortName(const std::string& name) {
    // Four to eight characters leave one to five digits, so n reaches 99999 at most and cannot
    // overflow. A leading zero is refused below, so "COM03" does not become a second spelling of
    // COM3.
    if (name.size() < 4 || name.size() > 8) return 0;
    if (std::toupper(static_cast<unsigned char>(name[0])) != 'C' ||
        std::toupper(static_cast<unsigned char>(name[1])) != 'O' ||
        std::toupper(static_cast<unsigned char>(name[2])) != 'M' || name[3] == '0')
        return 0;
    int n = 0;
    for (size_t i = 3; i < name.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(name[i]))) return 0;
        n = n * 10 + (name[i] - '0');
    }
    return n;
}

std::string ComPortDevice(int number) {
    if (number <= 0) return {};
    return GetProfileString(kComPortsSection, KeyFor(number));
}

bool MapComPort(int number, const std::string& path) {
    if (number <= 0 || path.empty()) return false;
    return WriteProfileString(kComPortsSection, KeyFor(number), path);
}

std::map<int, std::string> ComPortEntries() {
    std::map<int, std::string> entries;
    for (const auto& key : Profile().Keys(kComPortsSection)) {
        const int n = ParseComPortName(key);
        if (n <= 0) continue;
        std::string value = GetProfileString(kComPortsSection, key);
        // Should two keys differ only in case, such as "com3" and "COM3", the first one met wins.
        if (!value.empty()) entries.emplace(n, std::move(value));
    }
    return entries;
}

std::vector<int> RefreshComPortMap() {
    const PortDiscovery discovery = CurrentDiscovery();
    std::vector<FoundPort> found = discovery.list();
    // Native ports first, so that they claim their fixed numbers.
    std::stable_sort(found.begin(), found.end(), [](const FoundPort& a, const FoundPort& b) {
        const int ka = NativeIndex(a.path), kb = NativeIndex(b.path);
        // A native port sorts before any other kind; natives then go by number, so that ttyS2
        // comes before ttyS10, and the rest by path.
        if ((ka >= 0) != (kb >= 0)) return ka >= 0;
        if (ka >= 0) return ka < kb;
        return a.path < b.path;
    });
    std::map<int, std::string> entries = ComPortEntries();
    std::vector<int> added;
    for (const auto& port : found) {
        if (port.path.empty()) continue;
        const std::string real = RealPath(port.path);
        const bool mapped = std::any_of(entries.begin(), entries.end(), [&](const auto& e) {
            // Comparing the text comes first because it works even when the path cannot be
            // resolved; the real paths then catch an entry that names the same device through
            // another link.
            if (e.second == port.path || (!port.byIdPath.empty() && e.second == port.byIdPath)) return true;
            return !real.empty() && RealPath(e.second) == real;
        });
        if (mapped) continue;
        int number = 0;
        const int k = NativeIndex(port.path);
        // /dev/ttyS0 takes COM1 if that is free. If COM1 is already mapped to something else, the
        // port is treated like any other and gets the lowest free number.
        if (k >= 0 && !entries.count(k + 1)) {
            number = k + 1;
        } else {
            for (int n = 1; n <= kHighestListedComPort; ++n) {
                if (!entries.count(n)) {
                    number = n;
                    break;
                }
            }
        }
        // All numbers up to kHighestListedComPort are taken, so this port stays unmapped.
        if (number == 0) continue;
        const std::string stored = k < 0 && !port.byIdPath.empty() ? port.byIdPath : port.path;
        if (!MapComPort(number, stored)) continue;
        // The local copy must grow as well, or the next port in this run would be given the same
        // number.
        entries.emplace(number, stored);
        added.push_back(number);
    }
    return added;
}

std::vector<int> PresentComPorts() {
    const PortDiscovery discovery = CurrentDiscovery();
    std::vector<int> present;
    for (const auto& [n, path] : ComPortEntries()) {
        // The map is ordered by number, so every later entry is above the limit too.
        if (n > kHighestListedComPort) break;
        if (discovery.exists(path)) present.push_back(n);
    }
    return present;
}

bool IsVirtualSerialDevice(const std::string& path) {
    if (path.empty()) return false;
    // Judged by name alone, so the answer holds for an unplugged adapter as long as the stored
    // path or its link still names it.
    const std::string name = BaseName(FollowLinks(path));
    return StartsWith(name, "ttyUSB") || StartsWith(name, "rfcomm");
}

bool IsVirtualComPortName(const std::string& name) {
    // A name that is no COM port parses to 0, which has no device, and the empty path then gives
    // false.
    return IsVirtualSerialDevice(ComPortDevice(ParseComPortName(name)));
}

}  // namespace platform
