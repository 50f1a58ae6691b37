/*
 * Joins a formatted quantity to the short suffix of its unit, taking the unit from the product's
 * stored text when a product is given.
 */
#include "features/pos/application/till/till_texts.h"

#include "core/money/qty.h"

QString unitSuffixText(ProductUnit unit) {
  switch (unit) {
    case ProductUnit::piece:
      return {};
    case ProductUnit::kg:
      return QStringLiteral("kg");
    case ProductUnit::g:
      return QStringLiteral("g");
    case ProductUnit::l:
      return QStringLiteral("L");
    case ProductUnit::ml:
      return QStringLiteral("mL");
    case ProductUnit::m:
      return QStringLiteral("m");
    case ProductUnit::box:
      return QStringLiteral("ctn");
    case ProductUnit::pack:
      break;
  }
  return QStringLiteral("pqt");
}

QString unitQtyText(ProductUnit unit, qint64 qtyMilli) {
  const QString suffix = unitSuffixText(unit);
  // U+00A0 is a no-break space, so a line wrap cannot part the number from its suffix; a piece
  // gets neither.
  return suffix.isEmpty() ? Qty::format(qtyMilli) : Qty::format(qtyMilli) + QChar(0x00A0) + suffix;
}

QString unitQtyText(const Product& product, qint64 qtyMilli) {
  return unitQtyText(parseProductUnit(product.unit), qtyMilli);
}
