/*
 * Drives the script windows against a simulated receiver without hardware or real waiting.
 * ControlWindowStandIn is the host that the page talks to: SendLine feeds the simulator, and Pump
 * carries the answers through the receiver pages and lets the page catch up with them.
 * WizardDriver finds controls by template and control id, sets them and presses buttons, then
 * reads back what the wizard shows. The two are independent, so a test that sends from the wizard
 * has to call Run for the replies to arrive.
 */
#pragma once
// Window tests of the script wizard and the scripts page: a stand-in for
// the receiver's control window that sends the page's lines to the
// simulated receiver and routes the receiver's lines through the receiver
// pages to the page, on the virtual clock; and helpers that work the
// wizard's pages as a technician does.
#include <wx/datectrl.h>
#include <wx/listbox.h>
#include <wx/radiobox.h>
#include <wx/radiobut.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timectrl.h>

#include <string>
#include <vector>

#include "language/ids.h"
#include "storeforward/receiver/SnfReceiverPages.h"
#include "storeforward/scripts/IPAddressCtrl.h"
#include "storeforward/scripts/PageScriptsHost.h"
#include "storeforward/scripts/PageScriptsWnd.h"
#include "storeforward/scripts/ScriptWizardWnd.h"
#include "storeforward/scripts/WizCommandPagesWnd.h"
#include "storeforward/scripts/WizSendPagesWnd.h"
#include "tests/sim/snf/SnfReceiverSim.h"
#include "tests/storeforward/scripts/ScriptWizardTestData.h"
#include "tests/storeforward/wizard/WizardTestButtons.h"
#include "tests/support/WxControlActions.h"
#include "tests/support/WxTestApp.h"

namespace scripts_test {

class ControlWindowStandIn : public scripts::PageScriptsHost, public snf::SnfDownloadHost {
public:
    explicit ControlWindowStandIn(sim::SnfReceiverSimConfig config = {}) : sim(std::move(config)) {}

    // Moves lines both ways until nothing moves.
    void Pump() {
        // Output is taken again after each batch because handling a line may send another, whose
        // answer is then delivered in the same call. An unfinished line stays in buffer for later.
        for (std::string out; !(out = sim.TakeOutput()).empty();) {
            buffer += out;
            for (size_t end; (end = buffer.find("\r\n")) != std::string::npos;) {
                const std::string line = buffer.substr(0, end);
                buffer.erase(0, end + 2);
                received.push_back(line);
                pages.ParseReply(line);
                // Lines reach the receiver pages even with no page attached. An attached page is
                // synced after each line, so it passes through the states in between and not just
                // the last one.
                if (page)
                    page->SyncWithModel();
            }
        }
    }
    // Lets ms of virtual time pass, serving the link and the windows.
    void Run(uint64_t ms) {
        // Delivers what is already waiting before time moves. Each step of the clock then serves
        // the link first and the windows second, and the Pump at the end collects answers to what
        // the last window events sent.
        Pump();
        testsupport::Clock().Advance(ms, [this] {
            Pump();
            testsupport::PumpEvents(1);
        });
        Pump();
    }
    void ListSlots() {
        // Asks for the listing directly, without going through the page's own controls.
        SendLine("$KSC,,SCRIPT,LST\r\n");
        Run(1);
    }

    bool SendLine(const std::string& line) override {
        // Only records and feeds the line. The answer waits in the simulator until the next Pump.
        sent.push_back(line);
        sim.Feed(line);
        return true;
    }
    void AppendToCommsLog(const std::string& text) override { log += text; }
    snf::SnfReceiverPages& ReceiverPages() override { return pages; }
    std::string GetDownloadFolder() override { return downloadFolder; }

    // The receiver pages need a download host, so these calls are accepted and have no effect.
    bool SendByte(uint8_t) override { return true; }
    void SetLinkDataReadSize(int) override {}
    void SetBinaryDataExpected(bool) override {}
    bool HasUnexpectedData() override { return false; }
    void ClearUnexpectedData() override {}
    void EnableLinkSerialPolling(bool) override {}
    std::string GetFilePrefix() override { return "Default"; }
    void ClosePlayback() override {}
    void OpenDownloadedRecording(const std::string&, uint32_t) override {}
    void ItemsChanged() override {}
    void ItemProgressChanged(size_t) override {}
    void DownloadEnded(size_t, bool) override {}

    sim::SnfReceiverSim sim;
    // Receives a reference to an object still under construction. The members below do not exist
    // yet, so the constructor of pages must not call back into methods that use them, such as
    // SendLine.
    snf::SnfReceiverPages pages{*this};
    // Not owned. The test sets it, and it must be null or point to a live page whenever Pump runs.
    CPageScripts* page = nullptr;
    std::string downloadFolder;
    std::string buffer;
    std::vector<std::string> sent, received;
    std::string log;
};

// Works a running wizard's pages.
class WizardDriver {
public:
    explicit WizardDriver(CScriptWizard& wizard) : w(wizard) {}

    // 0 means that no page is active.
    int Active() const { return w.GetActivePage() ? w.GetActivePage()->TemplateId() : 0; }
    bool Next() { return wizard_test::Next(w); }
    bool Back() { return wizard_test::Back(w); }

    template <typename T>
    T* Get(int templateId, int id) const {
        // Null if the wizard has no such page, so callers can tell a missing page from a wrong
        // value.
        CItemWizardPage* page = w.PageByTemplate(templateId);
        return page ? page->Control<T>(id) : nullptr;
    }
    void Choose(int templateId, int radioBoxId, int choice) {
        if (auto* box = Get<wxRadioBox>(templateId, radioBoxId))
            box->SetSelection(choice);
    }
    bool Click(int templateId, int buttonId) {
        CItemWizardPage* page = w.PageByTemplate(templateId);
        return page && wizard_test::Press(page->Control<wxButton>(buttonId));
    }
    void Select(int templateId, int listId, int row) {
        auto* list = Get<wxListBox>(templateId, listId);
        if (!list)
            return;
        list->SetSelection(row);
        // Selecting a row from code sends no event in wxWidgets, so the one that a user's click
        // would cause is built here. ProcessEvent runs the handlers before it returns.
        wxCommandEvent selected(wxEVT_LISTBOX, listId);
        selected.SetEventObject(list);
        selected.SetInt(row);
        list->GetEventHandler()->ProcessEvent(selected);
    }
    bool Assign(const std::string& name) {
        auto* offered = Get<wxListBox>(ids::IDD_WIZ_ASSIGN_COMMANDS, ids::IDC_WIZ_OFFERED);
        // Looks the command up by its displayed name, ignoring case, so a changed row order does
        // no harm. A name that is not offered gives false and presses nothing.
        const int row = offered ? offered->FindString(wxString::FromUTF8(name)) : wxNOT_FOUND;
        if (row == wxNOT_FOUND)
            return false;
        Select(ids::IDD_WIZ_ASSIGN_COMMANDS, ids::IDC_WIZ_OFFERED, row);
        return Click(ids::IDD_WIZ_ASSIGN_COMMANDS, ids::IDC_WIZ_ASSIGN);
    }
    std::vector<std::string> Assigned() const {
        std::vector<std::string> names;
        if (auto* list = Get<wxListBox>(ids::IDD_WIZ_ASSIGN_COMMANDS, ids::IDC_WIZ_ASSIGNED))
            for (unsigned i = 0; i < list->GetCount(); ++i)
                names.push_back(list->GetString(i).utf8_string());
        return names;
    }
    bool AddTimer(const GoldenTimer& t) {
        const int id = ids::IDD_WIZ_REC_SCHEDULE;
        // The schedule page must exist by now, as its controls are used directly.
        testsupport::SetPickerDate(w.PageByTemplate(id), ids::IDC_WIZ_TIMER_DATE, t.date.Year(), t.date.Month(),
                                   t.date.Day());
        Get<wxTimePickerCtrl>(id, ids::IDC_WIZ_TIMER_TIME)->SetTime(t.time.Hour(), t.time.Minute(), t.time.Second());
        Get<wxTextCtrl>(id, ids::IDC_WIZ_TIMER_HOURS)->ChangeValue(std::to_string(t.hours));
        Get<wxTextCtrl>(id, ids::IDC_WIZ_TIMER_MINUTES)->ChangeValue(std::to_string(t.minutes));
        Get<wxTextCtrl>(id, ids::IDC_WIZ_TIMER_SECONDS)->ChangeValue(std::to_string(t.seconds));
        // Reports on the button press. Whether the timer was taken has to be seen from the page.
        return Click(id, ids::IDC_WIZ_TIMER_ADD);
    }
    void SetLinkRows() {
        auto* page = w.PageOf<CWizLinkSchedulePage>(ids::IDD_WIZ_LINK_SCHEDULE);
        for (size_t n = 0; n < kGoldenLinkRows.size(); ++n) {
            const GoldenLinkRow& r = kGoldenLinkRows[n];
            // Row n of the golden data goes to the n-th time picker, so there must be at least as
            // many pickers as rows. The duration is set as a step through the page, not typed as a
            // time.
            Get<wxTimePickerCtrl>(ids::IDD_WIZ_LINK_SCHEDULE, ids::IDC_WIZ_LINK_TIME[n])
                ->SetTime(r.hour, r.minute, r.second);
            page->SetDurationStep(n, r.step);
        }
    }
    void TypeTarget(const std::array<std::string, 4>& ip, const std::string& mac) {
        auto* page = w.PageOf<CWizTargetPage>(ids::IDD_WIZ_TARGET);
        // The address control has one field for each of the four numbers, so they are filled one
        // by one.
        for (size_t i = 0; i < ip.size(); ++i)
            page->AddressCtrl()->Field(i)->ChangeValue(ip[i]);
        Get<wxTextCtrl>(ids::IDD_WIZ_TARGET, ids::IDC_WIZ_MAC_ADDRESS)->ChangeValue(mac);
    }
    std::string Summary() const {
        auto* box = Get<wxTextCtrl>(ids::IDD_WIZ_CONFIRM_ACTIONS, ids::IDC_WIZ_SCRIPT_SUMMARY);
        // An empty string can also mean that the confirm page or its box was not found.
        return box ? box->GetValue().utf8_string() : std::string();
    }
    std::string Status() const {
        auto* status = Get<wxStaticText>(ids::IDD_WIZ_SEND_PROGRESS, ids::IDC_WIZ_SEND_STATUS);
        return status ? status->GetLabel().utf8_string() : std::string();
    }

    // From the welcome page to the confirm page with the golden file's
    // choices, by way of a Back and a changed choice on the recorder's
    // timer mode page and a timer removed and added again.
    void BuildGoldenScript() {
        // A failed ASSERT leaves only this method, and the calling test runs on. It should check
        // HasFatalFailure before relying on the confirm page.
        ASSERT_EQ(Active(), ids::IDD_WIZ_WELCOME);
        ASSERT_TRUE(Next());
        ASSERT_TRUE(Next());
        ASSERT_EQ(Active(), ids::IDD_WIZ_ASSIGN_COMMANDS);
        ASSERT_TRUE(Assign("Download (No Format)"));
        ASSERT_TRUE(Assign("Query Recorder Free Space"));
        ASSERT_TRUE(Next());
        ASSERT_EQ(Active(), ids::IDD_WIZ_POWER_CONTROL);
        // First the timer mode off, which skips the schedule ...
        Choose(ids::IDD_WIZ_POWER_CONTROL, ids::IDC_WIZ_POWER_CHOICE, 0);
        ASSERT_TRUE(Next());
        ASSERT_EQ(Active(), ids::IDD_WIZ_LINK_POWER);
        // ... then back, and the timers programmed instead.
        ASSERT_TRUE(Back());
        ASSERT_EQ(Active(), ids::IDD_WIZ_POWER_CONTROL);
        // Choice 2 leads to the schedule page, where choice 0 went straight on to the link power
        // page.
        Choose(ids::IDD_WIZ_POWER_CONTROL, ids::IDC_WIZ_POWER_CHOICE, 2);
        ASSERT_TRUE(Next());
        ASSERT_EQ(Active(), ids::IDD_WIZ_REC_SCHEDULE);
        ASSERT_TRUE(AddTimer(kGoldenTimers[1]));
        ASSERT_TRUE(AddTimer(kGoldenTimers[0]));
        // Row 0 is kGoldenTimers[1], which was added first. Removing it and adding it again puts
        // it behind kGoldenTimers[0], so the list ends in golden order.
        Select(ids::IDD_WIZ_REC_SCHEDULE, ids::IDC_WIZ_TIMER_LIST, 0);
        ASSERT_TRUE(Click(ids::IDD_WIZ_REC_SCHEDULE, ids::IDC_WIZ_TIMER_REMOVE));
        ASSERT_TRUE(AddTimer(kGoldenTimers[1]));
        ASSERT_TRUE(Next());
        ASSERT_EQ(Active(), ids::IDD_WIZ_LINK_POWER);
        // The link side follows the same pattern: choice 2 opens the link schedule page.
        Choose(ids::IDD_WIZ_LINK_POWER, ids::IDC_WIZ_LINK_POWER_CHOICE, 2);
        ASSERT_TRUE(Next());
        ASSERT_EQ(Active(), ids::IDD_WIZ_LINK_SCHEDULE);
        SetLinkRows();
        ASSERT_TRUE(Next());
        ASSERT_EQ(Active(), ids::IDD_WIZ_CONFIRM_ACTIONS);
    }

    // Not owned. The wizard must outlive the driver.
    CScriptWizard& w;
};

}  // namespace scripts_test
