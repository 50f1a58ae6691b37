#pragma once

// The camera scanner's reader: the raw text of every barcode and QR code found in one picture,
// in the order the reader reports them. The camera path hands it each frame on a worker.
// Throws std::runtime_error when the device module, which holds the reader, cannot be opened.

#include <QtCore/QStringList>
#include <QtGui/QImage>

QStringList decodeBarcodes(const QImage& picture);
