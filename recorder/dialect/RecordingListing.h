#pragma once
// The recorder's recording listing: the "$V2,ACK,LST" line, one
// "$V2,MSG,LST" line per recording and the end line, and the size and
// length estimates shown for each recording.
#include <cstdint>
#include <string>
#include <string_view>

#include "common/DateTime.h"
#include "controls/RecordingEntry.h"
#include "recorder/dialect/RecorderIdentity.h"

namespace recorder {

struct ListAck {
    std::string recorderId;  // made safe for file names; "V2-" added when it has no '-'
    uint16_t count = 0;
};
// "$V2,ACK,LST,<id>,<count>". Fewer than five fields give an empty id and
// a count of 0; a count that is not a 16-bit number counts as 0.
ListAck ParseListAck(std::string_view line);

// Only the line whose fourth field is "END" ends the listing; a recording
// whose name holds "END" is listed like any other.
bool IsListingEnd(std::string_view line);

struct ListingEntry {
    uint16_t number = 0;
    uint16_t rate = 0;
    uint16_t bits = 0;
    uint16_t channels = 0;
    std::string date;  // YYYYMMDD
    std::string time;  // HHMMSS
    uint32_t pages = 0;
    std::string name;  // as sent, at most kRecordingNameMax bytes; 13-field lines only
    uint32_t listingValue = 0;  // the recorder's address of the first page; 13-field lines only
};
// One recording line of 11 or 13 fields: numbers must be whole decimal
// numbers of their type, the date 8 digits and the time 6 digits. False for
// anything else (out is then unspecified).
bool ParseListingEntry(std::string_view line, ListingEntry& out);

// The row of the recording list for a listed recording: its start, sizes
// and estimated length. False when the start is no date (see
// ParseListingStart); out is then unspecified.
bool MakeRecordingEntry(const ListingEntry& listed, int wavBits, int family, RecordingEntry& out);

// The start of a recording from its date and time texts; a month or day of
// 0 counts as 1. False when the texts are not all digits of the right
// length, name no real moment, or lie before 30 December 1899.
bool ParseListingStart(std::string_view date, std::string_view time, DateTime& out);

// "Mon, 01 Mar 2010, 12:00:00 " in English whatever the locale.
std::string FormatListingStart(const DateTime& start);

// 8 for recorder ids holding "V3" or "T2", else 16.
int WavBitsForRecorder(std::string_view recorderId);

// The IX2 files of a whole recording: pages x 528 + 1712 bytes.
int64_t Ix2SizeOfPages(int64_t pages);

// The length of a recording of pages pages; seconds gets the whole seconds
// (truncated), the text "h:mm:ss" is rounded to the nearest second.
// A zero rate, bits or channels gives 0 and "0:00:00".
std::string EstimateRecordingTime(int64_t* seconds, unsigned pages, unsigned rate, short bits, short channels,
                                  int family);

// The WAV file a recording converts to; 0 when rate, bits or channels is 0.
int64_t EstimateWavSize(int64_t pages, unsigned rate, unsigned bits, unsigned wavBits, unsigned channels);

// bytes in MB with one decimal ("12.5").
std::string FormatMegabytes(int64_t bytes);

// Removes the characters a file prefix may not hold (/ \ * : | ? " > < ^
// and control characters); true when any was removed.
bool FilterFilePrefix(std::string& prefix);

}  // namespace recorder
