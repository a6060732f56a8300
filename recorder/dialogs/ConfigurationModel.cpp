/*
 * Makes the dialog's decisions as free functions over plain values, with no window calls.
 * PreselectionFor turns a stored port code into a kind and port, and MapLinkChoice goes the other
 * way when OK is pressed. The cut functions edit a CutOptions in place and never leave the time
 * and size checks both on. The two write functions put values into the profile under one section
 * and end with a single Save. The last functions compare an old link with a new one and build the
 * command text for the recorder.
 */
#include "recorder/dialogs/ConfigurationModel.h"

#include <algorithm>

#include "links/PortCode.h"
#include "platform/Format.h"
#include "platform/ProfileFile.h"
#include "recorder/app/DeviceKind.h"

namespace recorder {

namespace {
// MapLinkChoice replaces a PX1 port above this with port 1.
constexpr int kHighestPX1Port = 24767;
// COM and PX1 offer no choice of speed, so MapLinkChoice gives both this one.
constexpr int32_t kComSpeed = 115200;
constexpr const char* kOptions = "Options";
}  // namespace

bool IsCableKind(ConfigKind kind) {
    return kind == ConfigKind::TetherI || kind == ConfigKind::Tether2 || kind == ConfigKind::Tether3;
}

bool IsPortKind(ConfigKind kind) { return kind == ConfigKind::PX1 || kind == ConfigKind::Com; }

// The specific codes are tested before the open-ended PX1 range, so they win over it. A code that
// matches nothing keeps the defaults: kind None, no port, and the caller's baud left alone.
KindPreselection PreselectionFor(int portCode) {
    KindPreselection p;
    if (portCode == PortNone) {
        p.clearBaud = true;
    } else if (portCode >= PortComFirst && portCode <= PortComLast) {
        p = {ConfigKind::Com, true, portCode, false};
    } else if (portCode == PortTetherI) {
        p = {ConfigKind::TetherI, true, 0, false};
    } else if (portCode == PortTether2) {
        p = {ConfigKind::Tether2, true, 0, false};
    } else if (portCode == PortTether3) {
        p = {ConfigKind::Tether3, true, 0, false};
    } else if (portCode == PortBluetooth) {
        p = {ConfigKind::Bluetooth, true, 0, false};
    } else if (portCode > PortPX1Base) {
        // The port is the distance from the base: PortPX1Base + 3 selects port 3, and
        // MapLinkChoice adds the base back.
        p = {ConfigKind::PX1, true, portCode - PortPX1Base, false};
    }
    return p;
}

LinkChoice MapLinkChoice(ConfigKind kind, const ChosenItem& item, int32_t currentBaud, int32_t firstCableSpeed,
                         int32_t bluetoothDefaultSpeed) {
    LinkChoice c;
    switch (kind) {
        case ConfigKind::None:
            c.portCode = PortNone;
            // Kind None has no speed of its own, so the caller's value passes through unchanged.
            c.baud = currentBaud;
            break;
        case ConfigKind::TetherI:
        case ConfigKind::Tether2:
        case ConfigKind::Tether3:
            c.portCode = kind == ConfigKind::TetherI ? PortTetherI : kind == ConfigKind::Tether2 ? PortTether2 : PortTether3;
            // Both markers, -1 and -2, fail the test as well as 0, so a cable without a selected
            // speed takes the first one.
            c.baud = item.data > 0 ? static_cast<int32_t>(item.data) : firstCableSpeed;
            break;
        case ConfigKind::PX1: {
            // A port outside 1 to kHighestPX1Port, including the -1 for no selection, becomes port
            // 1.
            const intptr_t port = item.data >= 1 && item.data <= kHighestPX1Port ? item.data : 1;
            c.portCode = PortPX1Base + static_cast<int32_t>(port);
            c.baud = kComSpeed;
            break;
        }
        case ConfigKind::Bluetooth:
            c.portCode = PortBluetooth;
            c.baud = bluetoothDefaultSpeed;
            // For Bluetooth the row's text is the device serial. With no device to name, portCfg
            // stays empty.
            if (item.data != kNoSelection && item.data != kNoDeviceItem) c.portCfg = item.text;
            break;
        case ConfigKind::Com:
            // For COM the port number is itself the port code, with 1 as the fallback.
            c.portCode = item.data > 0 && item.data <= PortComLast ? static_cast<int32_t>(item.data) : 1;
            c.baud = kComSpeed;
            break;
    }
    return c;
}

// Positions outside the table are clamped: -1 gives 8 and 9 gives 224.
int AccelerationAt(int sliderPosition) {
    const int last = static_cast<int>(kAccelerationTable.size()) - 1;
    return kAccelerationTable[static_cast<size_t>(std::clamp(sliderPosition, 0, last))];
}

// Rounds up to the next table value. 32 gives position 2, 100 gives position 3 (128), and 300,
// above every entry, gives the last position, 4. This needs the table to be in ascending order.
int SliderPositionFor(int acceleration) {
    for (size_t i = 0; i < kAccelerationTable.size(); ++i)
        if (kAccelerationTable[i] >= acceleration) return static_cast<int>(i);
    return static_cast<int>(kAccelerationTable.size()) - 1;
}

int AccelerationForKind(bool supportsAcceleration, int acceleration) {
    return supportsAcceleration ? acceleration : kAccelerationTable.front();
}

// Time wins when both time and size are nonzero, so at most one of the two checks starts on. With
// time 0 and size 2047, the size check is on. The IM2 cut is independent of both.
CutOptions InitialCutOptions(int waveCutTime, int waveCutSize, int im2CutSize) {
    CutOptions c{waveCutTime, waveCutSize, im2CutSize, false, false, im2CutSize != 0};
    if (waveCutTime != 0)
        c.byTime = true;
    else if (waveCutSize != 0)
        c.bySize = true;
    return c;
}

// Switching on starts at 72 minutes and switches the size cut off with its value at 0. Switching
// off clears only the time.
void SetCutByTime(CutOptions& c, bool on) {
    c.byTime = on;
    if (on) {
        c.waveCutTime = 72;
        c.waveCutSize = 0;
        c.bySize = false;
    } else {
        c.waveCutTime = 0;
    }
}

// The mirror of SetCutByTime: switching on starts at 640 MiB and clears the time cut, while
// switching off leaves the time fields alone.
void SetCutBySize(CutOptions& c, bool on) {
    c.bySize = on;
    if (on) {
        c.waveCutSize = 640;
        c.waveCutTime = 0;
        c.byTime = false;
    } else {
        // WAV files stay below 2 GiB even without a chosen size.
        c.waveCutSize = kMaxCutSize;
    }
}

void SetIm2Cut(CutOptions& c, bool on) {
    c.im2Cut = on;
    c.im2CutSize = on ? 640 : 0;
}

void FillEmptyFolders(ConfigurationOptions& o, const std::string& currentFolder) {
    if (o.downloadFolder.empty()) o.downloadFolder = currentFolder;
    if (o.decryptFolder.empty()) o.decryptFolder = currentFolder;
}

bool WriteConfigurationOptions(platform::ProfileFile& p, const ConfigurationOptions& o, bool supportsAcceleration) {
    p.SetString(kOptions, "ProfileIni", o.profileIni);
    p.SetString(kOptions, "DownloadFolder", o.downloadFolder);
    p.SetString(kOptions, "DecryptFolder", o.decryptFolder);
    // Skipping the key leaves the stored high-speed setting as it was, so choosing another kind
    // does not erase it.
    if (supportsAcceleration) p.SetInt(kOptions, "Tether2HiSpeed", o.tether2HiSpeed ? 1 : 0);
    p.SetInt(kOptions, "Acceleration", o.acceleration);
    p.SetInt(kOptions, "AutoDecrypt", o.autoDecrypt ? 1 : 0);
    p.SetInt(kOptions, "WaveCutTime", o.waveCutTime);
    p.SetInt(kOptions, "WaveCutSize", o.waveCutSize);
    p.SetInt(kOptions, "IM2CutSize", o.im2CutSize);
    return p.Save();
}

bool WriteLinkSettings(platform::ProfileFile& p, const LinkChoice& link) {
    p.SetInt(kOptions, "Port", link.portCode);
    p.SetInt(kOptions, "Baud", link.baud);
    p.SetString(kOptions, "PortCfg", link.portCfg);
    return p.Save();
}

// The -1 stands for a missing key, so a file that states 0 profiles still passes.
bool IsProfileFile(const platform::ProfileFile& file) { return file.GetInt("Profiles", "NumProfiles", -1) != -1; }

// The first difference found decides, from the widest change to the narrowest. If both port code
// and baud differ, the answer is Kind; if both baud and high-speed mode differ, it is Speed. A
// high-speed difference counts only on the Tether2 and Tether3 codes.
LinkChange ClassifyLinkChange(const LinkState& before, const LinkState& after) {
    if (before.portCode != after.portCode) return LinkChange::Kind;
    if (before.portCfg != after.portCfg) return LinkChange::OtherDevice;
    if (before.baud != after.baud) return LinkChange::Speed;
    if (before.hiSpeed != after.hiSpeed && (after.portCode == PortTether2 || after.portCode == PortTether3))
        return LinkChange::HighSpeed;
    return LinkChange::None;
}

// For PortTether2 without V2+ the result is 1000000 whatever baud was passed; otherwise baud is
// returned as it is.
int32_t RequestedRecorderSpeed(int32_t portCode, bool isV2Plus, int32_t baud) {
    return portCode == PortTether2 && !isV2Plus ? 1000000 : baud;
}

// 115200 gives "$V2,COM,115200" followed by CR LF. The cast matches %ld, since int32_t need not be
// a long.
std::string SpeedCommand(int32_t baud) { return platform::StrPrintf("$V2,COM,%ld\r\n", static_cast<long>(baud)); }

// hspOverride is sent only with ON; the OFF command carries no number.
std::string HighSpeedCommand(bool on, int32_t hspOverride) {
    return on ? platform::StrPrintf("$V2,HSP,ON,%d\r\n", static_cast<int>(hspOverride)) : "$V2,HSP,OFF\r\n";
}

}  // namespace recorder
