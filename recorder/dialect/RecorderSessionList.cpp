// Recorder session: the recording listing ("$V2,ACK,LST", one
// "$V2,MSG,LST" line per recording, the end line).
#include "language/ids.h"
#include "platform/Format.h"
#include "platform/StringTable.h"
#include "recorder/dialect/RecorderIdentity.h"
#include "recorder/dialect/RecorderSession.h"
#include "recorder/dialect/RecordingListing.h"
#include "recorder/transfer/DownloadFiles.h"

namespace recorder {

namespace {

constexpr const char* kInvalidParameters = "Invalid Parameter(s)";

}  // namespace

void RecorderSession::ListRecordings() {
    m_Link.LogStringId(ids::IDS_LISTING);
    m_Link.SendCommand("$V2,LST\r\n", true);
}

// Stores the id before anything else, since the family, the profiles, the row data and the
// downloaded page counts of the lines that follow depend on it.
void RecorderSession::OnListAck() {
    m_Link.LogStringId(ids::IDS_LIST_RECEIVED);
    const ListAck ack = ParseListAck(m_Link.CurrentReply());
    m_RecorderId = ack.recorderId;
    if (!m_RecorderId.empty()) m_Link.SetStatusText(platform::LoadResString(ids::IDS_CONNECTED));
    // The family is the part before the first dash, "AB" for "AB-123". Without a dash find returns
    // npos and the whole id is used.
    m_RecorderFamily = RecorderFamilyFromId(m_RecorderId.substr(0, m_RecorderId.find('-')));
    m_Host.LoadDeviceProfiles();
    m_Host.ClearRecordingList();
    m_Host.ShowRecorderId(m_RecorderId);
    m_Link.LogText(platform::StrPrintf(" %s %u ", platform::LoadResString(ids::IDS_LISTED).c_str(), unsigned{ack.count}) +
                   platform::LoadResString(ids::IDS_RECORDINGS_ON) + " " + m_RecorderId + "\r\n");
}

int64_t RecorderSession::DownloadedPages(uint32_t number) const {
    // Without an id there are no files to look for; 0 makes the recording count as not downloaded.
    if (m_RecorderId.empty()) return 0;
    return CountDownloadedPages(m_Link.Settings().downloadFolder, m_Host.FilePrefix(), m_RecorderId, number, true);
}

void RecorderSession::OnListEntry() {
    const std::string& line = m_Link.CurrentReply();
    if (IsListingEnd(line)) {
        OnListEnd();
        return;
    }
    const std::string refused = platform::StrPrintf(platform::LoadFormatString(ids::IDS_LIST_LINE_REFUSED, "%s", "%s").c_str(),
                                                    kInvalidParameters);
    ListingEntry listed;
    RecordingEntry entry;
    // A line must parse and also convert to an entry. One that fails is logged and skipped, and
    // the listing goes on.
    if (!ParseListingEntry(line, listed) ||
        !MakeRecordingEntry(listed, WavBitsForRecorder(m_RecorderId), m_RecorderFamily, entry)) {
        m_Link.LogListFailure(refused);
        return;
    }
    const int row = m_Host.AddRecordingRow(entry);
    if (row < 0) {
        m_Link.LogListFailure(refused);
        return;
    }
    const int64_t done = DownloadedPages(listed.number);
    m_Host.SetRowDownloadProgress(row, done);
    // The test against 0 keeps a recording of 0 pages from passing as complete. With 80 of 120
    // pages done the row stays selected for download; with 120 it is not.
    const bool complete = done != 0 && done == static_cast<int64_t>(listed.pages);
    m_Host.SetRowSelected(row, !complete);
}

void RecorderSession::OnListEnd() {
    m_Host.OnListingComplete();
    if (m_Link.ListFailed() && m_Link.Settings().port != 1) {
        // If the speed is stepped down, TYP is not sent from here; otherwise the chain goes on
        // with what was listed.
        if (m_Link.StepDownLinkSpeed()) return;
        RequestType();
        m_Link.UpdateControls();
    } else {
        m_Link.SetListFailed(false);
        RequestType();
        m_Link.UpdateControls();
    }
}

}  // namespace recorder
