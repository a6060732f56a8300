/*
 * Runs the T2 read as a chain of queries and the T2 write as a queue of lines.
 * OpenTransmitterSettings sends the TX query; each answer then reaches ParseT2Reply, and ReadStep
 * stores it and sends the next query in the order TX, SCR, FRQ and, when the firmware has it,
 * RANGE, until EndRead shows the dialog. WriteTransmitter queues its lines and sends the first,
 * and each answer releases the next. The flag m_reading decides which of the two an answer belongs
 * to, so both entry points set it before they send.
 */
#include "integrations/t2/T2Session.h"

#include "common/TextHelpers.h"
#include "language/ids.h"
#include "platform/Prompt.h"
#include "platform/StringTable.h"

namespace integrations {
namespace {

bool FieldHas(const std::string& line, int16_t index, const char* text) {
    return GetField(line, index).find(text) != std::string::npos;
}

}  // namespace

void T2Session::LogString(uint32_t id) { m_host.AppendToCommsLog(" " + platform::LoadResString(id) + "\r\n"); }

void T2Session::OpenTransmitterSettings() {
    // The view is made once and kept; after a failed creation m_view stays null and the next call
    // tries again.
    if (!m_view) m_view = m_host.CreateTransmitterDialog();
    // Lines of an unfinished write would otherwise go out between the read's queries.
    m_host.ClearTransmitterQueue();
    m_reading = true;
    m_host.SendCommand(t2::kQueryTx, true);
}

// The dialog is not opened after a time-out, and the values read so far stay in m_values.
bool T2Session::OnReplyTimeout() {
    if (!m_reading) return false;
    m_reading = false;
    LogString(ids::IDS_T2_READ_TIMEOUT);
    return true;
}

// The result is 1 only while the chain goes on: a TX answer sends the SCR query and gives 1, while
// a RANGE answer ends the read and gives 0. A hidden dialog ignores answers outside a read, yet
// they still advance the queue. During a read the queue was emptied beforehand, so the release at
// the end has nothing to send.
int T2Session::ParseT2Reply(T2ReplyKind kind, const std::string& line) {
    bool sent = false;
    if (m_view) {
        if (m_reading) {
            ReadStep(kind, line);
            sent = m_reading;
        } else if (m_view->IsDialogVisible()) {
            OnTransmitterReply(kind, line);
        }
    }
    // Whatever the answer was, it frees the line for the next queued write.
    m_host.SendNextTransmitterLine();
    return sent ? 1 : 0;
}

// The kind of the answer picks the step; no position in the chain is stored. The caller has
// checked m_view, which the steps use without a test.
void T2Session::ReadStep(T2ReplyKind kind, const std::string& line) {
    switch (kind) {
        case T2ReplyKind::Tx:
            // Old values go before the first answer is stored, so a refused TX query leaves the
            // power at -1, neither radio chosen.
            Reset();
            if (t2::IsRefusal(line))
                LogString(ids::IDS_T2_TX_REFUSED);
            else
                m_values.powerRadio = FieldHas(line, 4, "HI") ? 0 : 1;
            m_host.SendCommand(t2::kQueryScr, true);
            break;
        case T2ReplyKind::Scr:
            // A transmitter without a scrambler refuses the query.
            m_values.scramblerEnabled = !t2::IsRefusal(line);
            // After a refusal the radio keeps the -1 that Reset gave it in the TX step.
            if (m_values.scramblerEnabled) m_values.scramblerRadio = FieldHas(line, 3, "ON") ? 0 : 1;
            m_view->RefreshControls();
            m_host.SendCommand(t2::kQueryFrq, true);
            break;
        case T2ReplyKind::Frq: {
            ApplyFrequencyFields(line);
            // The firmware version decides whether the range query is sent at all; without it the
            // default limits apply and the read ends here.
            const std::optional<t2::T2Firmware> firmware = t2::ParseFirmware(m_host.FirmwareVersionText());
            if (!firmware) {
                LogString(ids::IDS_T2_VERSION_UNREADABLE);
                EndRead(true);
            } else if (t2::FirmwareHasRange(*firmware)) {
                m_host.SendCommand(t2::kQueryRange, true);
            } else {
                EndRead(true);
            }
            break;
        }
        case T2ReplyKind::Range:
            if (t2::IsRefusal(line)) {
                LogString(ids::IDS_T2_RANGE_REFUSED);
                EndRead(true);
                break;
            }
            // Each limit falls back on its own: a lower field of 400000000 with an unreadable
            // upper one becomes SetRange(400000000, -1), which keeps the lower limit and takes the
            // default upper one.
            SetRange(t2::HzField(line, 3).value_or(-1), t2::HzField(line, 4).value_or(-1));
            EndRead(false);
            break;
    }
}

void T2Session::EndRead(bool defaultLimits) {
    if (defaultLimits) SetRange(-1, -1);
    m_reading = false;
    m_view->ShowDialog();
}

// The two fields are independent, and an unreadable one leaves its former value. A second field of
// 12500 is stored as 12.5.
void T2Session::ApplyFrequencyFields(const std::string& line) {
    if (const std::optional<int64_t> hz = t2::HzField(line, 3)) m_values.frequencyText = t2::FormatMegahertz(*hz);
    if (const std::optional<int64_t> v = t2::HzField(line, 4)) m_values.secondValue = static_cast<double>(*v) / 1000.0;
    m_view->RefreshControls();
}

// Handles answers outside a read, normally those to written lines. It sends nothing itself;
// ParseT2Reply releases the next line afterwards.
void T2Session::OnTransmitterReply(T2ReplyKind kind, const std::string& line) {
    switch (kind) {
        case T2ReplyKind::Tx:
            if (t2::IsRefusal(line))
                LogString(ids::IDS_T2_TX_REFUSED);
            else
                m_values.powerRadio = FieldHas(line, 4, "HI") ? 0 : 1;
            break;
        case T2ReplyKind::Scr:
            m_values.scramblerRadio = FieldHas(line, 3, "ON") ? 0 : 1;
            break;
        case T2ReplyKind::Frq:
            if (!GetField(line, 3).empty() && FieldHas(line, 1, "NAK")) {
                if (const std::optional<int64_t> v = t2::HzField(line, 4))
                    m_values.secondValue = static_cast<double>(*v) / 1000.0;
                RefuseFrequency();
            } else {
                ApplyFrequencyFields(line);
            }
            break;
        case T2ReplyKind::Range:
            break;
    }
}

void T2Session::RefuseFrequency() {
    const std::string caption = m_view ? m_view->Title() : std::string();
    platform::ShowMessage(platform::LoadResString(ids::IDS_T2_FREQUENCY_REFUSED), caption, platform::MB_ICONEXCLAMATION);
    // Serves both the local range check and the transmitter's own refusal. The refresh rewrites
    // all controls, and the user's radio choices survive it after a failed check because
    // WriteTransmitter took them into m_values first.
    m_values.frequencyText.clear();
    if (m_view) {
        m_view->RefreshControls();
        m_view->FocusFrequency();
    }
}

bool T2Session::WriteTransmitter() {
    if (m_view) m_view->TakeControls();
    m_host.ClearTransmitterQueue();
    // A read that stalled must not take the write's answers for its own steps.
    m_reading = false;
    // The check comes after the queue was cleared and before anything is queued, so a refused
    // frequency leaves nothing to send.
    if (!IsFrequencyInRange(m_values.frequencyText)) {
        RefuseFrequency();
        return false;
    }
    // The optional has a value here, since IsFrequencyInRange parsed the same text and returns
    // false when that fails.
    const int64_t hz = *t2::ParseMegahertz(m_values.frequencyText);
    m_host.QueueTransmitterLine(t2::TxLine(m_values.powerRadio == 0));
    m_host.QueueTransmitterLine(t2::FrqLine(hz));
    if (m_values.scramblerEnabled) m_host.QueueTransmitterLine(t2::ScrLine(m_values.scramblerRadio == 0));
    // Only the first line goes out now. With a scrambler there are three lines, and the second and
    // third each wait for an answer to come through ParseT2Reply.
    m_host.SendNextTransmitterLine();
    return true;
}

// Leaves scramblerEnabled alone; the SCR step of a read sets it.
void T2Session::Reset() {
    m_values.lowerHz = t2::kDefaultLowerHz;
    m_values.upperHz = t2::kDefaultUpperHz;
    m_values.powerRadio = -1;
    m_values.scramblerRadio = -1;
    m_values.secondValue = 0;
    m_values.frequencyText.clear();
    if (m_view) m_view->RefreshControls();
}

void T2Session::SetRange(int64_t lowerHz, int64_t upperHz) {
    const int64_t lower = lowerHz == -1 ? t2::kDefaultLowerHz : lowerHz;
    const int64_t upper = upperHz == -1 ? t2::kDefaultUpperHz : upperHz;
    // Compared after the defaults are filled in, so one reported limit that contradicts the
    // other's default also brings back both defaults. Equal limits are accepted.
    if (lower > upper) {
        LogString(ids::IDS_T2_RANGE_REVERSED);
        m_values.lowerHz = t2::kDefaultLowerHz;
        m_values.upperHz = t2::kDefaultUpperHz;
        return;
    }
    m_values.lowerHz = lower;
    m_values.upperHz = upper;
}

// Both limits are inclusive, and text that does not parse counts as out of range.
bool T2Session::IsFrequencyInRange(const std::string& mhz) const {
    const std::optional<int64_t> hz = t2::ParseMegahertz(mhz);
    return hz && *hz >= m_values.lowerHz && *hz <= m_values.upperHz;
}

}  // namespace integrations
