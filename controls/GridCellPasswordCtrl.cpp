/*
 * Shows and edits grid cells as passwords. The renderer draws what ShownText returns instead of
 * the cell's value, and the editor is a text field with wxTE_PASSWORD. The value itself stays in
 * the grid unchanged, where SetPassword and GetPassword reach it.
 */
#include "controls/GridCellPasswordCtrl.h"

#include <wx/dc.h>

void CGridCellPasswordRenderer::Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row,
                                     int col, bool isSelected) {
    // The base class fills the cell's background, so it has to run before the text is drawn.
    wxGridCellRenderer::Draw(grid, attr, dc, rect, row, col, isSelected);
    SetTextColoursAndFont(grid, attr, dc, isSelected);
    int hAlign = wxALIGN_LEFT;
    int vAlign = wxALIGN_CENTRE;
    attr.GetAlignment(&hAlign, &vAlign);
    grid.DrawTextRectangle(dc, CGridCellPassword::ShownText(grid.GetCellValue(row, col)), rect.Deflate(2, 0), hAlign,
                           vAlign);
}

wxSize CGridCellPasswordRenderer::GetBestSize(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, int, int) {
    dc.SetFont(attr.GetFont());
    (void)grid;
    // Measures the mask and not the value, so the size does not vary with the password. The 4
    // pixels match the 2 that Draw leaves free on either side.
    return dc.GetTextExtent(CGridCellPassword::kMask) + wxSize(4, 0);
}

void CGridCellPasswordEditor::Create(wxWindow* parent, wxWindowID id, wxEvtHandler* evtHandler) {
    DoCreate(parent, id, evtHandler, wxTE_PASSWORD);
}

void CGridCellPassword::Attach(wxGrid& grid, int row, int col) {
    // The grid takes ownership of both objects, so they are not deleted here.
    grid.SetCellRenderer(row, col, new CGridCellPasswordRenderer);
    grid.SetCellEditor(row, col, new CGridCellPasswordEditor);
}

void CGridCellPassword::SetPassword(wxGrid& grid, int row, int col, const wxString& password) {
    grid.SetCellValue(row, col, password);
}

wxString CGridCellPassword::GetPassword(const wxGrid& grid, int row, int col) { return grid.GetCellValue(row, col); }
