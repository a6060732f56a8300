#pragma once
// What the player and the conversions do with a recording file, for the
// file targets: open it, read every page one by one, read them again in
// batches and seek into it; the ways must agree.
#include <cstdint>
#include <string>

namespace fuzz {

class FuzzBytes;

// Opens path (an IX2 segment or an IM2 file by its name) and reads it.
void ReadRecordingFile(const std::string& path, FuzzBytes& in);

}  // namespace fuzz
