#pragma once
// The integration side of a device window: the one way the main window
// stops a dialog's work and puts it away before the link is used for
// something else. Dialogs and frames alike derive from it next to their wx
// class (the Q-series windows are frames: they have menus).
#include <initializer_list>

class wxWindow;

class CIntegrationsDlg {
public:
    virtual ~CIntegrationsDlg() = default;

    // Stops the dialog's work, then hides its window when it is shown.
    void Close();
    // Ends whatever sequence the dialog runs: timers, queue, pending
    // command, progress window. Nothing by default.
    virtual void StopActivity() {}

protected:
    // The window this dialog is.
    virtual wxWindow* IntegrationWindow() = 0;
};

// Closes each dialog given, in order, skipping null ones. The main window
// passes them in its order: Q1, W2 Plus, store-and-forward control, V5
// key fob, V5 switching, V5 chooser, PX1 (only while connected, else null)
// and Q2.
void CloseIntegrationDialogs(std::initializer_list<CIntegrationsDlg*> dialogs);
