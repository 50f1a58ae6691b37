#include "features/stock/presentation/scanner/barcode_decoder.h"

#include "shared/device/device_module.h"

// The reader lives in the device module, beside the camera that feeds it.
QStringList decodeBarcodes(const QImage& picture) { return deviceModule().decodeBarcodes(picture); }
