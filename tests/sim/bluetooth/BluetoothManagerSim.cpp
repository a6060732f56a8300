/*
 * Runs a bridge manager's sockets on one polling thread: clients that ask for the list get a text
 * and are dropped, while a device's control and data pipes hold one client apiece. In a round,
 * control lines are recorded and may be answered, data bytes feed the device, and its output goes
 * back through the pipe's out buffer. The public methods share this state with the thread under
 * one mutex. Starting and stopping join the thread first, then change the sockets.
 */
#include "tests/sim/bluetooth/BluetoothManagerSim.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "links/PipeBridgeMessages.h"
#include "platform/LocalSocket.h"

namespace sim {

namespace {

constexpr size_t kChunk = 4096;

// While held is true, client is connected and the listener is closed; Take and Release switch
// between this and listening.
struct Pipe {
    std::string path;
    platform::LocalSocketListener listener;
    platform::LocalSocket client;
    bool held = false;
    std::string out;  // waiting to go to the client
};

struct Device {
    BridgedDevice config;
    Pipe control;
    Pipe data;
    LineFramer framer;
    std::vector<std::string> lines;
};

}  // namespace

struct BluetoothManagerSim::Impl {
    mutable std::mutex mutex;
    std::vector<std::unique_ptr<Device>> devices;
    std::optional<std::string> listAnswer;
    platform::LocalSocketListener list;
    std::string listPath;
    int listReads = 0;
    std::thread thread;
    // Atomic because Join and IsRunning use these flags without the mutex.
    std::atomic<bool> stop{false};
    std::atomic<bool> running{false};

    Device* Find(const std::string& serial) const {
        for (const auto& d : devices)
            if (d->config.serial == serial) return d.get();
        return nullptr;
    }

    // A set answer wins, even when there are no devices. Otherwise a device BT-7 with default
    // names gives the line "BT-7.ctl:BT-7.dat".
    std::string ListText() const {
        if (listAnswer) return *listAnswer;
        if (devices.empty()) return kBridgeNoPipes;
        std::string text;
        for (const auto& d : devices) text += d->config.controlPipe + ":" + d->config.dataPipe + "\r\n";
        return text;
    }

    // Lets a held pipe go and offers it again.
    static void Release(Pipe& p) {
        p.client.Close();
        p.held = false;
        p.out.clear();
        p.listener.Listen(p.path);
    }

    // A write may take only part: with 4096 bytes waiting and 1000 sent, 3096 stay for a later
    // round.
    static bool Flush(Pipe& p) {
        if (!p.held || p.out.empty()) return false;
        const platform::SocketIo io = p.client.Write(p.out.data(), p.out.size(), 0);
        p.out.erase(0, io.bytes);
        if (io.lost) Release(p);
        return io.bytes > 0;
    }

    // A client that connects takes the pipe; the listener closes, so that
    // others are refused until it lets go.
    static bool Take(Pipe& p) {
        if (p.held || !p.listener.Accept(&p.client)) return false;
        p.held = true;
        p.listener.Close(false);
        return true;
    }

    // Reads until nothing more comes; lost then tells a client that has gone from one that is
    // merely quiet.
    static std::string ReadAll(Pipe& p, bool* lost) {
        std::string in;
        char chunk[kChunk];
        for (;;) {
            const platform::SocketIo io = p.client.Read(chunk, sizeof chunk);
            if (io.bytes == 0) {
                *lost = io.lost;
                return in;
            }
            in.append(chunk, io.bytes);
        }
    }

    // The line comes without its ending, which the request constants include, so it is added back
    // to compare. Unknown lines are recorded but get no answer.
    void Answer(Device& d, const std::string& line) {
        d.lines.push_back(line);
        if (line + "\r\n" == kPipeSerialRequest && d.config.answersSerial)
            d.control.out += std::string(kPipeSerialAck) + d.config.serial + "\r\n";
        else if (line + "\r\n" == kPipeNameRequest && d.config.answersName)
            d.control.out += std::string(kPipeNameAck) + d.config.name + "\r\n";
    }

    // One round over a device; true when something moved. Sets *vanish when
    // the device's fault takes the manager down.
    bool Serve(Device& d, bool* vanish) {
        bool moved = Take(d.control);
        if (Take(d.data)) {
            moved = true;
            // What the device said while no one listened is gone.
            if (d.config.device) d.config.device->TakeOutput();
        }
        if (d.control.held) {
            bool lost = false;
            const std::string in = ReadAll(d.control, &lost);
            if (!in.empty()) {
                moved = true;
                d.framer.Append(in);
                while (const std::optional<std::string> line = d.framer.TakeLine()) Answer(d, *line);
            }
            // Handled after the input, so lines a client sent just before leaving are still
            // recorded; answers queued for it are dropped by Release.
            if (lost) {
                d.framer.Clear();
                Release(d.control);
            }
            moved |= Flush(d.control);
        }
        if (d.data.held) {
            bool lost = false;
            const std::string in = ReadAll(d.data, &lost);
            if (!in.empty()) {
                moved = true;
                if (d.config.device) d.config.device->Feed(in);
            }
            // The bytes read above were still fed to the device. Output it has not handed over
            // stays there until the next client's Take, which drops it.
            if (lost) {
                Release(d.data);
                return true;
            }
            // Refilled only when empty, so at most one chunk waits here and the rest stays in the
            // device.
            if (d.config.device && d.data.out.empty()) d.data.out = d.config.device->TakeOutput(kChunk);
            moved |= Flush(d.data);
            // Only once what the device sent before has gone out.
            if (d.config.device && d.data.out.empty() && d.config.device->TakeHangUp()) {
                if (d.config.vanishOnHangUp) *vanish = true;
                // Both pipes let go, and are offered again at once unless the manager vanishes.
                Release(d.control);
                Release(d.data);
            }
        }
        return moved;
    }

    void Run() {
        while (!stop) {
            bool moved = false;
            bool vanish = false;
            {
                // Held for the whole round, so other threads see the devices only between rounds.
                std::lock_guard<std::mutex> lock(mutex);
                platform::LocalSocket reader;
                while (list.Accept(&reader)) {
                    const std::string text = ListText();
                    reader.Write(text.data(), text.size(), 100);
                    reader.Close();
                    ++listReads;
                    moved = true;
                }
                for (const auto& d : devices) moved |= Serve(*d, &vanish);
                // Waits until the loop is over, so the other devices still get their turn in this
                // round.
                if (vanish) CloseAll(false);
            }
            if (vanish) break;
            if (!moved) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        running = false;
    }

    void CloseAll(bool removeFiles) {
        list.Close(removeFiles);
        for (const auto& d : devices) {
            for (Pipe* p : {&d->control, &d->data}) {
                p->client.Close();
                p->held = false;
                p->out.clear();
                p->listener.Close(removeFiles);
            }
            d->framer.Clear();
        }
    }

    // Call without the mutex: the thread needs it to finish its round, so waiting here with it
    // held would deadlock. Does no harm when no thread was started.
    void Join() {
        stop = true;
        if (thread.joinable()) thread.join();
        running = false;
    }
};

BluetoothManagerSim::BluetoothManagerSim(std::string folder) : m_folder(std::move(folder)), m(std::make_unique<Impl>()) {
    m->listPath = m_folder + "/" + kBridgeListPipe;
}

BluetoothManagerSim::~BluetoothManagerSim() { Stop(); }

void BluetoothManagerSim::AddDevice(BridgedDevice device) {
    // Default names must be filled in before the paths are built, and config is moved last because
    // the paths read from it.
    if (device.controlPipe.empty()) device.controlPipe = device.serial + ".ctl";
    if (device.dataPipe.empty()) device.dataPipe = device.serial + ".dat";
    auto d = std::make_unique<Device>();
    d->control.path = m_folder + "/" + device.controlPipe;
    d->data.path = m_folder + "/" + device.dataPipe;
    d->config = std::move(device);
    std::lock_guard<std::mutex> lock(m->mutex);
    m->devices.push_back(std::move(d));
}

void BluetoothManagerSim::SetListAnswer(std::optional<std::string> answer) {
    std::lock_guard<std::mutex> lock(m->mutex);
    m->listAnswer = std::move(answer);
}

bool BluetoothManagerSim::Start() {
    // A thread that ended by itself after a hang-up is still joinable, and assigning a new one
    // over it below would terminate the program.
    m->Join();
    const platform::FolderState folder = platform::CheckPrivateFolder(m_folder, platform::CurrentUserId(), true);
    if (folder != platform::FolderState::Private && folder != platform::FolderState::Created) return false;
    {
        std::lock_guard<std::mutex> lock(m->mutex);
        m->CloseAll(false);
        if (m->list.Listen(m->listPath) != 0) return false;
        for (const auto& d : m->devices) {
            // Names a test made unsafe on purpose cannot be served.
            if (CheckPipeName(d->config.controlPipe) != PipeNameFault::None ||
                CheckPipeName(d->config.dataPipe) != PipeNameFault::None)
                continue;
            if (d->control.listener.Listen(d->control.path) != 0 || d->data.listener.Listen(d->data.path) != 0)
                return false;
            if (d->config.device) d->config.device->TakeOutput();
        }
    }
    // Cleared before the thread starts, or Run would end at once. The running flag is also set
    // first, so that a quick end of Run is not overwritten.
    m->stop = false;
    m->running = true;
    m->thread = std::thread([this] { m->Run(); });
    return true;
}

void BluetoothManagerSim::Vanish() {
    m->Join();
    std::lock_guard<std::mutex> lock(m->mutex);
    m->CloseAll(false);
}

void BluetoothManagerSim::Stop() {
    m->Join();
    std::lock_guard<std::mutex> lock(m->mutex);
    m->CloseAll(true);
}

bool BluetoothManagerSim::IsRunning() const { return m->running; }

void BluetoothManagerSim::SendHeartbeat(const std::string& serial, int count) {
    std::lock_guard<std::mutex> lock(m->mutex);
    Device* d = m->Find(serial);
    if (!d || !d->control.held) return;
    // Queued behind any answers still waiting, then flushed together; what the socket does not
    // take goes out in later rounds.
    for (int i = 0; i < count; ++i) d->control.out += std::string(kBridgeHeartbeat) + "\r\n";
    Impl::Flush(d->control);
}

std::vector<std::string> BluetoothManagerSim::ControlLines(const std::string& serial) const {
    std::lock_guard<std::mutex> lock(m->mutex);
    const Device* d = m->Find(serial);
    // Returns a copy, as the thread may add lines once the lock is gone; an unknown serial gives
    // an empty list.
    return d ? d->lines : std::vector<std::string>{};
}

bool BluetoothManagerSim::IsHeld(const std::string& serial) const {
    std::lock_guard<std::mutex> lock(m->mutex);
    const Device* d = m->Find(serial);
    return d && d->data.held;
}

int BluetoothManagerSim::ListReads() const {
    std::lock_guard<std::mutex> lock(m->mutex);
    return m->listReads;
}

}  // namespace sim
