/*
 * Builds the about box's version line for the running program. RunningProgramVersion looks up the
 * program's own file and reads its version, and AboutVersionText turns that result into text,
 * falling back to a shorter form for what is unknown.
 */
#include "recorder/app/AboutText.h"

#include "common/SystemHelpers.h"
#include "language/ids.h"
#include "platform/Format.h"
#include "platform/ProgramFile.h"
#include "platform/StringTable.h"

namespace recorder {

std::string AboutVersionText(const ProgramVersion& program) {
    if (!program.pathKnown) return "???";
    const std::optional<std::string>& productVersion = program.productVersion;
    const std::string name = platform::LoadResString(ids::IDS_APP_NAME);
    const std::string release = platform::LoadResString(ids::IDS_VERSION_PRODUCT);
    const std::string version = platform::LoadResString(ids::IDS_VERSION_WORD);
    if (productVersion) {
        const std::string format = platform::LoadFormatString(ids::IDS_VERSION_LINE, "%s%s%s%s", "%s %s %s %s");
        return platform::StrPrintf(format.c_str(), name.c_str(), release.c_str(), version.c_str(),
                                   FormatVersionNumbers(*productVersion).c_str());
    }
    return platform::StrPrintf("%s %s %s", name.c_str(), release.c_str(), version.c_str());
}

ProgramVersion RunningProgramVersion() {
    ProgramVersion program;
    const std::string self = platform::RunningProgramPath();
    program.pathKnown = !self.empty();
    FileVersionInfo info;
    if (program.pathKnown && info.Load(self)) program.productVersion = info.GetProductVersion();
    return program;
}

}  // namespace recorder
