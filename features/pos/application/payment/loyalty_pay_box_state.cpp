/*
 * Supplies the payment box that offers a customer's loyalty points as a means of payment. The
 * balance comes from a live query on the customer, the value of a point from the loyalty rules,
 * and the two amounts from the setters. figures() combines them afresh on each call, so no result
 * is stored that could go stale, and a change of any input emits changed.
 */
#include "features/pos/application/payment/loyalty_pay_box_state.h"

#include <QtCore/QLocale>

#include "core/container/service_scope.h"
#include "core/money/money.h"
#include "features/pos/application/till/till_prompts.h"
#include "features/pos/data/loyalty_providers.h"
#include "l10n/app_localizations.h"

LoyaltyPayBoxState::LoyaltyPayBoxState(QObject* parent) : QObject(parent) {}

LoyaltyPayBoxState::LoyaltyPayBoxState(ServiceContainer& ref, QObject* parent) : QObject(parent) { attach(ref); }

LoyaltyPayBoxState::~LoyaltyPayBoxState() = default;

void LoyaltyPayBoxState::setServices(QObject* services) {
  if (services == services_) return;
  services_ = services;
  // The first container found is kept; a later services object replaces the pointer but not the
  // container or its connections.
  if (ServiceContainer* ref = ServiceScope::containerOf(services); ref && !ref_) attach(*ref);
  emit changed();
}

void LoyaltyPayBoxState::attach(ServiceContainer& ref) {
  ref_ = &ref;
  connect(ref.read(loyaltyProvider).get(), &LoyaltyRulesController::changed, this, &LoyaltyPayBoxState::changed);
  watchBalance();
  emit changed();
}

void LoyaltyPayBoxState::setCustomerId(const QString& id) {
  if (id == customerId_) return;
  customerId_ = id;
  watchBalance();
  emit changed();
}

void LoyaltyPayBoxState::setAmountDue(qint64 amount) {
  if (amount == amountDue_) return;
  amountDue_ = amount;
  emit changed();
}

void LoyaltyPayBoxState::setPaidWithPoints(qint64 amount) {
  if (amount == paidWithPoints_) return;
  paidWithPoints_ = amount;
  emit changed();
}

void LoyaltyPayBoxState::watchBalance() {
  // The former customer's query is dropped first, so without a customer figures() returns its
  // defaults.
  balance_.reset();
  if (!ref_ || customerId_.isEmpty()) return;
  balance_ = loyaltyBalanceProvider(*ref_, customerId_);
  connect(balance_.get(), &LiveQueryBase::updated, this, &LoyaltyPayBoxState::changed);
}

LoyaltyBoxFigures LoyaltyPayBoxState::figures() const {
  if (!ref_ || !balance_) return {};
  // Until the query has a result the balance counts as 0.
  return loyaltyBoxFigures(balance_->value().value_or(0), ref_->get(loyaltyProvider).value().pointValue, amountDue_,
                           paidWithPoints_);
}

QString LoyaltyPayBoxState::balanceText() const {
  if (!ref_) return {};
  return lookupAppLocalizations(QLocale(tillLanguage(*ref_)))->loyaltyBalance(figures().balance);
}

QString LoyaltyPayBoxState::valueText() const {
  if (!ref_) return {};
  return MoneyFormatter(tillLanguage(*ref_)).format(figures().value);
}

void LoyaltyPayBoxState::use() {
  const LoyaltyBoxFigures now = figures();
  // Figures are taken at the moment of the call, and less than one unit usable asks for nothing.
  // The signal carries the request; paidWithPoints_ changes through its setter.
  if (now.shown && now.usable >= 1) emit pay(double(now.usable));
}
