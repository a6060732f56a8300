#include "storeforward/px1/PX1DevicePin.h"

#include "platform/ProfileFile.h"

namespace px1 {

namespace {
constexpr const char* kFactoryPin = "6193";
}  // namespace

std::string DefaultDevicePin() {
    const std::string pin = platform::GetProfileString("Options", "DefaultPIN", kFactoryPin);
    if (pin.size() != 4 || pin.find_first_not_of("0123456789") != std::string::npos) return kFactoryPin;
    return pin;
}

}  // namespace px1
