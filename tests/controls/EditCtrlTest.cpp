// The edit controls on a real window: whatever way text comes in (typed
// keys, the program, an insertion as a paste makes it), the rules hold.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/evtloop.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "controls/LabelledValueSpinCtrl.h"
#include "controls/LinkSliderCtrl.h"
#include "controls/MACAddrEditCtrl.h"
#include "controls/MenuEditCtrl.h"
#include "controls/SmartEditCtrl.h"
#include "controls/TightEditCtrl.h"
#include "tests/support/WxTestApp.h"

namespace {

// Counts the calls of the OnBadInput hook, so the tests can tell a refused input from one that was
// quietly accepted.
class CountingSmartEdit : public CSmartEdit {
public:
    using CSmartEdit::CSmartEdit;
    int bad = 0;

protected:
    void OnBadInput() override { ++bad; }
};

// A typed character as the window receives it; true when the control let
// it through to the native edit.
bool TypeChar(wxWindow* w, wxChar c) {
    wxKeyEvent e(wxEVT_CHAR);
    e.m_uniChar = c;
    // A character outside ASCII gets no key code, so a handler has to look at the Unicode value to
    // recognise it.
    e.m_keyCode = c < 128 ? static_cast<int>(c) : static_cast<int>(WXK_NONE);
    e.SetEventObject(w);
    w->GetEventHandler()->ProcessEvent(e);
    return e.GetSkipped();
}

// Returns true when the control let the key through, as TypeChar does. Of the modifiers, only
// Control and Shift are passed on to the event.
bool KeyDown(wxWindow* w, int key, int modifiers = wxMOD_NONE) {
    wxKeyEvent e(wxEVT_KEY_DOWN);
    e.m_keyCode = key;
    e.m_controlDown = (modifiers & wxMOD_CONTROL) != 0;
    e.m_shiftDown = (modifiers & wxMOD_SHIFT) != 0;
    e.SetEventObject(w);
    w->GetEventHandler()->ProcessEvent(e);
    return e.GetSkipped();
}

// Sends the event without moving the slider. The position in the event and the slider's own value
// can therefore differ, and some tests use this to see which of them the edit reads.
void Scroll(wxSlider* s, wxEventType type, int pos) {
    wxScrollEvent e(type, s->GetId(), pos, s->HasFlag(wxSL_VERTICAL) ? wxVERTICAL : wxHORIZONTAL);
    e.SetEventObject(s);
    s->GetEventHandler()->ProcessEvent(e);
}

class EditCtrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame = new wxFrame(nullptr, wxID_ANY, "edits", wxDefaultPosition, wxSize(500, 400));
        frame->Show();
    }
    void TearDown() override {
        // Destroy only queues a top-level window for deletion, so events are pumped to let it go
        // before the next test. The controls are children of the frame and are deleted with it,
        // which is why the tests do not delete them.
        frame->Destroy();
        testsupport::PumpEvents();
    }
    wxFrame* frame = nullptr;
};

TEST_F(EditCtrlTest, SmartEditWithSliderClampsAndRewritesAPaste) {
    auto* edit = new CountingSmartEdit(frame, 1001);
    auto* slider = new CLinkSlider(frame, 1002, 0, 0, 10);
    edit->SetSlideLink(frame, 1002);
    ASSERT_EQ(edit->GetSlider(), slider);
    edit->SetIntRange(1, 255, 10);
    EXPECT_EQ(slider->GetMin(), 1);
    EXPECT_EQ(slider->GetMax(), 255);
    // The page size is a tenth of the range, rounded down to 25.
    EXPECT_EQ(slider->GetPageSize(), 25);

    // A number beyond the range is clamped, the slider follows, and the correction counts as one
    // bad input.
    edit->SetValue("300");
    EXPECT_EQ(edit->GetValue(), "255");
    EXPECT_EQ(slider->GetValue(), 255);
    EXPECT_EQ(edit->bad, 1);

    EXPECT_FALSE(TypeChar(edit, '-'));
    EXPECT_EQ(edit->bad, 2);
    EXPECT_TRUE(TypeChar(edit, '7'));
    // Backspace arrives as a character too, and has to pass although it is not a digit.
    EXPECT_TRUE(TypeChar(edit, WXK_BACK));

    // A paste at the caret: the edit ends up with the number read from it.
    edit->SetValue("1");
    edit->SetInsertionPointEnd();
    // The edit briefly holds "12,FOO". The number is read up to the comma and written back, which
    // removes the rest.
    edit->WriteText("2,FOO");
    EXPECT_EQ(edit->GetValue(), "12");
    EXPECT_EQ(slider->GetValue(), 12);
    edit->SetValue("12,FOO\r\n$V2,ERA");
    EXPECT_EQ(edit->GetValue(), "12");

    // The slider itself still stands at 12, so the 40 has to come from the event.
    Scroll(slider, wxEVT_SCROLL_THUMBTRACK, 40);
    EXPECT_EQ(edit->GetValue(), "40");
    EXPECT_TRUE(edit->SetIntValue(9));
    EXPECT_EQ(slider->GetValue(), 9);
    // Unlike typed text, a value set by the program is refused when out of range, not clamped. A
    // real value is refused while the edit is in integer mode.
    EXPECT_FALSE(edit->SetIntValue(256));
    EXPECT_FALSE(edit->SetRealValue(1.0));
}

TEST_F(EditCtrlTest, SmartEditRealModeFollowsTheSlider) {
    auto* edit = new CountingSmartEdit(frame, 1001);
    auto* slider = new CLinkSlider(frame, 1002, 0, 0, 10);
    edit->SetSlideLink(slider);
    // The slider holds whole numbers, so 10 steps per unit map 0.0 to 25.0 onto 0 to 250, and
    // position 125 stands for 12.5.
    edit->SetRealRange(0.0, 25.0, 10, "%2.1f");
    EXPECT_EQ(slider->GetMax(), 250);
    slider->SetValue(125);
    Scroll(slider, wxEVT_SCROLL_THUMBTRACK, 125);
    EXPECT_EQ(edit->GetValue(), "12.5");
    slider->SetValue(126);
    // Here the event carries 0 and the edit must still show 12.6, so for a line step the slider's
    // own value counts. The release below with position 200 must not change the text either.
    Scroll(slider, wxEVT_SCROLL_LINEDOWN, 0);
    EXPECT_EQ(edit->GetValue(), "12.6");
    Scroll(slider, wxEVT_SCROLL_THUMBRELEASE, 200);
    EXPECT_EQ(edit->GetValue(), "12.6");

    edit->SetValue("30");
    // The clamped number is written back in the format given to SetRealRange, hence "25.0".
    EXPECT_EQ(edit->GetValue(), "25.0");
    EXPECT_EQ(slider->GetValue(), 250);
    EXPECT_EQ(edit->bad, 1);
    EXPECT_TRUE(TypeChar(edit, '.'));
    EXPECT_FALSE(TypeChar(edit, ','));
}

// A vertical wx slider has its minimum at the top, so the value is mirrored as minimum + maximum -
// value. For 200 in the range 1 to 255 the native value is 1 + 255 - 200 = 56, while GetPos gives
// the unmirrored 200.
TEST_F(EditCtrlTest, VerticalSliderShowsTheMaximumAtTheTop) {
    auto* edit = new CSmartEdit(frame, 1001);
    auto* slider = new CLinkSlider(frame, 1002, 0, 0, 10, wxDefaultPosition, wxSize(-1, 200), wxSL_VERTICAL);
    edit->SetSlideLink(slider);
    edit->SetIntRange(1, 255, 10);
    slider->SetValue(slider->GetMin());
    Scroll(slider, wxEVT_SCROLL_TOP, 1);
    EXPECT_EQ(edit->GetValue(), "255");
    slider->SetValue(slider->GetMax());
    Scroll(slider, wxEVT_SCROLL_BOTTOM, 255);
    EXPECT_EQ(edit->GetValue(), "1");
    edit->SetValue("200");
    EXPECT_EQ(slider->GetValue(), 56);
    EXPECT_EQ(slider->GetPos(), 200);
}

TEST_F(EditCtrlTest, SmartEditWithoutSliderDropsRefusedCharacters) {
    auto* edit = new CountingSmartEdit(frame, 1001);
    edit->SetCharMask(SmartDigits);
    edit->SetValue("12,FOO");
    EXPECT_EQ(edit->GetValue(), "12");
    // Four characters were dropped, but the whole change counts as one bad input.
    EXPECT_EQ(edit->bad, 1);
}

TEST_F(EditCtrlTest, TightEditKeepsDigitsUpToFive) {
    auto* edit = new CTightEdit(frame, 1001);
    edit->SetAllowedChars("0123456789");
    edit->SetMaxLength(5);
    edit->SetValue("12");
    edit->SetInsertionPointEnd();
    // The refused letter leaves the text as it was. The longer number set below is cut to its
    // first five digits, not refused.
    edit->WriteText("a");
    EXPECT_EQ(edit->GetValue(), "12");
    edit->SetValue("1234567");
    EXPECT_EQ(edit->GetValue(), "12345");

    auto* indicator = new CEditIndicator(frame, 1002);
    indicator->SetBkColour(CEditIndicator::kInvalid);
    // The number holds red in its lowest byte, so 0x0000FF is pure red and matches wxColour(255,
    // 0, 0).
    EXPECT_EQ(indicator->GetBkColour(), 0x0000FFu);
    EXPECT_EQ(indicator->GetBackgroundColour(), wxColour(255, 0, 0));
}

TEST_F(EditCtrlTest, TightEditCutsTheTextAtOnceWhenTheLimitShrinks) {
    auto* edit = new CTightEdit(frame, 1001, "abcdefgh");
    edit->SetMaxLength(3);
    EXPECT_EQ(edit->GetValue(), "abc");
}

TEST_F(EditCtrlTest, LabelledSpinStopsAtBothEnds) {
    auto* label = new wxStaticText(frame, wxID_ANY, "");
    auto* spin = new CLabelledValueSpin(frame, 1003);
    spin->SetLabelBuddy(label);
    // Each item pairs a value with a label. The spin range follows the number of items, so eight
    // of them give the indexes 0 to 7.
    for (int i = 0; i < 8; ++i)
        spin->AddItem(10 * i, wxString::Format("%d s", 10 * i));
    EXPECT_EQ(spin->GetMin(), 0);
    EXPECT_EQ(spin->GetMax(), 7);
    spin->SetIndex(7);
    EXPECT_EQ(label->GetLabel(), "70 s");
    // A step past either end is ignored and does not wrap round; the index stays at 7 here and at
    // 0 below.
    spin->OnDeltaPos(1);
    EXPECT_EQ(spin->GetIndex(), 7);
    int value = 0;
    ASSERT_TRUE(spin->GetValue(value));
    EXPECT_EQ(value, 70);
    spin->SetIndex(0);
    spin->OnDeltaPos(-1);
    EXPECT_EQ(spin->GetIndex(), 0);
    EXPECT_EQ(label->GetLabel(), "0 s");
    spin->OnDeltaPos(3);
    EXPECT_EQ(label->GetLabel(), "30 s");
}

TEST_F(EditCtrlTest, MacEditTypedKeysFollowTheMask) {
    auto* edit = new CMACAddrEdit(frame, 1004);
    // The result is false even for good digits, because the control puts them in itself: it makes
    // them upper case and adds the colons, so the native edit must not insert them again.
    for (wxChar c : wxString("0a1b2c3d4e5f"))
        EXPECT_FALSE(TypeChar(edit, c));
    EXPECT_EQ(edit->GetValue(), "0A:1B:2C:3D:4E:5F");
    // The caret stands behind the B of "1B". Backspace with text after it writes a 0 in that
    // place, since removing the digit would shift all the later ones.
    edit->SetInsertionPoint(5);
    TypeChar(edit, WXK_BACK);
    EXPECT_EQ(edit->GetValue(), "0A:10:2C:3D:4E:5F");
    TypeChar(edit, 'G');
    EXPECT_EQ(edit->GetValue(), "0A:10:2C:3D:4E:5F");
    // Moving the caret and Tab stay the native edit's.
    EXPECT_TRUE(TypeChar(edit, WXK_TAB));
}

TEST_F(EditCtrlTest, MacEditKeysClearAndPasteThroughTheMask) {
    auto* edit = new CMACAddrEdit(frame, 1004, "0A:1B:2C:3D:4E:5F");
    // The selection covers "0A:1". A cut inside the address turns its digits into zeros and keeps
    // the colon, so the digits behind it stay in place.
    edit->SetSelection(0, 4);
    EXPECT_FALSE(KeyDown(edit, 'X', wxMOD_CONTROL));
    EXPECT_EQ(edit->GetValue(), "00:0B:2C:3D:4E:5F");
    // This selection reaches the end of the text, so nothing behind it could shift and it is
    // really removed.
    edit->SetSelection(12, 17);
    EXPECT_FALSE(KeyDown(edit, WXK_DELETE));
    EXPECT_EQ(edit->GetValue(), "00:0B:2C:3D:");
    EXPECT_FALSE(KeyDown(edit, WXK_INSERT, wxMOD_SHIFT));
    EXPECT_EQ(edit->GetValue(), "00:0B:2C:3D:");
    // Without Control the X is not a command. The key has to pass so that it can arrive later as a
    // character.
    EXPECT_TRUE(KeyDown(edit, 'X'));

    edit->SelectAll();
    // The 12 selected places are filled one by one, and a pasted character that falls on a colon's
    // place is lost. Places 2, 5, 8 and 11 thus swallow a 1, a 2, a 4 and a 5, which leaves 00,
    // 12, 33 and 45.
    edit->PasteText("001122334455");
    EXPECT_EQ(edit->GetValue(), "00:12:33:45:");
    // Over a selection a paste fills the selection only; at the caret it
    // fills the room that is left.
    edit->SelectAll();
    edit->PasteText("00:11:22:33:44:55");
    EXPECT_EQ(edit->GetValue(), "00:11:22:33:");
    edit->SetInsertionPointEnd();
    edit->PasteText("44:55");
    EXPECT_EQ(edit->GetValue(), "00:11:22:33:44:55");
}

TEST_F(EditCtrlTest, MacEditUndoesTextThatDoesNotFit) {
    auto* edit = new CMACAddrEdit(frame, 1004, "0A:1B");
    // As the toolkit's own paste or a drop would put it in.
    edit->SetInsertionPointEnd();
    // The whole insertion is undone, not filtered, so the valid hex digit 'f' in it does not stay
    // behind.
    edit->WriteText("; rm -rf");
    EXPECT_EQ(edit->GetValue(), "0A:1B");
    edit->SetValue("0A:1B:2C");
    EXPECT_EQ(edit->GetValue(), "0A:1B:2C");
    // A refused text brings back the last accepted one, here the value set just before and not the
    // one from the constructor.
    edit->SetValue("zz");
    EXPECT_EQ(edit->GetValue(), "0A:1B:2C");
    EXPECT_EQ(CMACAddrEdit(frame, 1005, "not a mac").GetValue(), "");
}

TEST_F(EditCtrlTest, MenuEditGreysAndOpensTheLog) {
    auto* edit = new CMenuEdit(frame, 1060, "", wxDefaultPosition, wxDefaultSize, wxTE_MULTILINE | wxTE_READONLY);
    // The edit is still empty, so commands that need text must be greyed, while opening the log
    // does not depend on the text.
    auto items = edit->MenuItems(false);
    for (const auto& item : items) {
        const bool needsText = item.id == MenuEditCut || item.id == MenuEditCopy || item.id == MenuEditDelete ||
                               item.id == MenuEditSelectAll;
        if (item.id == MenuEditOpenLog) {
            EXPECT_TRUE(item.enabled);
        } else if (needsText) {
            EXPECT_FALSE(item.enabled) << item.text;
        }
    }
    int opened = 0;
    frame->Bind(EVT_OPEN_LOG, [&](wxCommandEvent&) { ++opened; });
    edit->OnMenuCommand(MenuEditOpenLog);
    EXPECT_EQ(opened, 0);  // posted, not sent
    testsupport::PumpEvents();
    EXPECT_EQ(opened, 1);

    // ChangeValue sets the text without sending a text event. With text present and all of it
    // selected, the items checked below become available.
    edit->ChangeValue("line one\nline two");
    edit->OnMenuCommand(MenuEditSelectAll);
    long from = 0;
    long to = 0;
    edit->GetSelection(&from, &to);
    EXPECT_EQ(from, 0);
    EXPECT_EQ(to, edit->GetLastPosition());
    items = edit->MenuItems(false);
    for (const auto& item : items) {
        if (item.id == MenuEditCopy || item.id == MenuEditSelectAll) {
            EXPECT_TRUE(item.enabled) << item.text;
        }
    }
    // The log's text stays, whatever the menu says.
    edit->OnMenuCommand(MenuEditDelete);
    EXPECT_EQ(edit->GetValue(), "line one\nline two");
}

}  // namespace

namespace {

// Real input through the display server: keys typed reach the rules, and a
// right click brings up the program's menu in place of the toolkit's own,
// whose items would bypass them.
class RealInputTest : public EditCtrlTest {
protected:
    void TearDown() override {
        // The hook set by RightClick refers to local variables of that call, so it is removed here
        // and cannot be called in a later test.
        SetMenuEditPopup({});
        EditCtrlTest::TearDown();
    }
    // Runs the real event loop (events from the display server arrive
    // through it) until done holds or ms pass.
    static void RunLoop(int ms, const std::function<bool()>& done) {
        wxGUIEventLoop loop;
        wxTimer poll;
        // Time is counted in timer ticks of 10 ms, so the limit is approximate. The condition is
        // tested on each tick, and one that always returns false makes this a plain wait.
        int left = ms;
        poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            left -= 10;
            if (left <= 0 || done())
                loop.Exit();
        });
        poll.Start(10);
        loop.Run();
    }
    // Types text into the focused edit as the keyboard does.
    void Type(wxTextCtrl* edit, const char* text) {
        // The waits keep the order of events: the window has to be on screen before it takes the
        // focus, and the focus has to be settled before keys are sent. The last wait lets the keys
        // travel through the display server and the loop.
        RunLoop(200, [] { return false; });
        edit->SetFocus();
        RunLoop(50, [] { return false; });
        wxUIActionSimulator sim;
        sim.Text(text);
        RunLoop(300, [] { return false; });
    }
    // Right-clicks the edit; the items its menu was given.
    std::vector<MenuEditItem> RightClick(wxTextCtrl* edit, int answer) {
        std::vector<MenuEditItem> offered;
        // Takes the place of the popup: it records the items and returns the answer as if the user
        // had chosen that command, so no real menu blocks the test.
        SetMenuEditPopup([&](wxTextCtrl&, const std::vector<MenuEditItem>& items) {
            offered = items;
            return answer;
        });
        RunLoop(200, [] { return false; });
        wxUIActionSimulator sim;
        // The simulator works in screen coordinates, and the small offset puts the pointer inside
        // the edit. If no menu comes within the time limit, the returned list is empty, which the
        // callers check first.
        sim.MouseMove(edit->GetScreenRect().GetPosition() + wxPoint(10, 8));
        RunLoop(50, [] { return false; });
        sim.MouseClick(wxMOUSE_BTN_RIGHT);
        RunLoop(2000, [&] { return !offered.empty(); });
        return offered;
    }
};

TEST_F(RealInputTest, TypedKeysGoThroughTheMasks) {
    auto* mac = new CMACAddrEdit(frame, 1004, "", wxPoint(0, 0), wxSize(300, -1));
    // The g is refused and the colons are added while typing, so five hex digits give "0A:1B:2".
    Type(mac, "0a1bg2");
    EXPECT_EQ(mac->GetValue(), "0A:1B:2");

    auto* edit = new CSmartEdit(frame, 1001, "", wxPoint(0, 60), wxSize(100, -1));
    auto* slider = new CLinkSlider(frame, 1002, 0, 0, 10, wxPoint(0, 120), wxSize(200, -1));
    edit->SetSlideLink(slider);
    edit->SetIntRange(1, 255, 10);
    // Clears the edit so that the typed digits are all it holds. The minus sign below is refused,
    // which leaves 300, and that is clamped to 255.
    edit->ChangeValue("");
    Type(edit, "3-00");
    EXPECT_EQ(edit->GetValue(), "255");
    EXPECT_EQ(slider->GetValue(), 255);
}

TEST_F(RealInputTest, RightClickOnTheLogShowsTheProgramsMenu) {
    auto* edit = new CMenuEdit(frame, 1060, "some log", wxPoint(0, 0), wxSize(300, 200),
                               wxTE_MULTILINE | wxTE_READONLY);
    int opened = 0;
    frame->Bind(EVT_OPEN_LOG, [&](wxCommandEvent&) { ++opened; });
    const auto items = RightClick(edit, MenuEditOpenLog);
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items.front().id, MenuEditOpenLog);
    // The command posts its event, so it reaches the frame only once the queue is processed.
    testsupport::PumpEvents();
    EXPECT_EQ(opened, 1);
}

TEST_F(RealInputTest, RightClickOnTheMacEditGoesThroughTheMask) {
    auto* edit = new CMACAddrEdit(frame, 1004, "0A:1B:2C", wxPoint(0, 0), wxSize(300, -1));
    edit->SetSelection(0, 4);
    const auto items = RightClick(edit, MenuEditDelete);
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items.front().id, MenuEditUndo);
    // Delete from the menu follows the same rule as the cut key: the digits of "0A:1" become zeros
    // and the rest keeps its place.
    EXPECT_EQ(edit->GetValue(), "00:0B:2C");
}

}  // namespace
