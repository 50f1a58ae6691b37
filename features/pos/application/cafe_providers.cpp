/*
 * Builds the two live lists of the café screens, both driven by the auth controller and read from
 * the repository for the account's store, and picks the label of the next takeaway order.
 */
#include "features/pos/application/cafe_providers.h"

#include <QtCore/QLocale>

#include <memory>

#include "features/pos/data/cafe_repository.h"
#include "l10n/app_localizations.h"

const Provider<SignedInList<DiningTable>> diningTablesProvider{
    "diningTablesProvider", [](ServiceContainer& c) {
      // The query function below holds a share of the repository, which keeps it alive as long as
      // the list may start again for another account.
      const std::shared_ptr<CafeRepository> cafe = c.read(cafeRepositoryProvider);
      return std::make_shared<SignedInList<DiningTable>>(
          c.read(authControllerProvider), [cafe](const AuthUser& user) { return cafe->watchTables(user.storeId); });
    }};

const Provider<SignedInList<OpenOrder>> openOrdersProvider{
    "openOrdersProvider", [](ServiceContainer& c) {
      const std::shared_ptr<CafeRepository> cafe = c.read(cafeRepositoryProvider);
      return std::make_shared<SignedInList<OpenOrder>>(
          c.read(authControllerProvider), [cafe](const AuthUser& user) { return cafe->watchOpenOrders(user.storeId); });
    }};

QString nextTakeawayLabel(const std::vector<OpenOrder>& open, const AppLocalizations& localizations) {
  // Loaded once before the search, since the function below runs for the numbers tried.
  std::vector<std::unique_ptr<AppLocalizations>> languages;
  for (const QLocale& locale : AppLocalizations::supportedLocales())
    languages.push_back(lookupAppLocalizations(locale));
  // With the English label of 1 open and a French catalogue, 1 counts as taken and the French
  // label of 2 comes out.
  const qint64 n = nextTakeawayNumber(open, [&](qint64 number) {
    QStringList labels{localizations.takeawayName(number)};
    for (const auto& language : languages) labels << language->takeawayName(number);
    return labels;
  });
  return localizations.takeawayName(n);
}
