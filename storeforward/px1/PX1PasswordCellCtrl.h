#pragma once
// A password cell for the PX1 advanced settings grid: the grid's table
// holds the password, the cell shows "*****" for it (nothing for none), and
// editing opens a masked edit.
//
// Stand-in until the shared password cell of controls/ is in the tree: it
// keeps that cell's interface (Attach, SetPassword, GetPassword), so that
// moving over is a change of the class name only.
#include <wx/grid.h>

class CPX1PasswordCell {
public:
    static constexpr const char* kMask = "*****";

    // The text a password cell shows.
    static wxString ShownText(const wxString& password) { return password.empty() ? wxString() : wxString(kMask); }

    // Gives the cell the masked renderer and the password editor.
    static void Attach(wxGrid& grid, int row, int col);
    static void SetPassword(wxGrid& grid, int row, int col, const wxString& password);
    static wxString GetPassword(const wxGrid& grid, int row, int col);
};
