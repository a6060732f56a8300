#pragma once
// The receiver's script slots as the scripts page lists them: each slot's
// number, execution state and target addresses, and the count of free
// slots, kept up to date by the listing and by the replies to reset,
// delete and a script sent by the wizard.
#include <string>
#include <vector>

#include "common/TextHelpers.h"
#include "storeforward/receiver/SnfDialect.h"

namespace scripts {

struct ScriptSlotInfo {
    int slot = 0;
    snf::ScriptExecState state = snf::ScriptExecState::Empty;
    IPv4Bytes ip{};
    MacBytes mac{};
    friend bool operator==(const ScriptSlotInfo&, const ScriptSlotInfo&) = default;
};

class ScriptSlotList {
public:
    // The listing: part 0 its start (fields: the slot count, from which
    // every slot in use is counted off), 1 one slot (slot, state token,
    // IPv4, MAC), 2 its end. Answers 1, 1, 0.
    int OnScriptList(const snf::Fields& fields, int part);
    // The receiver's acknowledgements of a reset and a delete (fields: slot).
    int OnScriptReset(const snf::Fields& fields);
    int OnScriptDelete(const snf::Fields& fields);
    // A script the wizard sent: the listed slot of that number takes its
    // state and addresses; false when no such slot is listed.
    bool ApplySendResult(const ScriptSlotInfo& result);
    void Clear();

    const std::vector<ScriptSlotInfo>& Slots() const { return m_slots; }
    // The slot's index in Slots(), -1 when it is not listed.
    int IndexOf(int slot) const;
    // Known once the listing has ended.
    int FreeSlots() const { return m_free; }
    // Between the start of a listing and its end.
    bool Listing() const { return m_listing; }
    // How many listings have ended.
    unsigned Listings() const { return m_listings; }

    // "Script Slot %d" with the slot number plus 1.
    static std::string SlotLabel(const ScriptSlotInfo& info);
    static std::string StateText(const ScriptSlotInfo& info);
    static std::string IpText(const ScriptSlotInfo& info);
    static std::string MacText(const ScriptSlotInfo& info);

private:
    bool SetState(const snf::Fields& fields, snf::ScriptExecState state);
    std::vector<ScriptSlotInfo> m_slots;
    int m_free = 0;
    bool m_listing = false;
    unsigned m_listings = 0;
};

}  // namespace scripts
