#pragma once
// The events of the last download from a Q-series unit, oldest first: date,
// time, id and text, and their export to a text file.
#include <string>
#include <vector>

#include <wx/dialog.h>

#include "integrations/qseries/QSeriesEvents.h"

class wxListCtrl;
class wxStaticText;

class CQSeriesEventsDlg : public wxDialog {
public:
    explicit CQSeriesEventsDlg(wxWindow* parent);

    void SetEvents(std::vector<qseries::QSeriesEvent> events);
    const std::vector<qseries::QSeriesEvent>& Events() const { return m_events; }
    // Asks for a file and writes the events to it; false when nothing was
    // written (cancelled, or the file failed, which is told).
    bool ExportEvents();

private:
    void OnExport(wxCommandEvent& event);
    void OnClose(wxCommandEvent& event);

    std::vector<qseries::QSeriesEvent> m_events;
    wxListCtrl* m_list = nullptr;
    wxStaticText* m_status = nullptr;

    wxDECLARE_EVENT_TABLE();
};
