// The receiver's pages filled from the simulated receiver: the start-up
// queries go out one after the other, each once its predecessor was
// answered (the control window's queue adds resends and time-outs).
#include "storeforward/receiver/SnfReceiverPages.h"

#include <gtest/gtest.h>

#include "tests/recordings/RecordingTestFiles.h"
#include "tests/storeforward/receiver/SnfTestLink.h"

namespace {

using snf_test::SnfTestLink;

// The data covers the cases the tests count: row 2 is the longest recording, one log entry is too
// early to be listed, and one script slot is taken.
sim::SnfReceiverSimConfig Receiver() {
    sim::SnfReceiverSimConfig c;
    c.recordings = {{"SNF01", 1, 40, 1}, {"SNF01", 2, 9, 2}, {"B7", 77, 130, 3}};
    c.logs = {{"20240229", "235959", "Upload failed, code 5, retry"}, {"18991229", "120000", "too early"},
              {"20240301", "000001", "Started"}};
    c.slots[1] = {"FULL_EXEC", "10.0.0.9", "00:11:22:33:44:55", "0001020100FF"};
    c.offlineWaits = 2;
    return c;
}

// Sends each line once the one before it was answered; false when one is not.
bool RunQueue(SnfTestLink& link, const std::vector<std::string>& lines) {
    // Looks only at outcomes added since the line was sent, so an earlier reply cannot pass for
    // its answer. Other replies may arrive among them; one match is enough. Each line gets a
    // single Run(1) and no resend, and the first unanswered line ends the queue with the rest
    // unsent.
    for (const std::string& line : lines) {
        const size_t before = link.outcomes.size();
        link.SendLine(line);
        link.Run(1);
        bool answered = false;
        for (size_t i = before; i < link.outcomes.size(); ++i)
            answered |= snf::SnfReplyRouter::Answers(link.outcomes[i], line);
        if (!answered)
            return false;
    }
    return true;
}

TEST(SnfReceiverPagesTest, ReadingTheReceiverFillsEveryPage) {
    SnfTestLink link(Receiver());
    // The serial number comes in a line no query asked for. It is read by the Run after
    // ReadDevice, because ReadDevice clears the serial number and would wipe one taken in earlier.
    link.sim.SendUnsolicited("$KSM,SNF-0042,DEVICE,SNF");
    // ReadDevice hands back the query lines; sending them is left to the caller, here RunQueue.
    const std::vector<std::string> queries = link.pages.ReadDevice();
    link.Run(1);
    ASSERT_TRUE(RunQueue(link, queries));

    const snf::SnfInfoTopics& info = link.pages.Info();
    EXPECT_EQ(info.Text("Serial Number"), "Serial number is: \r\n\r\nSNF-0042");
    EXPECT_EQ(info.Text("Firmware Version"), "Firmware version is:\r\n\r\nMain: 2.04 (B7, 2011-03-04)\r\nIP: 192.168.1.40\r\n");
    EXPECT_EQ(info.Text("Free Memory"), "Amount of free memory:\r\n\r\n1024 MB (Approx)");

    ASSERT_EQ(link.session.Items().size(), 3u);
    EXPECT_EQ(link.session.Items()[2].name, "B7");
    EXPECT_EQ(link.session.Items()[2].length, 130);

    ASSERT_EQ(link.pages.Logs().Entries().size(), 2u) << "the entry before 1899-12-30 is not listed";
    // The commas split this text into three fields on the way, and the page joins them again.
    EXPECT_EQ(link.pages.Logs().Entries()[0].text, "Upload failed, code 5, retry");
    recordings::test::TempFolder folder;
    ASSERT_EQ(link.pages.Logs().Save(folder / "r.sfl").kind, snf::SnfLogSaveResult::Saved);
    const std::vector<uint8_t> bytes = recordings::test::ReadBytes(folder / "r.sfl");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
              "[Date: Thu, 29 Feb 2024 Time: 23:59:59]\r\n\tEntry: \"Upload failed, code 5, retry\"\r\n"
              "[Date: Fri, 01 Mar 2024 Time: 00:00:01]\r\n\tEntry: \"Started\"\r\n");

    ASSERT_EQ(link.pages.Scripts().Slots().size(), 4u);
    // One of the four slots is filled in the simulated receiver, which leaves three free.
    EXPECT_EQ(link.pages.Scripts().FreeSlots(), 3);
    EXPECT_EQ(scripts::ScriptSlotList::StateText(link.pages.Scripts().Slots()[1]), "Fully executed");
}

TEST(SnfReceiverPagesTest, ReadingAgainStopsADownloadAndEmptiesThePages) {
    SnfTestLink link(Receiver());
    // A full first reading, so that the empty pages checked later were really emptied.
    ASSERT_TRUE(RunQueue(link, link.pages.ReadDevice()));
    // Slows the reading so that the 130-unit recording in row 2 is still under way after five
    // runs. Had it finished, stopping it would prove nothing.
    link.readsPerPump = 1;
    ASSERT_TRUE(link.session.StartDownload(2));
    link.Run(5);
    ASSERT_TRUE(link.pages.IsBusy());
    // This one call must stop the download and clear the pages before any new query is sent.
    const std::vector<std::string> queries = link.pages.ReadDevice();
    EXPECT_FALSE(link.pages.IsBusy());
    EXPECT_TRUE(link.session.Items().empty());
    EXPECT_TRUE(link.pages.Logs().Entries().empty());
    EXPECT_EQ(link.pages.Info().Text("Serial Number"), "Serial number has not been received.");
    EXPECT_FALSE(link.pages.Router().SerialKnown());
    link.Run(30000);  // what was under way finds no download
    // Set back before the queue runs, since RunQueue allows each line just one Run(1) to be
    // answered.
    link.readsPerPump = 0;
    EXPECT_TRUE(RunQueue(link, queries));
    EXPECT_EQ(link.session.Items().size(), 3u);
}

TEST(SnfReceiverPagesTest, SaveRepliesGoToTheSendPageWhileItRuns) {
    SnfTestLink link(Receiver());
    EXPECT_TRUE(link.pages.ParseReply("$KSM,SNF-0042,SCRIPT,SAV,END").more) << "no send page: more to come";
    // The least host a send page needs: it accepts each line and ignores step changes.
    struct Host : scripts::ScriptSendHost {
        bool SendLine(const std::string&) override { return true; }
        void StepChanged(int) override {}
    } host;
    scripts::ScriptSendHandshake page(host);
    link.pages.SetSendPage(&page);
    // The same line now gives the opposite result, which shows that the reply went to the send
    // page.
    EXPECT_FALSE(link.pages.ParseReply("$KSM,SNF-0042,SCRIPT,SAV,END").more);
    // The page is declared after the link and so destroyed before it; unsetting it keeps the
    // link's pages from holding a dangling pointer.
    link.pages.SetSendPage(nullptr);
}

}  // namespace
