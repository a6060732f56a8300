#pragma once

// Decodes a group of pages of one recording side by side, one page per vector
// lane. The adaptive kinds cost a chain of dependent steps from one sample to
// the next within a page, but every page starts its chain afresh, so sixteen
// pages advance together in the time one would take. Each page gets exactly
// what DecodePage gives it, status included.

#include <cstddef>
#include <cstdint>

#include "recordings/RecordingPage.h"

namespace recordings {

inline constexpr std::size_t kLanePages = 16;

// True when pages of this format decode here: the CPU has the vector unit,
// lane decoding is allowed, and the format is one of the lane kinds.
bool CanDecodeInLanes(const RecordingFormat& format);

// Decodes count (1..kLanePages) pages lying back to back at pages. Page i is
// checked against header with the expected sequence header.expectedSequence
// + i; its PCM goes to out + i × DecodedBytesPerPage(header.format) and its
// status to statuses[i]. Only for formats CanDecodeInLanes accepts.
void DecodePagesInLanes(const uint8_t* pages, std::size_t count, const RecordingHeader& header, uint8_t* out,
                        PageStatus* statuses);

// Allows or forbids lane decoding for the whole process (on by default), so
// that the page-by-page path can be checked and measured on any machine.
void AllowLaneDecoding(bool allowed);

}  // namespace recordings
