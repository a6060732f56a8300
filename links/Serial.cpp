/*
 * Passes each operation to the attached link and answers for it when there is none, with 0 for
 * reads and writes. Attach takes only an open link, and Close lets go of it whatever the transport
 * returns, so the next use needs a new Attach.
 */
#include "links/Serial.h"

#include "language/ids.h"
#include "platform/Clock.h"
#include "platform/StringTable.h"

CSerial::~CSerial() {
    if (m_link && m_link->IsOpen()) m_link->Close(0);
}

int CSerial::Attach(std::unique_ptr<CSerialBase> link) {
    // Tested before the current link is closed, so a refused link leaves the current one attached.
    if (!link || !link->IsOpen()) return LinkErrorInvalidHandle;
    if (m_link) Close(0);
    m_link = std::move(link);
    return 0;
}

int CSerial::Close(int afterFailure) {
    if (!m_link) return LinkErrorInvalidHandle;
    const int result = m_link->Close(afterFailure);
    m_link.reset();
    return result;
}

int CSerial::IsOpen() const { return m_link ? m_link->IsOpen() : 0; }

int CSerial::Write(const void* data, int length) { return m_link ? m_link->Write(data, length) : 0; }

int CSerial::WritePaced(const void* data, unsigned length) {
    if (!m_link) return 0;
    const auto* bytes = static_cast<const unsigned char*>(data);
    int written = 0;
    for (unsigned i = 0; i < length; ++i) {
        if (m_link->Write(bytes + i, 1) == 0) break;
        ++written;
        // The pause follows the last byte too and holds up the caller: 100 bytes take at least 1.4
        // seconds.
        platform::SleepMs(kPacedWriteGapMs);
    }
    return written;
}

int CSerial::Read(void* buffer, unsigned maxLength) { return m_link ? m_link->Read(buffer, maxLength) : 0; }

int CSerial::ReadChannel(int channel, void* buffer, unsigned maxLength) {
    return m_link ? m_link->ReadChannel(channel, buffer, maxLength) : 0;
}

int CSerial::SetBaud(unsigned baud) { return m_link ? m_link->SetBaud(baud) : 0; }

int CSerial::SetNotifyMask(int mask) { return m_link ? m_link->SetNotifyMask(mask) : 0; }

int CSerial::IsHighSpeed() const { return m_link ? m_link->IsHighSpeed() : 0; }

int CSerial::GetBaud(int* out) const {
    if (m_link) return m_link->GetBaud(out);
    // Gives the caller a defined value even without a link.
    if (out != nullptr) *out = 0;
    return 0;
}

void CSerial::Purge() {
    if (m_link) m_link->Purge();
}

std::string CSerial::GetDescription() {
    return m_link ? m_link->GetDescription() : platform::LoadResString(ids::IDS_NO_LINK_DESCRIPTION);
}
