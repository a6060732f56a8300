/*
 * Shows the downloads model's rows in a list and passes the two buttons' clicks to that model as
 * requests. The results come back through OnItemsChanged, OnItemProgressChanged and
 * OnDownloadEnded, which redraw the rows concerned. Whether a button can be pressed is worked out
 * in UpdateButtons alone, from the selection, the toggle's state and the model. A null m_list
 * means that OnInitPage has not run yet, and the updates then do nothing.
 */
#include "storeforward/receiver/PageDownloadsWnd.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/tglbtn.h>

#include "controls/ColourStaticCtrl.h"
#include "language/ids.h"
#include "storeforward/receiver/SnfListCtrl.h"

wxBEGIN_EVENT_TABLE(CPageDownloads, CSnfTabPage)
    EVT_BUTTON(ids::IDC_SNF_ERASE, CPageDownloads::OnErase)
    EVT_TOGGLEBUTTON(ids::IDC_SNF_DOWNLOAD, CPageDownloads::OnDownload)
    EVT_LIST_ITEM_SELECTED(ids::IDC_SNF_RECORDINGS, CPageDownloads::OnListClick)
    EVT_LIST_ITEM_DESELECTED(ids::IDC_SNF_RECORDINGS, CPageDownloads::OnListClick)
wxEND_EVENT_TABLE()

CPageDownloads::CPageDownloads(snf::SnfDownloadSession& downloads)
    : CSnfTabPage(ids::IDD_SNF_DOWNLOADS, "Downloads", ids::IDI_SNF_DOWNLOADS), m_downloads(downloads) {}

void CPageDownloads::OnInitPage() {
    CColourStatic* title = SetUpTitle("Recordings held by the receiver");
    m_list = wxDynamicCast(FindWindow(ids::IDC_SNF_RECORDINGS), CSnfListCtrl);
    m_download = wxDynamicCast(FindWindow(ids::IDC_SNF_DOWNLOAD), wxToggleButton);
    m_erase = wxDynamicCast(FindWindow(ids::IDC_SNF_ERASE), wxButton);
    // One missing control is enough to drop the whole template; all three pointers are then set
    // again, so none is left pointing to a destroyed child.
    if (!m_list || !m_download || !m_erase) {
        // Without the template the page makes its controls itself.
        DestroyChildren();
        // DestroyChildren took the first title too, and the sizer below needs a living one.
        title = SetUpTitle("Recordings held by the receiver");
        m_list = new CSnfListCtrl(this, ids::IDC_SNF_RECORDINGS);
        m_download = new wxToggleButton(this, ids::IDC_SNF_DOWNLOAD, "Download");
        m_erase = new wxButton(this, ids::IDC_SNF_ERASE, "Erase");
        auto* buttons = new wxBoxSizer(wxHORIZONTAL);
        buttons->Add(m_download, 0, wxRIGHT, 5);
        buttons->Add(m_erase, 0);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(title, 0, wxEXPAND | wxALL, 5);
        sizer->Add(m_list, 1, wxEXPAND | wxLEFT | wxRIGHT, 5);
        sizer->Add(buttons, 0, wxALL, 5);
        SetSizer(sizer);
    }
    m_list->SetUpColumns();
    OnItemsChanged();
}

void CPageDownloads::ClearPage() { m_downloads.ClearPage(); }

void CPageDownloads::OnItemsChanged() {
    if (!m_list) return;
    m_list->ShowItems(m_downloads.Items());
    UpdateButtons();
}

void CPageDownloads::OnItemProgressChanged(size_t row) {
    if (m_list && row < m_downloads.Items().size())
        m_list->SetItemProgress(static_cast<long>(row), m_downloads.Items()[row]);
}

void CPageDownloads::OnDownloadEnded(size_t row, bool complete) {
    if (!m_list) return;
    // SetValue sends no toggle event, so releasing the button here does not run OnDownload and its
    // cancel. It must precede UpdateButtons, which reads the button's state.
    m_download->SetValue(false);
    if (complete) m_list->Deselect(static_cast<long>(row));
    UpdateButtons();
}

void CPageDownloads::OnErase(wxCommandEvent&) { m_downloads.RequestErase(); }

void CPageDownloads::OnDownload(wxCommandEvent&) {
    // The button has already changed when the event arrives: released now means the user wants the
    // running download to stop.
    if (!m_download->GetValue()) {
        m_downloads.CancelByUser();
        UpdateButtons();
        return;
    }
    const std::vector<long> rows = m_list->SelectedRows();
    // Only the first selected row is downloaded. With no selection, or when the model refuses, the
    // button springs back.
    if (rows.empty() || !m_downloads.StartDownload(static_cast<size_t>(rows.front()))) m_download->SetValue(false);
    UpdateButtons();
}

void CPageDownloads::OnListClick(wxListEvent& event) {
    UpdateButtons();
    event.Skip();
}

// A pressed Download button stays enabled, so that the download it runs can
// always be cancelled; Erase waits until no download runs.
void CPageDownloads::UpdateButtons() {
    if (!m_list) return;
    const bool pressed = m_download->GetValue();
    m_download->Enable(pressed || !m_list->SelectedRows().empty());
    m_erase->Enable(!m_downloads.IsBusy());
}
