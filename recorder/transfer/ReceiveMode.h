#pragma once
// Bits of the receive mode, which the block pull owns: the receive path asks
// it for the line mode, the transfers keep their steps in it. Idle is
// LineMode alone.
#include <cstdint>

namespace ReceiveMode {
constexpr uint16_t LineMode = 0x0001;
constexpr uint16_t BlockMode = 0x0002;
constexpr uint16_t SegmentLastPage = 0x0004;
constexpr uint16_t RecordingFirstPage = 0x0008;
constexpr uint16_t RecordingLastPage = 0x0010;
constexpr uint16_t SegmentRange = 0x0020;
constexpr uint16_t ResumedRange = 0x0040;
constexpr uint16_t StepDone = 0x0080;
constexpr uint16_t Preview = 0x0100;

// Any one of the download steps.
constexpr uint16_t DownloadStates = SegmentLastPage | RecordingFirstPage | RecordingLastPage | SegmentRange | ResumedRange;

constexpr bool HasDownloadState(uint16_t mode) { return (mode & DownloadStates) != 0; }
}  // namespace ReceiveMode
