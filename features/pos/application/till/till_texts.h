#pragma once

// Quantities as the till writes them: the quantity, then the unit's short suffix (none for a
// piece).

#include <QtCore/QString>

#include "features/stock/domain/product_models.h"

QString unitSuffixText(ProductUnit unit);
QString unitQtyText(ProductUnit unit, qint64 qtyMilli);
QString unitQtyText(const Product& product, qint64 qtyMilli);
