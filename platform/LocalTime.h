#pragma once
// The wall-clock date and time in the user's time zone.
#include <ctime>

namespace platform {

std::tm LocalTimeNow();

}  // namespace platform
