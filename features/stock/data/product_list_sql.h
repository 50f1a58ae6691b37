#pragma once

// The one SQL statement of a product list, built from fixed pieces with every value bound (the
// limit too, so that growing it reuses the prepared statement). Shared by the catalogue
// repository and the benchmark that compares it with a raw connection.

#include <QtCore/QString>

#include "core/db/sqlite.h"

struct ProductListFilter;

struct ProductListSql {
  QString text;
  SqlParams params;
};

ProductListSql productListSql(const QString& tenantId, const ProductListFilter& filter);
