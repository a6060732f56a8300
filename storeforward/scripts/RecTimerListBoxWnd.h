#pragma once
// A list box of recording timers (at most ten) over its template's list
// control: each row shows its timer's start and duration.
#include <string>

#include "storeforward/scripts/RecTimerList.h"

class wxListBox;

class CRecTimerListBox {
public:
    explicit CRecTimerListBox(wxListBox* list) : m_list(list) {}

    bool AddTimer(const DateTime& date, const DateTime& time, int hours, int minutes, int seconds);
    bool IsFull() const { return m_timers.IsFull(); }
    // None for an index outside the list.
    const scripts::RecTimerItem* GetTimer(int index) const;
    void RemoveTimer(int index);
    int GetCount() const { return static_cast<int>(m_timers.Items().size()); }
    int GetSelection() const;
    const scripts::RecTimerList& Timers() const { return m_timers; }
    wxListBox* List() const { return m_list; }

private:
    wxListBox* m_list;
    scripts::RecTimerList m_timers;
};
