#pragma once
// Sending a script into a receiver slot, as the wizard's send page runs it:
// step 1 asks for a slot for the target addresses ("SCRIPT,SAV,,ip,mac"),
// step 2 sends the script once the receiver named its slot, step 3 is the
// receiver's END (success), step 4 a failure. A slot is taken only in step
// 1 and END only in step 2; a step the receiver leaves unanswered for
// kStepTimeoutMs ends in step 4.
#include <string>

#include "platform/Clock.h"
#include "storeforward/scripts/ScriptSlotList.h"
#include "storeforward/scripts/ScriptTokenCollection.h"

namespace scripts {

class ScriptSendHost {
public:
    virtual ~ScriptSendHost() = default;
    // Through the control window, at once.
    virtual bool SendLine(const std::string& line) = 0;
    // The step changed: the page shows its bars, status and buttons.
    virtual void StepChanged(int step) = 0;
};

class ScriptSendHandshake : public platform::TimerHost {
public:
    static constexpr int kStartTimer = 1;
    static constexpr int kStepTimer = 2;
    static constexpr uint32_t kStartMs = 50;
    static constexpr uint32_t kStepTimeoutMs = 10000;

    explicit ScriptSendHandshake(ScriptSendHost& host) : m_host(host) {}
    ~ScriptSendHandshake() override;

    // Step 0; step 1 follows after kStartMs.
    void Start(const CScriptTokenCollection& script, const IPv4Bytes& ip, const MacBytes& mac);
    // Every reply to "SCRIPT,SAV" (the fields after "SAV"). Answers 0.
    int OnScriptReply(const snf::Fields& fields);
    void Stop();

    int Step() const { return m_step; }
    bool Succeeded() const { return m_step == 3; }
    const ScriptSlotInfo& Result() const { return m_result; }
    // The status line of the step.
    std::string StatusText() const;

    void OnTimerTick(int id) override;

private:
    void SetStep(int step);
    void Fail(std::string error);

    ScriptSendHost& m_host;
    int m_step = 0;
    std::string m_script;
    IPv4Bytes m_ip{};
    MacBytes m_mac{};
    ScriptSlotInfo m_result;
    std::string m_error;
};

}  // namespace scripts
