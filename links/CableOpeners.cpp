/*
 * Opens each kind of USB cable and reports the outcome in one common form. Every opener builds its
 * link over the device layer it was given, calls Open, and passes the link with the return code to
 * Result. That either hands the link over or asks it for its last problem, from which the error
 * code, the advice and the flags follow. A null QuickUSB library ends the attempt before a link is
 * built.
 */
#include "links/CableOpeners.h"

#include <memory>

#include "links/SerialFTDIDirect.h"
#include "links/SerialQuickUSBDual.h"
#include "links/SerialTether2.h"
#include "links/SerialTether3.h"
#include "links/UsbCableSettings.h"

namespace {

// Folds the reasons into three link errors. Missing ids or a missing library count as an absent
// cable, and a busy cable gives the same code as a refused one, so only the advice tells these
// apart.
int ErrorFor(CableProblem problem) {
    switch (problem) {
        case CableProblem::NotFound:
        case CableProblem::IdsNotSet:
        case CableProblem::LibraryMissing:
            return LinkErrorFileNotFound;
        case CableProblem::AccessDenied:
        case CableProblem::Busy:
            return LinkErrorAccessDenied;
        case CableProblem::None:
        case CableProblem::NeedsHighSpeed:
        case CableProblem::Failed:
            break;
    }
    return LinkErrorInvalidHandle;
}

// Open returns 0 for success; other values only mark failure, and the reason comes from
// LastProblem. The link must therefore still exist when it is asked. As link is held by value, a
// failed one is destroyed when this returns.
template <typename Link>
TransportResult Result(std::unique_ptr<Link> link, int opened, const std::string& detail = {}) {
    TransportResult result;
    if (opened == 0) {
        result.link = std::move(link);
        return result;
    }
    const CableProblem problem = link->LastProblem();
    result.error = ErrorFor(problem);
    result.advice = CableAdvice(problem, detail);
    result.closeProgram = problem == CableProblem::NeedsHighSpeed;
    // Only the user can give access: a retry alone will not.
    result.tellUser = problem == CableProblem::AccessDenied;
    return result;
}

// Builds the result by hand because there is no link here whose LastProblem could be read.
TransportResult LibraryMissing(const std::string& why) {
    TransportResult result;
    result.error = LinkErrorFileNotFound;
    result.advice = CableAdvice(CableProblem::LibraryMissing, why);
    return result;
}

}  // namespace

TransportResult OpenFtdiCable(const TransportRequest& request, platform::FtdiBus& bus) {
    auto link = std::make_unique<CSerialFTDIDirect>(bus, FtdiCableIds());
    // Open has its own statement so that it has finished before link is moved into Result; within
    // one call the order of the arguments is not fixed.
    const int opened = link->Open(request.owner, 0, request.baud);
    return Result(std::move(link), opened);
}

TransportResult OpenTether2Cable(const TransportRequest& request, platform::QuickUsbLibrary* lib,
                                 const std::string& missingWhy) {
    if (lib == nullptr) return LibraryMissing(missingWhy);
    auto link = std::make_unique<CSerialTether2>(*lib);
    const int opened = link->Open(request.owner, 0, request.baud);
    return Result(std::move(link), opened);
}

TransportResult OpenQuickUsbDual(const TransportRequest& request, platform::QuickUsbLibrary* lib,
                                 const std::string& missingWhy) {
    if (lib == nullptr) return LibraryMissing(missingWhy);
    auto link = std::make_unique<CSerialQuickUSBDual>(*lib);
    const int opened = link->Open(request.owner, 0, request.baud);
    return Result(std::move(link), opened);
}

TransportResult OpenTether3Cable(const TransportRequest& request, TetherDriver& driver,
                                 const std::optional<platform::UsbPipeAddress>& address) {
    auto link = std::make_unique<CSerialTether3>(address, driver);
    const int opened = link->Open(request.owner, 0, request.baud);
    // The updates page goes along whatever the outcome, but CableAdvice puts it in the text only
    // for NeedsHighSpeed.
    return Result(std::move(link), opened, Tether3UpdatesPage());
}
