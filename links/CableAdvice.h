#pragma once
// Why a USB cable could not be opened, and what the user can do about it.
#include <string>

#include "platform/UsbCommon.h"

enum class CableProblem {
    None,
    NotFound,        // no cable plugged in (or it went away)
    AccessDenied,    // plugged in, but this user may not open it
    Busy,            // another program holds it
    LibraryMissing,  // the QuickUSB library is not installed
    IdsNotSet,       // the third-generation cable's USB ids are not configured
    NeedsHighSpeed,  // the third-generation cable sits on a port slower than high speed
    Failed,          // it did not answer as a cable does
};

// The udev rules the program installs for its cables, and the group they
// give access to.
inline constexpr const char* kCableRulesFile = "70-corvane2-cables.rules";
inline constexpr const char* kCableGroup = "plugdev";

// The text for problem; empty when there is nothing the user can do beyond
// plugging the cable in. detail: the loader's reason (LibraryMissing) or
// the maker's updates page (NeedsHighSpeed).
std::string CableAdvice(CableProblem problem, const std::string& detail = {});

// The problem an open failure of a USB seam stands for.
CableProblem ProblemOf(platform::UsbOpenFailure failure);
