#pragma once
// The main window's playback objects: the recording player with its thread,
// the WAV player and the file dialog's last choice.
#include <memory>
#include <string>

#include "recorder/app/Corvane2Dlg.h"
#include "recordings/RecordingPlayer.h"
#include "recordings/WavPlayer.h"

struct CCorvane2Dlg::PlaybackState {
    recordings::RecordingPlayer player;
    recordings::CWav wav;
    std::string lastOpenPath;
};
