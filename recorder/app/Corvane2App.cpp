/*
 * Starts the program, runs its main window and shuts it down. OnInit depends on its order: the
 * language library supplies the application name used for the single-instance check and the name
 * of the settings file, so both steps come after it is loaded. Shutdown and long work meet in
 * g_ending, which SetEnding and OnExit set and PumpPendingMessage reports to its callers.
 */
#include "recorder/app/Corvane2App.h"

#include <wx/evtloop.h>
#include <wx/msgdlg.h>
#include <wx/snglinst.h>
#include <wx/utils.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale>

#include "common/NandEcc.h"
#include "language/ids.h"
#include "platform/Format.h"
#include "platform/Paths.h"
#include "platform/ProfileFile.h"
#include "platform/Prompt.h"
#include "platform/StringTable.h"
#include "platform/TerminationSignals.h"
#include "platform/WxClock.h"
#include "platform/WxResources.h"
#include "recorder/app/Corvane2Dlg.h"
#include "recorder/app/LanguageChoice.h"
#include "recorder/dialogs/ProfileIndex.h"

namespace {
// Built into the program: shown when the language library is missing.
const char kUnableToLoad[] = "Error: Unable to load %s.";
bool g_ending = false;

void UseUserLocaleWithClassicNumbers() {
    // Texts and dates follow the user; numbers on the wire and in files
    // always use the classic form.
    try {
        // std::locale("") throws when the environment names a locale the system lacks; the classic
        // one then stands in and start-up goes on.
        std::locale::global(std::locale(std::locale(""), std::locale::classic(), std::locale::numeric));
    } catch (const std::exception&) {
        std::locale::global(std::locale::classic());
    }
    std::setlocale(LC_ALL, "");
    // Has to follow the LC_ALL call, which would otherwise bring back the user's decimal separator
    // for printf and strtod.
    std::setlocale(LC_NUMERIC, "C");
}

// The settings file name comes from the language library; only its last
// path component is used.
std::string SettingsFileName() {
    std::string name = platform::LoadResString(ids::IDS_SETTINGS_FILE);
    const auto slash = name.find_last_of("/\\");
    if (slash != std::string::npos) name = name.substr(slash + 1);
    // "x/" leaves an empty name after the cut, and "." or ".." would name a folder, so these take
    // the default.
    if (name.empty() || name == "." || name == "..") name = "Corvane2.ini";
    return name;
}
}  // namespace

CCorvane2App* TheApp() { return dynamic_cast<CCorvane2App*>(wxTheApp); }

CCorvane2App::CCorvane2App() = default;
CCorvane2App::~CCorvane2App() = default;

std::string CCorvane2App::GetLanguageName() { return recorder::ReadLanguageName(); }

bool CCorvane2App::PumpPendingMessage() {
    // Without an application object there is nothing to dispatch, and the caller may go on unless
    // the program is ending. Once it is ending, no further event is served.
    if (!wxTheApp || g_ending) return !g_ending;
    if (!wxTheApp->Pending()) return true;
    wxTheApp->Dispatch();
    // Read again because the event just served may have called SetEnding.
    return !g_ending;
}

void CCorvane2App::SetEnding(bool ending) { g_ending = ending; }

int CCorvane2App::SampleRateToIndex(int rate) { return recorder::SampleRateToIndex(rate); }
short CCorvane2App::BitsToIndex(short bits) { return recorder::BitsToIndex(bits); }
int CCorvane2App::ChannelsToIndex(int channels) { return recorder::ChannelsToIndex(channels); }

bool CCorvane2App::OnInit() {
    platform::InstallTerminationHandler([this] {
        if (m_pMainWnd) m_pMainWnd->Close(true);
        wxEventLoopBase* loop = wxEventLoopBase::GetActive();
        if (loop && !loop->IsMain()) {
            // A modal window's loop would keep the program alive; the main
            // window has saved what it keeps.
            std::fflush(nullptr);
            // _Exit runs no destructors or exit handlers and need not flush stdio, hence the
            // fflush before it.
            std::_Exit(0);
        }
        ExitMainLoop();
    });
    UseUserLocaleWithClassicNumbers();
    platform::InstallWxServices();

    // The language library.
    const std::string archive = recorder::LanguageArchiveName(GetLanguageName());
    std::string why;
    if (!platform::LoadLanguageLibrary(platform::JoinPath(platform::ProgramFolder(), archive), &why)) {
        const std::string text = platform::StrPrintf(kUnableToLoad, archive.c_str());
        std::fprintf(stderr, "%s (%s)\n", text.c_str(), why.c_str());
        platform::ShowMessage(text, "Corvane2", platform::MB_ICONEXCLAMATION);
        return false;
    }

    // One copy at a time: a second one ends silently.
    const std::string appName = platform::LoadResString(ids::IDS_APP_NAME);
    // The user id in the name keeps the check to one user, so two users can each run a copy.
    m_Instance = std::make_unique<wxSingleInstanceChecker>(wxString::FromUTF8(appName) + "-" + wxGetUserId());
    if (m_Instance->IsAnotherRunning()) {
        // No event loop runs yet, so the exit is queued for its start. Returning true ends the
        // program through OnExit, where false would count as a failed start. m_pMainWnd stays null
        // on this path.
        CallAfter([this] { ExitMainLoop(); });
        return true;
    }

    SetAppName(wxString::FromUTF8(appName));
    SetAppDisplayName(wxString::FromUTF8(appName));
    platform::MakeFolders(platform::UserConfigFolder());
    platform::SetProfilePath(platform::JoinPath(platform::UserConfigFolder(), SettingsFileName()));

    if (!m_Splash.Show()) {
        platform::ShowMessage("Failed to create splash screen", appName, platform::MB_ICONERROR);
        return false;
    }

    m_pMainWnd = new CCorvane2Dlg;
    m_ExtendedFirmware = true;
    BuildEccTable();
    SetTopWindow(m_pMainWnd);
    platform::PumpingSleepMs(1200);
    if (!m_pMainWnd->Run(&m_Splash)) {
        m_Splash.Hide(nullptr);
        delete m_pMainWnd;
        // Cleared because the termination handler tests this pointer before it calls Close.
        m_pMainWnd = nullptr;
        return false;
    }
    m_pMainWnd->Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& e) {
        // Destroy events of child windows also travel up to this handler, so only the main
        // window's own event clears the pointer.
        if (e.GetEventObject() == m_pMainWnd) m_pMainWnd = nullptr;
        e.Skip();
    });
    return true;
}

int CCorvane2App::OnExit() {
    // From here on PumpPendingMessage returns false, even if SetEnding was not called.
    g_ending = true;
    m_Splash.Hide(nullptr);
    platform::UnloadLanguageLibrary();
    return wxApp::OnExit();
}
