/*
 * Feeds a supplier picker: it follows a searchable list and answers with the supplier chosen or
 * newly created through the picked signal. Setting the services attaches the container once, and
 * follow() then binds the list to the current query. Creation runs as a detached coroutine,
 * guarded by busy_ against a second one and by a QPointer against this object disappearing while
 * it waits.
 */
#include "features/suppliers/application/supplier_picker_state.h"

#include <QtCore/QLocale>

#include "core/async/detached.h"
#include "core/container/service_scope.h"
#include "core/diagnostics/crash_log.h"
#include "core/settings/preferences.h"
#include "features/auth/application/auth_controller.h"
#include "features/employees/application/current_employee.h"
#include "features/suppliers/application/supplier_form.h"
#include "features/suppliers/data/supplier_repository.h"
#include "l10n/app_localizations.h"

SupplierPickerState::SupplierPickerState(QObject* parent) : QObject(parent) {}

SupplierPickerState::~SupplierPickerState() = default;

void SupplierPickerState::setServices(QObject* services) {
  if (services == services_) return;
  services_ = services;
  // Only the first container found is attached; later service changes leave ref_ and its
  // connections as they are.
  if (ServiceContainer* ref = ServiceScope::containerOf(services); ref && !ref_) attach(*ref);
  emit changed();
}

void SupplierPickerState::attach(ServiceContainer& ref) {
  ref_ = &ref;
  connect(ref.read(currentEmployeeProvider).get(), &CurrentEmployee::changed, this, &SupplierPickerState::changed);
  follow();
}

void SupplierPickerState::follow() {
  // A query set before the services is merely stored; attach() calls this method again and uses it
  // then.
  if (!ref_) return;
  list_ = suppliersSearchProvider(*ref_, query_);
  connect(list_.get(), &SignedInQueryBase::changed, this, &SupplierPickerState::changed);
  emit changed();
}

void SupplierPickerState::setOnScreen(bool onScreen) {
  if (onScreen == onScreen_) return;
  onScreen_ = onScreen;
  emit changed();
}

void SupplierPickerState::setQuery(const QString& query) {
  if (query == query_) return;
  query_ = query;
  follow();
}

QVariantList SupplierPickerState::rows() const {
  QVariantList rows;
  if (!list_) return rows;
  for (const SupplierWithDebt& row : list_->value()) rows << pickedSupplierMap(row.supplier);
  return rows;
}

// Counts as loading until a list exists, so the time before the services arrive is not shown as an
// empty result.
bool SupplierPickerState::loading() const { return !list_ || list_->loading(); }

bool SupplierPickerState::canDebt() const { return ref_ && currentCan(*ref_, Permission::suppliers); }

void SupplierPickerState::select(const QString& supplierId) {
  // A choice is ignored while a creation is running, which could otherwise lead to two answers.
  if (!list_ || busy_ || !onScreen_) return;
  for (const SupplierWithDebt& row : list_->value())
    if (row.supplier.id == supplierId) {
      emit picked(pickedSupplierMap(row.supplier));
      return;
    }
}

void SupplierPickerState::createFromForm(const QVariant& input) {
  std::optional<SupplierInput> in = supplierInputFromMap(input);
  if (!in || busy_) return;
  // The answer came through the screen: without the right, no opening debt.
  if (!canDebt()) in->openingDebt = 0;
  runDetached(createSupplier(std::move(*in)));
}

// The input is taken by value so that it lives in the coroutine frame and outlasts the caller.
QCoro::Task<void> SupplierPickerState::createSupplier(SupplierInput input) {
  if (!ref_ || !onScreen_ || busy_) co_return;
  const std::optional<AuthUser> user = signedInUser(ref_->get(authControllerProvider));
  if (!user) co_return;
  QPointer<SupplierPickerState> self(this);
  ServiceContainer* ref = ref_;
  // Looked up before the wait, so the error text is in the language set when the creation began.
  const std::unique_ptr<AppLocalizations> l = lookupAppLocalizations(QLocale(ref->get(preferencesProvider).locale()));
  // Set before the first suspension, so another call arriving during the wait is turned away.
  busy_ = true;
  error_.clear();
  emit changed();
  std::optional<Supplier> made;
  try {
    auto task = ref->get(supplierRepositoryProvider).create(user->tenantId, input);
    made = co_await task;
  } catch (...) {
    // The failure is logged and goes no further; made stays empty, which produces the error text
    // below.
    logUncaught(std::current_exception());
  }
  // The picker may have been destroyed during the wait, so no member may be touched before this
  // check.
  if (!self) co_return;
  busy_ = false;
  if (!made) error_ = l->errorUnknown();
  emit changed();
  // A supplier created after the picker left the screen stays saved but is not announced as
  // picked.
  if (made && onScreen_) emit picked(pickedSupplierMap(*made));
}
