/*
 * Converts between suppliers, the texts of the form and the maps that QML carries. An edit starts
 * in supplierFormStart(), which fills the texts, and ends in supplierFormResult(), which trims,
 * checks and parses them. Amounts stay whole centimes outside the form and are text only while
 * being edited.
 */
#include "features/suppliers/application/supplier_form.h"

#include "core/money/money.h"
#include "core/text/text.h"

SupplierFormValues supplierFormStart(const std::optional<Supplier>& supplier, const QString& initialName,
                                     bool canDebt) {
  SupplierFormValues v;
  v.canDebt = canDebt;
  v.name = supplier ? supplier->name : initialName;
  v.phone = supplier ? supplier->phone.value_or(QString()) : QString();
  // A debt of 0 leaves the field empty, and an empty field is read back as 0.
  if (supplier && supplier->openingDebt >= 1) v.openingDebt = MoneyInput::format(supplier->openingDebt);
  return v;
}

bool supplierFormDebtValid(const SupplierFormValues& values) {
  if (!values.canDebt) return true;
  // Trimmed the same way here and in supplierFormResult(), so both judge the same text; a field
  // holding only spaces counts as empty.
  const QString text = trimWhiteSpace(values.openingDebt);
  return text.isEmpty() || MoneyInput::parseCentimes(text).has_value();
}

std::optional<SupplierInput> supplierFormResult(const SupplierFormValues& values,
                                                const std::optional<Supplier>& supplier, bool confirmed) {
  SupplierInput input;
  input.name = trimWhiteSpace(values.name);
  input.phone = values.phone;
  if (!confirmed || input.name.isEmpty() || !supplierFormDebtValid(values)) return std::nullopt;
  // The validity check above has already refused unreadable text, so value_or(0) only stands in
  // for an empty field. Without the right to change it, the typed text is ignored: a supplier with
  // 5000 centimes keeps 5000.
  input.openingDebt = values.canDebt ? MoneyInput::parseCentimes(trimWhiteSpace(values.openingDebt)).value_or(0)
                                     : (supplier ? supplier->openingDebt : 0);
  return input;
}

QVariantMap supplierMap(const Supplier& s) {
  return {{QStringLiteral("id"), s.id},
          {QStringLiteral("name"), s.name},
          {QStringLiteral("phone"), s.phone.value_or(QString())},
          {QStringLiteral("openingDebt"), s.openingDebt}};
}

std::optional<Supplier> supplierFromMap(const QVariant& value) {
  if (!value.isValid() || value.isNull()) return std::nullopt;
  const QVariantMap m = value.toMap();
  if (!m.contains(QStringLiteral("id"))) return std::nullopt;
  Supplier s;
  s.id = m.value(QStringLiteral("id")).toString();
  s.name = m.value(QStringLiteral("name")).toString();
  const QString phone = m.value(QStringLiteral("phone")).toString();
  // Reverses supplierMap(), which writes a missing phone as an empty text, so a round trip gives
  // nullopt again.
  if (!phone.isEmpty()) s.phone = phone;
  s.openingDebt = m.value(QStringLiteral("openingDebt")).toLongLong();
  return s;
}

// Carries no opening debt, so supplierFromMap() would read 0 from this map; it identifies a
// supplier but does not replace the full row.
QVariantMap pickedSupplierMap(const Supplier& s) {
  return {{QStringLiteral("id"), s.id},
          {QStringLiteral("name"), s.name},
          {QStringLiteral("phone"), s.phone.value_or(QString())}};
}

QVariantMap supplierInputMap(const SupplierInput& input) {
  return {{QStringLiteral("name"), input.name},
          {QStringLiteral("phone"), input.phone},
          {QStringLiteral("openingDebt"), input.openingDebt}};
}

std::optional<SupplierInput> supplierInputFromMap(const QVariant& value) {
  if (!value.isValid() || value.isNull()) return std::nullopt;
  const QVariantMap m = value.toMap();
  SupplierInput input;
  // Trimmed and checked again because the map may come from QML and not straight from
  // supplierFormResult().
  input.name = trimWhiteSpace(m.value(QStringLiteral("name")).toString());
  if (input.name.isEmpty()) return std::nullopt;
  input.phone = m.value(QStringLiteral("phone")).toString();
  input.openingDebt = m.value(QStringLiteral("openingDebt")).toLongLong();
  return input;
}
