/*
 * Pairs a timer list with the visible rows: row i must always show timer i, so both are changed
 * together.
 */
#include "recorder/dialogs/RecTimerListCtrl.h"

CRecTimerListBox::CRecTimerListBox(wxWindow* parent, wxWindowID id) : wxListBox(parent, id) {}

bool CRecTimerListBox::AddTimer(const DateTime& date, const DateTime& time, int hours, int minutes, int seconds) {
    if (!m_Timers.AddTimer(date, time, hours, minutes, seconds)) return false;
    Append(wxString::FromUTF8(recorder::RecTimerList::ItemText(*m_Timers.GetTimer(m_Timers.Count() - 1))));
    return true;
}

void CRecTimerListBox::RemoveTimer(int index) {
    // Checked first because Delete needs a valid row; a bad index leaves list and rows untouched.
    if (!m_Timers.GetTimer(index)) return;
    m_Timers.RemoveTimer(index);
    Delete(static_cast<unsigned>(index));
}
