/*
 * Turns the reason a USB cable did not open into words for the user. ProblemOf translates a
 * failure of the USB layer into the program's own list of reasons, and CableAdvice picks the text
 * for a reason, filling in names or the caller's detail where the text has room for them. An empty
 * text means there is nothing to tell.
 */
#include "links/CableAdvice.h"

#include "language/ids.h"
#include "platform/Format.h"
#include "platform/QuickUsbLibrary.h"
#include "platform/StringTable.h"

std::string CableAdvice(CableProblem problem, const std::string& detail) {
    using platform::LoadFormatString;
    switch (problem) {
        case CableProblem::AccessDenied:
            // The rules file fills the first %s and the group the second, so a text used here must
            // keep that order. The loaded string is a temporary that lives until StrPrintf
            // returns, which keeps c_str() valid for the call.
            return platform::StrPrintf(
                LoadFormatString(ids::IDS_CABLE_NO_ACCESS, "%s%s",
                                 "The cable is plugged in, but this user may not open it. Install the program's udev "
                                 "rules (%s, into /etc/udev/rules.d/), add the user to the group \"%s\", then log in "
                                 "again and plug the cable in anew.")
                    .c_str(),
                kCableRulesFile, kCableGroup);
        case CableProblem::Busy:
            return LoadFormatString(ids::IDS_CABLE_BUSY, "", "The cable is in use by another program.");
        case CableProblem::LibraryMissing:
            // The library's name comes first; detail ends the sentence.
            return platform::StrPrintf(
                LoadFormatString(ids::IDS_QUICKUSB_MISSING, "%s%s",
                                 "The QuickUSB library (%s) is not installed, so the QuickUSB-based cables cannot be "
                                 "opened: %s")
                    .c_str(),
                platform::QuickUsbLibraryName(), detail.c_str());
        case CableProblem::IdsNotSet:
            return LoadFormatString(ids::IDS_TETHER3_IDS_NOT_SET, "",
                                    "The USB ids of the Tether3 cable are not set: enter them as \"Tether3 "
                                    "Ids=vendor:product\" (hexadecimal) in the section [USB Cables] of the settings "
                                    "file.");
        case CableProblem::NeedsHighSpeed:
            // This text is joined rather than formatted, so a percent sign in detail has no
            // special meaning.
            return "The attached Tether3 cable requires a USB2.0 High-speed connection.\n\nPlease use your Tether1 "
                   "cable or contact your customer support team.\n\nFor news or updates for the Tether3, please refer "
                   "to the following website:\n\n" +
                   detail + "\r\nThis program will now close.";
        case CableProblem::None:
        case CableProblem::NotFound:
        case CableProblem::Failed:
            break;
    }
    return {};
}

// LibraryMissing, IdsNotSet and NeedsHighSpeed do not come from here, as no UsbOpenFailure case
// maps to them.
CableProblem ProblemOf(platform::UsbOpenFailure failure) {
    switch (failure) {
        case platform::UsbOpenFailure::None: return CableProblem::None;
        case platform::UsbOpenFailure::NotFound: return CableProblem::NotFound;
        case platform::UsbOpenFailure::AccessDenied: return CableProblem::AccessDenied;
        case platform::UsbOpenFailure::Busy: return CableProblem::Busy;
        case platform::UsbOpenFailure::Failed: break;
    }
    // A value outside the listed cases also ends here, so an unknown failure is not taken for
    // None.
    return CableProblem::Failed;
}
