#include "recorder/app/ControlStateMap.h"

#include "language/ids.h"

namespace recorder {

namespace {

constexpr int kOpenRecording = 57601, kConvert = 32775, kEnhance = 32778, kConfiguration = 32771,
              kDownloadMenu = 32808, kLeaveTestMode = 32815, kProfiles = 32803, kTimerProgramme = 32785,
              kDevicePin = 32779, kUserRights = 32820;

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
        } else {
            Set(out, {kOpenRecording, kConvert, kEnhance}, !in.converting);
            out[kConfiguration] = in.Allowed(RightsOptions);
            out[kDownloadMenu] = in.Allowed(RightsDownload);
            AddRecorderMenuStates(out, true, in);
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
        // The file commands need no recorder: after a lost link they are
        // free again, whatever the download had made of them.
        Set(out, {kOpenRecording, kConvert, kEnhance}, !in.converting);
        Set(out, {kEraseButton, kPrefix, kApplyProfile, kDownloadButton, kRecordOn, kRecordOff}, false);
        out[kProfileList] = in.Allowed(RightsApplyProfile);
        out[kConfiguration] = in.Allowed(RightsOptions);
        Set(out, {kDownloadMenu, kLeaveTestMode}, false);
        AddRecorderMenuStates(out, false, in);
        out[kWaveform] = in.localFileOpen && in.Allowed(RightsDownload);
    }
    out[kProfiles] = in.Allowed(RightsProfiles);
    return out;
}

const std::vector<int>& V2UMissingCommands() {
    static const std::vector<int> missing = {kProfiles, kTimerProgramme, kDevicePin, kUserRights};
    return missing;
}

}  // namespace recorder
