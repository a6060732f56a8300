#pragma once
// The password edits of the lock dialogs: always masked, and read into a
// SecretText without leaving the typed text in the edit.
#include <wx/textctrl.h>

#include "common/PasswordHash.h"

// The dialog's edit of that id, masked: a template that forgot the
// password style gets a masked edit in its place.
wxTextCtrl* MaskedPasswordEdit(wxWindow* dialog, int id);
// The typed password; the edit is emptied when clear is set.
SecretText TakePasswordText(wxTextCtrl* edit, bool clear);
