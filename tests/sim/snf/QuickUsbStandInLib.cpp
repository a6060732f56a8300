// A stand-in for the QuickUSB module library, built as libquickusb.so for
// trying the program without a module: it offers one module whose serial
// port and data channel are two pseudo-terminals served by a simulator in
// another process (corvane2-snf-sim). The file named by
// $CORVANE_QUICKUSB_PTYS holds their device paths, serial first, one a
// line; it is read at every open, so a simulator that comes back on new
// terminals is found again. Test code only: never installed.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

constexpr const char* kModuleName = "QUSB-PTY";
constexpr const char* kDescriptor = "QuickUSB stand-in on pseudo-terminals";
// The three setting addresses that QuickUsbReadSetting answers with something other than 0.
constexpr unsigned short kSettingBusControl = 5;
constexpr unsigned short kSettingDataStatus = 7;
constexpr unsigned short kSettingChipSpeed = 17;
constexpr unsigned short kNothingToFetch = 0x200;
constexpr unsigned long kErrorFailed = 1;

// Both descriptors are non-blocking and belong to this object. QuickUsbOpen hands it out as the
// opaque handle only when both are open, and QuickUsbClose closes them and deletes it.
struct Module {
    int serial = -1;
    int data = -1;
};

// One value for the whole process, shared by all handles. A successful call does not clear it, so
// it says something only right after a call that returned 0.
unsigned long g_lastError = 0;

// Returns 0, the failure result of the entry points, so that they can end with "return Fail()". It
// takes its code from errno, so nothing that may change errno should run between the failing call
// and this one.
int Fail() {
    g_lastError = errno != 0 ? static_cast<unsigned long>(errno) : kErrorFailed;
    return 0;
}

// False when the variable is unset or empty, the file cannot be opened, or either of the first two
// lines is missing or empty. Further lines are ignored, and the second needs no newline at its
// end.
bool ReadPaths(std::string& serial, std::string& data) {
    const char* file = std::getenv("CORVANE_QUICKUSB_PTYS");
    if (file == nullptr || *file == '\0') return false;
    std::ifstream in(file);
    return std::getline(in, serial) && std::getline(in, data) && !serial.empty() && !data.empty();
}

int OpenRaw(const std::string& path) {
    // O_NOCTTY keeps the terminal from becoming the controlling terminal of the program, and
    // O_NONBLOCK lets ReadNow return at once when nothing has arrived.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    termios tio{};
    // Raw mode keeps the line discipline from echoing, translating or acting on bytes such as 0x03
    // or 0x0D, which would alter binary data. If the attributes cannot be read, the descriptor is
    // used as it is.
    if (::tcgetattr(fd, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::tcsetattr(fd, TCSANOW, &tio);
    }
    return fd;
}

// Number of bytes that can be read now. A failed query gives -1, which keeps it apart from an
// empty queue.
int Waiting(int fd) {
    int n = 0;
    return ::ioctl(fd, FIONREAD, &n) == 0 ? n : -1;
}

// Writes may be partial: if 1000 of 4096 bytes are taken, the next round starts at byte 1000 with
// 3096 left. A length of 0 succeeds without touching bytes, so callers may then pass null.
bool WriteAll(int fd, const unsigned char* bytes, size_t length) {
    while (length > 0) {
        const ssize_t n = ::write(fd, bytes, length);
        if (n < 0) {
            // A full terminal buffer shows up as EAGAIN, because the descriptor is non-blocking.
            // The retry has no limit, so the call lasts until the far end has read enough.
            if (errno == EAGAIN || errno == EINTR) {
                ::usleep(1000);
                continue;
            }
            return false;
        }
        bytes += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

// Reads what is there now, at most room bytes; false when the far end is gone.
bool ReadNow(int fd, unsigned char* out, size_t room, size_t& got) {
    got = 0;
    const ssize_t n = ::read(fd, out, room);
    if (n > 0) got = static_cast<size_t>(n);
    // EAGAIN and EINTR mean no bytes at this moment, which is a success with got at 0.
    return n >= 0 || errno == EAGAIN || errno == EINTR;
}

Module* ModuleOf(void* handle) { return static_cast<Module*>(handle); }

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int QuickUsbFindModules(char* nameList, unsigned long length) {
    // The list ends with an empty name, that is with two zero bytes. The memset and the bound of
    // length - 2 keep both; a length of 10 just holds the 8 characters of the name, and a shorter
    // one cuts it so that QuickUsbOpen no longer accepts it.
    if (nameList == nullptr || length < 2) return Fail();
    std::memset(nameList, 0, length);
    std::string serial, data;
    // The path file can outlast the terminals it names, so the serial one must also be accessible
    // before the module is listed.
    if (!ReadPaths(serial, data) || ::access(serial.c_str(), R_OK | W_OK) != 0) return Fail();
    std::strncpy(nameList, kModuleName, length - 2);
    return 1;
}

__attribute__((visibility("default"))) int QuickUsbOpen(void** handle, char* name) {
    std::string serial, data;
    if (handle == nullptr || name == nullptr || std::strcmp(name, kModuleName) != 0 || !ReadPaths(serial, data))
        return Fail();
    auto* m = new Module;
    m->serial = OpenRaw(serial);
    m->data = OpenRaw(data);
    if (m->serial < 0 || m->data < 0) {
        // Closing the descriptor that did open may change errno, which Fail still has to read.
        const int saved = errno;
        if (m->serial >= 0) ::close(m->serial);
        if (m->data >= 0) ::close(m->data);
        delete m;
        errno = saved;
        return Fail();
    }
    *handle = m;
    return 1;
}

// The handle is dangling afterwards and must not be used or closed again.
__attribute__((visibility("default"))) int QuickUsbClose(void* handle) {
    Module* m = ModuleOf(handle);
    if (m == nullptr) return Fail();
    ::close(m->serial);
    ::close(m->data);
    delete m;
    return 1;
}

// The timeout is accepted but has no effect: reads return at once and WriteAll waits as long as it
// needs.
__attribute__((visibility("default"))) int QuickUsbSetTimeout(void* handle, unsigned long) {
    return handle != nullptr ? 1 : Fail();
}

__attribute__((visibility("default"))) int QuickUsbReadSetting(void* handle, unsigned short address,
                                                               unsigned short* value) {
    Module* m = ModuleOf(handle);
    if (m == nullptr || value == nullptr) return Fail();
    switch (address) {
        case kSettingDataStatus: {
            // The status is worked out at each call: with 528 bytes waiting it is 0, with none it
            // is 0x200. A caller can poll it before QuickUsbReadData.
            const int waiting = Waiting(m->data);
            if (waiting < 0) return Fail();
            *value = waiting > 0 ? 0 : kNothingToFetch;
            return 1;
        }
        // Fixed answers. QuickUsbWriteSetting stores nothing, so a written value is not read back.
        case kSettingBusControl: *value = 0x8000; return 1;
        case kSettingChipSpeed: *value = 0x0200; return 1;
        default: *value = 0; return 1;
    }
}

__attribute__((visibility("default"))) int QuickUsbWriteSetting(void* handle, unsigned short, unsigned short) {
    return handle != nullptr ? 1 : Fail();
}

__attribute__((visibility("default"))) int QuickUsbGetStringDescriptor(void* handle, unsigned char, char* buffer,
                                                                       unsigned short length) {
    // With a length of 0, length - 1 would become a huge copy bound and an index before the
    // buffer.
    if (handle == nullptr || buffer == nullptr || length == 0) return Fail();
    std::strncpy(buffer, kDescriptor, length - 1);
    // strncpy adds no terminator when the text fills the bound.
    buffer[length - 1] = '\0';
    return 1;
}

__attribute__((visibility("default"))) int QuickUsbSetRS232BaudRate(void* handle, unsigned long) {
    return handle != nullptr ? 1 : Fail();
}

__attribute__((visibility("default"))) int QuickUsbWriteRS232(void* handle, unsigned char, unsigned char* data,
                                                              unsigned short length) {
    Module* m = ModuleOf(handle);
    if (m == nullptr || (data == nullptr && length > 0)) return Fail();
    return WriteAll(m->serial, data, length) ? 1 : Fail();
}

__attribute__((visibility("default"))) int QuickUsbReadRS232(void* handle, unsigned char, unsigned char* data,
                                                             unsigned short* length) {
    Module* m = ModuleOf(handle);
    if (m == nullptr || data == nullptr || length == nullptr) return Fail();
    // The length is the room on entry and the number of bytes read on return. Nothing waiting is a
    // success with 0, and a failure leaves it unchanged.
    size_t got = 0;
    if (!ReadNow(m->serial, data, *length, got)) return Fail();
    *length = static_cast<unsigned short>(got);
    return 1;
}

__attribute__((visibility("default"))) int QuickUsbGetNumRS232(void* handle, unsigned char, unsigned short* count) {
    Module* m = ModuleOf(handle);
    if (m == nullptr || count == nullptr) return Fail();
    // The count is capped at 0xFFFF to fit its type. Without the cap, 65536 waiting bytes would be
    // reported as 0 and look like an empty line.
    const int waiting = Waiting(m->serial);
    if (waiting < 0) return Fail();
    *count = static_cast<unsigned short>(waiting > 0xFFFF ? 0xFFFF : waiting);
    return 1;
}

__attribute__((visibility("default"))) int QuickUsbFlushRS232(void* handle, unsigned char) {
    Module* m = ModuleOf(handle);
    // TCIFLUSH drops bytes that have arrived but were not read; bytes already written stay on
    // their way.
    if (m == nullptr) return Fail();
    ::tcflush(m->serial, TCIFLUSH);
    return 1;
}

__attribute__((visibility("default"))) int QuickUsbReadData(void* handle, unsigned char* data, unsigned long* length) {
    Module* m = ModuleOf(handle);
    if (m == nullptr || data == nullptr || length == nullptr) return Fail();
    // A read can return fewer bytes than asked for, so a caller wanting a full block has to repeat
    // it and add up the lengths.
    size_t got = 0;
    if (!ReadNow(m->data, data, *length, got)) return Fail();
    *length = got;
    return 1;
}

__attribute__((visibility("default"))) int QuickUsbWriteData(void* handle, unsigned char* data, unsigned long length) {
    Module* m = ModuleOf(handle);
    if (m == nullptr || (data == nullptr && length > 0)) return Fail();
    return WriteAll(m->data, data, length) ? 1 : Fail();
}

__attribute__((visibility("default"))) int QuickUsbGetLastError(unsigned long* error) {
    // Returns 0 directly, since Fail would overwrite the stored error.
    if (error == nullptr) return 0;
    *error = g_lastError;
    return 1;
}

}  // extern "C"
