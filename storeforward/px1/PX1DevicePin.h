#pragma once
// The default device PIN the units are given back by a PIN reset: a
// setting of the program ([Options] DefaultPIN), "6193" unless configured.
// It is never shown or logged.
#include <string>

namespace px1 {

// Four digits; a setting that is not four digits counts as not configured.
std::string DefaultDevicePin();

}  // namespace px1
