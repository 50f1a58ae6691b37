/*
 * Turns the depot summaries of the service container into ready-to-show rows and totals, and runs
 * the four depot actions as coroutines against the depot repository. Both the summaries query and
 * the sign-in state are connected to refresh(), which rebuilds the rows and emits changed(). The
 * actions never touch the rows: a write reaches the page through the next change of the summaries.
 * The free functions hold the rules that need no page, so they can be called without a container.
 * Until a container is attached, the page has no rows, counts zero and its actions do nothing.
 */
#include "features/stock/application/depots/depots_page_state.h"

#include <QtCore/QLocale>

#include "core/async/detached.h"
#include "core/container/service_scope.h"
#include "core/money/money.h"
#include "core/text/text.h"
#include "features/auth/application/auth_controller.h"
#include "features/stock/application/stock_views/stock_texts.h"
#include "features/stock/data/depot_repository.h"
#include "l10n/app_localizations.h"

bool depotsWide(double width) { return width >= 760; }

// For a depot that is not the default, with canSetDefault true and canRemove false, this gives
// "rename", "setDefault". The default depot gets "rename" alone, whatever the flags say.
QStringList depotMenuEntries(bool isDefault, bool canSetDefault, bool canRemove) {
  QStringList entries{QStringLiteral("rename")};
  if (!isDefault && canSetDefault) entries << QStringLiteral("setDefault");
  if (!isDefault && canRemove) entries << QStringLiteral("remove");
  return entries;
}

std::optional<QString> depotGuardNotice(std::exception_ptr error, const AppLocalizations& l10n) {
  // Rethrowing a null exception pointer is undefined behaviour, so "no failure" has to be answered
  // before the try block.
  if (!error) return std::nullopt;
  try {
    // An exception_ptr cannot be inspected directly; throwing it again is how its type is found
    // out.
    std::rethrow_exception(error);
  } catch (const StockException& e) {
    return StockExceptionL10n::message(e, l10n);
  } catch (...) {
    return std::nullopt;
  }
}

namespace {

// Needs no page, so runRemove() can call it after the page is gone, unlike the member l10n().
std::unique_ptr<AppLocalizations> l10nFor(const QString& language) { return lookupAppLocalizations(QLocale(language)); }

}  // namespace

std::optional<QString> depotDialogName(bool confirmed, const QString& text) {
  const QString name = trimWhiteSpace(text);
  if (!confirmed || name.isEmpty()) return std::nullopt;
  return name;
}

DepotsPageState::DepotsPageState(QObject* parent) : QObject(parent) {}

DepotsPageState::DepotsPageState(ServiceContainer& container, QObject* parent) : QObject(parent) { attach(container); }

DepotsPageState::~DepotsPageState() = default;

void DepotsPageState::setServices(QObject* services) {
  if (services == services_) return;
  services_ = services;
  // Only the first container found is attached. A later services object is stored and announced,
  // but the page keeps reading from the first one and its signals are not connected twice.
  if (ServiceContainer* c = ServiceScope::containerOf(services); c && !c_) attach(*c);
  emit changed();
}

void DepotsPageState::setLanguage(const QString& language) {
  // An empty language is ignored, so the previous one stays and lookups keep a usable locale.
  if (language.isEmpty() || language == language_) return;
  language_ = language;
  // The rows hold finished text, so a new language means building them again; refresh() also
  // announces the change.
  refresh();
}

void DepotsPageState::attach(ServiceContainer& container) {
  c_ = &container;
  // The page is the context object of both connections, so they end with it and no refresh reaches
  // a destroyed page.
  connect(c_->read(depotSummariesProvider).get(), &SignedInQueryBase::changed, this, &DepotsPageState::refresh);
  connect(c_->read(authControllerProvider).get(), &AuthController::changed, this, &DepotsPageState::refresh);
  // Shows what the container already holds, without waiting for the first signal.
  refresh();
}

std::unique_ptr<AppLocalizations> DepotsPageState::l10n() const { return lookupAppLocalizations(QLocale(language_)); }

bool DepotsPageState::signedIn() const { return c_ && c_->read(authControllerProvider)->currentUser().has_value(); }

void DepotsPageState::refresh() {
  QVariantList out;
  if (!c_) {
    // Without a container there are no rows to build, but bindings must still hear of a changed
    // language.
    emit changed();
    return;
  }
  const auto t = l10n();
  const MoneyFormatter money(language_);
  // Making default and deleting are offered only while someone is signed in.
  const bool offered = signedIn();
  for (const DepotSummary& s : c_->get(depotSummariesProvider).value()) {
    const QString value = money.format(Money(s.stockValue));
    const QString products = t->depotProducts(s.productCount);
    out << QVariantMap{{QStringLiteral("id"), s.depot.id},
                       {QStringLiteral("name"), s.depot.name},
                       {QStringLiteral("isDefault"), s.depot.isDefault},
                       {QStringLiteral("countText"), QString::number(s.productCount)},
                       {QStringLiteral("valueText"), value},
                       {QStringLiteral("productsText"), products},
                       {QStringLiteral("cardLine"), products + QStringLiteral("  ·  ") + value},
                       {QStringLiteral("menu"), depotMenuEntries(s.depot.isDefault, offered, offered)}};
  }
  // Replaced in one step before the signal, so whoever reads the rows on changed() gets the
  // complete new list.
  rows_ = out;
  emit changed();
}

// Like the two totals below, this reads the summaries and not the rows.
int DepotsPageState::depotCount() const { return c_ ? int(c_->get(depotSummariesProvider).value().size()) : 0; }

QString DepotsPageState::productsText() const {
  qint64 total = 0;
  if (c_)
    for (const DepotSummary& s : c_->get(depotSummariesProvider).value()) total += s.productCount;
  return QString::number(total);
}

QString DepotsPageState::stockValueText() const {
  qint64 total = 0;
  // The integer amounts are added first and formatted once, so the total does not depend on how
  // the single values are displayed.
  if (c_)
    for (const DepotSummary& s : c_->get(depotSummariesProvider).value()) total += s.stockValue;
  return MoneyFormatter(language_).format(Money(total));
}

QString DepotsPageState::nameDialogTitle(const QString& initial) const {
  const auto t = l10n();
  return initial.isEmpty() ? t->depotAdd() : t->depotRename();
}

// Returns while the write may still be running. Code that needs the outcome awaits runAdd()
// instead; the same goes for the three actions below.
void DepotsPageState::add(bool confirmed, const QString& text) { runDetached(runAdd(confirmed, text)); }

void DepotsPageState::rename(const QString& depotId, bool confirmed, const QString& text) {
  runDetached(runRename(depotId, confirmed, text));
}

void DepotsPageState::setDefault(const QString& depotId) { runDetached(runSetDefault(depotId)); }

void DepotsPageState::remove(const QString& depotId) { runDetached(runRemove(depotId)); }

// Each action copies what it needs into its own frame: the page may close while it runs.
QCoro::Task<void> DepotsPageState::runAdd(bool confirmed, QString text) {
  const std::optional<QString> name = depotDialogName(confirmed, text);
  if (!name || !c_) co_return;
  // The user is copied before the write starts, so signing out during the wait does not change on
  // whose behalf it is made.
  const std::optional<AuthUser> user = c_->read(authControllerProvider)->currentUser();
  if (!user) co_return;
  // The shared pointer keeps the repository alive across the wait. Nothing after the co_await may
  // use a member, because the page may be gone by then.
  const std::shared_ptr<DepotRepository> depots = c_->read(depotRepositoryProvider);
  auto creating = depots->create(*user, *name);
  co_await creating;
}

// The id and the text are taken by value: a reference parameter could dangle once the coroutine
// has suspended.
QCoro::Task<void> DepotsPageState::runRename(QString depotId, bool confirmed, QString text) {
  const std::optional<QString> name = depotDialogName(confirmed, text);
  if (!name || !c_) co_return;
  const std::optional<AuthUser> user = c_->read(authControllerProvider)->currentUser();
  if (!user) co_return;
  const std::shared_ptr<DepotRepository> depots = c_->read(depotRepositoryProvider);
  // Written even when the name did not change.
  auto renaming = depots->rename(*user, depotId, *name);
  co_await renaming;
}

QCoro::Task<void> DepotsPageState::runSetDefault(QString depotId) {
  if (!c_) co_return;
  const std::optional<AuthUser> user = c_->read(authControllerProvider)->currentUser();
  if (!user) co_return;
  const std::shared_ptr<DepotRepository> depots = c_->read(depotRepositoryProvider);
  auto setting = depots->setDefault(*user, depotId);
  co_await setting;
}

QCoro::Task<void> DepotsPageState::runRemove(QString depotId) {
  if (!c_) co_return;
  const std::optional<AuthUser> user = c_->read(authControllerProvider)->currentUser();
  if (!user) co_return;
  // Becomes null when the page is destroyed, which is how the code after the wait learns whether
  // it may still use the page.
  QPointer<DepotsPageState> self(this);
  const std::shared_ptr<DepotRepository> depots = c_->read(depotRepositoryProvider);
  std::exception_ptr error;
  try {
    auto removing = depots->deactivate(*user, depotId);
    co_await removing;
  } catch (...) {
    error = std::current_exception();
  }
  if (!error) co_return;
  // This first lookup only decides whether the failure is a stock refusal. It uses a fixed
  // language because the page, which knows the current one, may no longer exist; the English text
  // itself is not shown.
  const std::optional<QString> notice = depotGuardNotice(error, *l10nFor(QStringLiteral("en")));
  // Anything but a refusal of the stock rules goes on to the caller.
  if (!notice) std::rethrow_exception(error);
  // The message is looked up again in the language the page has now. With the page closed, the
  // refusal is dropped silently.
  if (self) emit self->problem(*depotGuardNotice(error, *self->l10n()));
}
