/*
 * Finds recording timers that would run at the same time and words the result for the user. Each
 * row with a duration becomes a one-shot or periodic timer in UTC seconds, and a period shorter
 * than its recording ends the check at once. The timers are then compared in ordered pairs: the
 * next occurrence of one is held against the occurrences of the other. The result carries the row
 * numbers and the time of the check, from which the message is built.
 */
#include "storeforward/px1/PX1TimerClash.h"

#include <cmath>
#include <memory>

#include "common/TextHelpers.h"
#include "language/ids.h"
#include "platform/Format.h"
#include "platform/LocalTime.h"
#include "platform/Prompt.h"
#include "platform/StringTable.h"
#include "storeforward/px1/PX1Dialect.h"

namespace px1 {

namespace {

// Upper bound on the walk through a periodic timer's occurrences.
constexpr int64_t kMaxSteps = 0x7F000000;

std::string FormatLocalMinute(int64_t seconds) {
    std::tm t{};
    if (!platform::UtcSecondsToLocal(seconds, t))
        return {};
    return platform::StrPrintf("%04d%02d%02d %02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                               t.tm_min);
}

}  // namespace

// For start 1000 and duration 600, t = 1200 gives start 1200 with 400 left; from t = 1600 on
// nothing is left, and the zero tells the caller to pass over this timer.
void COneShotTimer::GetNextOccurrence(int64_t t, int64_t& start, int64_t& remaining) const {
    if (t <= m_start) {
        start = m_start;
        remaining = m_duration;
        return;
    }
    start = t;
    remaining = t < m_start + m_duration ? m_start + m_duration - t : 0;
}

bool COneShotTimer::Overlaps(int64_t start, int64_t duration) const {
    return start < m_start + m_duration && start + duration > m_start;
}

// Rounds up to a whole number of periods. For start 1000 and period 3600, t = 5000 gives 1.11, so
// 2 periods and start 8200; t = 4600 gives exactly 1 and start 4600. Before the first start the
// count stays 0.
void CPeriodicTimer::GetNextOccurrence(int64_t t, int64_t& start, int64_t& remaining) const {
    const double q = static_cast<double>(t - m_start) / static_cast<double>(m_period);
    const int64_t c = q > 0 ? static_cast<int64_t>(std::ceil(q)) : 0;
    start = m_start + c * m_period;
    remaining = m_duration;
}

bool CPeriodicTimer::Overlaps(int64_t start, int64_t duration) const {
    // Jumps to the last occurrence that begins at or before start; earlier ones are over by then,
    // as the period is no shorter than the duration. With own start 0, period 3600 and duration
    // 600, the interval 7500 to 8100 gives m = 2 and o = 7200, which runs to 7800 and so overlaps.
    const auto m = static_cast<int64_t>(std::floor(std::fabs(static_cast<double>(m_start - start)) /
                                                   static_cast<double>(m_period)));
    uint64_t offset = 0;
    MultiplyUInt64(offset, static_cast<uint64_t>(m_period), static_cast<int>(m));
    int64_t o = m_start + static_cast<int64_t>(offset);
    for (int64_t steps = 0; o < start + duration; o += m_period) {
        if (o + m_duration > start)
            return true;
        if (steps++ > kMaxSteps)
            return false;
    }
    return false;
}

bool IsNewClashPair(const std::vector<ClashPair>& pairs, int a, int b) {
    for (const ClashPair& p : pairs)
        if ((p.a == a && p.b == b) || (p.a == b && p.b == a))
            return false;
    return true;
}

ClashCheckResult CheckTimerClashes(const PX1Settings& settings, int64_t now) {
    ClashCheckResult result;
    result.now = now;
    std::vector<std::unique_ptr<CTimerBase>> timers;
    for (int row = 0; row < kPX1TimerRows; ++row) {
        const PX1TimerRow& r = settings.timers[static_cast<size_t>(row)];
        int64_t start = 0;
        // A row whose date and time cannot be turned into UTC seconds takes no part in the check.
        if (!r.date.IsValid() || !r.time.IsValid() ||
            !platform::LocalToUtcSeconds(r.date.Year(), r.date.Month(), r.date.Day(), r.time.Hour(), r.time.Minute(),
                                         r.time.Second(), start))
            continue;
        const int64_t duration = GetIntervalSeconds(r.intervalIndex);
        std::unique_ptr<CTimerBase> timer;
        if (r.repeatSeconds == 0)
            timer = std::make_unique<COneShotTimer>(row + 1, start, duration);
        else
            timer = std::make_unique<CPeriodicTimer>(row + 1, start, static_cast<int64_t>(r.repeatSeconds), duration);
        // Tested before the period, so that a row that records nothing is not reported for its
        // period. Past both tests the period of a repeating timer is above zero, which the
        // division and the stepping rely on.
        if (!timer->IsValid())
            continue;
        if (!timer->IsPeriodValid()) {
            result.ok = false;
            result.badPeriodId = timer->GetID();
            return result;
        }
        timers.push_back(std::move(timer));
    }
    // Sorts by start time, which settles the order in which clashes are found and listed.
    for (size_t i = 0; i < timers.size(); ++i)
        for (size_t j = i + 1; j < timers.size(); ++j)
            if (timers[j]->GetStart() < timers[i]->GetStart())
                std::swap(timers[i], timers[j]);
    for (size_t i = 0; i < timers.size(); ++i) {
        // Both orders of a pair are tried, since only one occurrence of timer i is examined. Take
        // an hourly timer from 0 lasting 900 and a daily one from 18300 lasting 600: the hourly
        // one's next start after 18300 is 21600, which misses, but the daily one at 18300 meets
        // the hourly run from 18000 to 18900.
        for (size_t j = 0; j < timers.size(); ++j) {
            if (i == j)
                continue;
            // Not before timer j's own start, because the periodic Overlaps expects an interval
            // that begins no earlier than that.
            const int64_t t0 = now > timers[j]->GetStart() ? now : timers[j]->GetStart();
            int64_t s = 0, r = 0;
            timers[i]->GetNextOccurrence(t0, s, r);
            if (r > 0 && timers[j]->Overlaps(s, r) &&
                IsNewClashPair(result.pairs, timers[i]->GetID(), timers[j]->GetID()))
                result.pairs.push_back({timers[i]->GetID(), timers[j]->GetID()});
        }
    }
    result.ok = result.pairs.empty();
    return result;
}

std::string ClashTitle() { return platform::LoadResString(ids::IDS_PX1_CLASH_TITLE); }

std::string ClashMessage(const ClashCheckResult& result) {
    // Comes first because a bad period ends the check before any pair is looked for, so the pair
    // list is empty then.
    if (result.badPeriodId != 0) {
        const std::string format = platform::LoadFormatString(
            ids::IDS_PX1_PERIOD_TOO_SHORT, "%d", "Timer %d repeats more often than it records.");
        return platform::StrPrintf(format.c_str(), result.badPeriodId);
    }
    if (result.pairs.empty())
        return {};
    const std::string header =
        platform::LoadFormatString(ids::IDS_PX1_CLASH_HEADER, "%s", "The timers clash (checked from %s):\n\n");
    const std::string pair = platform::LoadFormatString(ids::IDS_PX1_CLASH_PAIR, "%d%d",
                                                        "Timer %d and timer %d record at the same time.\n");
    std::string text = platform::StrPrintf(header.c_str(), FormatLocalMinute(result.now).c_str());
    for (const ClashPair& p : result.pairs)
        text += platform::StrPrintf(pair.c_str(), p.a, p.b);
    return text + platform::LoadResString(ids::IDS_PX1_CLASH_FOOTER);
}

bool CheckTimerClashesAndReport(const PX1Settings& settings, int64_t now) {
    const ClashCheckResult result = CheckTimerClashes(settings, now);
    if (!result.ok)
        platform::ShowMessage(ClashMessage(result), ClashTitle(), platform::MB_OK | platform::MB_ICONINFORMATION);
    return result.ok;
}

}  // namespace px1
