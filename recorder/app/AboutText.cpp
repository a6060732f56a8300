#include "recorder/app/AboutText.h"

#include "common/SystemHelpers.h"
#include "platform/Format.h"
#include "platform/ProgramFile.h"
#include "platform/StringTable.h"

namespace recorder {

std::string AboutVersionText(const ProgramVersion& program) {
    if (!program.pathKnown) return "???";
    const std::optional<std::string>& productVersion = program.productVersion;
    const std::string name = platform::LoadResString(146);
    const std::string release = platform::LoadResString(kIdsVersionProduct);
    const std::string version = platform::LoadResString(kIdsVersionWord);
    if (productVersion) {
        const std::string format = platform::LoadFormatString(37969, "%s%s%s%s", "%s %s %s %s");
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
