/*
 * Keeps a password readable in the grid's table while its cell draws and measures only a fixed
 * mask. Attach installs the renderer and the editor on one cell; SetPassword and GetPassword then
 * work on the plain cell value, whether or not Attach has run.
 */
#include "storeforward/px1/PX1PasswordCellCtrl.h"

#include <wx/dc.h>

namespace {

class PasswordRenderer : public wxGridCellStringRenderer {
public:
    void Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
              bool isSelected) override {
        // The base class is named on purpose: it paints just the background, whereas
        // wxGridCellStringRenderer's Draw would also draw the password.
        wxGridCellRenderer::Draw(grid, attr, dc, rect, row, col, isSelected);
        wxRect text = rect;
        text.Inflate(-1);
        SetTextColoursAndFont(grid, attr, dc, isSelected);
        int hAlign = wxALIGN_LEFT, vAlign = wxALIGN_CENTRE;
        attr.GetAlignment(&hAlign, &vAlign);
        grid.DrawTextRectangle(dc, CPX1PasswordCell::ShownText(grid.GetCellValue(row, col)), text,
                               hAlign, vAlign);
    }
    // Measures the mask, so an auto-sized column does not give away the password's length.
    wxSize GetBestSize(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, int row, int col) override {
        dc.SetFont(attr.GetFont());
        return dc.GetTextExtent(CPX1PasswordCell::ShownText(grid.GetCellValue(row, col))) + wxSize(4, 2);
    }
    wxGridCellRenderer* Clone() const override { return new PasswordRenderer; }
};

class PasswordEditor : public wxGridCellTextEditor {
public:
    void Create(wxWindow* parent, wxWindowID id, wxEvtHandler* evtHandler) override {
        DoCreate(parent, id, evtHandler, wxTE_PASSWORD);
    }
    wxGridCellEditor* Clone() const override { return new PasswordEditor; }
};

}  // namespace

void CPX1PasswordCell::Attach(wxGrid& grid, int row, int col) {
    // The grid takes over the references to both objects, so nothing here deletes them.
    grid.SetCellRenderer(row, col, new PasswordRenderer);
    grid.SetCellEditor(row, col, new PasswordEditor);
}

void CPX1PasswordCell::SetPassword(wxGrid& grid, int row, int col, const wxString& password) {
    grid.SetCellValue(row, col, password);
}

wxString CPX1PasswordCell::GetPassword(const wxGrid& grid, int row, int col) { return grid.GetCellValue(row, col); }
