/*
 * Supplies live sales, totals, debts and payment methods for the signed-in user, and sets up the
 * default payment methods. The single-sale and refund queries look up the user once, when called,
 * and fall back to a constant empty result when nobody is signed in. The others hand the auth
 * controller and a callback to a signed-in wrapper, which passes the user to the callback to open
 * the query. Totals of the day also depend on a shared window whose change restarts them.
 */
#include "features/pos/application/sale_providers.h"

#include <QtCore/QLocale>

#include "features/pos/application/today_window.h"
#include "l10n/app_localizations.h"

namespace {

template <class T>
std::unique_ptr<LiveQuery<T>> constantQuery(AppDatabase& db, T value) {
  // Follows no table and reads nothing: one emission of the value.
  return db.watch<T>({}, [value](Db&) { return value; });
}

// Totals over today's window that start again at each new day.
std::shared_ptr<SignedInValue<SalesTotals>> todayTotals(
    ServiceContainer& c,
    std::function<std::unique_ptr<LiveQuery<SalesTotals>>(const AuthUser&, const TodayWindow&)> watch) {
  // The callback below holds the window too, so it lives as long as the totals that read its
  // bounds.
  const std::shared_ptr<TodayWindow> window = c.read(todayWindowProvider);
  auto totals = std::make_shared<SignedInValue<SalesTotals>>(
      c.read(authControllerProvider), [window, watch](const AuthUser& user) { return watch(user, *window); });
  // Naming the totals as context object ends the connection when they are destroyed, which is what
  // makes the raw pointer valid inside. Capturing the shared pointer instead would keep the totals
  // alive through their own connection.
  QObject::connect(window.get(), &TodayWindow::changed, totals.get(), [t = totals.get()] { t->restart(); });
  return totals;
}

}  // namespace

std::unique_ptr<LiveQuery<std::optional<SaleView>>> saleProvider(ServiceContainer& c, QString saleId) {
  const std::optional<AuthUser> user = c.get(authControllerProvider).currentUser();
  // Signed out, the caller still gets a query of the same type, so it needs no null check. It does
  // not turn into the real query after a later sign-in; the function has to be called again.
  if (!user) return constantQuery<std::optional<SaleView>>(c.get(appDatabaseProvider), std::nullopt);
  return c.get(saleServiceProvider).watchSale(*user, std::move(saleId));
}

std::unique_ptr<LiveQuery<std::vector<SaleRefund>>> saleRefundsProvider(ServiceContainer& c, QString saleId) {
  const std::optional<AuthUser> user = c.get(authControllerProvider).currentUser();
  if (!user) return constantQuery<std::vector<SaleRefund>>(c.get(appDatabaseProvider), {});
  return c.get(saleServiceProvider).watchRefunds(user->storeId, std::move(saleId));
}

std::unique_ptr<SignedInList<SaleListItem>> salesQueryProvider(ServiceContainer& c, SalesQuery query) {
  // Service and query are captured by value because the callback outlives this call.
  const std::shared_ptr<SaleService> service = c.read(saleServiceProvider);
  return std::make_unique<SignedInList<SaleListItem>>(
      c.read(authControllerProvider),
      [service, query](const AuthUser& user) { return service->watchSales(user.storeId, query); });
}

const Provider<SignedInList<SaleListItem>> salesListProvider{
    "salesListProvider", [](ServiceContainer& c) {
      return std::shared_ptr<SignedInList<SaleListItem>>(salesQueryProvider(c, SalesQuery{}));
    }};

const Provider<SignedInValue<SalesTotals>> posTotalsTodayProvider{
    "posTotalsTodayProvider", [](ServiceContainer& c) {
      const std::shared_ptr<SaleService> service = c.read(saleServiceProvider);
      return todayTotals(c, [service](const AuthUser& user, const TodayWindow& window) {
        // The bounds are read each time the query is opened, so a restart after the window changed
        // picks up the new day.
        return service->watchTotals(user.storeId, window.start(), window.end());
      });
    }};

const Provider<SignedInValue<SalesTotals>> deliveryTotalsTodayProvider{
    "deliveryTotalsTodayProvider", [](ServiceContainer& c) {
      const std::shared_ptr<StockQueries> queries = c.read(stockQueriesProvider);
      return todayTotals(c, [queries](const AuthUser& user, const TodayWindow& window) {
        return queries->watchDeliveryTotals(user.storeId, window.start(), window.end());
      });
    }};

const Provider<SignedInValue<qint64>> customerDebtsProvider{
    "customerDebtsProvider", [](ServiceContainer& c) {
      const std::shared_ptr<SaleService> service = c.read(saleServiceProvider);
      return std::make_shared<SignedInValue<qint64>>(
          c.read(authControllerProvider),
          [service](const AuthUser& user) { return service->watchCustomerDebts(user.storeId); }, 0);
    }};

namespace {

// One factory serves both providers below; the flag decides whether the service is asked for
// active methods only or for all of them.
Provider<SignedInList<PaymentMethod>>::Factory methodsOf(bool activeOnly) {
  return [activeOnly](ServiceContainer& c) {
    const std::shared_ptr<SaleService> service = c.read(saleServiceProvider);
    return std::make_shared<SignedInList<PaymentMethod>>(
        c.read(authControllerProvider),
        [service, activeOnly](const AuthUser& user) { return service->watchMethods(user.tenantId, activeOnly); });
  };
}

// The order is a contract: defaultMethodNames() matches entries by index, so each position must
// mean the same method in every language.
std::array<QString, 4> namesIn(const AppLocalizations& l) {
  return {l.payCash(), l.payCard(), l.payTransfer(), l.payCheque()};
}

}  // namespace

const Provider<SignedInList<PaymentMethod>> paymentMethodsProvider{"paymentMethodsProvider", methodsOf(true)};
const Provider<SignedInList<PaymentMethod>> allPaymentMethodsProvider{"allPaymentMethodsProvider", methodsOf(false)};

DefaultMethodNames defaultMethodNames(const AppLocalizations& current) {
  DefaultMethodNames names;
  names.current = namesIn(current);
  for (const QLocale& locale : AppLocalizations::supportedLocales()) {
    const std::array<QString, 4> texts = namesIn(*lookupAppLocalizations(locale));
    // Each slot gathers the names of one method across the supported languages, while
    // names.current holds only those of the language in use.
    for (std::size_t i = 0; i < texts.size(); ++i) names.known[i].insert(texts[i]);
  }
  return names;
}

QCoro::Task<void> ensurePaymentMethods(ServiceContainer& ref, const AppLocalizations& localizations) {
  // Not a coroutine itself: the references are read now, and only values go on.
  const std::optional<AuthUser> user = ref.get(authControllerProvider).currentUser();
  // Returns a task that finishes at once, so callers can await the result whether or not someone
  // is signed in. The lambda captures nothing, so the coroutine does not depend on the temporary
  // closure.
  if (!user) return []() -> QCoro::Task<void> { co_return; }();
  return ref.get(saleServiceProvider).ensureDefaultMethods(user->tenantId, defaultMethodNames(localizations));
}
