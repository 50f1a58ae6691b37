/*
 * Trims the phone of a supplier form, giving none for a blank one, and words the error for an
 * unknown supplier.
 */
#include "features/suppliers/domain/supplier_models.h"

#include "core/text/text.h"

std::optional<QString> SupplierInput::cleanPhone() const {
  const QString trimmed = trimWhiteSpace(phone);
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed;
}

SupplierNotFoundError::SupplierNotFoundError(const QString& supplierId)
    : TracedError(QStringLiteral("no supplier %1 in this account").arg(supplierId)) {}
