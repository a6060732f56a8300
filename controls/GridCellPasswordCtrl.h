#pragma once
// The password cell of a grid: the grid's table holds the password, the
// cell shows "*****" for it (nothing for none), and editing opens a masked
// edit that starts with the password.
#include <wx/grid.h>

class CGridCellPasswordRenderer : public wxGridCellStringRenderer {
public:
    void Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
              bool isSelected) override;
    wxSize GetBestSize(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, int row, int col) override;
    wxGridCellRenderer* Clone() const override { return new CGridCellPasswordRenderer; }
};

class CGridCellPasswordEditor : public wxGridCellTextEditor {
public:
    void Create(wxWindow* parent, wxWindowID id, wxEvtHandler* evtHandler) override;
    wxGridCellEditor* Clone() const override { return new CGridCellPasswordEditor; }
};

class CGridCellPassword {
public:
    static constexpr const char* kMask = "*****";

    // The text a password cell shows.
    static wxString ShownText(const wxString& password) { return password.empty() ? wxString() : wxString(kMask); }

    // Gives the cell the masked renderer and the password editor.
    static void Attach(wxGrid& grid, int row, int col);
    static void SetPassword(wxGrid& grid, int row, int col, const wxString& password);
    static wxString GetPassword(const wxGrid& grid, int row, int col);
};
