/*
 * The spin button's position is an index into the model's items, and each move shows that item's
 * label in the buddy window. Set the buddy first, since doing so empties the list, then add the
 * items and choose an index. m_index remembers the last position handled, from which the next move
 * is measured.
 */
#include "controls/LabelledValueSpinCtrl.h"

wxIMPLEMENT_DYNAMIC_CLASS(CLabelledValueSpin, wxSpinButton);

wxBEGIN_EVENT_TABLE(CLabelledValueSpin, wxSpinButton)
    EVT_SPIN(wxID_ANY, CLabelledValueSpin::OnSpin)
wxEND_EVENT_TABLE()

CLabelledValueSpin::CLabelledValueSpin(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                       long style)
    : wxSpinButton(parent, id, pos, size, style) {}

void CLabelledValueSpin::SetLabelBuddy(wxWindow* window) {
    m_label = window;
    m_model.Clear();
    m_index = 0;
    SetRange(0, 0);
}

void CLabelledValueSpin::AddItem(int value, const wxString& label) {
    m_model.AddItem(value, label.ToStdWstring());
    // The range grows with each item, so the last valid position is one less than the count.
    SetRange(0, m_model.Count() - 1);
}

void CLabelledValueSpin::SetIndex(int index) {
    m_index = index;
    SetValue(index);
    ShowLabel(index);
}

void CLabelledValueSpin::ShowLabel(int index) {
    if (m_label)
        m_label->SetLabel(wxString(m_model.LabelAt(index)));
}

bool CLabelledValueSpin::GetValue(int& value) const {
    // The position comes from the control itself, not from m_index.
    const auto v = m_model.ValueAt(wxSpinButton::GetValue());
    if (!v)
        return false;
    value = *v;
    return true;
}

void CLabelledValueSpin::OnDeltaPos(int delta) {
    m_index = m_model.Step(m_index, delta);
    SetValue(m_index);
    ShowLabel(m_index);
}

// The native control has already moved within its range; the step keeps
// the label in line with it.
void CLabelledValueSpin::OnSpin(wxSpinEvent& event) {
    event.Skip();
    // m_index still holds the position before the move: going from 2 to 3 gives a delta of 1.
    OnDeltaPos(wxSpinButton::GetValue() - m_index);
}
