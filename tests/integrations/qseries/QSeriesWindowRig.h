#pragma once
// Window tests of the Q-series frames: the real window against the
// simulated unit, with a stand-in main window that sends the window's lines
// to the unit and hands the unit's lines back to the window's parser, and
// helpers that act on the controls as a technician would.
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/datectrl.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/slider.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>
#include <wx/timectrl.h>

#include <memory>
#include <string>
#include <vector>

#include "integrations/IntegrationServices.h"
#include "integrations/qseries/Q1Dlg.h"
#include "integrations/qseries/Q2Dlg.h"
#include "language/ids.h"
#include "tests/integrations/qseries/QSeriesSimLink.h"
#include "tests/sim/qseries/QSeriesSim.h"
#include "tests/support/WxControlActions.h"
#include "tests/support/WxTestApp.h"

namespace qseries_test {

// What the main window does for an integration window, on the simulated link.
class StandInMainWindow : public integrations::IntegrationServices {
public:
    explicit StandInMainWindow(SimLink& link) : m_link(link) {}
    bool SendCommand(const std::string& line, bool armReplyTimer) override {
        // Counted before the line is checked, so a refused line that asked for the reply timer
        // counts too.
        if (armReplyTimer) ++replyTimerRequests;
        // The main window refuses a line with a line end or NUL inside.
        const size_t end = line.find_first_of(std::string("\r\n\0", 3));
        // The first CR, LF or NUL must be the CR of a closing CR LF: "AB\r\n" has size 4 and a
        // match at 2, so it passes, while "AB\n" matches at 2 but needs 1. The size test must come
        // first, because for a single ordinary character size() - 2 wraps round to npos, equals
        // the failed search, and compare would throw.
        if (line.size() < 2 || end != line.size() - 2 || line.compare(end, 2, "\r\n") != 0) {
            refused.push_back(line);
            return false;
        }
        m_link.Send(line);
        return true;
    }
    void ResumePolling() override { ++m_link.resumePollingCalls; }
    bool IsBusy() const override { return m_link.busy; }
    void AppendToCommsLog(const std::string& utf8) override { m_link.commsLog += utf8; }
    void LogStringId(int id) override { m_link.LogStringId(id); }
    void SetReplyEchoSuppressed(bool on) override { m_link.echoSuppressed = on; }
    bool IsActionAllowed(uint32_t) const override { return true; }

    int replyTimerRequests = 0;
    // Whole lines as the window gave them, line ends included; none of them reached the unit.
    std::vector<std::string> refused;

private:
    SimLink& m_link;
};

class WindowRig {
public:
    // The q2 argument overrides the flag in config, so the unit's model agrees with the window
    // class created below.
    WindowRig(bool q2, sim::QSeriesSimConfig config)
        : unit(Configured(q2, std::move(config)), [] { return testsupport::Clock().NowMs(); }),
          link(unit),
          main(link) {
        if (q2) dlg = new CQ2Dlg(main, nullptr);
        else dlg = new CQ1Dlg(main, nullptr);
        testsupport::PumpEvents();
    }
    ~WindowRig() {
        // Destroying a frame only schedules its deletion, so events are pumped here, while main,
        // link and unit still exist for the window to use.
        dlg->Destroy();
        testsupport::PumpEvents();
    }

    static sim::QSeriesSimConfig Configured(bool q2, sim::QSeriesSimConfig c) {
        c.q2 = q2;
        return c;
    }

    // Returns the number of lines parsed, leaving out the "$V2," ones; a zero from ParseReply is
    // counted in link.pollingResumed.
    int Deliver() {
        return link.Deliver([this](const std::string& line) { return dlg->ParseReply(line); });
    }
    bool Drive(const std::function<bool()>& pred, int realSeconds = 30) {
        return testsupport::DriveUntil(pred, [this] { return Deliver() > 0; }, realSeconds);
    }
    // Both conditions are needed: the sequence has ended and the window is visible. The result is
    // that of Drive, so check it before reading the controls.
    bool ReadAndWait() {
        dlg->ReadDevice();
        return Drive([this] { return !dlg->Session().IsSequenceActive() && dlg->IsShown(); });
    }

    template <class T>
    T* Ctrl(int id) const {
        // Gives null if the window has no such id or the control is of another class. The helpers
        // below use the result unchecked, so pass only ids that this model's window has.
        return wxDynamicCast(dlg->FindWindow(id), T);
    }
    wxCheckBox* Check(int id) const { return Ctrl<wxCheckBox>(id); }
    wxTextCtrl* Edit(int id) const { return Ctrl<wxTextCtrl>(id); }
    std::string Text(int id) const { return std::string(Edit(id)->GetValue().utf8_str()); }
    bool Enabled(int id) const { return dlg->FindWindow(id)->IsEnabled(); }

    // As a click would do it.
    void SetCheck(int id, bool on) { testsupport::ClickCheckBox(dlg, id, on); }
    // SetValue raises the text event as typing does, where ChangeValue would not.
    void Type(int id, const std::string& text) { Edit(id)->SetValue(wxString::FromUTF8(text)); }
    void Press(int id) { testsupport::PressButton(dlg, id); }
    void Menu(int id) { testsupport::ChooseMenu(dlg, id); }
    bool MenuChecked(int id) const { return dlg->GetMenuBar()->IsChecked(id); }
    void Spin(int row, int position) { testsupport::SpinTo(dlg, ids::IDC_Q_TIMER_SPIN[row], position); }
    void SetDate(int row, int y, int m, int d) { testsupport::SetPickerDate(dlg, ids::IDC_Q_TIMER_DATE[row], y, m, d); }
    void SetTime(int row, int h, int m) { Ctrl<wxTimePickerCtrl>(ids::IDC_Q_TIMER_TIME[row])->SetTime(h, m, 0); }
    // SetSelection raises no choice event, so a handler for that event does not run.
    void SetPeriod(int row, int item) { Ctrl<wxChoice>(ids::IDC_Q_TIMER_PERIOD[row])->SetSelection(item); }

    // Every value the window shows, as text, for comparing the window with itself.
    std::vector<std::string> Snapshot(bool q2) const {
        // Entries come in a fixed order, so two snapshots taken with the same q2 compare directly.
        // The flag must match the window, since it adds the OUT2 boxes, the fifth timer row and
        // the trigger name.
        std::vector<std::string> out;
        const auto check = [&](int id) { out.push_back(std::to_string(id) + "=" + (Check(id)->GetValue() ? "1" : "0")); };
        const auto text = [&](int id) { out.push_back(std::to_string(id) + "=" + Text(id)); };
        for (int id : {ids::IDC_Q_PERM_A, ids::IDC_Q_PERM_OUT1, ids::IDC_Q_PERM_C}) check(id);
        if (q2) check(ids::IDC_Q_PERM_OUT2);
        for (int r = 0; r < (q2 ? 5 : 4); ++r) {
            const wxDateTime d = Ctrl<wxDatePickerCtrl>(ids::IDC_Q_TIMER_DATE[r])->GetValue();
            out.push_back("date" + std::to_string(r) + "=" + std::string(d.FormatISODate().utf8_str()));
            int h = 0, m = 0, s = 0;
            Ctrl<wxTimePickerCtrl>(ids::IDC_Q_TIMER_TIME[r])->GetTime(&h, &m, &s);
            // Seconds since midnight: 07:30:00 gives 7 * 3600 + 30 * 60 = 27000.
            out.push_back("time" + std::to_string(r) + "=" + std::to_string(h * 3600 + m * 60 + s));
            out.push_back("spin" + std::to_string(r) + "=" +
                          std::to_string(Ctrl<wxSpinButton>(ids::IDC_Q_TIMER_SPIN[r])->GetValue()));
            text(ids::IDC_Q_TIMER_LABEL[r]);
            out.push_back("period" + std::to_string(r) + "=" +
                          std::to_string(Ctrl<wxChoice>(ids::IDC_Q_TIMER_PERIOD[r])->GetSelection()));
            for (int id : {ids::IDC_Q_TIMER_A[r], ids::IDC_Q_TIMER_OUT1[r], ids::IDC_Q_TIMER_C[r]}) check(id);
            if (q2) check(ids::IDC_Q_TIMER_OUT2[r]);
        }
        for (int id : {ids::IDC_Q_MOV_PLAIN_USE, ids::IDC_Q_MOV_CALL_USE, ids::IDC_Q_MOV_A, ids::IDC_Q_MOV_OUT1,
                       ids::IDC_Q_MOV_C, ids::IDC_Q_TRG_PLAIN_USE, ids::IDC_Q_TRG_CALL_USE, ids::IDC_Q_TRG_A,
                       ids::IDC_Q_TRG_OUT1, ids::IDC_Q_TRG_C})
            check(id);
        if (q2)
            for (int id : {ids::IDC_Q_MOV_OUT2, ids::IDC_Q_TRG_OUT2}) check(id);
        for (int id : {ids::IDC_Q_MOV_PLAIN, ids::IDC_Q_MOV_CALL, ids::IDC_Q_TRG_PLAIN, ids::IDC_Q_TRG_CALL,
                       ids::IDC_Q_SHOCK, ids::IDC_Q_VOLTAGE})
            text(id);
        if (q2) text(ids::IDC_Q_TRG_NAME);
        out.push_back("shockSlider=" + std::to_string(Ctrl<wxSlider>(ids::IDC_Q_SHOCK_SLIDER)->GetValue()));
        out.push_back("voltageSlider=" + std::to_string(Ctrl<wxSlider>(ids::IDC_Q_VOLTAGE_SLIDER)->GetValue()));
        for (int id : {ids::ID_Q_MIC_EXT, ids::ID_Q_MIC_INT, ids::ID_Q_MIC_BOTH})
            out.push_back("mic" + std::to_string(id) + "=" + (MenuChecked(id) ? "1" : "0"));
        return out;
    }

    // The unit's lines sent, without the probe.
    std::vector<std::string> UnitLinesSent() const {
        std::vector<std::string> out;
        // Keeps sending order and repeats; the lines have already lost their CR LF.
        for (const std::string& line : link.Sent())
            if (line.rfind("$KQC", 0) == 0) out.push_back(line);
        return out;
    }

    // Declaration order matters: link refers to unit and main refers to link, so each is built
    // after what it uses and destroyed before it.
    sim::QSeriesSim unit;
    SimLink link;
    StandInMainWindow main;
    // Not a smart pointer, because the toolkit deletes the frame after Destroy.
    CQSeriesDlg* dlg = nullptr;
};

}  // namespace qseries_test
