#pragma once
// CRecTimerListBox: a list box of at most ten recording timers, one line
// per timer ("<start> for HH hours, MM mins, SS secs").
#include <wx/listbox.h>

#include "recorder/dialogs/RecTimerList.h"

class CRecTimerListBox : public wxListBox {
public:
    CRecTimerListBox() = default;
    CRecTimerListBox(wxWindow* parent, wxWindowID id);

    // False (nothing added) when ten timers are listed.
    bool AddTimer(const DateTime& date, const DateTime& time, int hours, int minutes, int seconds);
    bool IsFull() const { return m_Timers.IsFull(); }
    // Null when there is no such entry.
    const recorder::RecTimerItem* GetTimer(int index) const { return m_Timers.GetTimer(index); }
    void RemoveTimer(int index);

private:
    recorder::RecTimerList m_Timers;
};
