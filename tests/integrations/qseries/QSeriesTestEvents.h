#pragma once
// Event logs for the tests of the event download: many events of mixed
// lengths, and what the program should show of the simulator's events,
// worked out without the program's own decoder and calendar.
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "tests/sim/qseries/QSeriesSim.h"

namespace qseries_test {

// count events: one in four with a text of up to five records, the rest
// within one; now and then a Windows-1252 letter.
inline std::vector<sim::QSeriesSimEvent> ManyEvents(int count, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<sim::QSeriesSimEvent> out;
    uint32_t seconds = 700000000;
    for (int i = 0; i < count; ++i) {
        seconds += 1 + random() % 5000;
        const size_t length = random() % 4 == 0 ? 18 + random() % 80 : random() % 19;
        std::string text;
        for (size_t k = 0; k < length; ++k) text += static_cast<char>(0x20 + random() % 0x5F);
        if (i % 97 == 0) text += "\x80\xE9";
        out.push_back({seconds, static_cast<uint16_t>(random() % 1000), text});
    }
    return out;
}

// Logs events so that the last wrap of the ring from slot 999 to slot 0
// falls inside an event that stays whole; returns that event's index.
inline size_t LogWithAnEventOverTheWrap(sim::QSeriesSim& unit, const std::vector<sim::QSeriesSimEvent>& events) {
    std::vector<size_t> starts, lengths;
    size_t records = 0;
    for (const sim::QSeriesSimEvent& e : events) {
        starts.push_back(records);
        lengths.push_back(sim::QSeriesSim::EncodeEvent(e).size());
        records += lengths.back();
    }
    size_t chosen = events.size();
    for (size_t i = events.size(); i-- > 0;)
        if (lengths[i] >= 2 && starts[i] + 900 >= records) {
            chosen = i;
            break;
        }
    if (chosen == events.size()) return chosen;
    // The record after the event's start goes to slot 0.
    const size_t overWrap = starts[chosen] + 1;
    unit.SetNextSlot(static_cast<int>((1000 - overWrap % 1000) % 1000));
    unit.LogEvents(events);
    return chosen;
}

// The simulator's text bytes as UTF-8 (ASCII, the euro sign and e acute).
inline std::string TextAsUtf8(const std::string& bytes) {
    std::string out;
    for (char c : bytes) {
        if (c == '\x80') out += "\xE2\x82\xAC";
        else if (c == '\xE9') out += "\xC3\xA9";
        else out += c;
    }
    return out;
}

// The event's date and time as the C locale's "%x" and "%X" show them.
inline std::string DateInCLocale(uint32_t seconds) {
    using namespace std::chrono;
    const year_month_day ymd{sys_days{year{2000} / January / 1} + days{seconds / 86400}};
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02u/%02u/%02d", static_cast<unsigned>(ymd.month()),
                  static_cast<unsigned>(ymd.day()), static_cast<int>(ymd.year()) % 100);
    return buf;
}

inline std::string TimeInCLocale(uint32_t seconds) {
    char buf[16];
    const uint32_t s = seconds % 86400;
    std::snprintf(buf, sizeof buf, "%02u:%02u:%02u", s / 3600, s / 60 % 60, s % 60);
    return buf;
}

inline std::string IdText(uint16_t id) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%03u", static_cast<unsigned>(id));
    return buf;
}

}  // namespace qseries_test
