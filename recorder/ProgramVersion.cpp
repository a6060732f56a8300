/*
 * Hands out the product version macro as a string, turning an empty one into nullopt.
 */
#include "recorder/ProgramVersion.h"

#ifndef CORVANE_PRODUCT_VERSION
#define CORVANE_PRODUCT_VERSION ""
#endif

namespace recorder {
std::optional<std::string> ProgramProductVersion() {
    const std::string v = CORVANE_PRODUCT_VERSION;
    if (v.empty()) return std::nullopt;
    return v;
}
}  // namespace recorder
