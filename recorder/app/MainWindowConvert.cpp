// Main window: conversion of recordings to WAV and WAV enhancement.
#include <algorithm>
#include <cctype>
#include <iterator>
#include <memory>

#include <wx/choicdlg.h>
#include <wx/utils.h>

#include "common/ProgressDlg.h"
#include "language/ids.h"
#include "platform/FileHandle.h"
#include "platform/Format.h"
#include "platform/ProgramFile.h"
#include "platform/Prompt.h"
#include "platform/StringTable.h"
#include "recorder/app/Corvane2App.h"
#include "recorder/app/Corvane2Dlg.h"
#include "recorder/conversion/WavConversion.h"
#include "recordings/Ix2File.h"
#include "recordings/WavEnhancer.h"

namespace {

using platform::LoadResString;
using platform::StrPrintf;

// OnEnhanceWav indexes the string ids with every number below kEnhanceChoices, so a table of
// another length must stop the build instead of being read past its end.
static_assert(std::size(ids::IDS_ENHANCE_CHOICE) == recordings::kEnhanceChoices);

std::string Upper(std::string s)
{
    // std::toupper is undefined for negative values other than EOF, and the bytes of a UTF-8 name
    // can be negative as plain char; hence the cast through unsigned char.
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Returns the extension with its dot, or an empty string. A dot before the last slash belongs to a
// folder: in "/a.b/rec" the dot is at 2 and the slash at 4, so there is no extension, while
// "/a/rec.wav" gives ".wav".
std::string ExtensionOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    return dot == std::string::npos || (slash != std::string::npos && dot < slash) ? std::string() : path.substr(dot);
}

// The file name without its folder and extension.
std::string TitleOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Cuts at the last dot alone, so "rec.1.wav" becomes "rec.1".
    const std::size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// Appends and does not replace: "take.WAV" stays as it is, while "take.ix2" becomes
// "take.ix2.wav".
std::string WithWavExtension(const std::string& path)
{
    return Upper(ExtensionOf(path)) == ".WAV" ? path : path + ".wav";
}

std::string TrimTrailingSlashes(std::string folder)
{
    // Stops at one character so that the root folder "/" survives; "/rec//" becomes "/rec" and an
    // empty string stays empty.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

// A wxWidgets filter is a list of description and pattern pairs split by "|", with ";" between
// patterns. Both spellings of the extension are listed for file systems that tell upper from lower
// case.
std::string WavFilter()
{
    return StrPrintf("%s (*.wav)|*.wav;*.WAV|%s (*)|*", LoadResString(ids::IDS_FILTER_WAV).c_str(), LoadResString(ids::IDS_FILTER_ALL).c_str());
}

// A file-name part made from a text of the string table.
std::string SafeNamePart(std::string text)
{
    // A slash would turn one name into a folder and a name. The cast matters for the control
    // character test: UTF-8 bytes from 0x80 up would be negative as signed char and count as below
    // 0x20.
    for (char& c : text)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20)
            c = '-';
    return text;
}

// The progress window of one long operation, with the event pump and the
// cancel button behind the engines' progress callbacks.
class ProgressWindow {
public:
    ProgressWindow(wxWindow* parent, const std::string& text)
    {
        m_dlg = new CProgressDlg(parent);
        m_dlg->Create(parent);
        m_dlg->SetText(text);
        // The engines report progress in thousandths, so a total of 1000 lets Step pass the number
        // on unchanged; 250 shows as a quarter.
        m_dlg->SetTotal(1000);
        m_dlg->SetPos(0);
        m_dlg->Show();
    }
    ~ProgressWindow()
    {
        m_dlg->Hide();
        // wxWidgets windows are ended with Destroy instead of delete, so that events still pending
        // for them can be handled first.
        m_dlg->Destroy();
    }
    // The object owns its dialog through a plain pointer; a copy would destroy the same window
    // twice.
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;

    // True when the user pressed Cancel or the program is ending.
    bool Step(int permille)
    {
        m_dlg->SetPos(permille);
        // Events are pumped before m_Cancelled is read, because a click on Cancel is noticed
        // during the pumping. This also means that other window code can run in the middle of an
        // engine call.
        const bool running = CCorvane2App::PumpPendingMessage();
        return m_dlg->m_Cancelled || !running;
    }

private:
    CProgressDlg* m_dlg;
};

}  // namespace

void CCorvane2Dlg::SetUpConversion()
{
    Bind(wxEVT_MENU, &CCorvane2Dlg::OnConvertRecording, this, ids::ID_CONVERT);
    Bind(wxEVT_MENU, &CCorvane2Dlg::OnEnhanceWav, this, ids::ID_ENHANCE);
}

namespace {

recorder::ConversionSettings CutSettings(const recorder::MainWindowSettings& s)
{
    recorder::ConversionSettings settings;
    // When the cut values are to be ignored, the ConversionSettings keep their initial values.
    // Otherwise stored values are forced into range: a cut time of 7000 becomes 6000 and a cut
    // size of -5 becomes 0.
    if (!s.cutValuesIgnored) {
        settings.waveCutTime = std::clamp<int32_t>(s.waveCutTime, 0, 6000);
        settings.waveCutSize = std::clamp<int32_t>(s.waveCutSize, 0, 2047);
    }
    return settings;
}

}  // namespace

// Runs one engine call with the window's log, progress window and wait cursor.
template <typename Run>
static recorder::ConversionOutcome RunWithProgress(CCorvane2Dlg& window, const recorder::ConversionSettings& settings,
                                                   Run run)
{
    // Declared before the callbacks and the engine that refer to it, so it is destroyed after
    // them. It also closes a window still open when run returns without the finished callback.
    std::unique_ptr<ProgressWindow> progress;
    recorder::ConversionCallbacks callbacks;
    callbacks.log = [&window](const std::string& text) { window.AppendToCommsLog(wxString::FromUTF8(text)); };
    // The window appears when the engine reports a start, not before, so a call that ends early
    // shows none. A second start replaces the earlier window.
    callbacks.started = [&](const std::string& text) { progress = std::make_unique<ProgressWindow>(&window, text); };
    // True asks the engine to stop. While no window is open the answer is false and the work goes
    // on.
    callbacks.progress = [&](int permille) { return progress && progress->Step(permille); };
    callbacks.finished = [&] { progress.reset(); };
    recorder::WavConversion engine(settings, callbacks);
    wxBusyCursor wait;
    return run(engine);
}

// Converts m_SegmentPath to m_WavName; the caller sets both first. It returns the engine's result
// and leaves the first WAV name written and the page count in the members.
bool CCorvane2Dlg::ConvertIx2ToWav(uint16_t part)
{
    const recorder::ConversionOutcome outcome =
        RunWithProgress(*this, CutSettings(Settings()), [&](recorder::WavConversion& e) {
            // RunWithProgress builds a new engine for each call, so the user's stored answer lives
            // in m_ConversionAnswer and is handed in before the conversion and taken back after
            // it.
            e.SetStoredAnswer(static_cast<recorder::StoredAnswer>(m_ConversionAnswer));
            recorder::ConversionOutcome o = e.ConvertIx2ToWav(m_SegmentPath, m_WavName, part);
            m_ConversionAnswer = static_cast<int>(e.GetStoredAnswer());
            return o;
        });
    // The engine may have used another name than the one asked for; OnConvertRecording opens this
    // one for playback.
    m_WavName = outcome.firstWavName;
    m_PagesConverted = outcome.pagesConverted;
    UpdateControls();
    return outcome.result;
}

// Works on the same members as ConvertIx2ToWav, but has no part number and carries no stored
// answer between calls.
bool CCorvane2Dlg::ConvertIm2ToWav()
{
    const recorder::ConversionOutcome outcome = RunWithProgress(
        *this, CutSettings(Settings()),
        [&](recorder::WavConversion& e) { return e.ConvertIm2ToWav(m_SegmentPath, m_WavName); });
    m_WavName = outcome.firstWavName;
    m_PagesConverted = outcome.pagesConverted;
    UpdateControls();
    return outcome.result;
}

void CCorvane2Dlg::ConvertDownloadedSegments(const std::string& segmentBase, const std::string& wavName)
{
    // One conversion at a time: another one waits for this to end.
    if (m_Converting)
        return;
    // Set before the engine starts, since its progress window pumps events and a second request
    // could arrive in the middle; the test above then turns it away.
    m_Converting = 1;
    // Clears an answer left from an earlier conversion, so that it does not decide questions about
    // this chain.
    m_ConversionAnswer = 0;
    m_SegmentPath = recordings::SegmentFileName(segmentBase, 1);
    UpdateControls();
    const auto runChain = [&](recorder::WavConversion& e) {
        const std::vector<recorder::ConversionOutcome> outcomes = e.ConvertSegmentChain(segmentBase, wavName);
        m_ConversionAnswer = static_cast<int>(e.GetStoredAnswer());
        // Each piece overwrites the count, so the last one stays: pieces with 10 and 25 pages
        // leave 25, not 35.
        for (const recorder::ConversionOutcome& o : outcomes)
            m_PagesConverted = o.pagesConverted;
        // A chain without outcomes yields an empty outcome, whose missing name makes the code
        // below fall back to wavName.
        return outcomes.empty() ? recorder::ConversionOutcome{} : outcomes.back();
    };
    const recorder::ConversionOutcome last = RunWithProgress(*this, CutSettings(Settings()), runChain);
    m_WavName = last.firstWavName.empty() ? wavName : last.firstWavName;
    m_Converting = 0;
    m_SegmentPath = recordings::SegmentFileName(segmentBase, 1);
    UpdateControls();
}

// Both file dialogs come before any member is changed, so cancelling either leaves the window as
// it was.
void CCorvane2Dlg::OnConvertRecording(wxCommandEvent&)
{
    platform::FileChoice open;
    open.filter = StrPrintf("%s (*.ix2; *.im2)|*.ix2;*.im2;*.IX2;*.IM2|%s (*)|*", LoadResString(ids::IDS_FILTER_RECORDINGS).c_str(),
                            LoadResString(ids::IDS_FILTER_ALL).c_str());
    open.initialFolder = Settings().downloadFolder;
    open.mustExist = true;
    const std::optional<std::string> source = platform::GetPrompt().ChooseOpenFile(open);
    if (!source)
        return;
    // The extension alone picks the converter, and upper case makes ".ix2" and ".IX2" equal.
    const std::string kind = Upper(ExtensionOf(*source));

    platform::FileChoice save;
    save.filter = WavFilter();
    save.initialFolder = Settings().decryptFolder;
    save.initialName = TitleOf(*source) + ".wav";
    save.defaultExtension = "wav";
    save.overwritePrompt = true;
    const std::optional<std::string> target = platform::GetPrompt().ChooseSaveFile(save);
    if (!target)
        return;
    m_WavName = WithWavExtension(*target);
    m_ReportName = recorder::PieceBaseName(m_WavName) + ".txt";
    m_SegmentPath = *source;
    // The pieces may be the file open for playback, or its source.
    ClosePlayback();
    // Raised around the whole conversion, with UpdateControls after each change so that the
    // controls follow the state while events are pumped.
    m_Converting = 1;
    UpdateControls();
    bool converted = false;
    // The "all files" filter lets other extensions through. They match neither branch, so
    // converted stays false and nothing is opened.
    if (kind == ".IX2") {
        m_ConversionAnswer = 0;
        converted = ConvertIx2ToWav(0);
    } else if (kind == ".IM2") {
        converted = ConvertIm2ToWav();
    }
    m_Converting = 0;
    UpdateControls();
    // m_WavName now holds the name the engine returned. It is checked on disk, because a
    // successful result alone does not show that this file exists.
    if (converted && platform::FileExists(m_WavName)) OpenForPlayback(m_WavName);
}

// Runs the enhancement and reports failures to the user itself, so the caller needs just the
// result: true for Done and false for everything else.
bool CCorvane2Dlg::EnhanceWav(const std::string& inputPath, const std::string& outputPath, int choice)
{
    // Created before the engine starts, unlike in RunWithProgress, so the callback can use the
    // pointer without a null test.
    std::unique_ptr<ProgressWindow> progress = std::make_unique<ProgressWindow>(this, LoadResString(ids::IDS_ENHANCING));
    recordings::EnhanceOutcome outcome;
    {
        // The inner block ends the busy cursor before a message box can appear.
        wxBusyCursor wait;
        outcome = recordings::EnhanceWav(inputPath, outputPath, choice,
                                         [&](int permille) { return progress->Step(permille); });
    }
    // Closes the progress window first, so that it does not stay up behind the messages below.
    progress.reset();
    const std::string caption = LoadResString(ids::IDS_ENHANCE_CAPTION);
    const unsigned style = platform::MB_OK | platform::MB_ICONEXCLAMATION;
    switch (outcome.result) {
    case recordings::EnhanceResult::Done:
        return true;
    // A cancel was the user's own wish, so it ends without a message; BadChoice is equally silent.
    case recordings::EnhanceResult::Cancelled:
    case recordings::EnhanceResult::BadChoice:
        return false;
    case recordings::EnhanceResult::InputNotSupported:
        platform::ShowMessage(LoadResString(ids::IDS_ENHANCE_UNSUITABLE), caption, style);
        return false;
    case recordings::EnhanceResult::SameFile:
        platform::ShowMessage(LoadResString(ids::IDS_ENHANCE_SAME_FILE), caption, style);
        return false;
    // Shows the WAV reader's own reason from waveResult, while the default case names the
    // enhancement result.
    case recordings::EnhanceResult::InputNotOpened: {
        const std::string fmt =
            platform::LoadFormatString(ids::IDS_WAV_NOT_READABLE, "%s", "The WAV file could not be read: %s.");
        platform::ShowMessage(StrPrintf(fmt.c_str(), recordings::WaveResultName(outcome.waveResult)), caption, style);
        return false;
    }
    default: {
        const std::string fmt =
            platform::LoadFormatString(ids::IDS_ENHANCE_FAILED, "%s", "The WAV file could not be enhanced: %s.");
        platform::ShowMessage(StrPrintf(fmt.c_str(), recordings::EnhanceResultName(outcome.result)), caption, style);
        return false;
    }
    }
}

void CCorvane2Dlg::OnEnhanceWav(wxCommandEvent&)
{
    platform::FileChoice open;
    open.title = LoadResString(ids::IDS_ENHANCE_CHOOSE_FILE);
    open.filter = WavFilter();
    open.initialFolder = TrimTrailingSlashes(Settings().decryptFolder);
    open.mustExist = true;
    const std::optional<std::string> input = platform::GetPrompt().ChooseOpenFile(open);
    // Besides refusing other files, this guarantees that the path ends in four extension
    // characters, which the proposed name below cuts off.
    if (!input || Upper(ExtensionOf(*input)) != ".WAV")
        return;

    wxArrayString choices;
    for (int i = 0; i < recordings::kEnhanceChoices; ++i)
        choices.Add(wxString::FromUTF8(LoadResString(ids::IDS_ENHANCE_CHOICE[i])));
    wxSingleChoiceDialog chooser(this, wxString::FromUTF8(LoadResString(ids::IDS_ENHANCE_CHOOSE_FILE)),
                                 wxString::FromUTF8(LoadResString(ids::IDS_ENHANCE_CAPTION)), choices);
    // Offers the choice made last time, forced into the range of the list so that a stored value
    // outside it cannot select a missing entry.
    chooser.SetSelection(std::clamp(m_EnhanceChoice, 0, recordings::kEnhanceChoices - 1));
    if (platform::GetPrompt().RunDialog(LoadResString(ids::IDS_ENHANCE_CHOOSE_FILE), [&] { return chooser.ShowModal(); }) != wxID_OK)
        return;
    // The list was filled in index order, so the selection serves both as the index of the choice
    // text and as the engine's choice number.
    m_EnhanceChoice = chooser.GetSelection();

    platform::FileChoice save;
    save.filter = WavFilter();
    // Puts the choice into the name: "/r/a.wav" with the text "Soft" gives "/r/a Soft.wav".
    const std::string proposed = StrPrintf("%s %s.wav", input->substr(0, input->size() - 4).c_str(),
                                           SafeNamePart(LoadResString(ids::IDS_ENHANCE_CHOICE[m_EnhanceChoice])).c_str());
    // Splits the proposal into folder and name, here "/r" and "a Soft.wav". SafeNamePart has
    // removed slashes from the choice text, so the last slash is the one from the input path.
    const std::size_t slash = proposed.find_last_of('/');
    save.initialFolder = slash == std::string::npos ? std::string() : proposed.substr(0, slash);
    save.initialName = slash == std::string::npos ? proposed : proposed.substr(slash + 1);
    save.defaultExtension = "wav";
    save.overwritePrompt = true;
    const std::optional<std::string> output = platform::GetPrompt().ChooseSaveFile(save);
    if (!output)
        return;
    // Fixed before the playback test, so that the path compared is the one that will be written.
    const std::string outputPath = WithWavExtension(*output);

    // The player must not hold a file the enhancement reads or rewrites.
    if (m_PlaybackOpen && (m_PlaybackPath == *input || m_PlaybackPath == outputPath)) ClosePlayback();
    // Stays set during the run because progress steps let window events in; UpdateControls is
    // called after both changes.
    m_Enhancing = true;
    UpdateControls();
    const bool enhanced = EnhanceWav(*input, outputPath, m_EnhanceChoice);
    m_Enhancing = false;
    UpdateControls();
    if (enhanced) OpenForPlayback(outputPath);
}
