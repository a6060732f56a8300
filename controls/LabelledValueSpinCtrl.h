#pragma once
// CLabelledValueSpin: a spin button whose positions carry a value each and
// show a label in a buddy window.
#include <wx/spinbutt.h>

#include "controls/LabelledValueSpinModel.h"

class CLabelledValueSpin : public wxSpinButton {
public:
    CLabelledValueSpin() = default;
    CLabelledValueSpin(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                       const wxSize& size = wxDefaultSize, long style = wxSP_VERTICAL);

    // Starts an empty list of items shown in window.
    void SetLabelBuddy(wxWindow* window);
    void AddItem(int value, const wxString& label);
    void SetIndex(int index);
    void ShowLabel(int index);
    using wxSpinButton::GetValue;
    // The value of the current position; false when it has none.
    bool GetValue(int& value) const;
    int GetIndex() const { return m_index; }

    // One arrow step (positive up), as the arrows and keys do.
    void OnDeltaPos(int delta);

private:
    void OnSpin(wxSpinEvent& event);

    LabelledValueSpinModel m_model;
    wxWindow* m_label = nullptr;
    int m_index = 0;

    wxDECLARE_DYNAMIC_CLASS(CLabelledValueSpin);
    wxDECLARE_EVENT_TABLE();
};
