// The user-rights lock dialogs, driven through their real windows with
// scripted answers in place of the user.
#include "common/SecurityDlg.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include "common/PasswordHash.h"
#include "common/SecNewPasswordDlg.h"
#include "common/SecPasswordDlg.h"
#include "controls/CheckableGroupBoxCtrl.h"
#include "language/ids.h"
#include "platform/Prompt.h"
#include "platform/StringTable.h"
#include "platform/WxResources.h"
#include "tests/common/WxGuiEnvironment.h"

namespace {

using platform::ScriptedPrompt;

// Searches all windows for the id and gives null when none has it or its class is not T. The
// scripted steps use it to reach the dialog that is open at that moment.
template <typename T>
T* Shown(int id) {
    return wxDynamicCast(wxWindow::FindWindowById(id), T);
}

// Each step queued on the prompt runs while a dialog is open, and its return value stands for the
// button that closed it. Steps are used in the order in which dialogs open, so they must be queued
// before RunUserRightsDialog or DoModal is called.
class SecurityDlgTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const char* bin = std::getenv("CORVANE_BINARY_DIR");
        ASSERT_NE(bin, nullptr);
        const std::string archive = std::string(bin) + "/english.xrs";
        ASSERT_TRUE(std::filesystem::exists(archive)) << archive;
        std::string why;
        ASSERT_TRUE(platform::LoadLanguageLibrary(archive, &why)) << why;
        // Hashing is slow by design, so the tests share one hash of \"Kestrel-7\".
        s_hash = HashPassword(SecretText(L"Kestrel-7")).value();
    }
    void SetUp() override {
        platform::SetPrompt(&prompt);
        frame = new wxFrame(nullptr, wxID_ANY, "main");
    }
    void TearDown() override {
        // The frame is deleted while the prompt is still installed; the global pointer is cleared
        // last because the prompt dies with the fixture.
        frame->Destroy();
        wxTheApp->ProcessIdle();
        platform::SetPrompt(nullptr);
    }

    // Settings with the lock on and the shared password, by default with only downloading
    // restricted.
    static SecuritySettings Locked(uint32_t restrictions = RightsDownload) {
        SecuritySettings s;
        s.active = true;
        s.restrictions = restrictions;
        s.passwordHash = s_hash;
        return s;
    }
    // The password question answered with text, as the user's OK does.
    void AnswerPassword(const wxString& text) {
        // The text is captured by value, because the step runs later, when the caller's argument
        // may be gone.
        prompt.QueueDialog([text] {
            auto* dlg = Shown<CSecPasswordDlg>(CSecPasswordDlg::IDD);
            // If another dialog is open than the one expected, the step cancels instead of using a
            // null pointer, and the test then fails on its result.
            if (!dlg)
                return platform::IDCANCEL;
            EXPECT_TRUE(dlg->PasswordEdit()->HasFlag(wxTE_PASSWORD));
            dlg->PasswordEdit()->SetValue(text);
            const bool ok = dlg->OnOK();
            // The edit is emptied whether the password was right or wrong, so the plain text does
            // not stay in the control.
            EXPECT_TRUE(dlg->PasswordEdit()->IsEmpty());
            return ok ? platform::IDOK : platform::IDCANCEL;
        });
    }
    // The lock dialog: step may change the controls; then OK.
    void AnswerLock(std::function<void(CSecurityDlg&)> step, bool* okResult = nullptr) {
        // okResult is kept as a pointer, so the caller's variable has to live until the dialog has
        // run.
        prompt.QueueDialog([step, okResult] {
            auto* dlg = Shown<CSecurityDlg>(CSecurityDlg::IDD);
            if (!dlg)
                return platform::IDCANCEL;
            if (step)
                step(*dlg);
            // A false result means the dialog refused to close. The script then cancels it, which
            // leaves RunUserRightsDialog without a result.
            const bool ok = dlg->OnOK();
            if (okResult)
                *okResult = ok;
            return ok ? platform::IDOK : platform::IDCANCEL;
        });
    }
    // The history holds messages as well as dialogs, so only the dialog entries are counted.
    size_t Dialogs() const {
        size_t n = 0;
        for (const auto& a : prompt.History())
            n += a.kind == ScriptedPrompt::Asked::Dialog ? 1 : 0;
        return n;
    }
    std::vector<ScriptedPrompt::Asked> Messages() const {
        std::vector<ScriptedPrompt::Asked> out;
        for (const auto& a : prompt.History())
            if (a.kind == ScriptedPrompt::Asked::Message)
                out.push_back(a);
        return out;
    }

    static std::string s_hash;
    ScriptedPrompt prompt;
    wxFrame* frame = nullptr;
};

std::string SecurityDlgTest::s_hash;

TEST_F(SecurityDlgTest, LockOffOpensWithoutAPasswordQuestion) {
    AnswerLock([](CSecurityDlg& dlg) {
        EXPECT_EQ(Shown<CSecPasswordDlg>(CSecPasswordDlg::IDD), nullptr);
        EXPECT_EQ(dlg.LockGroup()->GetCheck(), 0);
        // IsThisEnabled looks at the control's own state, leaving out that of its parents, so it
        // shows whether the box itself was greyed.
        EXPECT_FALSE(dlg.RightsBox(RightsDownload)->IsThisEnabled());
        // The buttons below the box are no part of it.
        for (const int id : {int(wxID_OK), int(wxID_CANCEL), CSecurityDlg::IDC_SET_PASSWORD})
            EXPECT_TRUE(dlg.FindWindow(id)->IsThisEnabled()) << id;
        dlg.RightsBox(RightsDownload)->SetValue(true);
    });
    const auto result = RunUserRightsDialog(frame, SecuritySettings{});
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(Dialogs(), 1u);
    EXPECT_FALSE(result->active);
    // The ticked box is returned although the lock is off: restrictions are stored apart from the
    // active flag and take effect once the lock is turned on.
    EXPECT_EQ(result->restrictions, uint32_t(RightsDownload));
    EXPECT_EQ(result->passwordHash, "");
}

TEST_F(SecurityDlgTest, LockOnCancelledQuestionChangesNothing) {
    prompt.QueueDialog([] { return platform::IDCANCEL; });
    EXPECT_FALSE(RunUserRightsDialog(frame, Locked()).has_value());
    // The lock dialog itself never came up.
    ASSERT_EQ(Dialogs(), 1u);
    EXPECT_EQ(prompt.History()[0].text, "User rights");
}

TEST_F(SecurityDlgTest, WrongPasswordIsRefusedAndTheQuestionStays) {
    prompt.QueueDialog([] {
        auto* dlg = Shown<CSecPasswordDlg>(CSecPasswordDlg::IDD);
        if (!dlg)
            return platform::IDCANCEL;
        dlg->PasswordEdit()->SetValue("kestrel-7");
        // This differs from the right password only in the case of one letter. The same dialog
        // stays open and takes the second try.
        EXPECT_FALSE(dlg->OnOK());
        dlg->PasswordEdit()->SetValue("Kestrel-7");
        return dlg->OnOK() ? platform::IDOK : platform::IDCANCEL;
    });
    AnswerLock([](CSecurityDlg& dlg) {
        EXPECT_EQ(dlg.LockGroup()->GetCheck(), 1);
        EXPECT_TRUE(dlg.RightsBox(RightsDownload)->GetValue());
        EXPECT_TRUE(dlg.RightsBox(RightsDownload)->IsThisEnabled());
        // Turning the lock off greys the boxes but erases nothing: the result still has the
        // download bit and the old hash, with only active cleared.
        dlg.LockGroup()->SetCheck(0);
        EXPECT_FALSE(dlg.RightsBox(RightsDownload)->IsThisEnabled());
    });
    const auto result = RunUserRightsDialog(frame, Locked());
    const auto messages = Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, platform::LoadResString(ids::IDS_SEC_WRONG_PASSWORD));
    EXPECT_EQ(messages[0].caption, platform::LoadResString(ids::IDS_APP_NAME));
    // The style also carries bits for the buttons, so the icon is masked out before comparing.
    EXPECT_EQ(messages[0].style & platform::MB_ICONMASK, unsigned(platform::MB_ICONERROR));
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(result->active);
    EXPECT_EQ(result->restrictions, uint32_t(RightsDownload));
    EXPECT_EQ(result->passwordHash, s_hash);
}

TEST_F(SecurityDlgTest, DamagedStoredPasswordNeverOpensTheLock) {
    SecuritySettings s = Locked();
    // Typing exactly what is stored must fail too: an empty entry against an empty value, or
    // \"garbage\" against \"garbage\", would pass if the strings were compared directly.
    for (const char* stored : {"", "garbage", "$argon2id$v=19$m=65536,t=2,p=1$AAAA$AAAA"}) {
        s.passwordHash = stored;
        for (const wchar_t* typed : {L"", L"garbage", L"Kestrel-7"}) {
            AnswerPassword(typed);
            EXPECT_FALSE(RunUserRightsDialog(frame, s).has_value()) << stored;
        }
    }
    for (const auto& m : Messages())
        EXPECT_EQ(m.text, platform::LoadResString(ids::IDS_SEC_WRONG_PASSWORD));
}

TEST_F(SecurityDlgTest, TurningTheLockOnNeedsAPassword) {
    // Starts as true, so the later check for false also proves that the step ran and OnOK refused.
    bool firstOk = true;
    AnswerLock(
        [](CSecurityDlg& dlg) {
            dlg.LockGroup()->SetCheck(1);
            dlg.RightsBox(RightsErase)->SetValue(true);
        },
        &firstOk);
    EXPECT_FALSE(RunUserRightsDialog(frame, SecuritySettings{}).has_value());
    EXPECT_FALSE(firstOk);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].text, platform::LoadResString(ids::IDS_SEC_LOCK_NEEDS_PASSWORD));
    EXPECT_EQ(Messages()[0].style & platform::MB_ICONMASK, unsigned(platform::MB_ICONEXCLAMATION));

    // A stored value that no password can match counts as none.
    prompt.ClearHistory();
    SecuritySettings garbage;
    garbage.passwordHash = "garbage";
    AnswerLock([](CSecurityDlg& dlg) { dlg.LockGroup()->SetCheck(1); });
    EXPECT_FALSE(RunUserRightsDialog(frame, garbage).has_value());
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].text, platform::LoadResString(ids::IDS_SEC_LOCK_NEEDS_PASSWORD));
}

TEST_F(SecurityDlgTest, NewPasswordTypedTwiceAlikeLocks) {
    AnswerLock([](CSecurityDlg& dlg) {
        dlg.LockGroup()->SetCheck(1);
        dlg.RightsBox(RightsDownload)->SetValue(true);
        // Opens the new-password dialog from inside this step. That dialog takes the next queued
        // step, which is why its step is queued after this one.
        dlg.OnSetPassword();
        EXPECT_TRUE(dlg.HasNewPassword());
    });
    prompt.QueueDialog([] {
        auto* dlg = Shown<CSecNewPasswordDlg>(CSecNewPasswordDlg::IDD);
        if (!dlg)
            return platform::IDCANCEL;
        EXPECT_TRUE(dlg->NewEdit()->HasFlag(wxTE_PASSWORD));
        EXPECT_TRUE(dlg->ConfirmationEdit()->HasFlag(wxTE_PASSWORD));
        // The confirmation can be filled in only once the first edit has text.
        EXPECT_FALSE(dlg->ConfirmationEdit()->IsThisEnabled());
        // Both edits are empty, which produces the first of the two messages checked below.
        EXPECT_FALSE(dlg->OnOK());
        dlg->NewEdit()->SetValue(wxString::FromUTF8("Wächter 1"));
        EXPECT_TRUE(dlg->ConfirmationEdit()->IsThisEnabled());
        dlg->ConfirmationEdit()->SetValue(wxString::FromUTF8("wächter 1"));
        EXPECT_FALSE(dlg->OnOK());
        // Only the confirmation is typed again, so the refused OK must have left the new password
        // in its edit.
        dlg->ConfirmationEdit()->SetValue(wxString::FromUTF8("Wächter 1"));
        return dlg->OnOK() ? platform::IDOK : platform::IDCANCEL;
    });
    const auto result = RunUserRightsDialog(frame, SecuritySettings{});
    const auto messages = Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].text, platform::LoadResString(ids::IDS_SEC_NO_NEW_PASSWORD));
    EXPECT_EQ(messages[1].text, platform::LoadResString(ids::IDS_SEC_PASSWORDS_DIFFER));
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->active);
    EXPECT_EQ(result->restrictions, uint32_t(RightsDownload));
    EXPECT_TRUE(VerifyPassword(result->passwordHash, SecretText(L"W\u00E4chter 1")));
    EXPECT_FALSE(VerifyPassword(result->passwordHash, SecretText(L"w\u00E4chter 1")));

    // The new password opens the lock next time.
    prompt.ClearHistory();
    AnswerPassword(wxString::FromUTF8("Wächter 1"));
    // An empty step leaves the controls alone and goes straight to OK.
    AnswerLock({});
    const auto again = RunUserRightsDialog(frame, *result);
    ASSERT_TRUE(again.has_value());
    // A new hash would have a new salt and so a different string. Equality shows that the stored
    // value was passed through and not made again.
    EXPECT_EQ(again->passwordHash, result->passwordHash);
}

TEST_F(SecurityDlgTest, EnterInTheConfirmationActsAsOkOnlyWithText) {
    AnswerLock([](CSecurityDlg& dlg) { dlg.OnSetPassword(); });
    prompt.QueueDialog([] {
        auto* dlg = Shown<CSecNewPasswordDlg>(CSecNewPasswordDlg::IDD);
        if (!dlg)
            return platform::IDCANCEL;
        // Enter in an empty edit does nothing, and neither does Enter in the empty confirmation
        // below; a refused OK would have left a message, and none may appear.
        dlg->OnEnterInNew();
        dlg->NewEdit()->SetValue("abc");
        dlg->OnEnterInConfirmation();
        dlg->ConfirmationEdit()->SetValue("abc");
        dlg->OnEnterInConfirmation();
        // Accepted, so the edits no longer hold the password.
        EXPECT_TRUE(dlg->NewEdit()->IsEmpty());
        // The step has no OnOK result to go by here, so it asks whether the dialog is still modal:
        // if it is, Enter did not close it and the step cancels.
        return dlg->IsModal() ? platform::IDCANCEL : platform::IDOK;
    });
    const auto result = RunUserRightsDialog(frame, SecuritySettings{});
    EXPECT_TRUE(Messages().empty());
    ASSERT_TRUE(result.has_value());
    // A password can be set while the lock is off; its hash is returned all the same.
    EXPECT_TRUE(VerifyPassword(result->passwordHash, SecretText(L"abc")));
}

TEST_F(SecurityDlgTest, AllElevenBoxesGive2047) {
    AnswerPassword("Kestrel-7");
    AnswerLock([](CSecurityDlg& dlg) {
        for (const auto& b : kUserRightsBoxes)
            dlg.RightsBox(b.bit)->SetValue(true);
    });
    const auto result = RunUserRightsDialog(frame, Locked(0));
    ASSERT_TRUE(result.has_value());
    // Eleven boxes with one bit each give 2^11 - 1 = 2047.
    EXPECT_EQ(result->restrictions, 2047u);
    EXPECT_TRUE(result->active);
}

TEST_F(SecurityDlgTest, ProfilesBoxOfAV2UIsShownAsStoredAndKept) {
    // With profilesUsable false the profiles bit must survive unchanged. If it was stored,
    // clearing the box and the download box still returns RightsProfiles; if it was not, ticking
    // the box still returns 0.
    for (const bool stored : {true, false}) {
        SecuritySettings s = Locked(stored ? RightsProfiles | RightsDownload : RightsDownload);
        s.profilesUsable = false;
        AnswerPassword("Kestrel-7");
        AnswerLock([stored](CSecurityDlg& dlg) {
            wxCheckBox* profiles = dlg.RightsBox(RightsProfiles);
            EXPECT_FALSE(profiles->IsThisEnabled());
            EXPECT_EQ(profiles->GetValue(), stored);
            dlg.LockGroup()->SetCheck(0);
            // Turning the lock on again enables the other boxes, but must not bring the profiles
            // box along.
            dlg.LockGroup()->SetCheck(1);
            EXPECT_FALSE(profiles->IsThisEnabled());
            profiles->SetValue(!stored);
            dlg.RightsBox(RightsDownload)->SetValue(false);
        });
        const auto result = RunUserRightsDialog(frame, s);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->restrictions, stored ? uint32_t(RightsProfiles) : 0u);
    }
}

TEST_F(SecurityDlgTest, ChangedSettingsReachTheOwnerBeforeTheDialogCloses) {
    SecuritySettings seen;
    int calls = 0;
    // The callback refers to seen and calls, which are declared before the dialog and so outlive
    // it.
    CSecurityDlg dlg(frame, SecuritySettings{}, [&](const SecuritySettings& s) {
        seen = s;
        ++calls;
        // The dialog can still be found here, so the owner gets the settings before the window
        // closes.
        EXPECT_NE(Shown<CSecurityDlg>(CSecurityDlg::IDD), nullptr);
    });
    AnswerLock([](CSecurityDlg& d) { d.RightsBox(RightsTimeSync)->SetValue(true); });
    EXPECT_EQ(dlg.DoModal(), platform::IDOK);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen.restrictions, uint32_t(RightsTimeSync));
    EXPECT_EQ(dlg.Result().restrictions, uint32_t(RightsTimeSync));
}

}  // namespace
