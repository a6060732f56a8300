#pragma once
// Device and maintenance dialogs not built yet: each is an empty modeless
// window until its own unit gives it its behaviour.
#include <wx/dialog.h>

class CPendingDialog : public wxDialog {
public:
    CPendingDialog() = default;
    bool CreateHidden(wxWindow* owner, const wxString& title) {
        return wxDialog::Create(owner, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
                                wxDEFAULT_DIALOG_STYLE);
    }
};

// A pending dialog of the main window's, made hidden; null when it cannot be.
template <typename T>
T* CreatePendingDialog(wxWindow* owner, const wxString& title) {
    auto* dlg = new T;
    if (!dlg->CreateHidden(owner, title)) {
        delete dlg;
        return nullptr;
    }
    return dlg;
}

// Destroys dlg (if any) and forgets it.
template <typename T>
void DestroyPendingDialog(T*& dlg) {
    if (dlg) dlg->Destroy();
    dlg = nullptr;
}

