#pragma once
// A time zone (TZ rules) for the length of a test; the rules in force are
// read again when it is set and when the old zone comes back.
#include <optional>
#include <string>

#include "platform/LocalTime.h"
#include "tests/platform/TempFolder.h"

namespace platform_test {

class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const std::string& rules) {
        m_env.emplace("TZ", rules);
        platform::ReloadTimeZone();
    }
    ~ScopedTimeZone() {
        m_env.reset();
        platform::ReloadTimeZone();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::optional<ScopedEnv> m_env;
};

}  // namespace platform_test
