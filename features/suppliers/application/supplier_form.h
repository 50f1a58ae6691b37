#pragma once

// The supplier form (editSupplierDialog) as values: the texts it starts with, and the input it
// answers when it closes. Also the supplier row as the screens hand it around.

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <optional>

#include "core/db/tables/sales_tables.h"
#include "features/suppliers/domain/supplier_models.h"

// What the form holds, and whether the one who opened it may change the opening debt.
struct SupplierFormValues {
  QString name;
  QString phone;
  QString openingDebt;  // as typed
  bool canDebt = true;

  bool operator==(const SupplierFormValues&) const = default;
};

// The supplier's own texts, or for a new one the initial name and empty fields; the opening
// debt written only when it is at least 1 centime.
SupplierFormValues supplierFormStart(const std::optional<Supplier>& supplier, const QString& initialName, bool canDebt);

// Whether the opening debt may be saved: it is not read without the right; an empty text is 0;
// any other text must be an amount (a typo never wipes what is owed).
bool supplierFormDebtValid(const SupplierFormValues& values);

// The input the form answers: none unless it was confirmed with a name that is not blank
// once trimmed and a valid opening debt. The phone is kept as typed. The opening debt is the
// typed amount (empty: 0) when it may be changed, else the supplier's own (0 for a new one).
std::optional<SupplierInput> supplierFormResult(const SupplierFormValues& values,
                                                const std::optional<Supplier>& supplier, bool confirmed);

// The supplier row as the screens hand it around: {id, name, phone ("" when none),
// openingDebt}; and back (none without an id).
QVariantMap supplierMap(const Supplier& supplier);
std::optional<Supplier> supplierFromMap(const QVariant& value);
// What a picker answers: {id, name, phone ("" when none)}.
QVariantMap pickedSupplierMap(const Supplier& supplier);
// The form's answer as {name, phone, openingDebt}; and back (none for null or a blank name).
QVariantMap supplierInputMap(const SupplierInput& input);
std::optional<SupplierInput> supplierInputFromMap(const QVariant& value);
