#pragma once

// The device module's transports, each in its own file, gathered by devices_entry.cpp.

#include "shared/device/device_module.h"

namespace devices {

std::shared_ptr<BleCentral> bleCentral();
std::shared_ptr<ClassicBtLink> classicBtLink();
std::unique_ptr<CartSoundPlayer> cartSoundPlayer(QString bundleRoot);
std::vector<SystemPrinter> systemPrinters();
QCoro::Task<std::optional<PrintDialogChoice>> printDialog(QString jobName);
std::unique_ptr<CameraScan> cameraScan(QObject* videoOutput, CameraScanEvents events);
QStringList decodeBarcodes(const QImage& picture);

}  // namespace devices
