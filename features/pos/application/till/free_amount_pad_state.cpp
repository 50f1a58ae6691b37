/*
 * Holds the amount being typed on a keypad and turns it into one free line on the cart. Keys
 * replace the amount through a shared rule, and adding reads it, announces the result and sets it
 * back to 0. The container is needed for adding but not for typing.
 */
#include "features/pos/application/till/free_amount_pad_state.h"

#include <QtCore/QLocale>

#include "core/container/service_scope.h"
#include "core/money/money.h"
#include "features/pos/application/cart_sound.h"
#include "features/pos/application/pos_providers.h"
#include "features/pos/application/till/pos_page_state.h"
#include "features/pos/application/till/till_prompts.h"
#include "features/pos/application/till/till_rules.h"
#include "l10n/app_localizations.h"

FreeAmountPadState::FreeAmountPadState(QObject* parent) : QObject(parent) {}

FreeAmountPadState::FreeAmountPadState(ServiceContainer& ref, QObject* parent) : QObject(parent), ref_(&ref) {}

void FreeAmountPadState::setServices(QObject* services) {
  if (services == services_) return;
  services_ = services;
  if (ServiceContainer* ref = ServiceScope::containerOf(services); ref && !ref_) ref_ = ref;
  emit changed();
}

QString FreeAmountPadState::amountText() const {
  // Before a container is attached there is no till language to read, so the amount is formatted
  // as French.
  return MoneyFormatter(ref_ ? tillLanguage(*ref_) : QStringLiteral("fr")).format(amount_);
}

void FreeAmountPadState::key(const QString& key) {
  const qint64 next = freeAmountKey(amount_, key);
  // A key that leaves the amount as it was raises no signal.
  if (next == amount_) return;
  amount_ = next;
  emit changed();
}

void FreeAmountPadState::add() {
  if (!ref_ || amount_ == 0) return;
  const std::unique_ptr<AppLocalizations> l = lookupAppLocalizations(QLocale(tillLanguage(*ref_)));
  // The line takes the amount before the reset below: 1250 typed adds a line of 1250 centimes,
  // then the pad returns to 0 and canAdd turns false.
  ref_->get(cartProvider).addFree(l->freeItemName(), amount_);
  if (ref_->get(cartSoundProvider).value()) CartSound::play();
  // The notice on show is closed first, so the new one takes its place.
  emit closeNotice();
  emit notice(TillNotice{l->freeAmountAdded(), TillTone::done, 1000}.toMap());
  amount_ = 0;
  emit changed();
}
