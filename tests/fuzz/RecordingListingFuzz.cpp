// The recorder's listing lines: the acknowledgement, the end line and one
// line per recording, each as a recorder could send it, and the row made
// of an accepted line.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/SafeFileName.h"
#include "recorder/dialect/RecorderIdentity.h"
#include "recorder/dialect/RecordingListing.h"
#include "tests/fuzz/FuzzBytes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzBytes in(data, size);
    const int wavBits = in.Bool() ? 8 : 16;
    const int family = in.Range(0, 6);
    while (!in.Empty()) {
        const std::string line(in.Until('\n'));
        const recorder::ListAck ack = recorder::ParseListAck(line);
        // The id ends up in file names.
        fuzz::Check(ack.recorderId.find('/') == std::string::npos, "listed id holds a separator");
        fuzz::Check(ack.recorderId.find("..") == std::string::npos, "listed id holds ..");
        recorder::IsListingEnd(line);
        recorder::ListingEntry entry;
        if (recorder::ParseListingEntry(line, entry)) {
            fuzz::Check(entry.name.size() <= kRecordingNameMax, "listed name too long");
            RecordingEntry row;
            if (recorder::MakeRecordingEntry(entry, wavBits, family, row)) {
                fuzz::Check(row.pages == entry.pages, "row pages differ from the line");
                fuzz::Check(row.durationSeconds >= 0, "negative length");
                recorder::FormatListingStart(row.start);
            }
        }
        recorder::RecorderFamilyFromId(line);
        recorder::DeviceKindFromTypeText(line);
        recorder::ParseFlashReply(line);
        recorder::IsExtendedFirmware(line);
        std::string prefix = line;
        recorder::FilterFilePrefix(prefix);
        fuzz::Check(prefix.find('/') == std::string::npos, "filtered prefix holds a separator");
    }
    return 0;
}
