#pragma once
// Before the PX1 unit's five recording timers are written or saved, no two
// of them may record at the same time. Each timer row becomes an interval:
// one occurrence when it does not repeat, or occurrences a fixed period
// apart. Times are calendar seconds (since 1970-01-01 00:00:00 UTC); a
// row's local date and time become such seconds by the system's local-time
// rules, daylight saving included; the repeat period is plain seconds.
#include <cstdint>
#include <string>
#include <vector>

#include "storeforward/px1/PX1Settings.h"

namespace px1 {

class CTimerBase {
public:
    CTimerBase(int id, int64_t start, int64_t duration) : m_start(start), m_duration(duration), m_id(id) {}
    virtual ~CTimerBase() = default;

    virtual bool IsValid() const { return m_duration > 0; }
    virtual bool IsPeriodValid() const = 0;
    // The first occurrence from t on: its start and the time left of it.
    virtual void GetNextOccurrence(int64_t t, int64_t& start, int64_t& remaining) const = 0;
    // Whether an occurrence overlaps [start, start + duration); intervals
    // that only touch do not.
    virtual bool Overlaps(int64_t start, int64_t duration) const = 0;

    int64_t GetStart() const { return m_start; }
    int GetID() const { return m_id; }

protected:
    int64_t m_start;
    int64_t m_duration;
    int m_id;
};

class COneShotTimer : public CTimerBase {
public:
    using CTimerBase::CTimerBase;
    bool IsPeriodValid() const override { return true; }
    // A running occurrence is reported with the time left of it.
    void GetNextOccurrence(int64_t t, int64_t& start, int64_t& remaining) const override;
    bool Overlaps(int64_t start, int64_t duration) const override;
};

class CPeriodicTimer : public CTimerBase {
public:
    CPeriodicTimer(int id, int64_t start, int64_t period, int64_t duration)
        : CTimerBase(id, start, duration), m_period(period) {}
    bool IsPeriodValid() const override { return m_period >= m_duration; }
    // The first occurrence that begins at or after t; a running one is not reported.
    void GetNextOccurrence(int64_t t, int64_t& start, int64_t& remaining) const override;
    // Expects start at or after the timer's own start.
    bool Overlaps(int64_t start, int64_t duration) const override;

private:
    int64_t m_period;
};

struct ClashPair {
    int a = 0;
    int b = 0;
    friend bool operator==(const ClashPair&, const ClashPair&) = default;
};
// Neither (a, b) nor (b, a) is in the list yet.
bool IsNewClashPair(const std::vector<ClashPair>& pairs, int a, int b);

struct ClashCheckResult {
    // Every row acceptable and no two clash.
    bool ok = true;
    // The id (row + 1) of a timer that repeats more often than it records; 0 none.
    int badPeriodId = 0;
    std::vector<ClashPair> pairs;
    int64_t now = 0;
};

// The check of the rows' timers against each other from now on. A row
// without a duration takes no part; its boxes play no part either.
ClashCheckResult CheckTimerClashes(const PX1Settings& settings, int64_t now);
// The message for a failed check (the title is ClashTitle()).
std::string ClashMessage(const ClashCheckResult& result);
std::string ClashTitle();
// The check with its message box (information icon) on failure; true when
// the timers may be written or saved.
bool CheckTimerClashesAndReport(const PX1Settings& settings, int64_t now);

}  // namespace px1
