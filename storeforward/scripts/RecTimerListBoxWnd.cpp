/*
 * Keeps a list control and a timer list in step, row for row, so one index serves both. Adding and
 * removing must therefore go through this class.
 */
#include "storeforward/scripts/RecTimerListBoxWnd.h"

#include <wx/listbox.h>

bool CRecTimerListBox::AddTimer(const DateTime& date, const DateTime& time, int hours, int minutes, int seconds) {
    // Without a control nothing is stored either.
    if (!m_list || !m_timers.AddTimer(date, time, hours, minutes, seconds))
        return false;
    m_list->Append(wxString::FromUTF8(scripts::RecTimerList::ItemText(m_timers.Items().back())));
    return true;
}

const scripts::RecTimerItem* CRecTimerListBox::GetTimer(int index) const {
    if (index < 0 || index >= GetCount())
        return nullptr;
    // The pointer is into the vector, so it holds only until a timer is added or removed.
    return &m_timers.Items()[static_cast<size_t>(index)];
}

void CRecTimerListBox::RemoveTimer(int index) {
    if (!m_list || index < 0 || index >= GetCount())
        return;
    m_timers.RemoveTimer(static_cast<size_t>(index));
    m_list->Delete(static_cast<unsigned>(index));
}

int CRecTimerListBox::GetSelection() const { return m_list ? m_list->GetSelection() : wxNOT_FOUND; }
