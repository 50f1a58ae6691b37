/*
 * Holds the texts of a supplier form between start() and finish(), leaving the rules to the
 * supplier_form functions. start() replaces the supplier and all the values at once; the setters
 * then follow the typing.
 */
#include "features/suppliers/application/supplier_editor_state.h"

#include "core/money/money.h"

SupplierEditorState::SupplierEditorState(QObject* parent) : QObject(parent) {}

QString SupplierEditorState::symbol() const { return MoneyFormatter(language_).symbol(); }

void SupplierEditorState::start(const QVariant& supplier, const QString& initialName, bool canDebt) {
  supplier_ = supplierFromMap(supplier);
  // The supplier is kept beside the values because finish() needs its stored opening debt when the
  // form may not change it.
  values_ = supplierFormStart(supplier_, initialName, canDebt);
  emit changed();
}

QVariant SupplierEditorState::finish(bool confirmed) const {
  const std::optional<SupplierInput> input = supplierFormResult(values_, supplier_, confirmed);
  return input ? QVariant(supplierInputMap(*input)) : QVariant();
}

bool SupplierEditorState::openingDebtValid() const { return supplierFormDebtValid(values_); }

void SupplierEditorState::setName(const QString& v) {
  // Equal text emits nothing, which stops a two-way binding with the input field from looping.
  if (v == values_.name) return;
  values_.name = v;
  emit changed();
}

void SupplierEditorState::setPhone(const QString& v) {
  if (v == values_.phone) return;
  values_.phone = v;
  emit changed();
}

void SupplierEditorState::setOpeningDebt(const QString& v) {
  if (v == values_.openingDebt) return;
  values_.openingDebt = v;
  emit changed();
}
