/*
 * Lets a page show and edit the tax settings while keeping no copy of them: reads go to the
 * controller, or to default settings until one is attached. setServices() looks for a container,
 * and attach() takes the controller from it once and passes its change signal on. Edits replace
 * one field in a copy of the controller's current value and save that copy, but only after
 * loading.
 */
#include "features/settings/application/tax_settings_page_state.h"

#include <QtCore/QPointer>

#include <algorithm>

#include "core/async/detached.h"
#include "core/container/service_scope.h"
#include "core/settings/tax_settings_controller.h"
#include "features/settings/application/tax_rate_input.h"

namespace {

// Static because settings() hands out a reference that must outlive the call.
const TaxSettings& defaults() {
  static const TaxSettings value;
  return value;
}

}  // namespace

TaxSettingsPageState::TaxSettingsPageState(QObject* parent) : QObject(parent) {}

TaxSettingsPageState::~TaxSettingsPageState() = default;

void TaxSettingsPageState::setServices(QObject* services) {
  if (services == services_) return;
  services_ = services;
  // The first controller stays: a later services object is stored but does not replace it.
  if (ServiceContainer* ref = ServiceScope::containerOf(services); ref && !tax_) attach(*ref);
  emit servicesChanged();
}

void TaxSettingsPageState::attach(ServiceContainer& ref) {
  if (tax_) return;
  tax_ = ref.read(taxSettingsProvider);
  connect(tax_.get(), &TaxSettingsController::changed, this, &TaxSettingsPageState::changed);
  // The getters have just switched from the defaults to the controller, so bindings must read
  // again.
  emit changed();
}

bool TaxSettingsPageState::loaded() const { return tax_ && tax_->loaded(); }

const TaxSettings& TaxSettingsPageState::settings() const { return tax_ ? tax_->value() : defaults(); }

QVariantList TaxSettingsPageState::rates() const {
  QVariantList out;
  for (const qint64 rate : settings().rates())
    out.append(QVariantMap{{QStringLiteral("basisPoints"), rate},
                           {QStringLiteral("label"), TaxSettings::formatRate(rate)},
                           {QStringLiteral("isDefault"), rate == settings().defaultRate()}});
  return out;
}

void TaxSettingsPageState::save(const TaxSettings::Changes& changes) {
  // Edits before loading are dropped, since they would be built on a value not loaded yet.
  if (!loaded()) return;
  runDetached(tax_->save(tax_->value().copyWith(changes)));
}

void TaxSettingsPageState::setEnabled(bool on) { save({.enabled = on}); }

void TaxSettingsPageState::setPricesIncludeTax(bool included) { save({.pricesIncludeTax = included}); }

void TaxSettingsPageState::chooseDefault(qint64 basisPoints) { save({.defaultRate = basisPoints}); }

void TaxSettingsPageState::removeRate(qint64 basisPoints) {
  if (!canRemove()) return;
  std::vector<qint64> rates = settings().rates();
  std::erase(rates, basisPoints);
  save({.rates = rates});
}

QString TaxSettingsPageState::filterRateText(const QString& text) { return filterTaxRateText(text); }

// 0 is a valid rate, so -1 marks a refusal: "5,5" gives 550, "100.5" gives -1.
qint64 TaxSettingsPageState::submittedRate(const QString& text) { return parseTaxRate(text).value_or(-1); }

void TaxSettingsPageState::addRate(qint64 basisPoints) { runDetached(adding(basisPoints)); }

QCoro::Task<void> TaxSettingsPageState::adding(qint64 basisPoints) {
  if (!loaded() || basisPoints < 0) co_return;
  std::vector<qint64> rates = settings().rates();
  if (std::find(rates.begin(), rates.end(), basisPoints) != rates.end()) co_return;
  rates.push_back(basisPoints);
  // This copy lives in the coroutine's frame and keeps the controller alive if the page goes away
  // during the write; no member is used after the wait.
  std::shared_ptr<TaxSettingsController> tax = tax_;
  auto save = tax->save(tax->value().copyWith({.rates = rates}));
  co_await save;
}
