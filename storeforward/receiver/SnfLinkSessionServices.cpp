/*
 * Serves the downloads page from the link session's settings and link, and from hooks of the main
 * window. The two data-link settings take effect only on a CSerialQuickUSBDual link, and the
 * player calls only when their hook is set; otherwise they do nothing.
 */
#include "storeforward/receiver/SnfLinkSessionServices.h"

#include "links/SerialQuickUSBDual.h"
#include "recorder/app/LinkSession.h"
#include "recorder/app/SettingsKeyTable.h"

namespace snf {

namespace {

// Null for any other kind of link. The link is looked up on every call, so no pointer is kept
// across a change of link.
CSerialQuickUSBDual* DualLink(recorder::LinkSession& link) {
    return dynamic_cast<CSerialQuickUSBDual*>(link.Link().GetLink());
}

}  // namespace

bool SnfLinkSessionServices::SendByte(uint8_t byte) { return m_link.SendByte(static_cast<char>(byte)); }

void SnfLinkSessionServices::SetLinkDataReadSize(int bytes) {
    if (CSerialQuickUSBDual* dual = DualLink(m_link)) dual->SetDataReadSize(bytes);
}

void SnfLinkSessionServices::EnableLinkSerialPolling(bool on) {
    if (CSerialQuickUSBDual* dual = DualLink(m_link)) dual->EnableSerialPolling(on ? 1 : 0);
}

std::string SnfLinkSessionServices::GetDownloadFolder() { return m_link.Settings().downloadFolder; }

std::string SnfLinkSessionServices::GetFilePrefix() {
    return recorder::SafeFilePrefix(m_hooks.filePrefix ? m_hooks.filePrefix() : m_link.Settings().filePrefix);
}

void SnfLinkSessionServices::ClosePlayback() {
    if (m_hooks.closePlayback) m_hooks.closePlayback();
}

void SnfLinkSessionServices::OpenRecordingFile(const std::string& path) {
    if (m_hooks.openRecordingFile) m_hooks.openRecordingFile(path);
}

}  // namespace snf
