/*
 * Lists the parked tickets with their subtitle and total, parks the current cart and brings a
 * parked ticket back. Attaching a container relays changes of the parked list, the feature's flag
 * and the cart as one changed signal, and the view then reads the values again. Parking and
 * resuming run as detached tasks that may outlive the sheet. They take what they need before
 * waiting and check that the sheet still exists before signalling.
 */
#include "features/pos/application/till/parked_sheet_state.h"

#include <QtCore/QLocale>

#include "core/async/detached.h"
#include "core/container/service_scope.h"
#include "core/money/money.h"
#include "features/pos/application/parked_tickets.h"
#include "features/pos/application/pos_providers.h"
#include "features/pos/application/till/pos_page_state.h"
#include "features/pos/application/till/till_prompts.h"
#include "l10n/app_localizations.h"

// Joins the time, the item count and, if there is one, the note. The count is the number of lines,
// so one line of five pieces counts as 1; an empty note adds no trailing separator.
QString parkedSubtitle(const ParkedTicket& ticket, const QString& language) {
  const std::unique_ptr<AppLocalizations> l = lookupAppLocalizations(QLocale(language));
  const QString separator = QStringLiteral("  \u00B7  ");
  QString text =
      ticket.at.time().toString(QStringLiteral("HH:mm")) + separator + l->itemsCount(qint64(ticket.lines.size()));
  if (const QString note = ticket.extras.note.value_or(QString()); !note.isEmpty()) text += separator + note;
  return text;
}

qint64 parkedTotal(const ParkedTicket& ticket) {
  const qint64 subtotal = ticket.subtotal();
  // The discount is worked out on the subtotal, then taken off: a subtotal of 10000 with a
  // discount of 500 gives 9500.
  return subtotal - ticket.extras.discountFor(subtotal);
}

ParkedSheetState::ParkedSheetState(QObject* parent) : QObject(parent) {}

ParkedSheetState::ParkedSheetState(ServiceContainer& ref, QObject* parent) : QObject(parent) { attach(ref); }

void ParkedSheetState::setServices(QObject* services) {
  if (services == services_) return;
  services_ = services;
  // Only the first container is attached; a second attach would connect the three signals again.
  if (ServiceContainer* ref = ServiceScope::containerOf(services); ref && !ref_) attach(*ref);
  emit changed();
}

void ParkedSheetState::attach(ServiceContainer& ref) {
  ref_ = &ref;
  connect(ref.read(parkedTicketsProvider).get(), &ParkedTicketsController::changed, this, &ParkedSheetState::changed);
  connect(ref.read(parkTicketsEnabledProvider).get(), &SavedFlag::changed, this, &ParkedSheetState::changed);
  connect(ref.read(cartProvider).get(), &CartController::changed, this, &ParkedSheetState::changed);
  emit changed();
}

void ParkedSheetState::setOnScreen(bool onScreen) {
  if (onScreen == onScreen_) return;
  onScreen_ = onScreen;
  emit changed();
}

bool ParkedSheetState::enabled() const { return ref_ && ref_->get(parkTicketsEnabledProvider).value(); }

int ParkedSheetState::count() const { return ref_ ? int(ref_->get(parkedTicketsProvider).value().size()) : 0; }

// True only with a container and a cart that has something in it, so parkCart() needs no separate
// check of ref_.
bool ParkedSheetState::canPark() const { return ref_ && !ref_->get(cartProvider).value().empty(); }

QVariantList ParkedSheetState::tickets() const {
  QVariantList list;
  if (!ref_) return list;
  const QString language = tillLanguage(*ref_);
  const MoneyFormatter money(language);
  for (const ParkedTicket& t : ref_->get(parkedTicketsProvider).value())
    list << QVariantMap{{QStringLiteral("id"), t.id},
                        {QStringLiteral("label"), t.label},
                        {QStringLiteral("subtitle"), parkedSubtitle(t, language)},
                        {QStringLiteral("total"), money.format(parkedTotal(t))}};
  return list;
}

// Needs an attached container, which its callers check first. The number is the present count plus
// one: with two tickets parked it is 3, and it goes down again when tickets leave the list.
QString ParkedSheetState::defaultLabel() const {
  return lookupAppLocalizations(QLocale(tillLanguage(*ref_)))->parkedDefaultName(count() + 1);
}

QString ParkedSheetState::proposedLabel() const {
  if (!ref_) return {};
  const QString customer = ref_->get(cartExtrasProvider).value().customerName.value_or(QString()).trimmed();
  // Trimming only decides whether there is a name at all; a name of spaces falls back to the
  // numbered label, while a real one is returned as it was stored.
  return customer.isEmpty() ? defaultLabel() : ref_->get(cartExtrasProvider).value().customerName.value_or(QString());
}

void ParkedSheetState::park(const QString& text) { runDetached(parkCart(text)); }

QCoro::Task<void> ParkedSheetState::parkCart(QString text) {
  if (!canPark()) co_return;
  // A blank answer gets the numbered label. It is fixed before parking, since the new ticket would
  // raise the count.
  const QString label = text.trimmed().isEmpty() ? defaultLabel() : text;
  QPointer<ParkedSheetState> self(this);
  const QString language = tillLanguage(*ref_);
  auto park = ref_->get(parkedTicketsProvider).park(label);
  co_await park;
  // The ticket is parked either way; a sheet that is gone or off screen just gives no notice.
  if (!self || !onScreen_) co_return;
  emit closeNotice();
  emit notice(
      TillNotice{lookupAppLocalizations(QLocale(language))->parkedDone(label.trimmed()), TillTone::done}.toMap());
}

void ParkedSheetState::resume(const QString& id) { runDetached(resumeTicket(id)); }

QCoro::Task<void> ParkedSheetState::resumeTicket(QString id) {
  if (!ref_) co_return;
  ServiceContainer& ref = *ref_;
  QPointer<ParkedSheetState> self(this);
  ParkedTicketsController& parked = ref.get(parkedTicketsProvider);
  const auto found =
      std::find_if(parked.value().begin(), parked.value().end(), [&](const ParkedTicket& t) { return t.id == id; });
  if (found == parked.value().end()) co_return;
  // A copy is needed because parking the current cart below changes the list this iterator points
  // into.
  const ParkedTicket ticket = *found;
  // A cart in use is parked before the other ticket takes its place, so its lines are not lost. It
  // is labelled with the customer's name or, without a customer, the next number.
  if (!ref.get(cartProvider).value().empty()) {
    const CartExtras& extras = ref.get(cartExtrasProvider).value();
    const QString label = extras.hasCustomer() ? *extras.customerName : defaultLabel();
    auto park = parked.park(label);
    co_await park;
  }
  // From the first wait to the check below, only locals and the container are used. A sheet closed
  // meanwhile therefore does not stop the ticket from being resumed.
  auto resume = parked.resume(ticket);
  co_await resume;
  if (self) emit closed();
}

void ParkedSheetState::remove(const QString& id) {
  if (ref_) runDetached(ref_->get(parkedTicketsProvider).remove(id));
}

// The title names the ticket by its label. An id no longer in the list gives an empty string.
QString ParkedSheetState::deleteTitle(const QString& id) const {
  if (!ref_) return {};
  for (const ParkedTicket& t : ref_->get(parkedTicketsProvider).value())
    if (t.id == id) return lookupAppLocalizations(QLocale(tillLanguage(*ref_)))->parkedDeleteTitle(t.label);
  return {};
}
