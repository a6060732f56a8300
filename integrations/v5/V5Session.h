#pragma once
// The V5 switch's two settings dialogs, switching mode and key fob with its
// pairing code: a read or a write runs its lines through the line queue
// (3000 ms reply time-out, five sends of a line at most, a progress window
// with Cancel); the acknowledgements carry the device's values back. A read
// ends with the dialog shown and the device's values chosen; a write keeps
// the user's choice. The dialog shows the values and hands the user's
// choices back (V5View).
#include <cstdint>
#include <string>
#include <vector>

#include "integrations/IntegrationServices.h"
#include "integrations/LineQueueRunner.h"
#include "integrations/v5/V5Dialect.h"

namespace integrations {

enum class V5Settings { Switching, Fob };

struct V5Values {
    int chosen = 0;   // the dialog's radio: the switching mode or the fob mode
    int device = 0;   // the device's mode as a radio, shown by the mode icons
    int32_t pairShown = 0;          // the fob's pairing code as the switch reported it
    std::string newPairCode = "0";  // the code to pair with, as typed
};

class V5View {
public:
    virtual ~V5View() = default;
    virtual void TakeControls() = 0;
    virtual void RefreshControls() = 0;
    // After a read: the dialog shows the device's values.
    virtual void ShowDialog() = 0;
    virtual void ShowProgress(int textStringId, int total) = 0;
    virtual void SetProgressPos(int pos) = 0;
    virtual void HideProgress() = 0;
    virtual bool IsProgressCancelled() = 0;
    virtual void ClearProgressCancelled() = 0;
};

class V5Session : private LineQueueHost {
public:
    static constexpr int kReplyTimerId = 1;
    static constexpr uint32_t kReplyTimeoutMs = 3000;
    static constexpr int kMaxSends = 5;
    enum State { Reading = 0, Writing = 2 };

    V5Session(V5Settings which, IntegrationServices& services);

    void SetView(V5View* view) { m_view = view; }
    V5Settings Which() const { return m_which; }

    void ReadDevice();
    // Apply: false when nothing was started (a run already goes on, or the
    // pairing code is not a number from 0 to 2147483647).
    bool OnApply();
    // An acknowledgement or refusal of this dialog's keyword(s). True when
    // it carried this dialog's setting.
    bool ParseReply(const std::string& line);
    // Cancel, close, hide and the integration base's stop: the run ends.
    void StopActivity();
    void OnShowWindow(bool shown);

    V5Values& Values() { return m_values; }
    const V5Values& Values() const { return m_values; }
    State RunState() const { return m_state; }
    bool IsRunning() const { return m_queue.IsRunning(); }
    const LineQueueRunner& Queue() const { return m_queue; }

private:
    void Start(State state, std::vector<std::string> lines);
    void TakeControls();
    void Refresh();

    void SendQueuedLine(const std::string& line) override;
    void LogStringId(int id) override;
    bool IsCancelRequested() override;
    void ClearCancelRequest() override;
    void OnQueueProgress(int done, int total) override;
    void OnQueueFinished(bool cancelled) override;

    V5Settings m_which;
    IntegrationServices& m_services;
    V5View* m_view = nullptr;
    LineQueueRunner m_queue;
    V5Values m_values;
    State m_state = Reading;
};

}  // namespace integrations
