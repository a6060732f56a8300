#pragma once
// Window tests of the PX1 frame: the real window against the simulated
// unit, with a stand-in main window that sends the window's lines to the
// unit and hands the unit's lines back to the window's parser, and helpers
// that act on the controls as a technician would.
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/datectrl.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>
#include <wx/timectrl.h>

#include <string>
#include <vector>

#include "integrations/IntegrationServices.h"
#include "language/ids.h"
#include "storeforward/px1/PX1Dlg.h"
#include "tests/integrations/qseries/QSeriesSimLink.h"
#include "tests/sim/px1/PX1Sim.h"
#include "tests/support/WxControlActions.h"
#include "tests/support/WxTestApp.h"

namespace px1_test {

using qseries_test::SimLink;

// What the main window does for the PX1 window, on the simulated link.
class StandInMainWindow : public integrations::IntegrationServices {
public:
    explicit StandInMainWindow(SimLink& link) : m_link(link) {}
    // Reports success for each line, whatever the unit does with it; a request for the reply timer
    // is only counted, and no timer is started here.
    bool SendCommand(const std::string& line, bool armReplyTimer) override {
        if (armReplyTimer) ++replyTimerRequests;
        raw.push_back(line);
        m_link.Send(line);
        return true;
    }
    void ResumePolling() override { ++m_link.resumePollingCalls; }
    bool IsBusy() const override { return false; }
    void AppendToCommsLog(const std::string& utf8) override { m_link.commsLog += utf8; }
    void LogStringId(int id) override { m_link.LogStringId(id); }
    void SetReplyEchoSuppressed(bool) override {}
    // One shared bit is enough to refuse: with refusedRights at 2, a mask of 6 is refused and a
    // mask of 4 is allowed. The default of 0 refuses nothing.
    bool IsActionAllowed(uint32_t mask) const override { return (mask & refusedRights) == 0; }

    int replyTimerRequests = 0;
    uint32_t refusedRights = 0;
    // Every line as the window handed it over, line end included.
    std::vector<std::string> raw;

private:
    SimLink& m_link;
};

class WindowRig {
public:
    explicit WindowRig(sim::PX1SimConfig config = {})
        : unit(std::move(config)), link(unit), main(link), dlg(new CPX1Dlg(main, nullptr, [this] { ++reconnects; })) {
        testsupport::PumpEvents();
    }
    ~WindowRig() {
        dlg->Destroy();
        testsupport::PumpEvents();
    }
    // A copy would share dlg and destroy the window twice, and the window's callback would still
    // point at the first rig.
    WindowRig(const WindowRig&) = delete;
    WindowRig& operator=(const WindowRig&) = delete;

    // Repeats until a round hands over nothing, because parsing a reply can make the window send
    // another line. Rounds of 3, 1 and 0 return 4.
    int Deliver() {
        int handed = 0;
        for (int n; (n = link.Deliver([this](const std::string& line) { return dlg->ParseReply(line); })) > 0;)
            handed += n;
        return handed;
    }
    // Ends when pred holds or the limit in real seconds runs out; the second function tells the
    // driver whether a round delivered anything.
    bool Drive(const std::function<bool()>& pred, int realSeconds = 30) {
        return testsupport::DriveUntil(pred, [this] { return Deliver() > 0; }, realSeconds);
    }
    bool DriveToEnd() {
        return Drive([this] { return !dlg->IsQueueBusy(); });
    }
    // An idle queue is not enough: the window must also be showing before a test acts on its
    // controls.
    bool ReadAndWait() {
        dlg->ReadDevice();
        return Drive([this] { return !dlg->IsQueueBusy() && dlg->IsShown(); });
    }

    // Gives null when the id is absent or belongs to another control class, so the helpers below
    // need an id of the class they ask for.
    template <class T>
    T* Ctrl(int id) const {
        return wxDynamicCast(dlg->FindWindow(id), T);
    }
    wxCheckBox* Check(int id) const { return Ctrl<wxCheckBox>(id); }
    wxTextCtrl* Edit(int id) const { return Ctrl<wxTextCtrl>(id); }
    std::string Text(int id) const { return std::string(Edit(id)->GetValue().utf8_str()); }
    bool Enabled(int id) const { return dlg->FindWindow(id)->IsEnabled(); }

    // As a click would do it.
    void SetCheck(int id, bool on) { testsupport::ClickCheckBox(dlg, id, on); }
    // SetValue raises the text event as typing would, so the window's handlers run.
    void Type(int id, const std::string& text) { Edit(id)->SetValue(wxString::FromUTF8(text)); }
    void Press(int id) { testsupport::PressButton(dlg, id); }
    void Menu(int id) { testsupport::ChooseMenu(dlg, id); }
    void Spin(int row, int position) { testsupport::SpinTo(dlg, ids::IDC_PX1_TIMER_SPIN[row], position); }
    void SetDate(int row, int y, int m, int d) { testsupport::SetPickerDate(dlg, ids::IDC_PX1_TIMER_DATE[row], y, m, d); }
    void SetTime(int row, int h, int m) { Ctrl<wxTimePickerCtrl>(ids::IDC_PX1_TIMER_TIME[row])->SetTime(h, m, 0); }
    // SetSelection raises no choice event, so only code that later reads the control sees the new
    // item.
    void SetRepeat(int row, int item) { Ctrl<wxChoice>(ids::IDC_PX1_TIMER_REPEAT[row])->SetSelection(item); }
    // A timer row as a technician sets it.
    void SetTimer(int row, int y, int mo, int d, int h, int mi, int interval, int repeatItem) {
        SetDate(row, y, mo, d);
        SetTime(row, h, mi);
        Spin(row, interval);
        SetRepeat(row, repeatItem);
    }

    // Every value the window shows, as text, and the advanced values.
    std::vector<std::string> Snapshot() const {
        // Two snapshots can be compared whole to show that nothing else changed. The order is
        // fixed and each entry carries its control id, row or slot, so a difference names its
        // place.
        std::vector<std::string> out;
        const auto check = [&](int id) { out.push_back(std::to_string(id) + "=" + (Check(id)->GetValue() ? "1" : "0")); };
        for (int id : {ids::IDC_PX1_GEN_UPLOAD, ids::IDC_PX1_GEN_RECORD, ids::IDC_PX1_GEN_NOTIFY, ids::IDC_PX1_MOV_UPLOAD,
                       ids::IDC_PX1_MOV_RECORD, ids::IDC_PX1_MOV_NOTIFY})
            check(id);
        for (int t = 0; t < 2; ++t)
            for (int id : {ids::IDC_PX1_TGR_UPLOAD[t], ids::IDC_PX1_TGR_RECORD[t], ids::IDC_PX1_TGR_NOTIFY[t]}) check(id);
        for (int r = 0; r < 5; ++r) {
            for (int id : {ids::IDC_PX1_TIMER_UPLOAD[r], ids::IDC_PX1_TIMER_RECORD[r], ids::IDC_PX1_TIMER_NOTIFY[r]})
                check(id);
            const wxDateTime d = Ctrl<wxDatePickerCtrl>(ids::IDC_PX1_TIMER_DATE[r])->GetValue();
            out.push_back("date" + std::to_string(r) + "=" + std::string(d.FormatISODate().utf8_str()));
            int h = 0, m = 0, s = 0;
            Ctrl<wxTimePickerCtrl>(ids::IDC_PX1_TIMER_TIME[r])->GetTime(&h, &m, &s);
            // Time is kept as seconds of the day: 21:00:00 gives 75600.
            out.push_back("time" + std::to_string(r) + "=" + std::to_string(h * 3600 + m * 60 + s));
            out.push_back("spin" + std::to_string(r) + "=" +
                          std::to_string(Ctrl<wxSpinButton>(ids::IDC_PX1_TIMER_SPIN[r])->GetValue()));
            out.push_back("label" + std::to_string(r) + "=" + Text(ids::IDC_PX1_TIMER_LABEL[r]));
            out.push_back("repeat" + std::to_string(r) + "=" +
                          std::to_string(Ctrl<wxChoice>(ids::IDC_PX1_TIMER_REPEAT[r])->GetSelection()));
        }
        out.push_back("motion=" + Text(ids::IDC_PX1_MOTION));
        out.push_back("voltage=" + Text(ids::IDC_PX1_VOLTAGE));
        // These come from the session because the main window has no controls for them. The slots
        // are written unmasked, passwords included.
        const px1::PX1AdvancedValues& adv = dlg->Session().AdvancedValues();
        for (size_t i = 0; i < adv.size(); ++i) out.push_back("slot" + std::to_string(i) + "=" + adv[i]);
        return out;
    }

    sim::PX1Sim unit;
    SimLink link;
    StandInMainWindow main;
    // A plain pointer, because wxWidgets deletes the window after Destroy; the rig must not delete
    // it itself.
    CPX1Dlg* dlg;
    int reconnects = 0;
};

}  // namespace px1_test
