#include "recorder/app/ControlStateMap.h"

#include "language/ids.h"

namespace recorder {

namespace {

constexpr int kOpenRecording = 57601, kConvert = 32775, kEnhance = 32778, kConfiguration = 32771,
              kDownloadMenu = 32808, kLeaveTestMode = 32815, kProfiles = 32803, kTimerProgramme = 32785,
              kDevicePin = 32779, kUserRights = 32820;
constexpr int kIntegT2 = 32819, kIntegDX10 = 32823, kIntegW2P = 32829, kIntegQ1 = 32830, kIntegV5RF = 32831,
              kIntegQ2 = 32840, kIntegPX1 = 32841, kIntegSnF = 32772, kPX1Offline = 32849;

constexpr int kEraseButton = ids::IDC_ERASE, kPrefix = ids::IDC_FILE_PREFIX, kApplyProfile = ids::IDC_APPLY_PROFILE,
              kDownloadButton = ids::IDC_DOWNLOAD, kRecordOn = ids::IDC_RECORD_ON, kRecordOff = ids::IDC_RECORD_OFF,
              kOpenFile = ids::IDC_OPEN_FILE, kList = ids::IDC_RECORDING_LIST, kWaveform = ids::IDC_WAVEFORM,
              kProfileList = ids::IDC_PROFILE_LIST;

void Set(ControlStates& out, std::initializer_list<int> ids, bool on) {
    for (int id : ids) out[id] = on;
}

}  // namespace

void AddRecorderMenuStates(ControlStates& out, bool enable, const ControlInputs& in) {
    Set(out, {32811, 32781, 32782, 32783}, enable);
    out[32777] = enable && in.Allowed(RightsTimeSync);
    out[kTimerProgramme] = enable && in.Allowed(RightsTimerProgram);
    out[kDevicePin] = enable && in.Allowed(RightsDevicePin);
    Set(out, {32809, 32787}, enable && in.Allowed(RightsErase));
    Set(out, {32816, 32817, 32818}, enable && in.Allowed(RightsLedMode));
    Set(out, {32821, 32822}, enable && in.voxSupported);
}

ControlStates ComputeControlStates(const ControlInputs& in) {
    ControlStates out;
    if (in.sessionEstablished) {
        if (in.busy) {
            Set(out, {kOpenRecording, kConvert, kEnhance, kConfiguration, kDownloadMenu}, false);
            AddRecorderMenuStates(out, false, in);
            out[kProfileList] = false;
            Set(out, {kIntegT2, kIntegDX10, kIntegW2P, kIntegQ1, kIntegV5RF, kIntegPX1, kIntegQ2, kPX1Offline}, false);
        } else {
            Set(out, {kOpenRecording, kConvert, kEnhance}, !in.converting);
            out[kConfiguration] = in.Allowed(RightsOptions);
            out[kDownloadMenu] = in.Allowed(RightsDownload);
            AddRecorderMenuStates(out, true, in);
            out[kIntegT2] = in.deviceKind == DeviceT2 && in.Allowed(RightsTransmitter);
            out[kIntegDX10] = in.deviceKind == DeviceV3C;
            out[kIntegW2P] = in.deviceKind == DeviceW2P;
            out[kIntegQ1] = in.deviceKind == DeviceQ1;
            out[kIntegSnF] = in.deviceKind == DeviceSnF;
            out[kIntegV5RF] = in.deviceKind == DeviceV5RF;
            out[kIntegQ2] = in.deviceKind == DeviceQ2;
            out[kIntegPX1] = in.deviceKind == DevicePX1;
            out[kPX1Offline] = false;
            out[kProfileList] = in.Allowed(RightsApplyProfile);
        }
        if (in.identified && !in.busy && !in.recorderLocked) {
            out[kLeaveTestMode] = in.testMode;
            out[kEraseButton] = in.Allowed(RightsErase);
            out[kPrefix] = true;
            out[kApplyProfile] = in.Allowed(RightsApplyProfile);
            out[kRecordOn] = true;
            out[kRecordOff] = false;
            Set(out, {kOpenFile, kList}, true);
            Set(out, {kDownloadButton, kWaveform, kDownloadMenu},
                in.rowSelected && in.Allowed(RightsDownload) && !in.cancelInProgress);
        } else {
            Set(out, {kEraseButton, kApplyProfile, kPrefix, kOpenFile, kList, kDownloadButton, kRecordOn, kRecordOff,
                      kWaveform},
                false);
            if (in.downloadRunning)
                out[kDownloadButton] = true;
            else if (in.recording)
                out[kRecordOff] = true;
        }
    } else {
        Set(out, {kEraseButton, kPrefix, kApplyProfile, kDownloadButton, kRecordOn, kRecordOff}, false);
        out[kProfileList] = in.Allowed(RightsApplyProfile);
        out[kConfiguration] = in.Allowed(RightsOptions);
        Set(out, {kDownloadMenu, kLeaveTestMode}, false);
        AddRecorderMenuStates(out, false, in);
        out[kWaveform] = in.localFileOpen && in.Allowed(RightsDownload);
        Set(out, {kIntegT2, kIntegDX10, kIntegW2P, kIntegQ1, kIntegV5RF, kIntegQ2}, false);
        out[kIntegSnF] = in.deviceKind == DeviceSnF;
        out[kIntegPX1] = in.deviceKind == DevicePX1;
        out[kPX1Offline] = in.deviceKind != DevicePX1;
    }
    out[kProfiles] = in.Allowed(RightsProfiles);
    // A V2U lacks these; enabling them by rights alone would undo the V2U mode.
    if (in.deviceKind == DeviceV2U)
        for (int id : V2UMissingCommands())
            if (auto it = out.find(id); it != out.end()) it->second = false;
    return out;
}

const std::vector<int>& V2UMissingCommands() {
    static const std::vector<int> missing = {kProfiles, kTimerProgramme, kDevicePin, kUserRights};
    return missing;
}

int IntegrationsEntryOf(int deviceKind) {
    switch (deviceKind) {
        case DeviceT2: return kIntegT2;
        case DeviceV3C: return kIntegDX10;
        case DeviceW2P: return kIntegW2P;
        case DeviceQ1: return kIntegQ1;
        case DeviceSnF: return kIntegSnF;
        case DeviceV5RF: return kIntegV5RF;
        case DeviceQ2: return kIntegQ2;
        case DevicePX1: return kIntegPX1;
        default: return 0;
    }
}

}  // namespace recorder
