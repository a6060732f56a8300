#pragma once
// Opening the USB cables for the transport factory: each kind's transport
// over a device seam, with the failure turned into the factory's result
// (an absent cable fails like an unplugged one; a cable that is there but
// cannot be used says why). The factory passes the machine's seams; tests
// pass simulated ones.
#include <optional>

#include "links/TetherDriver.h"
#include "links/TransportFactory.h"
#include "platform/FtdiBus.h"
#include "platform/QuickUsbLibrary.h"
#include "platform/UsbBulkBus.h"

TransportResult OpenFtdiCable(const TransportRequest& request, platform::FtdiBus& bus);
// lib null: the vendor's library is missing (missingWhy: the loader's reason).
TransportResult OpenTether2Cable(const TransportRequest& request, platform::QuickUsbLibrary* lib,
                                 const std::string& missingWhy = {});
TransportResult OpenQuickUsbDual(const TransportRequest& request, platform::QuickUsbLibrary* lib,
                                 const std::string& missingWhy = {});
TransportResult OpenTether3Cable(const TransportRequest& request, TetherDriver& driver,
                                 const std::optional<platform::UsbPipeAddress>& address);
