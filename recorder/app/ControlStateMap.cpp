/*
 * Works out from a snapshot of the session state which menu commands and controls are enabled.
 * ComputeControlStates splits on whether a session is established, then on whether work is running
 * and whether the recorder is identified and unlocked, and takes the recorder menu's part from
 * AddRecorderMenuStates. No window is touched: the result is only a map of ids to flags.
 */
#include "recorder/app/ControlStateMap.h"

#include "language/ids.h"

namespace recorder {

namespace {

using ids::MenuCommand;

// Menu ids go through MenuCommand and control ids are used as they are. Both kinds are keys of one
// map, so their numbers must not overlap.
constexpr int kOpenRecording = MenuCommand(ids::ID_OPEN_RECORDING), kConvert = MenuCommand(ids::ID_CONVERT),
              kEnhance = MenuCommand(ids::ID_ENHANCE), kConfiguration = MenuCommand(ids::ID_CONFIGURATION),
              kDownloadMenu = MenuCommand(ids::ID_DOWNLOAD), kLeaveTestMode = MenuCommand(ids::ID_LEAVE_TEST_MODE),
              kProfiles = MenuCommand(ids::ID_PROFILES), kTimerProgramme = MenuCommand(ids::ID_TIMER_PROGRAMME),
              kDevicePin = MenuCommand(ids::ID_DEVICE_PIN), kUserRights = MenuCommand(ids::ID_USER_RIGHTS);

constexpr int kEraseButton = ids::IDC_ERASE, kPrefix = ids::IDC_FILE_PREFIX, kApplyProfile = ids::IDC_APPLY_PROFILE,
              kDownloadButton = ids::IDC_DOWNLOAD, kRecordOn = ids::IDC_RECORD_ON, kRecordOff = ids::IDC_RECORD_OFF,
              kOpenFile = ids::IDC_OPEN_FILE, kList = ids::IDC_RECORDING_LIST, kWaveform = ids::IDC_WAVEFORM,
              kProfileList = ids::IDC_PROFILE_LIST;

// Assigns through operator[], so a later call for the same id replaces the earlier state.
void Set(ControlStates& out, std::initializer_list<int> ids, bool on) {
    for (int id : ids) out[id] = on;
}

}  // namespace

// Every id here is written whether enable is true or false, so none of these items keeps an old
// state. With enable false, the rights no longer matter.
void AddRecorderMenuStates(ControlStates& out, bool enable, const ControlInputs& in) {
    Set(out,
        {MenuCommand(ids::ID_LIST_RECORDINGS), MenuCommand(ids::ID_INFO_VERSION), MenuCommand(ids::ID_INFO_MEMORY),
         MenuCommand(ids::ID_BAD_BLOCKS)},
        enable);
    out[MenuCommand(ids::ID_RECORDER_CLOCK)] = enable && in.Allowed(RightsTimeSync);
    out[kTimerProgramme] = enable && in.Allowed(RightsTimerProgram);
    out[kDevicePin] = enable && in.Allowed(RightsDevicePin);
    Set(out, {MenuCommand(ids::ID_ERASE), MenuCommand(ids::ID_LOW_LEVEL_FORMAT)}, enable && in.Allowed(RightsErase));
    Set(out, {MenuCommand(ids::ID_LED_MODE1), MenuCommand(ids::ID_LED_MODE2), MenuCommand(ids::ID_LED_MODE3)},
        enable && in.Allowed(RightsLedMode));
    Set(out, {MenuCommand(ids::ID_VOX_ON), MenuCommand(ids::ID_VOX_OFF)}, enable && in.voxSupported);
}

ControlStates ComputeControlStates(const ControlInputs& in) {
    ControlStates out;
    if (in.sessionEstablished) {
        if (in.busy) {
            Set(out, {kOpenRecording, kConvert, kEnhance, kConfiguration, kDownloadMenu}, false);
            AddRecorderMenuStates(out, false, in);
            out[kProfileList] = false;
        } else {
            // These commands wait only for a running conversion; no right is asked.
            Set(out, {kOpenRecording, kConvert, kEnhance}, !in.converting);
            out[kConfiguration] = in.Allowed(RightsOptions);
            // Lasts only while the recorder is unidentified or locked. Otherwise the block below
            // sets it again and also asks for a selected row and no cancel in progress.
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
            // All of these go off first, then at most one button comes back. The download is
            // tested before the recording, so with both flags set only kDownloadButton is on.
            // kLeaveTestMode is not written in this branch and keeps its state.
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
        // kOpenFile and kList get no entry without a session, so they keep the state they have.
        Set(out, {kEraseButton, kPrefix, kApplyProfile, kDownloadButton, kRecordOn, kRecordOff}, false);
        out[kProfileList] = in.Allowed(RightsApplyProfile);
        out[kConfiguration] = in.Allowed(RightsOptions);
        Set(out, {kDownloadMenu, kLeaveTestMode}, false);
        AddRecorderMenuStates(out, false, in);
        out[kWaveform] = in.localFileOpen && in.Allowed(RightsDownload);
    }
    // Set outside the branches: the right alone decides, even while busy or unconnected.
    out[kProfiles] = in.Allowed(RightsProfiles);
    return out;
}

// Of these ids, kUserRights has no entry in the map from ComputeControlStates.
const std::vector<int>& V2UMissingCommands() {
    static const std::vector<int> missing = {kProfiles, kTimerProgramme, kDevicePin, kUserRights};
    return missing;
}

}  // namespace recorder
