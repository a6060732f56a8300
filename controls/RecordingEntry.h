#pragma once
// One row of the recording list: the recording as the recorder listed it,
// with the sizes and length estimated from its format, and the texts its
// row shows.
#include <cstdint>
#include <string>

#include "common/DateTime.h"

constexpr size_t kRecordingNameMax = 31;

struct RecordingEntry {
    uint32_t number = 0;
    uint16_t sampleRate = 0;
    uint8_t bits = 0;
    uint8_t channels = 0;
    DateTime start;
    int64_t durationSeconds = 0;
    int64_t pages = 0;
    int64_t ix2Size = 0;
    int64_t wavSize = 0;
    int64_t pagesDownloaded = 0;
    int64_t badPages = 0;
    int64_t listingValue = 0;
    char name[kRecordingNameMax + 1] = {};
    bool formatMissing = false;

    // The texts of the start and length columns.
    std::string startText;
    std::string durationText = "0:00:00";
};

// Downloaded share in percent, 0 when pages is 0.
inline int64_t DownloadedPercent(int64_t pagesDone, int64_t pages) { return pages == 0 ? 0 : pagesDone * 100 / pages; }
