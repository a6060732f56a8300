/*
 * Builds the slot table from a listing that arrives in parts, then changes single rows by slot
 * number. Part 0 empties the table and takes the count, part 2 closes the listing, and other parts
 * each append a row. Later replies and a sent script find their row through IndexOf; they never
 * add one.
 */
#include "storeforward/scripts/ScriptSlotList.h"

namespace scripts {

int ScriptSlotList::OnScriptList(const snf::Fields& fields, int part) {
    if (part == 0) {
        // A count that does not parse still starts a new listing.
        Clear();
        // Must follow Clear, which resets this flag.
        m_listing = true;
        int count = 0;
        if (!fields.empty() && ParseInt(count, fields[0]))
            m_free = count;
        return 1;
    }
    if (part == 2) {
        m_listing = false;
        ++m_listings;
        // Rows in use can outnumber the count: one that did not parse leaves 0, and two used slots
        // then make it -2.
        if (m_free < 0)
            m_free = 0;
        return 0;
    }
    ScriptSlotInfo info;
    // A short or unreadable row is left out whole and does not touch the free count.
    if (fields.size() < 4 || !ParseInt(info.slot, fields[0]) || !ParseIPv4(fields[2], info.ip) ||
        !ParseMAC(fields[3], info.mac))
        return 1;
    snf::ParseScriptExecState(fields[1], info.state);
    // A count of 20 with three slots in use ends as 17.
    if (info.state != snf::ScriptExecState::Empty)
        --m_free;
    m_slots.push_back(info);
    return 1;
}

bool ScriptSlotList::SetState(const snf::Fields& fields, snf::ScriptExecState state) {
    int slot = 0;
    if (fields.empty() || !ParseInt(slot, fields[0]))
        return false;
    const int index = IndexOf(slot);
    if (index < 0)
        return false;
    m_slots[static_cast<size_t>(index)].state = state;
    return true;
}

// Answers 0 whether or not the slot is listed; an unknown slot changes nothing.
int ScriptSlotList::OnScriptReset(const snf::Fields& fields) {
    SetState(fields, snf::ScriptExecState::NotExecuted);
    return 0;
}

int ScriptSlotList::OnScriptDelete(const snf::Fields& fields) {
    SetState(fields, snf::ScriptExecState::Empty);
    return 0;
}

bool ScriptSlotList::ApplySendResult(const ScriptSlotInfo& result) {
    const int index = IndexOf(result.slot);
    if (index < 0)
        return false;
    m_slots[static_cast<size_t>(index)] = result;
    return true;
}

// Leaves m_listings alone, so that number goes on rising from one listing to the next.
void ScriptSlotList::Clear() {
    m_slots.clear();
    m_free = 0;
    m_listing = false;
}

// Should a slot be listed twice, the first row is the one found and changed.
int ScriptSlotList::IndexOf(int slot) const {
    for (size_t i = 0; i < m_slots.size(); ++i)
        if (m_slots[i].slot == slot)
            return static_cast<int>(i);
    return -1;
}

std::string ScriptSlotList::SlotLabel(const ScriptSlotInfo& info) {
    // Slots count from 0 but are shown from 1: slot 0 is "Script Slot 1".
    return "Script Slot " + std::to_string(info.slot + 1);
}

std::string ScriptSlotList::StateText(const ScriptSlotInfo& info) { return snf::ScriptExecStateText(info.state); }

std::string ScriptSlotList::IpText(const ScriptSlotInfo& info) {
    std::string text;
    FormatIPv4(info.ip, text);
    return text;
}

std::string ScriptSlotList::MacText(const ScriptSlotInfo& info) {
    std::string text;
    FormatMAC(info.mac, text);
    return text;
}

}  // namespace scripts
