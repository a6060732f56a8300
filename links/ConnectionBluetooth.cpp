// The Bluetooth kind of the link catalogue: the devices the bridge manager
// offers, found through its list pipe and a probe of each pair of pipes.
#include <stdexcept>

#include "language/ids.h"
#include "links/BluetoothManager.h"
#include "links/BridgePipe.h"
#include "links/Connection.h"
#include "platform/Clock.h"

namespace {

constexpr int kAnswerTries = 20;
constexpr uint32_t kMatchPauseMs = 20;

// Each list reader keeps its own count, for the whole process.
int g_scanFailures = 0;
int g_listFailures = 0;

// Drops what the manager may have said on its own before a request.
void DropWaitingLine(BridgePipe& control) {
    // At most one line is taken, and its absence is no error. Left in the pipe, it would be read
    // as the answer to the next request.
    std::string ignored;
    control.ReadLine(&ignored, kBridgeLineRoom, kAnswerTries);
}

// Sends request and returns the answer line, if one came; drains the pipe
// afterwards. A failed write leaves *sent false.
std::optional<std::string> Ask(BridgePipe& control, const char* request, bool* sent) {
    *sent = control.WriteText(request);
    if (!*sent) return std::nullopt;
    std::string answer;
    const bool came = control.ReadLine(&answer, kBridgeLineRoom, kAnswerTries);
    // Drained even when no answer came, so that leftovers of this request are not read as the
    // reply to the next one.
    control.Drain();
    if (!came) return std::nullopt;
    return answer;
}

// The data pipe is tried only once the control pipe is open. If either fails, both are closed, so
// the caller ends up with the whole pair or nothing.
bool OpenPair(const std::string& folder, const PipePair& pair, BridgePipe* control, BridgePipe* data) {
    if (control->Open(folder, pair.controlPipe) == PipeOpen::Opened &&
        data->Open(folder, pair.dataPipe) == PipeOpen::Opened)
        return true;
    control->Close();
    data->Close();
    return false;
}

}  // namespace

CConnectionBluetooth::CConnectionBluetooth() : CConnection(ids::IDS_LINK_BLUETOOTH, 460800, {{460800, "Std"}}) {}

bool CConnectionBluetooth::GetSpeedOption(int index, int* baud, std::string* label) const {
    return TableSpeedOption(index, baud, label);
}

// False means only that the list could not be read. A pair that fails its probe is left out, so
// true with an empty result is possible.
bool CConnectionBluetooth::ScanDevices(std::vector<CBTConnInfo>* found) {
    found->clear();
    std::vector<PipePair> pairs;
    if (!ReadBridgeList(&g_scanFailures, &pairs)) return false;
    const std::string folder = ReadBluetoothManagerSettings().socketFolder;
    for (const PipePair& pair : pairs) {
        CBTConnInfo record;
        if (ProbePipePair(folder, pair, &record)) found->push_back(record);
    }
    return true;
}

bool CConnectionBluetooth::ListPipePairs() {
    // Cleared before the read, so a failure leaves no pairs of an earlier call behind.
    m_Scratch.clear();
    std::vector<PipePair> pairs;
    if (!ReadBridgeList(&g_listFailures, &pairs)) return false;
    for (const PipePair& pair : pairs) m_Scratch.push_back({pair.controlPipe, pair.dataPipe, {}, {}});
    return true;
}

// Opens the pair just for the questions and closes it again on every path. record is written only
// when both answers hold up, so a failed probe leaves it untouched.
bool CConnectionBluetooth::ProbePipePair(const std::string& folder, const PipePair& pair, CBTConnInfo* record) {
    BridgePipe control, data;
    if (!OpenPair(folder, pair, &control, &data)) return false;
    DropWaitingLine(control);
    bool sent = false;
    std::optional<std::string> serial = Ask(control, kPipeSerialRequest, &sent);
    std::optional<std::string> name;
    // sent tells a failed write from a missing answer: after a failed write the pipe is not asked
    // again, while silence still lets the name request go out.
    if (sent) name = Ask(control, kPipeNameRequest, &sent);
    data.Drain();
    control.Close();
    data.Close();
    // Until here serial and name hold whole answer lines. AckValue reduces them to the value, or
    // to nothing when the line is not the expected acknowledgement.
    if (serial) serial = AckValue(*serial, kPipeSerialAck);
    if (name) name = AckValue(*name, kPipeNameAck);
    if (!serial || !name) return false;
    if (!IsCleanBridgeText(*serial) || !IsCleanBridgeText(*name)) {
        LogBluetoothBridge("Bluetooth bridge: device on pipe " + PrintableForLog(pair.controlPipe) +
                           " refused (control characters in its serial or name)");
        return false;
    }
    *record = {pair.controlPipe, pair.dataPipe, *serial, *name};
    return true;
}

bool CConnectionBluetooth::MatchPipePair(const std::string& folder, CBTConnInfo* record, const std::string& serial,
                                         BridgePipe* controlPipe, BridgePipe* dataPipe) {
    if (!OpenPair(folder, {record->controlPipe, record->dataPipe}, controlPipe, dataPipe)) return false;
    // Each pair that opens costs this pause, so the search in ConnectBySerial grows longer with
    // the number of pairs ahead of the match.
    platform::SleepMs(kMatchPauseMs);
    DropWaitingLine(*controlPipe);
    bool sent = false;
    const std::optional<std::string> answer = Ask(*controlPipe, kPipeSerialRequest, &sent);
    const std::optional<std::string> reported = answer ? AckValue(*answer, kPipeSerialAck) : std::nullopt;
    // Stored before the comparison, so the record shows what the device reported even when it is
    // not the one wanted.
    if (reported) record->serial = *reported;
    if (reported && *reported == serial) return true;
    // Closing both here lets ConnectBySerial use the same two pipe objects for the next pair.
    controlPipe->Close();
    dataPipe->Close();
    return false;
}

// Reads the list anew instead of using m_Devices, so it works without an earlier refresh. found is
// set only on a match, and its name stays empty because only the serial is asked for.
bool CConnectionBluetooth::ConnectBySerial(const std::string& serial, CBTConnInfo* found, BridgePipe* controlPipe,
                                           BridgePipe* dataPipe) {
    if (!ListPipePairs()) return false;
    const std::string folder = ReadBluetoothManagerSettings().socketFolder;
    for (CBTConnInfo& record : m_Scratch) {
        if (!MatchPipePair(folder, &record, serial, controlPipe, dataPipe)) continue;
        *found = record;
        return true;
    }
    return false;
}

bool CConnectionBluetooth::RefreshDevices() {
    std::vector<CBTConnInfo> scanned;
    const bool ok = ScanDevices(&scanned);
    // Set even if the scan failed: HasListed tells that a read was tried, not that it succeeded.
    m_Listed = true;
    // A failed scan empties the list, which is a change only if something was in it.
    if (!ok) {
        const bool had = !m_Devices.empty();
        m_Devices.clear();
        return had;
    }
    if (const std::optional<CBTConnInfo> busy = CurrentBTDevice()) scanned.push_back(*busy);
    // Serials are compared place by place, so the same devices in another order count as a change.
    // Checking the sizes first keeps scanned[i] in range.
    bool changed = scanned.size() != m_Devices.size();
    for (size_t i = 0; !changed && i < m_Devices.size(); ++i) changed = scanned[i].serial != m_Devices[i].serial;
    if (changed) m_Devices.swap(scanned);
    return changed;
}

std::string CConnectionBluetooth::GetDeviceSerial(int index) const {
    if (index < 0 || index >= GetDeviceCount()) throw std::out_of_range("Bluetooth device index outside the list");
    return m_Devices[static_cast<size_t>(index)].serial;
}

void CConnectionBluetooth::SelectDevice(int index) {
    if (index < 0) {
        m_SelectedSerial.clear();
        return;
    }
    // GetDeviceSerial throws before the assignment, so a bad index keeps the former choice.
    // Storing the serial, not the index, lets the choice outlast a reordered list.
    m_SelectedSerial = GetDeviceSerial(index);
}
