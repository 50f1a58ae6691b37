#include "features/stock/domain/ean13.h"

namespace Ean13 {

int checkDigit(QStringView digits) {
  int sum = 0;
  for (qsizetype i = 0; i < 12 && i < digits.size(); ++i) {
    const int digit = digits[i].unicode() - u'0';
    sum += (i % 2 == 0) ? digit : 3 * digit;
  }
  // The sum may be negative for characters below '0'; keep the result within 0 to 9.
  return ((10 - sum % 10) % 10 + 10) % 10;
}

}  // namespace Ean13
