// The device module's one export: the table of its transports.

#include <QtCore/QtGlobal>

#include "shared/device/module/device_parts.h"

// The exported name must equal kDeviceModuleEntry, because loadDeviceModule looks it up as text;
// extern "C" keeps it unmangled. The table is a static, so the pointer handed out stays valid
// after the call.
extern "C" Q_DECL_EXPORT const DeviceModule* talvorinDevices() {
  static const DeviceModule module = [] {
    DeviceModule entries;
    entries.bleCentral = &devices::bleCentral;
    entries.classicBtLink = &devices::classicBtLink;
    entries.cartSoundPlayer = &devices::cartSoundPlayer;
    entries.systemPrinters = &devices::systemPrinters;
    entries.printDialog = &devices::printDialog;
    entries.cameraScan = &devices::cameraScan;
    entries.decodeBarcodes = &devices::decodeBarcodes;
    return entries;
  }();
  return &module;
}
