// Main window: playback of recordings and WAV files.
#include "recorder/app/MainWindowPlayback.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/panel.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <cctype>

#include "language/ids.h"
#include "platform/Clock.h"
#include "platform/Format.h"
#include "platform/Prompt.h"
#include "platform/StringTable.h"
#include "recorder/app/MainWindowTimers.h"
#include "controls/ImageButton.h"
#include "controls/TimeLineView.h"
#include "controls/WavSampleButton.h"

namespace {

// Plays recordings (.ix2, .im2) and WAV files in the main window. OpenForPlayback chooses the
// player by file extension and notes the choice in m_OwnPlayer, which the play, pause, stop, seek
// and timer code then follows. While a file plays, a 100 ms timer moves the waveform cursor and
// the time line, and calls OnStop when the player has ended. m_PlaybackLengthMs is the common
// scale that turns a click into a position and a position into a cursor fraction. An open file has
// to be closed with ClosePlayback before the next is opened.
constexpr uint32_t kPlaybackTickMs = 100;

// Gives the last n characters in upper case, or the whole string if it is shorter: "take.wav" with
// 4 gives ".WAV". The cast to unsigned char is needed because toupper is undefined for negative
// values, which bytes of a UTF-8 path can be.
std::string UpperTail(const std::string& s, std::size_t n) {
    std::string tail = s.size() >= n ? s.substr(s.size() - n) : s;
    for (char& c : tail) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return tail;
}

// Accepts null, so callers can pass the result of FindWindow straight in.
void EnableControl(wxWindow* w, bool on) {
    if (w) w->Enable(on);
}

}  // namespace

// A timer repeats until it is killed, so an id with no handler here is ended at its first tick.
void CCorvane2Dlg::OnTimerTick(int id) {
    if (id == TimerPlayback)
        OnPlaybackTimer();
    else
        platform::GetClock().KillTimer(this, id);
}

void CCorvane2Dlg::SetUpPlayback() {
    if (!m_pPlayback) m_pPlayback = new PlaybackState;
    auto bindButton = [this](int id, void (CCorvane2Dlg::*handler)()) {
        // A button that the panel lacks is passed over, and the remaining ones are still bound.
        if (wxWindow* w = m_pPanel ? m_pPanel->FindWindow(id) : nullptr)
            w->Bind(wxEVT_BUTTON, [this, handler](wxCommandEvent&) { (this->*handler)(); });
    };
    bindButton(ids::IDC_PLAY, &CCorvane2Dlg::OnPlay);
    bindButton(ids::IDC_PAUSE, &CCorvane2Dlg::OnPause);
    bindButton(ids::IDC_STOP, &CCorvane2Dlg::OnStop);
    bindButton(ids::IDC_OPEN_FILE, &CCorvane2Dlg::OnFileOpen);
    bindButton(ids::IDC_WAVEFORM, &CCorvane2Dlg::OnWaveformClick);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnFileOpen(); }, ids::ID_OPEN_RECORDING);
}

void CCorvane2Dlg::OnFileOpen() {
    if (!m_pPlayback) return;
    std::string& last = m_pPlayback->lastOpenPath;
    const std::string recordings = platform::LoadResString(ids::IDS_FILTER_RECORDINGS);
    const std::string wavs = platform::LoadResString(ids::IDS_FILTER_WAV);
    const std::string all = platform::LoadResString(ids::IDS_FILTER_ALL);
    std::string initial;
    std::string filter;
    if (last.empty()) {
        std::string folder = Settings().downloadFolder;
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        initial = folder + "/*.ix2";
    } else {
        initial = last;
    }
    // The filter that matches the last file comes first in the list, so a user who last opened a
    // WAV file is offered WAV files again.
    if (!last.empty() && UpperTail(last, 4) == ".WAV")
        filter = platform::StrPrintf("%s (*.wav)|*.wav|%s (*.ix2;*.im2)|*.ix2; *.im2|%s (*.*)|*.*||", wavs.c_str(),
                                     recordings.c_str(), all.c_str());
    else
        filter = platform::StrPrintf("%s (*.ix2;*.im2)|*.ix2; *.im2|%s (*.wav)|*.wav|%s (*.*)|*.*||",
                                     recordings.c_str(), wavs.c_str(), all.c_str());
    platform::FileChoice choice;
    choice.filter = filter;
    const std::size_t slash = initial.rfind('/');
    choice.initialFolder = slash == std::string::npos ? std::string() : initial.substr(0, slash);
    choice.mustExist = true;
    const std::optional<std::string> path = platform::GetPrompt().ChooseOpenFile(choice);
    if (!path) return;
    // Stored before the file is opened, so the next dialog starts from this folder even if the
    // file is refused. The reference stays valid because ClosePlayback closes the players but
    // keeps the PlaybackState.
    last = *path;
    ClosePlayback();
    // OpenForPlayback resets m_PlaybackLocal, so the flag can only be set after it returns. It
    // keeps ClosePlaybackUnlessLocal from closing a file the user chose.
    if (OpenForPlayback(*path)) m_PlaybackLocal = true;
}

// Returns true only if a player has accepted the file. An extension other than the three known
// ones opens nothing and returns false. The overview is built before the player opens the file, so
// a refusal has to clear it again.
bool CCorvane2Dlg::OpenForPlayback(const std::string& path) {
    if (!m_pPlayback) SetUpPlayback();
    auto* timeLine = dynamic_cast<CTimeLine*>(m_TimeLine);
    // Must be set before the overview builders run, since they read the path from this member.
    m_PlaybackPath = path;
    m_PlaybackLocal = false;
    const std::string ext = UpperTail(path, 4);
    bool ok = false;
    if (ext == ".IM2" || ext == ".IX2") {
        if (ext == ".IM2")
            BuildIm2Overview();
        else
            BuildIx2Overview();
        recordings::RecordingPlayer& player = m_pPlayback->player;
        // The player has shown why a file it cannot open is refused.
        if (player.Open(path) != 0) {
            const DateTime start = player.GetStartTime();
            if (timeLine) {
                timeLine->SetStartTime(start);
                // A recording is shown in clock time, from its start to its start plus length,
                // while a WAV file is shown as elapsed time from 0.
                timeLine->SetEnd(recordings::AddMilliseconds(start, player.GetLengthMs()));
            }
            m_PlaybackOpen = true;
            m_OwnPlayer = true;
            // Held to the 32-bit range: a negative length becomes 0, which OnPlaybackTimer takes
            // as having no scale to draw on.
            m_PlaybackLengthMs = static_cast<uint32_t>(std::clamp<int64_t>(player.GetFileLengthMs(), 0, UINT32_MAX));
            ok = true;
        } else {
            ClearOverview();
        }
    } else if (ext == ".WAV") {
        BuildWavOverview();
        if (m_pPlayback->wav.Open({}, path) == recordings::kWavOk) {
            m_PlaybackOpen = true;
            m_OwnPlayer = false;
            m_PlaybackLengthMs = m_pPlayback->wav.GetLength();
            if (timeLine) {
                timeLine->SetElapsedLength(int64_t{m_PlaybackLengthMs});
                timeLine->SetPositionSpan(int64_t{0});
            }
            ok = true;
        } else {
            ClearOverview();
        }
    }
    if (ok) {
        m_PlaybackFileText = platform::StrPrintf("%s", path.c_str());
        UpdatePlayButtons();
    } else {
        m_PlaybackPath.clear();
    }
    if (m_PlaybackFile) {
        m_PlaybackFile->ChangeValue(wxString::FromUTF8(m_PlaybackFileText));
        m_PlaybackFile->SetToolTip(wxString::FromUTF8(m_PlaybackFileText));
    }
    return ok;
}

void CCorvane2Dlg::OnPlay() {
    if (!m_PlaybackOpen || !m_pPlayback) return;
    if (m_OwnPlayer) {
        // Lifts the pause that OnPause may have set before playing starts or goes on.
        m_pPlayback->player.Pause(false);
        m_pPlayback->player.Play();
    } else if (m_pPlayback->wav.Play() != recordings::kWavOk) {
        platform::ShowMessage(platform::LoadResString(ids::IDS_SOUND_DEVICE_UNUSABLE), platform::LoadResString(ids::IDS_APP_NAME),
                              platform::MB_OK | platform::MB_ICONEXCLAMATION);
        // Returns before the timer, the flag and the buttons change, so the window stays in its
        // stopped or paused state.
        return;
    }
    platform::GetClock().SetTimer(this, TimerPlayback, kPlaybackTickMs);
    m_Playing = true;
    // No other file can be chosen while one plays. OnStop and ClosePlayback enable the button
    // again; OnPause does not.
    EnableControl(m_pPanel ? m_pPanel->FindWindow(ids::IDC_OPEN_FILE) : nullptr, false);
    EnableControl(m_PlayButton, false);
    EnableControl(m_PauseButton, true);
    EnableControl(m_StopButton, true);
}

void CCorvane2Dlg::OnPause() {
    // The cursor and time line stay where they are, as no tick moves them until OnPlay starts the
    // timer again.
    platform::GetClock().KillTimer(this, TimerPlayback);
    if (!m_pPlayback) return;
    if (m_OwnPlayer)
        m_pPlayback->player.Pause(true);
    else
        m_pPlayback->wav.Pause();
    m_Playing = false;
    EnableControl(m_PlayButton, true);
    EnableControl(m_PauseButton, false);
    EnableControl(m_StopButton, true);
}

// Serves the Stop button, ClosePlayback and the timer at the end of a file, so it must also work
// when the player has already stopped by itself.
void CCorvane2Dlg::OnStop() {
    platform::GetClock().KillTimer(this, TimerPlayback);
    if (!m_pPlayback) return;
    auto* timeLine = dynamic_cast<CTimeLine*>(m_TimeLine);
    if (m_OwnPlayer) {
        m_pPlayback->player.Stop();
        if (timeLine) timeLine->SetPositionTime(m_pPlayback->player.GetPlayPositionTime());
    } else {
        m_pPlayback->wav.Stop();
        // The WAV player is put back to the start explicitly, so the next OnPlay begins at 0 and
        // the time line shows that position.
        m_pPlayback->wav.Seek(0);
        if (timeLine) timeLine->SetPositionSpan(int64_t{m_pPlayback->wav.GetPosition()});
    }
    m_Playing = false;
    if (auto* waveform = dynamic_cast<CWAVSampleButton*>(m_Waveform); waveform && waveform->HasOverview())
        waveform->ResetCursor();
    EnableControl(m_pPanel ? m_pPanel->FindWindow(ids::IDC_OPEN_FILE) : nullptr, true);
    EnableControl(m_PlayButton, true);
    EnableControl(m_PauseButton, false);
    EnableControl(m_StopButton, false);
}

// May be called with nothing open: the players are then left alone and only the display and the
// flags are reset.
void CCorvane2Dlg::ClosePlayback() {
    if (m_PlaybackOpen && m_pPlayback) {
        platform::GetClock().KillTimer(this, TimerPlayback);
        OnStop();
        if (m_OwnPlayer)
            m_pPlayback->player.Close();
        else
            m_pPlayback->wav.Close();
    }
    ClearOverview();
    if (auto* timeLine = dynamic_cast<CTimeLine*>(m_TimeLine)) timeLine->SetElapsedLength(int64_t{0});
    m_PlaybackPath.clear();
    m_PlaybackFileText.clear();
    if (m_PlaybackFile) {
        m_PlaybackFile->ChangeValue(wxString());
        m_PlaybackFile->SetToolTip(wxString());
    }
    // Cleared before UpdatePlayButtons, which reads them; OnStop has just enabled Play, and this
    // turns it off again.
    m_PlaybackOpen = m_Playing = m_PlaybackLocal = false;
    UpdatePlayButtons();
    EnableControl(m_pPanel ? m_pPanel->FindWindow(ids::IDC_OPEN_FILE) : nullptr, true);
}

void CCorvane2Dlg::ClosePlaybackUnlessLocal() {
    if (m_PlaybackOpen && !m_PlaybackLocal) ClosePlayback();
}

void CCorvane2Dlg::CloseMciPlayer() {
    // The timer goes first so that no further tick is due for the state deleted below.
    platform::GetClock().KillTimer(this, TimerPlayback);
    if (!m_pPlayback) return;
    m_pPlayback->wav.Close();
    // Ends the player thread.
    delete m_pPlayback;
    // The handlers test this pointer and return when it is null; OpenForPlayback builds a new
    // state when it finds none.
    m_pPlayback = nullptr;
}

void CCorvane2Dlg::ClearOverview() {
    if (auto* waveform = dynamic_cast<CWAVSampleButton*>(m_Waveform)) waveform->Clear();
}

void CCorvane2Dlg::OnWaveformClick() {
    auto* waveform = dynamic_cast<CWAVSampleButton*>(m_Waveform);
    if (!waveform || !m_pPlayback) return;
    // With no overview or no open file there is nothing to seek in, so the click asks for a
    // preview of the focused row instead.
    if (!waveform->HasOverview() || !m_PlaybackOpen) {
        PreviewFocusedRow();
        return;
    }
    const int width = waveform->GetOverviewWidth();
    const int x = waveform->GetCursorX();
    if (width <= 0 || x < 0) return;
    // Scales the click to the length: x 75 of width 300 in a 60000 ms file gives 15000 ms. The
    // product is formed in double because in 32 bits it would wrap for long files, for instance
    // 3600000 ms times 1200.
    const auto ms = static_cast<int64_t>(static_cast<double>(m_PlaybackLengthMs) * x / width);
    auto* timeLine = dynamic_cast<CTimeLine*>(m_TimeLine);
    if (m_OwnPlayer) {
        m_pPlayback->player.Seek(ms);
        if (timeLine) timeLine->SetPositionTime(m_pPlayback->player.GetPlayPositionTime());
    } else {
        m_pPlayback->wav.Seek(static_cast<uint32_t>(ms));
        if (timeLine) timeLine->SetPositionSpan(int64_t{m_pPlayback->wav.GetPosition()});
        // The WAV player is told to play again after the seek if it was playing; the recording
        // player needs only the seek.
        if (m_Playing) m_pPlayback->wav.Play();
    }
    if (m_Playing) platform::GetClock().SetTimer(this, TimerPlayback, kPlaybackTickMs);
}

void CCorvane2Dlg::OnPlaybackTimer() {
    // A tick that finds nothing open ends the timer instead of letting it run on.
    if (!m_pPlayback || !m_PlaybackOpen) {
        platform::GetClock().KillTimer(this, TimerPlayback);
        return;
    }
    auto* waveform = dynamic_cast<CWAVSampleButton*>(m_Waveform);
    auto* timeLine = dynamic_cast<CTimeLine*>(m_TimeLine);
    if (m_OwnPlayer) {
        recordings::RecordingPlayer& player = m_pPlayback->player;
        // A length of 0 would be a division by zero, so the cursor and time line are then left
        // alone, while the test for the end still runs.
        if (m_PlaybackLengthMs != 0) {
            // The cast makes this a floating-point division: 15000 of 60000 gives 0.25, where
            // integers would give 0.
            const double fraction = static_cast<double>(player.GetPlayPositionMs()) / m_PlaybackLengthMs;
            if (waveform) waveform->SetCursorFraction(fraction);
            if (timeLine) timeLine->SetPositionTime(player.GetPlayPositionTime());
        }
        if (!player.IsPlaying()) OnStop();
    } else {
        recordings::CWav& wav = m_pPlayback->wav;
        const uint32_t position = wav.GetPosition();
        if (m_PlaybackLengthMs != 0) {
            if (waveform) waveform->SetCursorFraction(static_cast<double>(position) / m_PlaybackLengthMs);
            if (timeLine) timeLine->SetPositionSpan(int64_t{position});
        }
        // A device that stopped by itself ends playing too.
        if (position == m_PlaybackLengthMs || !wav.IsPlaying()) OnStop();
    }
}

// Sets the buttons from m_PlaybackOpen, m_Playing and the preview state, so it has to be called
// after any of these changes outside OnPlay, OnPause and OnStop. A running preview turns all three
// off even with a file open, but leaves the waveform control as it is.
void CCorvane2Dlg::UpdatePlayButtons() {
    if (m_PlaybackOpen && !m_Recorder->IsPreviewRunning()) {
        EnableControl(m_Waveform, true);
        EnableControl(m_PlayButton, !m_Playing);
        EnableControl(m_PauseButton, m_Playing);
        EnableControl(m_StopButton, m_Playing);
    } else {
        EnableControl(m_PlayButton, false);
        EnableControl(m_PauseButton, false);
        EnableControl(m_StopButton, false);
    }
}

void CCorvane2Dlg::BuildWavOverview() {
    auto* waveform = dynamic_cast<CWAVSampleButton*>(m_Waveform);
    if (!waveform) return;
    wxBusyCursor wait;
    // Calls the function of the same name in recordings, which fills the control's own overview in
    // place and returns the channel count. A count of 0 means there is nothing to draw, and the
    // control is cleared of any partial result.
    const int channels = recordings::BuildWavOverview(m_PlaybackPath, waveform->Overview());
    if (channels == 0) {
        waveform->Clear();
        return;
    }
    waveform->SetChannels(channels);
    waveform->UpdateStatistics(channels);
}

void CCorvane2Dlg::BuildIm2Overview() {
    auto* waveform = dynamic_cast<CWAVSampleButton*>(m_Waveform);
    if (!waveform) return;
    // The wait cursor lasts until this object goes out of scope, so the early return restores the
    // pointer too.
    wxBusyCursor wait;
    const int channels = recordings::BuildIm2Overview(m_PlaybackPath, waveform->Overview());
    if (channels == 0) {
        waveform->Clear();
        return;
    }
    waveform->SetChannels(channels);
    waveform->UpdateStatistics(channels);
}

void CCorvane2Dlg::BuildIx2Overview() {
    auto* waveform = dynamic_cast<CWAVSampleButton*>(m_Waveform);
    if (!waveform) return;
    wxBusyCursor wait;
    // Reads m_PlaybackPath like the other two builders and differs from them only in the file
    // format it parses.
    const int channels = recordings::BuildIx2Overview(m_PlaybackPath, waveform->Overview());
    if (channels == 0) {
        waveform->Clear();
        return;
    }
    waveform->SetChannels(channels);
    waveform->UpdateStatistics(channels);
}
