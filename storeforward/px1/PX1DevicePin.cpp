/*
 * Asks for the setting on each call, keeping no copy, and passes the text through
 * DefaultPinFromSetting.
 */
#include "storeforward/px1/PX1DevicePin.h"

#include "platform/ProfileFile.h"
#include "recorder/dialect/PinResponse.h"

namespace px1 {

std::string DefaultDevicePin() {
    return recorder::DefaultPinFromSetting(
        platform::GetProfileString("Options", "DefaultPIN", recorder::kBuiltInDefaultPin));
}

}  // namespace px1
