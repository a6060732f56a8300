#pragma once
// What both Q-series windows must do the same way: download a wrapped event
// log into the event list and export it, refuse typed text that would break
// a line, and stop a sequence when hidden or cancelled.
#include <gtest/gtest.h>
#include <wx/listctrl.h>

#include <algorithm>
#include <clocale>
#include <filesystem>

#include "common/ProgressDlg.h"
#include "common/StdioFile.h"
#include "integrations/qseries/QSeriesEventsDlg.h"
#include "tests/integrations/qseries/QSeriesTestEvents.h"
#include "tests/integrations/qseries/QSeriesWindowRig.h"

namespace qseries_test {

class QSeriesWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::FreshUserFolders();
        LoadQSeriesStrings();
        m_savedTime = std::setlocale(LC_TIME, nullptr);
        std::setlocale(LC_TIME, "C");
    }
    void TearDown() override {
        testsupport::PumpEvents();
        std::setlocale(LC_TIME, m_savedTime.c_str());
    }

private:
    std::string m_savedTime;
};

inline std::string Column(wxListCtrl* list, long row, int column) {
    return std::string(list->GetItemText(row, column).utf8_str());
}

// 1,500 events with continuations logged into the 1000-slot ring, which
// wraps: the list shows every event still whole in the ring, oldest first,
// and the export holds the same lines.
inline void DownloadAndExportEvents(bool q2) {
    WindowRig rig(q2, {});
    std::vector<sim::QSeriesSimEvent> events = ManyEvents(1500, q2 ? 11 : 5);
    const size_t overWrap = LogWithAnEventOverTheWrap(rig.unit, events);
    ASSERT_LT(overWrap, events.size());
    const std::vector<sim::QSeriesSimEvent> survivors = rig.unit.SurvivingEvents();
    ASSERT_NE(std::find(survivors.begin(), survivors.end(), events[overWrap]), survivors.end());
    ASSERT_GT(survivors.size(), 300u);
    ASSERT_LT(survivors.size(), 1000u);
    rig.dlg->Show();  // the command is in the window's menu
    rig.Menu(ids::ID_Q_EVENTS_DOWNLOAD);
    ASSERT_TRUE(rig.Drive([&] { return rig.dlg->EventList() && rig.dlg->EventList()->IsShown(); }));
    EXPECT_FALSE(rig.link.echoSuppressed);
    EXPECT_FALSE(rig.dlg->IsEventDownloadRunning());

    wxListCtrl* list = wxDynamicCast(rig.dlg->EventList()->FindWindow(ids::IDC_Q_EVENT_LIST), wxListCtrl);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetItemCount(), static_cast<int>(survivors.size()));
    std::vector<std::string> expectedLines;
    for (size_t i = 0; i < survivors.size(); ++i) {
        const sim::QSeriesSimEvent& e = survivors[i];
        const long row = static_cast<long>(i);
        ASSERT_EQ(Column(list, row, 0), DateInCLocale(e.seconds)) << i;
        ASSERT_EQ(Column(list, row, 1), TimeInCLocale(e.seconds)) << i;
        ASSERT_EQ(Column(list, row, 2), IdText(e.id)) << i;
        ASSERT_EQ(Column(list, row, 3), TextAsUtf8(e.text)) << i;
        expectedLines.push_back("[" + DateInCLocale(e.seconds) + "," + TimeInCLocale(e.seconds) + ": ID: " +
                                IdText(e.id) + " Data: " + TextAsUtf8(e.text) + "]");
    }
    // The communications log has every event line, in the same order.
    std::string logged;
    for (const std::string& line : expectedLines) logged += line + "\r\n";
    EXPECT_EQ(rig.link.commsLog, logged);

    const std::string path =
        (std::filesystem::temp_directory_path() / (q2 ? "corvane2-q2-events" : "corvane2-q1-events")).string();
    std::filesystem::remove(path + ".txt");
    testsupport::Prompt().QueuePath(path);
    wxCommandEvent click(wxEVT_BUTTON, ids::IDC_Q_EVENT_EXPORT);
    rig.dlg->EventList()->GetEventHandler()->ProcessEvent(click);
    CStdioFile file;
    ASSERT_TRUE(file.Open(path + ".txt", CStdioFile::modeRead | CStdioFile::typeText));
    std::vector<std::string> exported;
    for (std::string line; file.ReadString(line);) exported.push_back(line);
    file.Close();
    EXPECT_EQ(exported, expectedLines);
    std::filesystem::remove(path + ".txt");
    EXPECT_TRUE(rig.unit.BadHostLines().empty());
    testsupport::SaveScreenshot(rig.dlg->EventList(), q2 ? "q2-events.png" : "q1-events.png");
}

// Typed text with separators or line ends never reaches the unit: the
// technician is told which field to put right.
inline void RefuseTypedSeparators(bool q2) {
    WindowRig rig(q2, {});
    ASSERT_TRUE(rig.ReadAndWait());
    rig.link.sends.clear();
    struct Case { int use; int edit; const char* text; };
    const Case cases[] = {
        {ids::IDC_Q_MOV_PLAIN_USE, ids::IDC_Q_MOV_PLAIN, "0172,555"},
        {ids::IDC_Q_MOV_CALL_USE, ids::IDC_Q_MOV_CALL, "0172\r$KQC,,POW,0"},
        {ids::IDC_Q_TRG_CALL_USE, ids::IDC_Q_TRG_CALL, "0172\n555"},
        {ids::IDC_Q_TRG_PLAIN_USE, ids::IDC_Q_TRG_PLAIN, "$KQC"},
        {0, ids::IDC_Q_SHOCK, "30,ON"},
        {0, ids::IDC_Q_SHOCK, "256"},
        {0, ids::IDC_Q_VOLTAGE, "13.5,5"},
    };
    for (const Case& c : cases) {
        testsupport::Prompt().ClearHistory();
        if (c.use) rig.SetCheck(c.use, true);
        const std::string before = rig.Text(c.edit);
        rig.Type(c.edit, c.text);
        rig.Press(ids::IDC_Q_WRITE);
        ASSERT_EQ(testsupport::Prompt().History().size(), 1u) << c.text;
        EXPECT_FALSE(testsupport::Prompt().History()[0].text.empty());
        EXPECT_FALSE(rig.dlg->ProgressWindow()->IsShown());
        rig.Type(c.edit, before);
        if (c.use) rig.SetCheck(c.use, false);
    }
    if (q2) {
        testsupport::Prompt().ClearHistory();
        rig.Type(ids::IDC_Q_TRG_NAME, "OPEN,$ALL");
        rig.Press(ids::IDC_Q_WRITE);
        EXPECT_EQ(testsupport::Prompt().History().size(), 1u);
    }
    rig.Drive([] { return false; }, 1);
    EXPECT_TRUE(rig.link.sends.empty());
    EXPECT_TRUE(rig.main.refused.empty());
    EXPECT_TRUE(rig.unit.BadHostLines().empty());
}

// Cancel in the progress window ends a read at the next send; the window's
// own Cancel mid-write hides it and ends the write.
inline void CancelAndHideMidSequence(bool q2) {
    WindowRig rig(q2, {});
    sim::QSeriesFaults faults;
    faults.silent = {"TMR"};
    rig.unit.SetFaults(faults);
    rig.dlg->ReadDevice();
    ASSERT_TRUE(rig.Drive([&] { return rig.link.Count("$KQC,,TMR,PGM,0") == 1; }));
    ASSERT_TRUE(rig.dlg->ProgressWindow()->IsShown());
    wxCommandEvent cancel(wxEVT_BUTTON, CProgressDlg::IDC_PROGRESS_CANCEL);
    rig.dlg->ProgressWindow()->GetEventHandler()->ProcessEvent(cancel);
    ASSERT_TRUE(rig.Drive([&] { return rig.dlg->IsShown(); }));
    EXPECT_EQ(rig.link.Count("$KQC,,TMR,PGM,0"), 1);
    EXPECT_FALSE(rig.dlg->ProgressWindow()->IsShown());
    EXPECT_EQ(rig.link.LoggedCount(ids::IDS_INTEG_CANCELLED), 1u);
    EXPECT_FALSE(rig.dlg->ProgressWindow()->m_Cancelled);

    rig.dlg->WriteDevice();
    ASSERT_TRUE(rig.Drive([&] { return rig.link.Sent().back().rfind("$KQC,,TMR,PGM,0,", 0) == 0; }));
    const size_t sent = rig.link.sends.size();
    rig.Press(wxID_CANCEL);
    EXPECT_FALSE(rig.dlg->IsShown());
    EXPECT_FALSE(rig.dlg->ProgressWindow()->IsShown());
    EXPECT_EQ(rig.link.LoggedCount(ids::IDS_INTEG_CANCELLED), 2u);
    rig.Drive([] { return false; }, 1);
    testsupport::Advance(30000);
    rig.Deliver();
    EXPECT_EQ(rig.link.sends.size(), sent);
    EXPECT_FALSE(rig.dlg->IsShown());

    // The main window's Close stops and hides the same way.
    rig.dlg->ReadDevice();
    ASSERT_TRUE(rig.Drive([&] { return rig.link.Count("$KQC,,VER") == 2; }));
    rig.dlg->Close();
    EXPECT_EQ(rig.link.LoggedCount(ids::IDS_INTEG_CANCELLED), 3u);
    EXPECT_FALSE(rig.dlg->Session().IsSequenceActive());
}

// Erasing the log and switching the unit off ask first.
inline void EraseAndPowerOffAsk(bool q2) {
    WindowRig rig(q2, {});
    testsupport::Prompt().QueueAnswer(platform::IDNO);
    rig.Menu(ids::ID_Q_EVENTS_CLEAR);
    testsupport::Prompt().QueueAnswer(platform::IDNO);
    rig.Menu(ids::ID_Q_POWER_OFF);
    EXPECT_TRUE(rig.link.sends.empty());
    testsupport::Prompt().QueueAnswer(platform::IDYES);
    rig.Menu(ids::ID_Q_EVENTS_CLEAR);
    testsupport::Prompt().QueueAnswer(platform::IDYES);
    rig.Menu(ids::ID_Q_POWER_OFF);
    EXPECT_EQ(rig.link.Sent(), (std::vector<std::string>{"$KQC,,DNL,EVT,CLR", "$KQC,,POW,0"}));
}

}  // namespace qseries_test
