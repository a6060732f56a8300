#pragma once
// The version line of the about box.
#include <optional>
#include <string>

namespace recorder {

// What the about box knows of the running program.
struct ProgramVersion {
    bool pathKnown = false;
    // "a, b, c, d"; none when the version could not be read.
    std::optional<std::string> productVersion;
};

// The about box's version text: "???" when the program's own file is not
// known, the name and release words alone when its version cannot be read.
std::string AboutVersionText(const ProgramVersion& program);

ProgramVersion RunningProgramVersion();

}  // namespace recorder
