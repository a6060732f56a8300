/*
 * Supplies masked password edits for dialogs and moves what was typed into a SecretText, which
 * wipes itself.
 */
#include "common/PasswordEditWindow.h"

#include <wx/sizer.h>

wxTextCtrl* MaskedPasswordEdit(wxWindow* dialog, int id) {
    auto* edit = dialog ? wxDynamicCast(dialog->FindWindow(id), wxTextCtrl) : nullptr;
    if (!edit || edit->HasFlag(wxTE_PASSWORD))
        return edit;
    // The native edit takes the masking only at creation.
    const long style = (edit->GetWindowStyleFlag() & wxTE_PROCESS_ENTER) | wxTE_PASSWORD;
    auto* masked = new wxTextCtrl(edit->GetParent(), id, wxString(), edit->GetPosition(), edit->GetSize(), style);
    if (wxSizer* sizer = edit->GetContainingSizer())
        sizer->Replace(edit, masked, true);
    // The tab position is taken from the old edit, so this has to happen before that edit is
    // destroyed.
    masked->MoveAfterInTabOrder(edit);
    edit->Destroy();
    return masked;
}

SecretText TakePasswordText(wxTextCtrl* edit, bool clear) {
    if (!edit)
        return SecretText();
    wxString typed = edit->GetValue();
    SecretText secret(typed.wc_str(), typed.length());
    // Overwrites this local copy as well, since SecretText wipes its own buffer and nothing else.
    for (wxString::iterator it = typed.begin(); it != typed.end(); ++it)
        *it = wxT('\0');
    if (clear)
        edit->ChangeValue(wxString());
    return secret;
}
