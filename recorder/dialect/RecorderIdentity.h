#pragma once
// What the identification chain learns from a recorder's replies.
#include <cstdint>
#include <optional>
#include <string>

#include "recorder/app/DeviceKind.h"

namespace recorder {

// The kind named by a PONG's type text (first match of the kind table,
// tested as substrings); DeviceNone for an empty or unknown text.
int DeviceKindFromTypeText(const std::string& typeText);

enum RecorderFamily : int16_t {
    FamilyNone = 0, FamilyV2 = 1, FamilyV3 = 2, FamilyT2 = 4, FamilyV5 = 5, FamilyV4 = 6,
};
RecorderFamily RecorderFamilyFromId(const std::string& id);
std::string RecorderFamilyName(int family);

// pages x 512 bytes in MB with one decimal: "12.5 MB".
std::string FormatPagesAsMB(int64_t pages);

// A number of that type and nothing but white space around it.
bool IsWholeUShort(unsigned short* out, const std::string& text);
bool IsWholeULong(uint32_t* out, const std::string& text);

// Whether the firmware text (the version reply from its 12th character)
// names firmware with the extended command set.
bool IsExtendedFirmware(const std::string& firmware);

struct FlashMemory {
    bool counted = false;      // the reply held whole triples
    uint32_t totalMB = 0;
    uint32_t eraseBlocks = 0;
    unsigned makerCode = 0;    // of the first chip with both codes non-zero
    unsigned deviceCode = 0;
};
// Parses "$V2,ACK,FLASH,<i>,<dev>,<maker>[,...]".
FlashMemory ParseFlashReply(const std::string& reply);

// Recorder clock minus computer clock, in whole seconds, is more than 60 s
// either way.
bool IsClockOff(int64_t recorderSeconds, int64_t computerSeconds);

}  // namespace recorder
