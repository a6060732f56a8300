// Main window: the recording list, its selection and the file prefix.
#include "recorder/app/Corvane2Dlg.h"

#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "common/UserRights.h"
#include "language/ids.h"
#include "platform/Format.h"
#include "platform/StringTable.h"
#include "platform/WxResources.h"
#include "controls/RecordingListCtrl.h"
#include "controls/TimeLineView.h"
#include "recordings/Im2File.h"
#include "recorder/dialect/RecordingListing.h"
#include "recorder/transfer/DownloadFiles.h"

using platform::LoadResString;
using platform::ResString;

namespace {

wxString Utf8(const std::string& s) { return wxString::FromUTF8(s); }

}  // namespace

// Null when the control is absent or of another class, so the callers test the result before they
// use it.
CRecordingListCtrl* CCorvane2Dlg::RecordingList() const { return dynamic_cast<CRecordingListCtrl*>(m_RecordingList); }

// Binds the window to its list and prefix field. UnbindRecordingList is the counterpart for the
// list events.
void CCorvane2Dlg::SetUpRecordingList() {
    if (CRecordingListCtrl* list = RecordingList()) {
        list->SetUpColumns();
        // One handler serves all three events. It renews the summary for each and looks at the
        // event type to start playback for a focus change only.
        for (auto type : {wxEVT_LIST_ITEM_SELECTED, wxEVT_LIST_ITEM_DESELECTED, wxEVT_LIST_ITEM_FOCUSED})
            list->Bind(type, &CCorvane2Dlg::OnRecordingSelectionChanged, this);
    }
    if (m_FilePrefixEdit) m_FilePrefixEdit->Bind(wxEVT_TEXT, &CCorvane2Dlg::OnFilePrefixText, this);
    BindMenuCommands();
}

// The event types, method and handler object must match those in SetUpRecordingList, since Unbind
// removes only an exact match. A type added there has to be added here too.
void CCorvane2Dlg::UnbindRecordingList() {
    if (CRecordingListCtrl* list = RecordingList())
        for (auto type : {wxEVT_LIST_ITEM_SELECTED, wxEVT_LIST_ITEM_DESELECTED, wxEVT_LIST_ITEM_FOCUSED})
            list->Unbind(type, &CCorvane2Dlg::OnRecordingSelectionChanged, this);
}

// The summary is a single row that is replaced as a whole. Deleting the items keeps the columns,
// and an empty string leaves its column blank.
void CCorvane2Dlg::SetSummaryRow(const wxString& count, const wxString& ix2, const wxString& wav) {
    if (!m_SummaryList) return;
    m_SummaryList->DeleteAllItems();
    m_SummaryList->InsertItem(0, count);
    m_SummaryList->SetItem(0, 1, ix2);
    m_SummaryList->SetItem(0, 2, wav);
}

void CCorvane2Dlg::ClearRecordingList() {
    if (CRecordingListCtrl* list = RecordingList()) list->DeleteAllItems();
}

// Returns the new row as the list reports it, or -1 when there is no list.
int CCorvane2Dlg::AddRecordingRow(const RecordingEntry& entry) {
    CRecordingListCtrl* list = RecordingList();
    return list ? list->AddRecording(entry) : -1;
}

void CCorvane2Dlg::SetRowDownloadProgress(int row, int64_t pages) {
    if (CRecordingListCtrl* list = RecordingList()) list->SetDownloadProgress(row, pages);
}

// The mask limits the change to the selected bit, so the focus stays where it is.
void CCorvane2Dlg::SetRowSelected(int row, bool selected) {
    if (CRecordingListCtrl* list = RecordingList())
        list->SetItemState(row, selected ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
}

int CCorvane2Dlg::RecordingRowCount() {
    CRecordingListCtrl* list = RecordingList();
    return list ? list->GetItemCount() : 0;
}

void CCorvane2Dlg::ShowRecorderId(const std::string& id) {
    if (m_RecorderIdText) m_RecorderIdText->SetLabel(Utf8(id));
}

void CCorvane2Dlg::FocusRecordingList() {
    if (m_RecordingList) m_RecordingList->SetFocus();
}

// Ends a listing in one of three ways: a selected row gets the focus, an unselected list shows its
// total, and an empty list shows 0. The list then takes the keyboard focus in each case.
void CCorvane2Dlg::OnListingComplete() {
    CRecordingListCtrl* list = RecordingList();
    if (!list) return;
    const long selected = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (selected >= 0) {
        list->FocusRow(static_cast<int>(selected));
    } else if (list->GetItemCount() > 0) {
        SetSummaryRow(Utf8(platform::StrPrintf("%d %s", list->GetItemCount(),
                                               LoadResString(ids::IDS_SUMMARY_RECORDINGS).c_str())),
                      wxString(), wxString());
    } else {
        SetSummaryRow("0 " + ResString(ids::IDS_SUMMARY_RECORDINGS), wxString(), wxString());
    }
    list->SetFocus();
}

// Brings everything that depends on the selection up to date: the summary row, the waveform, the
// download command and the player. It reads the list anew each time, so it does not matter which
// of the bound events came.
void CCorvane2Dlg::OnRecordingSelectionChanged(wxListEvent& event) {
    // Lets the event go on to other handlers, such as the control's own.
    event.Skip();
    CRecordingListCtrl* list = RecordingList();
    if (!list) return;
    const int count = list->GetSelectedItemCount();
    const bool mayPlay = IsActionAllowed(RightsDownload);
    wxString first;
    // One selected recording is described by number and format; any other count, 0 included, is
    // shown as a number. If the single row has no entry, the first column stays blank.
    if (count == 1) {
        const long row = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
        const RecordingEntry* e = list->GetRecording(static_cast<int>(row));
        if (e)
            first = Utf8(platform::StrPrintf("%s: %lu.   %s: %uHz %u%s %s", LoadResString(ids::IDS_RECORDING).c_str(),
                                             static_cast<unsigned long>(e->number), LoadResString(ids::IDS_FORMAT).c_str(),
                                             unsigned{e->sampleRate}, unsigned{e->bits}, LoadResString(ids::IDS_BIT).c_str(),
                                             LoadResString(e->channels == 1 ? ids::IDS_MONO : ids::IDS_STEREO).c_str()));
    } else {
        first = Utf8(platform::StrPrintf("%d %s %s", count, LoadResString(ids::IDS_SUMMARY_RECORDINGS).c_str(),
                                         LoadResString(ids::IDS_SUMMARY_SELECTED).c_str()));
    }
    const bool enable = count > 0 && mayPlay;
    if (m_Waveform) m_Waveform->Enable(enable);
    // The item is looked up first because wxMenuBar::Enable asserts on an id the bar does not
    // hold.
    if (wxMenuBar* bar = GetMenuBar(); bar && bar->FindItem(ids::ID_DOWNLOAD)) bar->Enable(ids::ID_DOWNLOAD, enable);
    if (count == 0) ClosePlayback();
    SetSummaryRow(first, Utf8("IX2: " + recorder::FormatMegabytes(list->GetSelectedIx2Size()) + " MB"),
                  Utf8("WAV: " + recorder::FormatMegabytes(list->GetSelectedWaveSize()) + " MB"));

    // Selecting a range raises an event for row after row, so playback follows the focus alone.
    // While a download runs, the player is left as it is.
    if (event.GetEventType() == wxEVT_LIST_ITEM_FOCUSED && mayPlay && !m_Recorder->IsDownloadRunning())
        ShowRowForPlayback(static_cast<int>(event.GetIndex()));
    // The calls above may have changed the path in the field, so the tooltip is taken from it
    // last.
    if (m_PlaybackFile) m_PlaybackFile->SetToolTip(m_PlaybackFile->GetValue());
}

// Points the player at a row's recording. With downloaded pages the first segment is opened;
// without them only the expected file name and the time span are shown. Nothing changes when the
// row has no entry or the recorder's id is not known, as the file names are built from both.
void CCorvane2Dlg::ShowRowForPlayback(int row) {
    const RecordingEntry* e = RecordingList() ? RecordingList()->GetRecording(row) : nullptr;
    const std::string& id = m_Recorder->RecorderId();
    if (!e || id.empty()) return;
    const recorder::MainWindowSettings& s = m_Link.Settings();
    const recorder::RecordingFileNames names =
        recorder::BuildRecordingFileNames(s.downloadFolder, s.decryptFolder, GetFilePrefix(), id, e->number);
    // Playback starts at the first segment: base "A" gives "A.001.ix2".
    const std::string segment = names.base + ".001.ix2";
    // One downloaded page is enough; the recording need not be complete.
    if (e->pagesDownloaded > 0) {
        // A file that is already open is left alone, so focusing its row again does not interrupt
        // it.
        if (segment != m_PlaybackPath) {
            ClosePlayback();
            OpenForPlayback(segment);
        }
        return;
    }
    ClosePlayback();
    ClearOverview();
    m_PlaybackFileText = segment;
    // ChangeValue sends no text event, unlike SetValue.
    if (m_PlaybackFile) m_PlaybackFile->ChangeValue(Utf8(segment));
    // The time line spans the recording as the recorder listed it.
    if (auto* timeLine = dynamic_cast<CTimeLine*>(m_TimeLine)) {
        timeLine->SetStartTime(e->start);
        // The duration is in seconds and the call takes milliseconds: 90 seconds are passed as
        // 90000.
        timeLine->SetEnd(recordings::AddMilliseconds(e->start, e->durationSeconds * 1000));
    }
}

// The text is filtered before the rows are worked out again, because the file names are built from
// what the field holds at that moment.
void CCorvane2Dlg::OnFilePrefixText(wxCommandEvent& event) {
    event.Skip();
    OnFilePrefixUpdate();
    OnFilePrefixChanged();
}

void CCorvane2Dlg::OnFilePrefixUpdate() {
    if (!m_FilePrefixEdit) return;
    std::string prefix = m_FilePrefixEdit->GetValue().utf8_string();
    // Every forbidden character goes at once: a pasted text fires one event only.
    if (!recorder::FilterFilePrefix(prefix)) return;
    // ChangeValue raises no wxEVT_TEXT, so the correction does not run this handler again. The
    // caret is then put at the end for further typing.
    m_FilePrefixEdit->ChangeValue(Utf8(prefix));
    m_FilePrefixEdit->SetInsertionPointEnd();
}

// Another prefix means other file names, so what counts as downloaded can change for each row. The
// progress is read again, and the rows still to be fetched become the selection.
void CCorvane2Dlg::OnFilePrefixChanged() {
    CRecordingListCtrl* list = RecordingList();
    if (!list) return;
    for (int row = 0; row < list->GetItemCount(); ++row) {
        const RecordingEntry* e = list->GetRecording(row);
        if (!e) continue;
        const int64_t done = m_Recorder->DownloadedPages(e->number);
        list->SetDownloadProgress(row, done);
        // With 120 pages, 120 done is complete and the row is deselected; 40 or 0 done leaves it
        // selected. The test for 0 keeps a recording of 0 pages from counting as complete.
        const bool complete = done != 0 && done == e->pages;
        list->SetItemState(row, complete ? 0 : wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    }
    // The player follows the first row still selected. When all are complete there is none, and
    // this step is skipped.
    const long first = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (first >= 0) ShowRowForPlayback(static_cast<int>(first));
}

// The field wins over the stored setting, so an edit counts at once. The setting serves only when
// the control is absent.
std::string CCorvane2Dlg::GetFilePrefix() const {
    return m_FilePrefixEdit ? m_FilePrefixEdit->GetValue().utf8_string() : m_Link.Settings().filePrefix;
}
