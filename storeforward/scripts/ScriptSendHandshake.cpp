/*
 * Runs the sending of one script as a state machine fed by timer ticks and receiver replies. Start
 * keeps the encoded script and the addresses and arms the start timer, whose tick enters step 1.
 * SetStep sends the line of a step and arms the answer timer, while refused sends, error replies
 * and timeouts all end in Fail. The host must stay valid while the exchange runs, as it sends the
 * lines and hears of the steps.
 */
#include "storeforward/scripts/ScriptSendHandshake.h"

namespace scripts {

// The clock was given this object as timer host, so both timers must be gone before it is.
ScriptSendHandshake::~ScriptSendHandshake() { Stop(); }

void ScriptSendHandshake::Start(const CScriptTokenCollection& script, const IPv4Bytes& ip, const MacBytes& mac) {
    Stop();
    m_script = script.Encode();
    m_ip = ip;
    m_mac = mac;
    m_result = {};
    m_error.clear();
    m_step = 0;
    m_host.StepChanged(0);
    platform::GetClock().SetTimer(this, kStartTimer, kStartMs);
}

void ScriptSendHandshake::Stop() {
    platform::GetClock().KillTimer(this, kStartTimer);
    platform::GetClock().KillTimer(this, kStepTimer);
}

int ScriptSendHandshake::OnScriptReply(const snf::Fields& fields) {
    if (fields.empty())
        return 0;
    int slot = 0;
    // A number is the slot the receiver chose. Outside step 1 it is ignored, so a repeated reply
    // does not send the script twice.
    if (ParseInt(slot, fields[0])) {
        if (m_step != 1)
            return 0;
        m_result.slot = slot;
        m_result.state = snf::ScriptExecState::NotExecuted;
        // The requested addresses stand in for those a short reply leaves out.
        m_result.ip = m_ip;
        m_result.mac = m_mac;
        if (fields.size() > 1)
            ParseIPv4(fields[1], m_result.ip);
        if (fields.size() > 2)
            ParseMAC(fields[2], m_result.mac);
        SetStep(2);
    } else if (fields[0] == "END") {
        if (m_step == 2)
            SetStep(3);
    } else if (m_step == 1 || m_step == 2) {
        if (fields[0] == "SCRIPT_ERROR")
            Fail("Receiver failed to process script.");
        else if (fields[0] == "TIMEOUT_ERROR")
            Fail("Receiver timed out waiting for script.");
    }
    return 0;
}

void ScriptSendHandshake::SetStep(int step) {
    m_step = step;
    // The previous step's timer goes first, so it cannot time out the new step.
    platform::GetClock().KillTimer(this, kStepTimer);
    bool sent = true;
    if (step == 1)
        sent = m_host.SendLine(snf::SnfScriptSaveLine(m_ip, m_mac));
    else if (step == 2)
        sent = m_host.SendLine(m_script + "\r\n");
    // Fail reports step 4 itself; returning here keeps the failed step from being reported after
    // it.
    if (!sent) {
        Fail("The script could not be sent.");
        return;
    }
    if (step == 1 || step == 2)
        platform::GetClock().SetTimer(this, kStepTimer, kStepTimeoutMs);
    m_host.StepChanged(step);
}

void ScriptSendHandshake::Fail(std::string error) {
    m_error = std::move(error);
    // Error and step are set before StepChanged, so a host that asks for StatusText inside that
    // call gets the error.
    m_step = 4;
    Stop();
    m_host.StepChanged(4);
}

std::string ScriptSendHandshake::StatusText() const {
    switch (m_step) {
        case 1: return "Initiating script send...";
        case 2: return "Sending script data...";
        case 3: return "Done!";
        case 4: return m_error;
        default: return {};
    }
}

void ScriptSendHandshake::OnTimerTick(int id) {
    // Each timer acts once per arming, and a tick that no longer suits the step is ignored.
    platform::GetClock().KillTimer(this, id);
    if (id == kStartTimer && m_step == 0)
        SetStep(1);
    else if (id == kStepTimer && (m_step == 1 || m_step == 2))
        Fail("The receiver did not answer.");
}

}  // namespace scripts
