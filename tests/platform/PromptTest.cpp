#include "platform/Prompt.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

TEST(ScriptedPrompt, EmptyScriptAnswersTheFirstButtonAndCancelsChoosers) {
    ScriptedPrompt p;
    // Only the button set decides. MB_DEFBUTTON2 does not move the answer to the second button, so
    // Yes/No/Cancel still gives IDYES.
    const struct { unsigned style; int answer; } cases[] = {
        {MB_OK, IDOK}, {MB_OKCANCEL | MB_ICONQUESTION, IDOK}, {MB_ABORTRETRYIGNORE, IDABORT},
        {MB_YESNOCANCEL | MB_DEFBUTTON2, IDYES}, {MB_YESNO | MB_ICONEXCLAMATION, IDYES},
        {MB_RETRYCANCEL, IDRETRY},
    };
    for (const auto& c : cases)
        EXPECT_EQ(p.MessageBox("t", "c", c.style), c.answer) << c.style;
    bool checked = true;
    EXPECT_EQ(p.MessageBoxWithCheck("t", "c", MB_YESNO, "Do not ask again", checked), IDYES);
    // Without a queued answer the check box keeps the value the caller passed in.
    EXPECT_TRUE(checked);
    EXPECT_EQ(p.ChooseOpenFile({}), std::nullopt);
    EXPECT_EQ(p.ChooseSaveFile({}), std::nullopt);
    EXPECT_EQ(p.ChooseFolder("Folder", "/tmp"), std::nullopt);
}

TEST(ScriptedPrompt, QueuedAnswersAreUsedInOrderAndRecorded) {
    ScriptedPrompt p;
    p.QueueAnswer(IDNO);
    // The second argument is the state the check box is left in, here changing checked from false
    // to true.
    p.QueueAnswer(IDCANCEL, true);
    p.QueuePath(std::string("/data/a.ix2"));
    p.QueuePath(std::nullopt);
    p.QueuePath(std::string("/data"));

    FileChoice open;
    open.title = "Open";
    open.filter = "Segments (*.ix2)|*.ix2||";
    // Paths and button answers wait in separate queues, so this takes the first path although two
    // answers were queued before it.
    EXPECT_EQ(p.ChooseOpenFile(open), "/data/a.ix2");
    EXPECT_EQ(p.MessageBox("Delete?", "Corvane2", MB_YESNO), IDNO);
    bool checked = false;
    EXPECT_EQ(p.MessageBoxWithCheck("Erase?", "Corvane2", MB_OKCANCEL, "Always", checked), IDCANCEL);
    EXPECT_TRUE(checked);
    // A queued nullopt plays a user who cancels, and it uses up its place in the queue.
    EXPECT_EQ(p.ChooseSaveFile({}), std::nullopt);
    EXPECT_EQ(p.ChooseFolder("Pick", "/home"), "/data");
    // Both queued answers are used by now, so the first button answers again.
    EXPECT_EQ(p.MessageBox("Done", "Corvane2", MB_OK), IDOK);

    using K = ScriptedPrompt::Asked;
    const auto& h = p.History();
    ASSERT_EQ(h.size(), 6u);
    EXPECT_EQ(h[0].kind, K::OpenFile);
    // The record has the same fields for all kinds: for a file chooser, text holds the title and
    // caption holds the filter.
    EXPECT_EQ(h[0].text, "Open");
    EXPECT_EQ(h[0].caption, "Segments (*.ix2)|*.ix2||");
    EXPECT_EQ(h[1].kind, K::Message);
    EXPECT_EQ(h[1].text, "Delete?");
    EXPECT_EQ(h[1].caption, "Corvane2");
    EXPECT_EQ(h[1].style, unsigned{MB_YESNO});
    EXPECT_EQ(h[2].kind, K::MessageWithCheck);
    EXPECT_EQ(h[3].kind, K::SaveFile);
    EXPECT_EQ(h[4].kind, K::Folder);
    // For a folder chooser the caption holds the starting folder.
    EXPECT_EQ(h[4].caption, "/home");
    EXPECT_EQ(h[5].text, "Done");
    p.ClearHistory();
    EXPECT_TRUE(p.History().empty());
}

TEST(Prompt, InstalledServiceAndDefault) {
    ScriptedPrompt mine;
    mine.QueueAnswer(IDNO);
    SetPrompt(&mine);
    EXPECT_EQ(ShowMessage("q", "c", MB_YESNO), IDNO);
    EXPECT_EQ(mine.History().size(), 1u);
    // The prompt is installed by address and lives in this test, so it must be removed before the
    // test returns.
    SetPrompt(nullptr);
    EXPECT_NE(&GetPrompt(), &mine);
    EXPECT_EQ(ShowMessage("q", "c", MB_YESNO), IDYES);
}

}  // namespace

namespace {

TEST(ScriptedPrompt, DialogsRunTheirQueuedStepsAndOtherwiseCancel) {
    platform::ScriptedPrompt p;
    int shown = 0;
    // Counts how often the real dialog would have been shown.
    auto show = [&] { ++shown; return platform::IDOK; };
    EXPECT_EQ(p.RunDialog("Options", show), platform::IDCANCEL);
    p.QueueDialog([] { return platform::IDOK; });
    // The queued step runs in place of show and its result is returned. It serves one call, so the
    // next one cancels again.
    EXPECT_EQ(p.RunDialog("Options", show), platform::IDOK);
    EXPECT_EQ(p.RunDialog("Options", show), platform::IDCANCEL);
    EXPECT_EQ(shown, 0);
    // Cancelled dialogs are recorded as well as the one that ran its step.
    ASSERT_EQ(p.History().size(), 3u);
    EXPECT_EQ(p.History()[0].kind, platform::ScriptedPrompt::Asked::Dialog);
    EXPECT_EQ(p.History()[0].text, "Options");
}

}  // namespace
