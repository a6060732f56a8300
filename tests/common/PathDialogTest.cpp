/*
 * Drives the folder chooser with a scripted prompt in place of the user and checks what it
 * returns, which path it keeps and what it asked. Each test queues paths and answers before
 * calling DoModal, then reads the prompt's history. The fixture gives each test a fresh temporary
 * folder, so folders can really be created or found missing.
 */
#include "common/PathDialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include <wx/frame.h>
#include <wx/panel.h>

#include "language/ids.h"
#include "platform/Paths.h"
#include "platform/Prompt.h"
#include "platform/StringTable.h"
#include "tests/common/WxGuiEnvironment.h"

namespace fs = std::filesystem;

namespace {

class PathDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "path-dialog-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so pattern holds the real folder name only
        // after this call.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        platform::SetPrompt(&m_prompt);
        platform::SetResString(ids::IDS_ASK_CREATE_FOLDER, "Create it?");
    }
    void TearDown() override {
        // The prompt is a member of the fixture, so the global pointer has to be cleared before
        // the fixture is destroyed.
        platform::SetPrompt(nullptr);
        std::error_code ec;
        // The error_code overload keeps a failed clean-up from throwing out of TearDown.
        fs::remove_all(m_root, ec);
    }
    using Asked = platform::ScriptedPrompt::Asked;
    std::vector<Asked> FolderQuestions() const {
        std::vector<Asked> out;
        for (const auto& a : m_prompt.History())
            if (a.kind == Asked::Folder)
                out.push_back(a);
        return out;
    }

    std::string m_root;
    platform::ScriptedPrompt m_prompt;
};

TEST_F(PathDialogTest, ExistingFolderIsAccepted) {
    CPathDialog dlg("Download folder", "Choose the folder", m_root);
    m_prompt.QueuePath(m_root);
    EXPECT_EQ(dlg.DoModal(), platform::IDOK);
    EXPECT_EQ(dlg.GetPathName(), m_root);
    const auto asked = FolderQuestions();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, "Download folder");
    // The start folder is recorded as the caption of the folder question and the dialog's title as
    // its text.
    EXPECT_EQ(asked[0].caption, m_root);
}

TEST_F(PathDialogTest, CancelGivesMinusOne) {
    CPathDialog dlg;
    // No path is queued, which the dialog sees as the user cancelling.
    EXPECT_EQ(dlg.DoModal(), -1);
    EXPECT_EQ(dlg.GetPathName(), "");
    const auto asked = FolderQuestions();
    ASSERT_EQ(asked.size(), 1u);
    // Without a start folder the chooser opens in the current folder.
    EXPECT_EQ(asked[0].caption, platform::CurrentFolder());
}

TEST_F(PathDialogTest, PromptIsTheTitleWhenThereIsNoCaption) {
    CPathDialog dlg("", "Choose the folder");
    dlg.DoModal();
    ASSERT_EQ(FolderQuestions().size(), 1u);
    EXPECT_EQ(FolderQuestions()[0].text, "Choose the folder");
}

TEST_F(PathDialogTest, MissingFolderIsCreatedAfterYes) {
    const std::string target = m_root + "/New";
    CPathDialog dlg("t", "p", m_root);
    m_prompt.QueuePath(target);
    m_prompt.QueueAnswer(platform::IDYES);
    EXPECT_EQ(dlg.DoModal(), platform::IDOK);
    EXPECT_TRUE(fs::is_directory(target));
    EXPECT_EQ(dlg.GetPathName(), target);
}

TEST_F(PathDialogTest, DecliningReturnsToTheChooser) {
    const std::string target = m_root + "/New";
    CPathDialog dlg("t", "p", m_root);
    m_prompt.QueuePath(target);
    m_prompt.QueueAnswer(platform::IDNO);
    m_prompt.QueuePath(m_root);
    EXPECT_EQ(dlg.DoModal(), platform::IDOK);
    EXPECT_FALSE(fs::exists(target));
    EXPECT_EQ(dlg.GetPathName(), m_root);
    const auto asked = FolderQuestions();
    ASSERT_EQ(asked.size(), 2u);
    // After a No the chooser opens again at the refused path, not at the original start folder.
    EXPECT_EQ(asked[1].caption, target);
}

TEST_F(PathDialogTest, InvalidNameIsReportedAndChooserOpensAgain) {
    CPathDialog dlg("t", "p", m_root);
    m_prompt.QueuePath("relative/folder");
    m_prompt.QueuePath(m_root + "/a/../b");
    EXPECT_EQ(dlg.DoModal(), -1);
    // The relative path and the one containing \"..\" are each refused with a message. The third
    // question finds nothing queued and ends the loop as a cancel.
    EXPECT_EQ(FolderQuestions().size(), 3u);
    size_t messages = 0;
    for (const auto& a : m_prompt.History())
        messages += a.kind == Asked::Message;
    EXPECT_EQ(messages, 2u);
    EXPECT_EQ(dlg.GetPathName(), "");
}

TEST_F(PathDialogTest, OwnerIsTheParentsTopLevelWindow) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "owner");
    auto* panel = new wxPanel(frame);
    CPathDialog dlg("t", "p", "", panel);
    EXPECT_EQ(dlg.Owner(), frame);
    frame->Destroy();
    // A destroyed frame is only put on a pending list; idle processing deletes it and its panel.
    wxTheApp->ProcessIdle();
}

}  // namespace
