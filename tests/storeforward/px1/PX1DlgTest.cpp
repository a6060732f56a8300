// The PX1 window against the simulated unit: a read fills every control, a
// voltage slot set back to "not set", a timer and a trigger's notify are
// written and read back the same; a settings file saved connected and
// loaded offline shows the same values and holds the lines as sent; the
// clash check with summer time; the enabling rules; the advanced settings'
// commits and password cells; the clock; hiding and refusing mid-sequence;
// a hostile settings file.
#include "storeforward/px1/PX1Dlg.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/grid.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/slider.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/UserRights.h"
#include "common/ProgressDlg.h"
#include "controls/GridCellPasswordCtrl.h"
#include "language/ids.h"
#include "platform/LocalTime.h"
#include "storeforward/px1/AdjustTimeDlg.h"
#include "storeforward/px1/PX1AdvancedCategories.h"
#include "storeforward/px1/PX1AdvancedDlg.h"
#include "tests/platform/ScopedTimeZone.h"
#include "tests/platform/TempFolder.h"
#include "tests/storeforward/px1/PX1WindowRig.h"

namespace {

using px1_test::WindowRig;
using testsupport::Prompt;

// Every test here starts with an empty prompt history, because the tests count its entries and
// read them by index. The time locale is pinned to "C" for the run of each test and put back
// afterwards.
class PX1DlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::FreshUserFolders();
        Prompt().ClearHistory();
        // The result is copied into a string before the next call, because setlocale returns a
        // pointer to storage that a later setlocale may overwrite.
        m_savedTime = std::setlocale(LC_TIME, nullptr);
        std::setlocale(LC_TIME, "C");
    }
    void TearDown() override {
        // Pending events are run first, while the "C" time locale still holds.
        testsupport::PumpEvents();
        std::setlocale(LC_TIME, m_savedTime.c_str());
    }

private:
    std::string m_savedTime;
};

// Reads in binary so that the CR LF pairs reach the comparison unchanged. A file that can't be
// opened gives an empty string.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Without the advanced values a unit's NOT reply alone carries (slots 12-15).
std::vector<std::string> Shown(const WindowRig& rig) {
    // Relies on the advanced slots 12-15 being the last four entries of the snapshot. The snapshot
    // must hold at least four entries, as the subtraction is unsigned.
    std::vector<std::string> out = rig.Snapshot();
    out.resize(out.size() - 4);
    return out;
}

// SetValue changes the button without raising an event, so the click event is built and processed
// by hand. The value is set first so that a handler reading the button sees the new state.
void RadioClick(wxWindow* dlg, int id) {
    auto* radio = wxDynamicCast(dlg->FindWindow(id), wxRadioButton);
    radio->SetValue(true);
    wxCommandEvent click(wxEVT_RADIOBUTTON, id);
    click.SetEventObject(radio);
    radio->GetEventHandler()->ProcessEvent(click);
}

// Values are in the unit's own form: durations and repeats in seconds, voltages in tenths. So
// "118" shows as 11.8 and "121" as 12.1, and timers[1] is the second row, which the messages call
// timer 2.
sim::PX1SimConfig Sample() {
    sim::PX1SimConfig c;
    c.generalMode = "REC";
    c.timers[1] = {"UPL", "SMS", "20240301", "070000", "3600", "86400"};
    c.motionValue = "77";
    c.voltageSlot = "118";
    c.voltageValue = "121";
    c.triggerMode = {"REC", "OFF"};
    return c;
}

TEST_F(PX1DlgTest, ReadChangeWriteAndReadBackTheSame) {
    WindowRig rig(Sample());
    // The window exists but stays hidden until a read is asked for.
    EXPECT_FALSE(rig.dlg->IsShown());
    ASSERT_TRUE(rig.ReadAndWait());
    EXPECT_FALSE(rig.dlg->ProgressWindow()->IsShown());
    EXPECT_TRUE(rig.Check(ids::IDC_PX1_GEN_RECORD)->GetValue());
    EXPECT_TRUE(rig.Check(ids::IDC_PX1_TIMER_UPLOAD[1])->GetValue());
    EXPECT_TRUE(rig.Check(ids::IDC_PX1_TIMER_NOTIFY[1])->GetValue());
    EXPECT_EQ(rig.Ctrl<wxDatePickerCtrl>(ids::IDC_PX1_TIMER_DATE[1])->GetValue().FormatISODate(), "2024-03-01");
    // Position 4 of the duration spin stands for 3600 seconds. Other positions used in these tests
    // are 2 for 1800 and 6 for 14400.
    EXPECT_EQ(rig.Ctrl<wxSpinButton>(ids::IDC_PX1_TIMER_SPIN[1])->GetValue(), 4);
    EXPECT_EQ(rig.Text(ids::IDC_PX1_TIMER_LABEL[1]), platform::LoadResString(ids::IDS_DURATION_1H));
    // Choice 2 is a repeat of 86400 seconds. Choice 0 is no repeat, 1 is 3600 and 3 is 604800.
    EXPECT_EQ(rig.Ctrl<wxChoice>(ids::IDC_PX1_TIMER_REPEAT[1])->GetSelection(), 2);
    EXPECT_EQ(rig.Text(ids::IDC_PX1_MOTION), "77");
    EXPECT_EQ(rig.Ctrl<wxSlider>(ids::IDC_PX1_MOTION_SLIDER)->GetValue(), 77);
    EXPECT_EQ(rig.Text(ids::IDC_PX1_VOLTAGE), "12.1");
    EXPECT_TRUE(rig.Check(ids::IDC_PX1_TGR_RECORD[0])->GetValue());
    EXPECT_EQ(rig.dlg->Session().AdvancedValues()[0], "11.8");
    EXPECT_EQ(rig.main.replyTimerRequests, 0);
    EXPECT_TRUE(testsupport::SaveScreenshot(rig.dlg, "px1-window.png"));

    // The voltage slot goes back to "not set" through the advanced settings.
    Prompt().QueueDialog([&] {
        // This body is only queued here. It runs when the menu command below opens the dialog, and
        // AdvancedDialog() is null again once the dialog has closed.
        CPX1AdvancedDlg* adv = rig.dlg->AdvancedDialog();
        // Connected, the dialog offers Send in place of OK; offline it is the other way round.
        EXPECT_TRUE(adv->FindWindow(ids::IDC_PX1ADV_SEND)->IsShown());
        EXPECT_FALSE(adv->FindWindow(wxID_OK)->IsShown());
        adv->ChooseCategory(px1::CategoryVlt);
        EXPECT_EQ(adv->Grid()->GetCellValue(0, 1), "11.8");
        // An empty cell means "not set" and goes out as OFF.
        adv->Grid()->SetCellValue(0, 1, "");
        EXPECT_TRUE(adv->Send());
        // The sequence must be driven to its end while the dialog is still open. The Cancel after
        // it does not take back what was sent.
        EXPECT_TRUE(rig.DriveToEnd());
        adv->Cancel();
        return static_cast<int>(wxID_CANCEL);
    });
    // Clearing the sent lines makes the index below count from the dialog's first line and not
    // from the read.
    rig.link.sends.clear();
    rig.Menu(ids::ID_PX1_ADVANCED);
    EXPECT_EQ(rig.link.Sent()[3], "$KSC,,VLT,,,,,OFF,");
    EXPECT_EQ(rig.unit.Config().voltageSlot, "OFF");
    EXPECT_EQ(rig.dlg->Session().AdvancedValues()[0], "") << "the unit's OFF is no 0 V";

    // A timer and a trigger's notify change.
    rig.SetTimer(3, 2031, 7, 14, 21, 30, 6, 3);
    rig.SetCheck(ids::IDC_PX1_TIMER_RECORD[3], true);
    rig.SetCheck(ids::IDC_PX1_TGR_NOTIFY[1], true);
    const int sliderBefore = rig.Ctrl<wxSlider>(ids::IDC_PX1_VOLTAGE_SLIDER)->GetValue();
    rig.Type(ids::IDC_PX1_VOLTAGE, "12.5");
    EXPECT_GT(rig.Ctrl<wxSlider>(ids::IDC_PX1_VOLTAGE_SLIDER)->GetValue(), sliderBefore) << "the slider follows";
    // Taken before the write, so it holds what the user set. The second window's snapshot is
    // compared with it at the end.
    const std::vector<std::string> written = Shown(rig);
    rig.link.sends.clear();
    Prompt().ClearHistory();
    rig.Press(ids::IDC_PX1_WRITE);
    ASSERT_TRUE(rig.DriveToEnd());
    EXPECT_TRUE(Prompt().History().empty());
    // The indexes below rest on the fixed order of the sequence: trigger 1 is at index 4 and timer
    // 3 at index 8, with rows counted from 0.
    ASSERT_EQ(rig.link.Sent().size(), 10u);
    // The typed 12.5 goes out as 125 tenths. The slot cleared in the advanced settings travels in
    // the same line as OFF, so a main write does not bring the old 11.8 back.
    EXPECT_EQ(rig.link.Sent()[2], "$KSC,,VLT,OFF,OFF,,,OFF,125,");
    EXPECT_EQ(rig.link.Sent()[4], "$KSC,,TGR,1,OFF,ON,,");
    EXPECT_EQ(rig.link.Sent()[8], "$KSC,,TMR,PGM,3,REC,OFF,20310714,213000,14400,604800,");

    // A fresh window reading the unit shows what was written.
    WindowRig back(rig.unit.Config());
    ASSERT_TRUE(back.ReadAndWait());
    EXPECT_EQ(Shown(back), written);
}

TEST_F(PX1DlgTest, ASettingsFileSavedConnectedLoadsOfflineTheSame) {
    platform_test::TempFolder folder;
    const std::string path = folder / "unit.set";
    WindowRig rig;
    ASSERT_TRUE(rig.ReadAndWait());
    // This change is not written to the unit. It still appears in the file below, which shows that
    // saving takes the window's values and not the unit's.
    rig.SetTimer(0, 2030, 12, 24, 18, 0, 2, 1);
    rig.SetCheck(ids::IDC_PX1_TIMER_UPLOAD[0], true);
    EXPECT_TRUE(rig.Check(ids::IDC_PX1_TIMER_NOTIFY[0])->GetValue()) << "an upload checks its notify";
    // The path answers the file prompt, so it has to be queued before the menu command runs.
    Prompt().QueuePath(path);
    rig.Menu(ids::ID_PX1_SAVE);
    const std::string bytes = ReadBytes(path);
    // Position 2 and choice 1 give 1800 and 3600 in the first TMR line. The advanced settings are
    // in the file although their dialog was not opened, since the read had filled them in. Each
    // line ends in CR LF, and the unset rows are written too.
    EXPECT_EQ(bytes,
              "$KSC,,GEN,OFF,OFF\r\n"
              "$KSC,,TMR,PGM,0,UPL,SMS,20301224,180000,1800,3600,\r\n"
              "$KSC,,TMR,PGM,1,OFF,OFF,20240101,080000,0,0,\r\n"
              "$KSC,,TMR,PGM,2,OFF,OFF,20240101,080000,0,0,\r\n"
              "$KSC,,TMR,PGM,3,OFF,OFF,20240101,080000,0,0,\r\n"
              "$KSC,,TMR,PGM,4,OFF,OFF,20240101,080000,0,0,\r\n"
              "$KSC,,MOV,OFF,OFF,,,30\r\n"
              "$KSC,,VLT,OFF,OFF,,,OFF,135,\r\n"
              "$KSC,,TGR,0,OFF,OFF,,\r\n"
              "$KSC,,TGR,1,OFF,OFF,,\r\n"
              "$KSC,,FTP,ftp.example.org,21,px1user,secret-ftp,/upload\r\n"
              "$KSC,,PPP,internet,pppuser,secret-ppp\r\n"
              "$KSC,,SEGSIZE,10\r\n"
              "$KSC,,NOT,+447700900123,OFF\r\n");
    // The file holds the FTP and PPP passwords in readable form, so the owner may read and write
    // it and nobody else has a permission bit.
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    WindowRig offline;
    // The mode has to be set before ReadDevice: offline, that call shows the window and sends
    // nothing to the link.
    offline.dlg->SetMode(px1::PX1Offline);
    offline.dlg->ReadDevice();
    EXPECT_TRUE(offline.dlg->IsShown());
    EXPECT_FALSE(offline.Enabled(ids::IDC_PX1_WRITE));
    EXPECT_FALSE(offline.Enabled(ids::IDC_PX1_FORMAT));
    EXPECT_FALSE(offline.dlg->GetMenuBar()->IsEnabled(ids::ID_PX1_CLOCK));
    Prompt().QueuePath(path);
    offline.Menu(ids::ID_PX1_LOAD);
    // The match covers timer 0 as well, which only the file carries.
    EXPECT_EQ(Shown(offline), Shown(rig));
    EXPECT_TRUE(offline.link.Sent().empty());
    // Saved again, the file is the same to the byte.
    Prompt().QueuePath(folder / "again.set");
    offline.Menu(ids::ID_PX1_SAVE);
    EXPECT_EQ(ReadBytes(folder / "again.set"), bytes);
    // Leaving offline work lets the main window open the link again.
    EXPECT_EQ(offline.reconnects, 0);
    offline.Press(wxID_OK);
    EXPECT_FALSE(offline.dlg->IsShown());
    EXPECT_EQ(offline.reconnects, 1);
}

TEST_F(PX1DlgTest, ClashingTimersAreReportedAndSummerTimeCounts) {
    // The rule puts the change to summer time on the last Sunday of March at 02:00, which in 2024
    // is the 31st.
    platform_test::ScopedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    WindowRig rig;
    int64_t now = 0;
    ASSERT_TRUE(platform::LocalToUtcSeconds(2024, 3, 30, 12, 0, 0, now));
    // The clash check reads this fixed time, noon on 30 March, so its result and the time in its
    // message don't depend on the day the test runs.
    rig.dlg->Session().SetNowSource([now] { return now; });
    // 31 March 2024: an hour from 01:30 CET ends at 03:30 summer time.
    rig.SetTimer(0, 2024, 3, 31, 1, 30, 4, 0);
    // 03:15 summer time is 01:15 UTC, inside the first row's 00:30 to 01:30 UTC. Compared by wall
    // clock, the first row would end at 02:30 and the clash would be missed.
    rig.SetTimer(2, 2024, 3, 31, 3, 15, 1, 0);
    rig.Press(ids::IDC_PX1_WRITE);
    ASSERT_EQ(Prompt().History().size(), 1u);
    EXPECT_EQ(Prompt().History()[0].caption, platform::LoadResString(ids::IDS_PX1_CLASH_TITLE));
    EXPECT_NE(Prompt().History()[0].text.find("20240330 12:00"), std::string::npos) << Prompt().History()[0].text;
    // Rows count from 0 in the code and from 1 in the message, so rows 0 and 2 are timers 1 and 3.
    EXPECT_NE(Prompt().History()[0].text.find("Timer 1 and timer 3"), std::string::npos) << Prompt().History()[0].text;
    // The check comes before the sequence: a clash keeps back the whole write.
    EXPECT_TRUE(rig.link.Sent().empty());

    // A daily timer keeps its period in seconds: past the change 10:00 CET
    // falls on 11:00 summer time, so a row at 10:30 is free and one at 11:15 is not.
    rig.SetTimer(0, 2024, 3, 25, 10, 0, 4, 2);
    // 10:30 summer time is 08:30 UTC, while the daily row runs from 09:00 to 10:00 UTC.
    rig.SetTimer(2, 2024, 4, 2, 10, 30, 1, 0);
    rig.Press(ids::IDC_PX1_WRITE);
    ASSERT_TRUE(rig.DriveToEnd());
    // The history is not cleared within this test, so 1 means that this press added no message.
    EXPECT_EQ(Prompt().History().size(), 1u);
    EXPECT_EQ(rig.link.Sent().size(), 10u);
    // 11:15 summer time is 09:15 UTC, inside the daily row's hour.
    rig.SetTimer(2, 2024, 4, 2, 11, 15, 1, 0);
    rig.Press(ids::IDC_PX1_WRITE);
    ASSERT_EQ(Prompt().History().size(), 2u);
    // The one-shot row's recording from now falls in the daily row's.
    EXPECT_NE(Prompt().History()[1].text.find("Timer 3 and timer 1"), std::string::npos) << Prompt().History()[1].text;
    EXPECT_EQ(rig.link.Sent().size(), 10u);
    // A repeat shorter than the recording is told by itself.
    rig.SetTimer(4, 2031, 1, 1, 0, 0, 5, 1);
    rig.Press(ids::IDC_PX1_WRITE);
    ASSERT_EQ(Prompt().History().size(), 3u);
    EXPECT_NE(Prompt().History()[2].text.find("Timer 5"), std::string::npos) << Prompt().History()[2].text;
}

TEST_F(PX1DlgTest, UploadInTheGeneralGroupGreysTheOtherUploads) {
    sim::PX1SimConfig c;
    c.generalMode = "UPL";
    c.generalNotify = "SMS";
    WindowRig rig(c);
    ASSERT_TRUE(rig.ReadAndWait());
    EXPECT_TRUE(rig.Check(ids::IDC_PX1_GEN_UPLOAD)->GetValue());
    EXPECT_TRUE(rig.Check(ids::IDC_PX1_GEN_NOTIFY)->GetValue());
    EXPECT_FALSE(rig.Check(ids::IDC_PX1_GEN_RECORD)->GetValue());
    // The general upload itself stays enabled; were it greyed as well, the user could not clear it
    // to free the other boxes.
    EXPECT_TRUE(rig.Enabled(ids::IDC_PX1_GEN_UPLOAD));
    EXPECT_FALSE(rig.Enabled(ids::IDC_PX1_GEN_RECORD));
    EXPECT_FALSE(rig.Enabled(ids::IDC_PX1_GEN_NOTIFY));
    // The first and last timer rows stand for the five.
    for (int id : {ids::IDC_PX1_TIMER_UPLOAD[0], ids::IDC_PX1_TIMER_UPLOAD[4], ids::IDC_PX1_MOV_UPLOAD,
                   ids::IDC_PX1_TGR_UPLOAD[0], ids::IDC_PX1_TGR_UPLOAD[1]})
        EXPECT_FALSE(rig.Enabled(id)) << id;
    EXPECT_TRUE(rig.Enabled(ids::IDC_PX1_TIMER_RECORD[0]));
    // Record in a row greys the row's upload; clearing the general upload frees the others.
    rig.SetCheck(ids::IDC_PX1_GEN_UPLOAD, false);
    EXPECT_TRUE(rig.Enabled(ids::IDC_PX1_MOV_UPLOAD));
    rig.SetCheck(ids::IDC_PX1_TIMER_RECORD[2], true);
    EXPECT_FALSE(rig.Enabled(ids::IDC_PX1_TIMER_UPLOAD[2]));
    EXPECT_TRUE(rig.Enabled(ids::IDC_PX1_TIMER_UPLOAD[1]));
    // Defaults clear every box.
    rig.Press(ids::IDC_PX1_DEFAULTS);
    EXPECT_FALSE(rig.Check(ids::IDC_PX1_TIMER_RECORD[2])->GetValue());
    EXPECT_EQ(rig.Text(ids::IDC_PX1_MOTION), "10");
    EXPECT_EQ(rig.Text(ids::IDC_PX1_VOLTAGE), "25.5");
}

// The cell as drawn by its own renderer, and as a plain cell showing text.
wxImage DrawCell(wxGrid& grid, int row, int col, wxGridCellRenderer& renderer) {
    // The bitmap's first content is undefined, so it is painted white before drawing. Otherwise
    // two equal cells could differ in the pixels the renderer leaves alone.
    wxBitmap bitmap(160, 20);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    // This call hands over a counted reference, which the DecRef below gives back.
    wxGridCellAttr* attr = grid.GetOrCreateCellAttr(row, col);
    renderer.Draw(grid, *attr, dc, wxRect(0, 0, 160, 20), row, col, false);
    attr->DecRef();
    // The bitmap has to be taken out of the device context before it is converted.
    dc.SelectObject(wxNullBitmap);
    return bitmap.ConvertToImage();
}

bool SameImage(const wxImage& a, const wxImage& b) {
    // The sizes are compared first because the second buffer is read for the length of the first.
    // An image has three bytes a pixel, so 160 by 20 gives 9600 bytes.
    return a.GetSize() == b.GetSize() &&
           std::equal(a.GetData(), a.GetData() + a.GetWidth() * a.GetHeight() * 3, b.GetData());
}

TEST_F(PX1DlgTest, AdvancedSettingsCommitTheirCategoryAndMaskPasswords) {
    WindowRig rig;
    ASSERT_TRUE(rig.ReadAndWait());
    // Going offline after the read keeps the unit's values in the session, so the dialog opens
    // filled.
    rig.dlg->SetMode(px1::PX1Offline);
    Prompt().QueueDialog([&] {
        CPX1AdvancedDlg* adv = rig.dlg->AdvancedDialog();
        wxGrid& grid = *adv->Grid();
        EXPECT_FALSE(adv->FindWindow(ids::IDC_PX1ADV_SEND)->IsShown());
        EXPECT_TRUE(adv->FindWindow(wxID_OK)->IsShown());
        EXPECT_FALSE(adv->FindWindow(ids::IDC_PX1ADV_PIN_RESET)->IsEnabled());
        EXPECT_EQ(adv->ShownCategory(), px1::CategoryFtp);
        EXPECT_EQ(grid.GetNumberRows(), 5);
        EXPECT_EQ(grid.GetCellValue(0, 0), platform::LoadResString(ids::IDS_PX1ADV_FTP_LABEL[0]));
        EXPECT_TRUE(grid.IsReadOnly(0, 0));
        EXPECT_EQ(grid.GetCellBackgroundColour(0, 0), wxColour(0xE4, 0xE4, 0xE4));
        EXPECT_EQ(CGridCellPassword::GetPassword(grid, 1, 1), "secret-ftp");
        // The password is drawn as the mask: another password looks the
        // same, none looks empty.
        {
            // GetCellRenderer returns a counted reference, released by DecRef after the third
            // drawing.
            wxGridCellRenderer* own = grid.GetCellRenderer(1, 1);
            const wxImage drawn = DrawCell(grid, 1, 1, *own);
            CGridCellPassword::SetPassword(grid, 1, 1, "Wm-quite-other");
            const wxImage other = DrawCell(grid, 1, 1, *own);
            CGridCellPassword::SetPassword(grid, 1, 1, "");
            const wxImage none = DrawCell(grid, 1, 1, *own);
            own->DecRef();
            // The password read from the unit goes back in, since leaving this category below
            // commits its cells.
            CGridCellPassword::SetPassword(grid, 1, 1, "secret-ftp");
            EXPECT_TRUE(SameImage(drawn, other));
            EXPECT_FALSE(SameImage(drawn, none));
        }
        // Its edit is a password edit.
        grid.SetGridCursor(1, 1);
        grid.EnableCellEditControl();
        wxGridCellEditor* editor = grid.GetCellEditor(1, 1);
        EXPECT_TRUE(editor->GetControl() && editor->GetControl()->HasFlag(wxTE_PASSWORD));
        editor->DecRef();
        grid.DisableCellEditControl();

        adv->Show();
        EXPECT_TRUE(testsupport::SaveScreenshot(adv, "px1-advanced.png"));
        adv->Hide();
        grid.SetCellValue(0, 1, "newuser");
        // Changing category commits the one being left, so "newuser" reaches the session here and
        // outlives the Cancel below.
        adv->ChooseCategory(px1::CategoryPpp);
        EXPECT_EQ(grid.GetNumberRows(), 3);
        // The grid puts this value in the last row, slot 8, while the settings file writes it
        // first in the PPP line.
        EXPECT_EQ(grid.GetCellValue(2, 1), "internet");
        grid.SetCellValue(2, 1, "other-apn");
        // Cancel drops the category shown, not the one committed before.
        adv->Cancel();
        return static_cast<int>(wxID_CANCEL);
    });
    rig.Menu(ids::ID_PX1_ADVANCED);
    EXPECT_EQ(rig.dlg->AdvancedDialog(), nullptr);
    EXPECT_EQ(rig.dlg->Session().AdvancedValues()[1], "newuser");
    EXPECT_EQ(rig.dlg->Session().AdvancedValues()[8], "internet");

    Prompt().QueueDialog([&] {
        CPX1AdvancedDlg* adv = rig.dlg->AdvancedDialog();
        EXPECT_EQ(adv->Grid()->GetCellValue(0, 1), "newuser");
        adv->ChooseCategory(px1::CategorySegSize);
        adv->Grid()->SetCellValue(0, 1, "50");
        adv->Accept();
        return static_cast<int>(wxID_OK);
    });
    rig.Menu(ids::ID_PX1_ADVANCED);
    EXPECT_EQ(rig.dlg->Session().AdvancedValues()[9], "50");
    // The 16 lines are those of the read at the start, as the list was not cleared; neither dialog
    // added one.
    EXPECT_TRUE(rig.link.Sent().size() == 16u) << "offline nothing is sent";

    // Without the network right the menu is greyed and refuses.
    rig.main.refusedRights = RightsNetworkSettings;
    // The greying is worked out when the window is shown, so it has to be hidden and shown again
    // after the right is refused.
    rig.dlg->Hide();
    rig.dlg->Show();
    EXPECT_FALSE(rig.dlg->GetMenuBar()->IsEnabled(ids::ID_PX1_ADVANCED));
    const size_t asked = Prompt().History().size();
    rig.Menu(ids::ID_PX1_ADVANCED);
    EXPECT_EQ(Prompt().History().size(), asked);
}

TEST_F(PX1DlgTest, TheClockIsSetAsChosen) {
    WindowRig rig;
    ASSERT_TRUE(rig.ReadAndWait());
    rig.link.sends.clear();
    // Time only: the date stays the initial one.
    Prompt().QueueDialog([&] {
        CAdjustTimeDlg* a = rig.dlg->AdjustTimeDialog();
        EXPECT_TRUE(wxDynamicCast(a->FindWindow(ids::IDC_ADJUST_BOTH), wxRadioButton)->GetValue());
        RadioClick(a, ids::IDC_ADJUST_TIME_ONLY);
        EXPECT_FALSE(a->FindWindow(ids::IDC_ADJUST_DATE)->IsEnabled());
        EXPECT_TRUE(a->FindWindow(ids::IDC_ADJUST_TIME)->IsEnabled());
        wxDynamicCast(a->FindWindow(ids::IDC_ADJUST_TIME), wxTimePickerCtrl)->SetTime(7, 8, 9);
        EXPECT_TRUE(a->Accept());
        const std::tm today = platform::LocalTimeNow();
        EXPECT_EQ(a->Result().Year(), today.tm_year + 1900);
        return static_cast<int>(wxID_OK);
    });
    rig.Menu(ids::ID_PX1_CLOCK);
    ASSERT_TRUE(rig.DriveToEnd());
    // The date field goes out empty when only the time is chosen.
    EXPECT_EQ(rig.link.Sent(), (std::vector<std::string>{"$KSC,,TIME,,070809"}));
    // Position 9 skips the eight date digits and one separator.
    EXPECT_EQ(rig.unit.Config().time.substr(9), "070809");

    // The computer's clock: told first, then taken after the dialog closed.
    Prompt().QueueDialog([&] {
        CAdjustTimeDlg* a = rig.dlg->AdjustTimeDialog();
        RadioClick(a, ids::IDC_ADJUST_COMPUTER);
        EXPECT_FALSE(a->FindWindow(ids::IDC_ADJUST_DATE)->IsEnabled());
        EXPECT_FALSE(a->FindWindow(ids::IDC_ADJUST_TIME)->IsEnabled());
        EXPECT_TRUE(a->Accept());
        return static_cast<int>(wxID_OK);
    });
    rig.Menu(ids::ID_PX1_CLOCK);
    ASSERT_TRUE(rig.DriveToEnd());
    ASSERT_FALSE(Prompt().History().empty());
    EXPECT_EQ(Prompt().History().back().text, platform::LoadResString(ids::IDS_ADJUST_COMPUTER_CLOCK));
    EXPECT_EQ(Prompt().History().back().style, platform::MB_OK | platform::MB_ICONINFORMATION);
    ASSERT_EQ(rig.link.Sent().size(), 2u);
    const std::string line = rig.link.Sent()[1];
    // The computer's time can't be known beforehand, so only the length and the start of the line
    // are checked.
    EXPECT_EQ(line.size(), std::string("$KSC,,TIME,20240101,000000").size()) << line;
    EXPECT_EQ(line.rfind("$KSC,,TIME,20", 0), 0u) << line;

    // Cancel sends nothing.
    Prompt().QueueDialog([] { return static_cast<int>(wxID_CANCEL); });
    rig.Menu(ids::ID_PX1_CLOCK);
    EXPECT_EQ(rig.link.Sent().size(), 2u);
}

TEST_F(PX1DlgTest, HidingMidSequenceStopsItAndTheButtonsWaitForIt) {
    WindowRig rig;
    ASSERT_TRUE(rig.ReadAndWait());
    sim::PX1SimFaults f;
    // A silent unit leaves the sequence waiting on its first line, which keeps the window busy for
    // the presses below.
    f.silent = true;
    rig.unit.SetFaults(f);
    rig.link.sends.clear();
    rig.Press(ids::IDC_PX1_WRITE);
    EXPECT_TRUE(rig.dlg->IsQueueBusy());
    EXPECT_TRUE(rig.dlg->ProgressWindow()->IsShown());
    // Both presses are refused with the busy message, and neither adds a line to those sent.
    rig.Press(ids::IDC_PX1_WRITE);
    rig.Press(ids::IDC_PX1_FORMAT);
    ASSERT_EQ(Prompt().History().size(), 2u);
    EXPECT_EQ(Prompt().History()[1].text, platform::LoadResString(ids::IDS_PX1_BUSY));
    EXPECT_EQ(rig.link.Sent(), (std::vector<std::string>{"$KSC,,GEN,OFF,OFF"}));

    // Counted just before hiding, so the growth checked below comes from the hiding itself.
    const int polls = rig.link.resumePollingCalls;
    rig.Press(wxID_CANCEL);
    EXPECT_FALSE(rig.dlg->IsShown());
    EXPECT_FALSE(rig.dlg->IsQueueBusy());
    EXPECT_FALSE(rig.dlg->ProgressWindow()->IsShown());
    EXPECT_GT(rig.link.resumePollingCalls, polls);
    // Gives a resend that was still pending the time to show up as a second line.
    testsupport::Advance(60000);
    EXPECT_EQ(rig.link.Sent().size(), 1u) << "nothing is resent once hidden";

    // The format button asks the lock when pressed.
    rig.unit.SetFaults({});
    rig.dlg->Show();
    EXPECT_TRUE(rig.Enabled(ids::IDC_PX1_FORMAT));
    // The right is refused only after the window was shown, so the button is still enabled and the
    // refusal has to come from the press.
    rig.main.refusedRights = RightsErase;
    rig.Press(ids::IDC_PX1_FORMAT);
    EXPECT_EQ(rig.unit.FormatCount(), 0);
    rig.main.refusedRights = 0;
    rig.Press(ids::IDC_PX1_FORMAT);
    ASSERT_TRUE(rig.DriveToEnd());
    EXPECT_EQ(rig.unit.FormatCount(), 1);
}

TEST_F(PX1DlgTest, AHostileSettingsFileSendsNothingMalformed) {
    platform_test::TempFolder folder;
    const std::string path = folder / "hostile.set";
    // The stream is a temporary that closes at the end of this statement, so the whole file is on
    // disk before it is loaded. Good lines stand between the bad ones to show that a bad line does
    // not stop the rest from loading.
    std::ofstream(path, std::ios::binary)
        << "$KSC,,GEN,UPL\r\n"                                        // too short
        << "$KSC,,TMR,PGM,1,REC,SMS,20310101,120000,3600,0,\r\n"
        << "$KSC,,TMR,PGM,9,REC,SMS,20310101,120000,3600,0,\r\n"      // no such row
        << "$KSC,,TMR,PGM,2,REC,SMS,2031,12,3600\r\n"                 // short
        << "$KSC,,MOV,OFF,OFF,,,45\r\n"
        << "$KSC,,FTP,evil.example,21,user,pa\rss,/up\r\n"          // CR inside a value
        << "$KSC,,PPP,apn,user," << std::string(300, 'x') << "\r\n"  // over-long
        << "$KSC,,NOT,+4411,OFF\r\n"
        << "junk without a talker\r\n";
    WindowRig rig;
    ASSERT_TRUE(rig.ReadAndWait());
    Prompt().QueuePath(path);
    rig.Menu(ids::ID_PX1_LOAD);
    EXPECT_FALSE(rig.Check(ids::IDC_PX1_GEN_UPLOAD)->GetValue());
    EXPECT_TRUE(rig.Check(ids::IDC_PX1_TIMER_RECORD[1])->GetValue());
    EXPECT_FALSE(rig.Check(ids::IDC_PX1_TIMER_RECORD[2])->GetValue());
    EXPECT_EQ(rig.Text(ids::IDC_PX1_MOTION), "45");
    const px1::PX1AdvancedValues& v = rig.dlg->Session().AdvancedValues();
    EXPECT_EQ(v[3], "evil.example");
    // Values are judged one by one: the same FTP line gave its host above, while the password
    // stays as read from the unit.
    EXPECT_EQ(v[2], "secret-ftp") << "a value with a line end is not taken";
    EXPECT_EQ(v[8], "apn");
    EXPECT_EQ(v[7], "secret-ppp") << "an over-long value is not taken";
    EXPECT_EQ(v[10], "+4411") << "a file's NOT line carries two values";

    rig.link.sends.clear();
    rig.Press(ids::IDC_PX1_WRITE);
    ASSERT_TRUE(rig.DriveToEnd());
    // The count is that of an ordinary write, so the file's extra row and its junk line added
    // nothing.
    EXPECT_EQ(rig.link.Sent().size(), 10u);
    Prompt().QueueDialog([&] {
        EXPECT_TRUE(rig.dlg->AdvancedDialog()->Send());
        EXPECT_TRUE(rig.DriveToEnd());
        rig.dlg->AdvancedDialog()->Cancel();
        return static_cast<int>(wxID_CANCEL);
    });
    rig.Menu(ids::ID_PX1_ADVANCED);
    // Sending the advanced settings adds five lines to the ten of the write.
    EXPECT_EQ(rig.link.Sent().size(), 15u);
    for (const std::string& line : rig.main.raw) {
        EXPECT_EQ(line.rfind("$KSC,", 0), 0u) << line;
        // The first CR, LF or NUL must be the CR of the closing pair: in a line of 20 characters
        // that is position 18. The length 3 is given because the NUL would otherwise end the
        // search set early.
        EXPECT_EQ(line.find_first_of(std::string("\r\n\0", 3)), line.size() - 2) << line;
        // The 300-character password alone would push a line past this limit.
        EXPECT_LT(line.size(), 300u) << line;
        EXPECT_EQ(line.find("pa\rss"), std::string::npos);
    }
}

}  // namespace
