/*
 * Holds one optional device for the whole process; reading it returns a copy, which later changes
 * leave untouched.
 */
#include "links/BTConnInfo.h"

namespace {

std::optional<CBTConnInfo>& BusyDevice() {
    static std::optional<CBTConnInfo> device;
    return device;
}

}  // namespace

void SetCurrentBTDevice(const CBTConnInfo& device) { BusyDevice() = device; }

void ClearCurrentBTDevice() { BusyDevice().reset(); }

std::optional<CBTConnInfo> CurrentBTDevice() { return BusyDevice(); }
