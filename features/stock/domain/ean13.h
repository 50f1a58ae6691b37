#pragma once

// The EAN-13 check digit, shared by the catalogue's generated barcodes and the loyalty card
// codes.

#include <QtCore/QStringView>

namespace Ean13 {

// The GS1 check digit (0 to 9) of the first 12 characters: the digits at even positions from
// 0 weigh 1, the others 3; the digit is (10 − sum mod 10) mod 10. Callers pass 12 ASCII
// digits; the characters are not checked.
int checkDigit(QStringView digits);

}  // namespace Ean13
