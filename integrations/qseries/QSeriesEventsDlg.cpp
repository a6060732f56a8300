/*
 * Shows downloaded events in a four-column list and writes them to a text file on request.
 * SetEvents replaces the stored events and refills the list and the count from them. ExportEvents
 * works from the stored events, not from the rows, so it does not depend on the list control.
 * Closing only hides the window, so its contents stay until the next SetEvents.
 */
#include "integrations/qseries/QSeriesEventsDlg.h"

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <filesystem>

#include "language/ids.h"
#include "platform/Format.h"
#include "platform/Prompt.h"
#include "platform/StringTable.h"
#include "platform/WxResources.h"

// wxDialog turns Escape and the close box into a wxID_CANCEL button event by default, so they take
// the same path as the Close button.
wxBEGIN_EVENT_TABLE(CQSeriesEventsDlg, wxDialog)
    EVT_BUTTON(ids::IDC_Q_EVENT_EXPORT, CQSeriesEventsDlg::OnExport)
    EVT_BUTTON(wxID_CANCEL, CQSeriesEventsDlg::OnClose)
wxEND_EVENT_TABLE()

CQSeriesEventsDlg::CQSeriesEventsDlg(wxWindow* parent) {
    // If the template cannot be loaded, the window is built here with the same control ids, so
    // that the lookups below and the event table work either way.
    if (!platform::LoadDialogTemplate(this, parent, ids::IDD_QSERIES_EVENTS)) {
        Create(parent, wxID_ANY, platform::ResString(ids::IDS_Q_EVENTS_TITLE), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(new wxListCtrl(this, ids::IDC_Q_EVENT_LIST, wxDefaultPosition, wxSize(640, 360), wxLC_REPORT), 1,
                   wxEXPAND | wxALL, 6);
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(new wxStaticText(this, ids::IDC_Q_EVENT_STATUS, wxEmptyString), 1, wxALIGN_CENTER_VERTICAL | wxALL, 3);
        row->Add(new wxButton(this, ids::IDC_Q_EVENT_EXPORT, "Export..."), 0, wxALL, 3);
        row->Add(new wxButton(this, wxID_CANCEL, "Close"), 0, wxALL, 3);
        sizer->Add(row, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 6);
        SetSizerAndFit(sizer);
    }
    // wxDynamicCast gives null if the control is absent or of another class, which is why later
    // uses test the pointers first.
    m_list = wxDynamicCast(FindWindow(ids::IDC_Q_EVENT_LIST), wxListCtrl);
    m_status = wxDynamicCast(FindWindow(ids::IDC_Q_EVENT_STATUS), wxStaticText);
    if (m_list) {
        // The order here must match the column numbers SetEvents fills: 0 date, 1 time, 2 id, 3
        // text.
        const struct { int title; int width; } columns[] = {{ids::IDS_Q_EVENTS_COLUMN_DATE, 90},
                                                             {ids::IDS_Q_EVENTS_COLUMN_TIME, 80},
                                                             {ids::IDS_Q_EVENTS_COLUMN_ID, 60},
                                                             {ids::IDS_Q_EVENTS_COLUMN_TEXT, 400}};
        for (int i = 0; i < 4; ++i)
            m_list->InsertColumn(i, platform::ResString(static_cast<uint32_t>(columns[i].title)), wxLIST_FORMAT_LEFT,
                                 columns[i].width);
    }
}

void CQSeriesEventsDlg::SetEvents(std::vector<qseries::QSeriesEvent> events) {
    m_events = std::move(events);
    if (m_list) {
        // Freeze holds back repainting while rows are added one by one; each Freeze needs its
        // Thaw, or the list stays unpainted.
        m_list->Freeze();
        m_list->DeleteAllItems();
        for (size_t i = 0; i < m_events.size(); ++i) {
            const qseries::QSeriesEvent& e = m_events[i];
            std::string date, time;
            qseries::FormatEventTime(e.seconds, &date, &time);
            // InsertItem returns the index the row really got, and the other columns are set
            // through it.
            const long row = m_list->InsertItem(static_cast<long>(i), wxString::FromUTF8(date));
            m_list->SetItem(row, 1, wxString::FromUTF8(time));
            m_list->SetItem(row, 2, wxString::Format("%03u", static_cast<unsigned>(e.id)));
            m_list->SetItem(row, 3, wxString::FromUTF8(e.text));
        }
        m_list->Thaw();
    }
    if (m_status) {
        const std::string format = platform::LoadFormatString(ids::IDS_Q_EVENTS_COUNT, "%d", "%d events");
        // The size is cast because %d takes an int, and a size_t passed through variable arguments
        // would not match it.
        m_status->SetLabel(wxString::FromUTF8(platform::StrPrintf(format.c_str(), static_cast<int>(m_events.size()))));
    }
}

// False means either that the user cancelled, which is silent, or that writing failed, which shows
// a message with the path and the reason.
bool CQSeriesEventsDlg::ExportEvents() {
    platform::FileChoice choice;
    choice.title = platform::LoadResString(ids::IDS_Q_EVENTS_EXPORT_TITLE);
    choice.filter = platform::LoadResString(ids::IDS_Q_EVENTS_EXPORT_FILTER);
    choice.initialName = "events.txt";
    choice.defaultExtension = "txt";
    choice.overwritePrompt = true;
    std::optional<std::string> path = platform::GetPrompt().ChooseSaveFile(choice);
    // "log" becomes "log.txt", while "log.csv" stays as typed.
    if (!path) return false;
    // The file chooser does not add the extension by itself.
    if (std::filesystem::path(*path).extension().empty()) *path += ".txt";
    std::string why;
    if (qseries::WriteEventExport(*path, m_events, &why)) return true;
    const std::string format = platform::LoadFormatString(ids::IDS_Q_EVENTS_EXPORT_FAILED, "%s%s",
                                                          "The events could not be written to %s (%s).");
    platform::ShowMessage(platform::StrPrintf(format.c_str(), path->c_str(), why.c_str()),
                          platform::LoadResString(ids::IDS_Q_CAPTION), platform::MB_OK | platform::MB_ICONERROR);
    return false;
}

// The result can be dropped, as ExportEvents reports a failure to the user itself.
void CQSeriesEventsDlg::OnExport(wxCommandEvent&) { ExportEvents(); }

void CQSeriesEventsDlg::OnClose(wxCommandEvent&) { Hide(); }
