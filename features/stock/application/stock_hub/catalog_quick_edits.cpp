/*
 * Runs three catalogue edits as coroutines on one pattern: take the signed-in user, get the
 * permission, put a question, parse the answer, write through the repository and post a notice.
 * Everything that touches the screen goes through ScreenAsk, so no view is known here. The screen
 * is checked again after the permission and after the answer, before anything is written.
 * Exceptions are not caught here and reach the caller that awaits the edit.
 */
#include "features/stock/application/stock_hub/catalog_quick_edits.h"

#include <QtCore/QPointer>

#include "core/money/money.h"
#include "core/money/qty.h"
#include "features/auth/application/auth_controller.h"
#include "features/employees/application/current_employee.h"
#include "features/stock/application/stock_hub/stock_hub_rules.h"
#include "features/stock/application/stock_providers.h"
#include "features/stock/application/stock_views/stock_texts.h"
#include "features/stock/data/catalog_repository.h"
#include "features/stock/data/depot_repository.h"
#include "l10n/app_localizations.h"

namespace {

// No current employee gives nullopt, which is handed to the write as it is and does not stop the
// edit.
std::optional<QString> employeeName(ServiceContainer& ref) {
  const std::optional<Employee>& employee = ref.read(currentEmployeeProvider)->value();
  if (!employee) return std::nullopt;
  return employee->name;
}

}  // namespace

QVariantMap doneNotice(const QString& text) {
  return QVariantMap{{QStringLiteral("text"), text}, {QStringLiteral("tone"), QStringLiteral("done")}};
}

QCoro::Task<bool> showBulkEditSheet(ServiceContainer& ref, ScreenAsk ask, QStringList ids, QString language) {
  const std::optional<AuthUser> user = ref.read(authControllerProvider)->currentUser();
  if (ids.isEmpty() || !user) co_return false;
  auto permitted = ask.permission(Permission::products);
  if (!co_await permitted || !ask.shown()) co_return false;
  auto asking = ask.prompt(QStringLiteral("bulkEdit"), QVariantMap{{QStringLiteral("count"), int(ids.size())}});
  const QVariant answer = co_await asking;
  // A null answer means the sheet was dismissed. False tells the caller nothing was applied, so it
  // can keep its selection.
  if (answer.isNull() || !answer.isValid() || !ask.shown()) co_return false;
  const QVariantMap fields = answer.toMap();
  const BulkEditAsk wanted =
      bulkEditAsk(fields.value(QStringLiteral("percent")).toString(), fields.value(QStringLiteral("tax")).toString());
  const auto l10n = lookupAppLocalizations(QLocale(language));
  // Two ways to write nothing: "nothing" ends without a word, while "refused" tells the user
  // first.
  if (wanted.outcome == BulkEditAsk::Outcome::nothing) co_return false;
  if (wanted.outcome == BulkEditAsk::Outcome::refused) {
    ask.notice(doneNotice(l10n->errorUnknown()));
    co_return false;
  }
  // The shared pointer lives in the coroutine frame, so the repository stays alive until the write
  // has ended.
  std::shared_ptr<CatalogRepository> catalog = ref.read(catalogRepositoryProvider);
  auto writing = catalog->bulkEdit(*user, ids, employeeName(ref), wanted.percent, wanted.taxRateBp);
  // The notice gives the number the repository returns, which need not equal ids.size().
  const qint64 count = co_await writing;
  if (ask.shown()) ask.notice(doneNotice(l10n->bulkEditDone(int(count))));
  co_return true;
}

QCoro::Task<void> quickCorrectStock(ServiceContainer& ref, ScreenAsk ask, ProductWithStock row, QString language) {
  const std::optional<AuthUser> user = ref.read(authControllerProvider)->currentUser();
  std::optional<QString> depotId = ref.read(selectedDepotIdProvider)->value();
  // The selected depot wins. The default one is looked up only when none is selected, and if there
  // is no default either, the check below ends the edit.
  if (!depotId) {
    const std::vector<Depot>& depots = ref.read(depotsProvider)->value();
    if (std::optional<Depot> depot = defaultDepotOf(depots)) depotId = depot->id;
  }
  if (!user || !depotId || !canCorrectStock(row)) co_return;
  auto permitted = ask.permission(Permission::stockDocuments);
  if (!co_await permitted || !ask.shown()) co_return;
  const auto l10n = lookupAppLocalizations(QLocale(language));
  const ProductUnit unit = parseProductUnit(row.product.unit);
  // Stock below zero is offered as zero: a qtyMilli of -2500 becomes max(-2500, 0) = 0 in the
  // field.
  const QVariantMap params{{QStringLiteral("initial"), Qty::format(std::max<qint64>(row.qtyMilli, 0))},
                           {QStringLiteral("label"), row.product.nameFr + QStringLiteral(" (") +
                                                         ProductUnitL10n::label(unit, *l10n) + QStringLiteral(")")},
                           {QStringLiteral("title"), l10n->quickStock()},
                           {QStringLiteral("help"), l10n->quickStockHelp()}};
  auto asking = ask.prompt(QStringLiteral("number"), params);
  const QVariant answer = co_await asking;
  if (answer.isNull() || !answer.isValid() || !ask.shown()) co_return;
  // The product's unit decides whether decimals are accepted. Text that does not parse leads to a
  // notice and no write.
  const std::optional<qint64> quantity = Qty::parse(answer.toString(), allowsDecimals(unit));
  if (!quantity) {
    ask.notice(doneNotice(l10n->errorUnknown()));
    co_return;
  }
  std::shared_ptr<CatalogRepository> catalog = ref.read(catalogRepositoryProvider);
  // row is the copy made when the edit was called, so stock changes that arrive while the question
  // is open are not in it.
  auto writing = catalog->correctStock(*user, row, *quantity, *depotId);
  co_await writing;
  if (ask.shown()) ask.notice(doneNotice(l10n->stockCorrected()));
}

QCoro::Task<void> quickEditPrice(ServiceContainer& ref, ScreenAsk ask, ProductWithStock row, QString language) {
  const std::optional<AuthUser> user = ref.read(authControllerProvider)->currentUser();
  if (!user) co_return;
  auto permitted = ask.permission(Permission::products);
  if (!co_await permitted || !ask.shown()) co_return;
  const auto l10n = lookupAppLocalizations(QLocale(language));
  const QVariantMap params{{QStringLiteral("initial"), MoneyInput::format(row.product.salePrice)},
                           {QStringLiteral("label"), l10n->salePriceLabel()},
                           {QStringLiteral("title"), l10n->quickPrice()},
                           {QStringLiteral("help"), QString()}};
  auto asking = ask.prompt(QStringLiteral("number"), params);
  const QVariant answer = co_await asking;
  if (answer.isNull() || !answer.isValid() || !ask.shown()) co_return;
  const std::optional<qint64> centimes = MoneyInput::parseCentimes(answer.toString());
  if (!centimes) {
    ask.notice(doneNotice(l10n->errorUnknown()));
    co_return;
  }
  std::shared_ptr<CatalogRepository> catalog = ref.read(catalogRepositoryProvider);
  // The employee's name is read here, after the waits, so it belongs to whoever is current when
  // the write starts; the user was fixed at the beginning.
  auto writing = catalog->setSalePrice(*user, row.product, *centimes, employeeName(ref));
  co_await writing;
  if (ask.shown()) ask.notice(doneNotice(l10n->priceChanged()));
}
