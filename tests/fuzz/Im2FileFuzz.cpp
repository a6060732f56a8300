// An IM2 recording file (a header page, then the recording's pages, maybe
// a carrier of another recording's pages), read as the player and the
// conversions read it.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/FuzzBytes.h"
#include "tests/fuzz/RecordingFileChecks.h"
#include "tests/fuzz/ScratchFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzBytes in(data, size);
    const size_t length = in.U16();
    const std::string path = fuzz::WriteScratchFile("recording.im2", in.Take(length));
    fuzz::ReadRecordingFile(path, in);
    return 0;
}
