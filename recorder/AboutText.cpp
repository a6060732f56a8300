/*
 * Joins resource strings and the product version's numbers into the about box's version line.
 * AboutVersionText tries FormatProductVersion first and shows the version text as it came when
 * that gives nothing.
 */
#include "recorder/AboutText.h"

#include <cstdio>

#include "platform/Format.h"
#include "platform/StringTable.h"

namespace recorder {

std::optional<std::string> FormatProductVersion(const std::string& productVersion) {
    int a = 0, b = 0, c = 0, d = 0;
    // sscanf stops at the first mismatch, so "2, 5, 1" yields three numbers and is refused.
    if (std::sscanf(productVersion.c_str(), "%d, %d, %d, %d", &a, &b, &c, &d) != 4) return std::nullopt;
    // "2, 5, 4, 17" gives "2.5.4, build 17", while "2, 5, 3, 17" gives "2.5.3".
    if (c % 2 == 0) return platform::StrPrintf("%d.%d.%d, build %d", a, b, c, d);
    return platform::StrPrintf("%d.%d.%d", a, b, c);
}

std::string AboutVersionText(const std::optional<std::string>& productVersion) {
    const std::string name = platform::LoadResString(146);
    const std::string release = platform::LoadResString(37970);
    const std::string version = platform::LoadResString(37780);
    if (productVersion) {
        const std::string numbers = FormatProductVersion(*productVersion).value_or(*productVersion);
        const std::string format = platform::LoadFormatString(37969, "%s%s%s%s", "%s %s %s %s");
        return platform::StrPrintf(format.c_str(), name.c_str(), release.c_str(), version.c_str(), numbers.c_str());
    }
    return platform::StrPrintf("%s %s %s", name.c_str(), release.c_str(), version.c_str());
}

}  // namespace recorder
