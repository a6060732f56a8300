/*
 * Holds the texts of three fixed topics and swaps one in when the receiver answers a query. Clear
 * lays down the rows with placeholder texts; later changes go through Set, which finds a row by
 * name and adds none. Both reply handlers return 0, since one reply ends the query.
 */
#include "storeforward/receiver/SnfInfoTopics.h"

#include <cinttypes>
#include <cstdio>

namespace snf {

namespace {

constexpr const char* kFirmware = "Firmware Version";
constexpr const char* kFree = "Free Memory";
constexpr const char* kSerial = "Serial Number";
constexpr const char* kFirmwareUnknown = "Firmware version is:\r\n\r\nunknown";
constexpr const char* kFreeUnknown = "Amount of free memory:\r\n\r\nunknown";
constexpr const char* kSerialUnknown = "Serial number has not been received.";

}  // namespace

void SnfInfoTopics::Clear() {
    m_topics = {{kFirmware, kFirmwareUnknown}, {kFree, kFreeUnknown}, {kSerial, kSerialUnknown}};
}

void SnfInfoTopics::Set(const std::string& topic, std::string text) {
    // An unknown topic changes nothing. Moving text inside the loop relies on unique names: a
    // second match would get a moved-from string.
    for (auto& [name, value] : m_topics)
        if (name == topic)
            value = std::move(text);
}

const std::string& SnfInfoTopics::Text(const std::string& topic) const {
    // Static, so the returned reference outlives the call.
    static const std::string none;
    for (const auto& [name, value] : m_topics)
        if (name == topic)
            return value;
    return none;
}

void SnfInfoTopics::SetSerial(const std::string& serial) { Set(kSerial, "Serial number is: \r\n\r\n" + serial); }

int SnfInfoTopics::OnVerReply(const Fields& fields) {
    if (fields.size() > 3)
        Set(kFirmware, "Firmware version is:\r\n\r\nMain: " + fields[0] + " (" + fields[2] + ", " + fields[3] +
                           ")\r\nIP: " + fields[1] + "\r\n");
    else
        Set(kFirmware, "unknown");
    return 0;
}

int SnfInfoTopics::OnFreeReply(const Fields& fields) {
    int64_t blocks = 0;
    if (fields.empty()) {
        Set(kFree, kFreeUnknown);
        return 0;
    }
    // An unreadable count shows as 0 MB; a missing field shows as unknown.
    if (!ParseInt64(blocks, fields[0]))
        blocks = 0;
    // Blocks of 4096 bytes as whole megabytes, without overflowing on any count.
    const int64_t megabytes = blocks / 256;
    char text[96];
    // The division drops the remainder: 1000 blocks / 256 shows 3 MB.
    std::snprintf(text, sizeof text, "Amount of free memory:\r\n\r\n%" PRId64 " MB (Approx)", megabytes);
    Set(kFree, text);
    return 0;
}

}  // namespace snf
