#pragma once

// Print jobs, byte for byte, in the five printer languages: ESC/POS raster (GS v 0 in bands of
// at most 512 rows), ESC/POS bit-image columns (ESC * 33), TSPL, CPCL and ZPL. Pure functions:
// a job is handed unchanged to a transport.

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>

#include "shared/printing/mono_bitmap.h"
#include "shared/printing/printer_config.h"

namespace PrintEncoder {

// ESC p 0 25 250: a pulse on drawer pin 2 for 50 ms, then a 500 ms wait.
QByteArray drawerPulse();

// The job of a picture: widthMm is the receipt's paper width or the label's width; a label
// print also gives its height and gap (receipts and kitchen tickets give neither).
QByteArray image(PrinterLanguage language, const MonoBitmap& bitmap, int copies, int widthMm,
                 std::optional<int> labelHeightMm = std::nullopt, std::optional<int> gapMm = std::nullopt);

// The printer's own test page, the one job printed with the printer's fonts.
QByteArray testPage(PrinterLanguage language, int widthMm);

// The bytes as upper-case hexadecimal digits, two per byte, high half first.
QByteArray hex(const QByteArray& bytes);

}  // namespace PrintEncoder
