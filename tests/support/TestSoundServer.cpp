/*
 * Runs a private PulseAudio daemon and a parec recorder as child processes, so a test can read
 * back what was played. Start must come first: it makes the scratch folder and socket path that
 * the other calls build on, and returns once the socket accepts a connection. RouteAlsaDefault
 * then points sound clients at that socket, and StartCapture records the sink's monitor into a
 * file that Captured decodes. Failures return false and leave their reason in m_error. Stop ends
 * both processes, removes the folder and clears the paths.
 */
#include "tests/support/TestSoundServer.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <thread>

#include "platform/Environment.h"
#include "platform/LocalSocket.h"
#include "platform/WaveOut.h"

namespace testsupport {
namespace {

namespace fs = std::filesystem;

// Added to the messages for a missing program and for a device that does not open, so the reader
// learns what to install.
const char* const kPackages =
    "the test sound server needs the packages pulseaudio, pulseaudio-utils and libasound2-plugins "
    "(scripts/install-deps.sh installs them)";
// The daemon's script creates the sink under this name and the capture records from the name with
// .monitor added, so both must use this constant.
const char* const kSink = "probe";
// A daemon or capture left behind by a test that crashed ends on its own.
const char* const kDaemonIdleExitSeconds = "20";
// Five minutes, applied only where the timeout program is found. A longer recording is cut off
// there.
const char* const kCaptureLimitSeconds = "300";

// Returns the first executable match in PATH order, or an empty string. Empty PATH entries are
// skipped, so the current folder is not searched through them.
std::string FindProgram(const std::string& name) {
    const std::string path = platform::GetEnvironmentVariable("PATH").value_or("/usr/local/bin:/usr/bin:/bin");
    std::istringstream dirs(path);
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && platform::IsExecutableFile(dir + "/" + name)) return dir + "/" + name;
    return {};
}

// A file that cannot be opened reads as empty, so a missing log has no lines and a missing capture
// no samples.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// An error in creating the folders is not looked at here, because the file then fails to open and
// the flush at the end reports it.
bool WriteText(const fs::path& path, const std::string& text) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out.flush());
}

// Polls every 10 ms until done, until the process behind it has ended, or until the limit. On
// giving up it asks done once more, so a result that came at the last moment still counts.
bool WaitFor(const std::function<bool()>& done, const std::function<bool()>& alive, int limitMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!done()) {
        if (!alive() || std::chrono::steady_clock::now() > end) return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace

TestSoundServer::TestSoundServer(uint32_t sampleRate, uint16_t channels) : m_rate(sampleRate), m_channels(channels) {}

TestSoundServer::~TestSoundServer() { Stop(); }

bool TestSoundServer::Fail(const std::string& why) {
    m_error = why;
    return false;
}

// Keeps the lines marked E: or W:. The text starts with a line break or a space, so callers can
// put it straight after a colon. A missing log gives the same answer as one without such lines.
std::string TestSoundServer::DaemonLogTail() const {
    const std::string log = ReadAll(m_folder + "/server.log");
    std::string tail;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("E:", 0) == 0 || line.rfind("W:", 0) == 0) tail += "\n  " + line;
    return tail.empty() ? " (the daemon logged no error)" : tail;
}

bool TestSoundServer::Start() {
    // A running daemon is kept with its folder and socket, so a repeated Start does not disturb
    // its clients.
    if (m_daemon.IsRunning()) return true;
    m_error.clear();
    const std::string daemon = FindProgram("pulseaudio");
    if (daemon.empty()) return Fail(std::string("pulseaudio is not installed: ") + kPackages);
    // Only StartCapture uses parec, but looking for it now reports an incomplete installation
    // before anything is started.
    if (FindProgram("parec").empty()) return Fail(std::string("parec is not installed: ") + kPackages);

    std::string pattern = (fs::temp_directory_path() / "corvane2-sound-XXXXXX").string();
    // mkdtemp writes the final name over the X characters in place and creates the folder for its
    // owner only, so pattern holds the real path afterwards.
    if (!::mkdtemp(pattern.data())) return Fail("no scratch folder for the sound server under " + pattern);
    m_folder = pattern;
    // The path has to fit the fixed array of a Unix socket address, 108 bytes on Linux, which is
    // why a long one is refused below.
    m_socket = m_folder + "/native";
    // The address goes into ALSA's settings in quotes.
    if (m_socket.find_first_of("\"\\\n") != std::string::npos || m_socket.size() > 100)
        return Fail("the scratch folder's path does not suit a socket address: " + m_folder);

    // Anonymous clients are safe: the socket lies in an owner-only folder.
    const std::string script = "load-module module-null-sink sink_name=" + std::string(kSink) +
                               " rate=" + std::to_string(m_rate) + " channels=" + std::to_string(m_channels) +
                               " format=s16le norewinds=1\n"
                               "load-module module-native-protocol-unix socket=" +
                               m_socket + " auth-anonymous=1\nset-default-sink " + kSink + "\n";
    if (!WriteText(m_folder + "/server.pa", script)) return Fail("cannot write " + m_folder + "/server.pa");

    // With -n the default script is not read, so the daemon loads just what server.pa names. It
    // stays in the foreground, so m_daemon keeps watching the daemon itself and not a parent that
    // has already exited.
    const std::vector<std::string> argv = {daemon,
                                           "-n",
                                           "-F",
                                           m_folder + "/server.pa",
                                           "--daemonize=no",
                                           "--system=no",
                                           "--use-pid-file=no",
                                           std::string("--exit-idle-time=") + kDaemonIdleExitSeconds,
                                           "--disable-shm=yes",
                                           "--realtime=no",
                                           "--high-priority=no",
                                           "--log-target=file:" + m_folder + "/server.log",
                                           "--log-level=info"};
    // Everything the daemon keeps stays in the scratch folder.
    const std::vector<std::pair<std::string, std::string>> env = {{"HOME", m_folder},
                                                                  {"XDG_RUNTIME_DIR", m_folder + "/runtime"},
                                                                  {"PULSE_RUNTIME_PATH", m_folder + "/runtime"},
                                                                  {"PULSE_STATE_PATH", m_folder + "/state"},
                                                                  {"XDG_CONFIG_HOME", m_folder + "/config"}};
    // The folders named in the environment are made before the daemon starts, each open to its
    // owner only.
    for (const char* sub : {"/runtime", "/state", "/config"}) {
        std::error_code ec;
        fs::create_directories(m_folder + sub, ec);
        fs::permissions(m_folder + sub, fs::perms::owner_all, ec);
    }
    if (const int err = m_daemon.Start(daemon, argv, env); err != 0)
        return Fail("pulseaudio did not start (errno " + std::to_string(err) + ")");

    // A running process is not yet a usable server, so readiness means that a connection to the
    // socket succeeds. The wait ends early if the daemon exits.
    const bool answers = WaitFor(
        [&] {
            platform::LocalSocket probe;
            return probe.Connect(m_socket) == platform::SocketConnect::Connected;
        },
        [&] { return m_daemon.IsRunning(); }, 10000);
    if (!answers) {
        // Asked before Stop, after which a daemon that was merely slow could not be told from one
        // that ended on its own.
        const bool ended = !m_daemon.IsRunning();
        const std::string why = ended ? "the sound server ended at start:" + DaemonLogTail()
                                      : "the sound server's socket did not answer within 10 s";
        m_daemon.Stop(1000);
        return Fail(why);
    }
    return true;
}

bool TestSoundServer::RouteAlsaDefault(const std::string& homeFolder) {
    // The socket path is set by Start and cleared by Stop, so this also refuses after a Stop.
    if (m_socket.empty()) return Fail("the sound server has not been started");
    const std::string server = "server \"" + Address() + "\"";
    // The exclamation mark makes ALSA replace its own default definition instead of merging with
    // it. An existing .asoundrc in that home is overwritten, so it should be a test's home.
    if (!WriteText(fs::path(homeFolder) / ".asoundrc",
                   "pcm.!default { type pulse " + server + " }\nctl.!default { type pulse " + server + " }\n"))
        return Fail("cannot write " + homeFolder + "/.asoundrc");
    // Sound clients of this home reach no other server and start none.
    const fs::path config = platform::GetEnvironmentVariable("XDG_CONFIG_HOME").value_or(homeFolder + "/.config");
    // When XDG_CONFIG_HOME is set in this process, the file goes there and not under homeFolder.
    if (!WriteText(config / "pulse" / "client.conf", "autospawn = no\ndefault-server = " + Address() + "\n"))
        return Fail("cannot write " + (config / "pulse" / "client.conf").string());
    return true;
}

std::string TestSoundServer::CheckSystemDevice() const {
    std::unique_ptr<platform::WaveOut> out = platform::CreateSystemWaveOut();
    // Opens with the sink's own rate and channel count at 16 bits and closes again without playing
    // anything, so no sound is added to a capture.
    const platform::WaveOutResult r = out->Open({m_rate, 16, m_channels}, 2, 4096, {});
    if (r != platform::WaveOutResult::Ok)
        return std::string("the machine's sound device does not open through the test sound server: ") +
               platform::WaveOutResultName(r) + " (" + out->LastError() + "); " + kPackages;
    out->Close();
    return {};
}

bool TestSoundServer::StartCapture() {
    if (m_capture.IsRunning()) return true;
    if (!m_daemon.IsRunning()) return Fail("the sound server does not run");
    // The counter is shared by all servers of the process and never goes back. A new capture thus
    // gets a new file, and the wait below cannot take an earlier recording's bytes for its own.
    static int captures = 0;
    m_captureFile = m_folder + "/capture-" + std::to_string(++captures) + ".raw";
    const std::string parec = FindProgram("parec");
    std::vector<std::string> argv = {parec,
                                     "--device=" + std::string(kSink) + ".monitor",
                                     "--format=s16le",
                                     "--rate=" + std::to_string(m_rate),
                                     "--channels=" + std::to_string(m_channels),
                                     "--raw",
                                     "--latency-msec=20",
                                     m_captureFile};
    std::string program = parec;
    // The limit goes in front, giving "timeout 300 parec ...", and timeout becomes the program
    // that is started. Without it parec runs directly and has no limit.
    if (const std::string timeout = FindProgram("timeout"); !timeout.empty()) {
        argv.insert(argv.begin(), {timeout, kCaptureLimitSeconds});
        program = timeout;
    }
    const std::vector<std::pair<std::string, std::string>> env = {
        {"PULSE_SERVER", Address()}, {"HOME", m_folder}, {"XDG_CONFIG_HOME", m_folder + "/config"}};
    if (const int err = m_capture.Start(program, argv, env); err != 0)
        return Fail("parec did not start (errno " + std::to_string(err) + ")");
    // The monitor sends silence while nothing plays: a growing file means it runs.
    std::error_code ec;
    // For a file that does not exist yet, file_size returns the largest value and sets ec, so the
    // size alone would look like success. ec has to be read after the call, as the order here
    // ensures.
    if (!WaitFor([&] { return fs::file_size(m_captureFile, ec) > 0 && !ec; }, [&] { return m_capture.IsRunning(); },
                 5000)) {
        m_capture.Stop(500);
        return Fail("the capture of the sound server's sink did not start:" + DaemonLogTail());
    }
    return true;
}

// May be called while parec is still writing. An odd last byte is half a sample and is left out by
// the division.
std::vector<int16_t> TestSoundServer::Captured() const {
    const std::string bytes = ReadAll(m_captureFile);
    std::vector<int16_t> samples(bytes.size() / 2);
    // The low byte comes first: 0x34 0x12 becomes 0x1234, and 0xFE 0xFF becomes -2. The casts to
    // uint8_t keep a negative char from spreading its sign over the high byte.
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                          (static_cast<uint16_t>(static_cast<uint8_t>(bytes[2 * i + 1])) << 8));
    return samples;
}

std::vector<int16_t> TestSoundServer::StopCapture() {
    // Ended before reading, so that the file no longer grows. Its name is kept, and Captured can
    // still read it until Stop.
    m_capture.Stop(2000);
    return Captured();
}

// The destructor calls this too, also for a server that was never started; the folder name is then
// empty and nothing is removed. The capture ends before the daemon it is connected to, and the
// folder goes last because both write into it.
void TestSoundServer::Stop() {
    m_capture.Stop(2000);
    m_daemon.Stop(3000);
    if (!m_folder.empty()) {
        std::error_code ec;
        fs::remove_all(m_folder, ec);
    }
    m_folder.clear();
    m_socket.clear();
    m_captureFile.clear();
}

}  // namespace testsupport
