/*
 * Delivers the changed lines of an order to the kitchen display, to printers, or to both.
 * sendToKitchen writes the display ticket first, then hands the same lines to printKitchen unless
 * the settings end the send there. printKitchen waits for the stations and the printer
 * configurations, lets routeKitchenLines split the lines into groups, and prints group after
 * group. Lines of a group that fails come back as undelivered, and sendToKitchen drops them again
 * when the display already holds them.
 */
#include "features/pos/application/cafe/kitchen_send.h"

#include <QtCore/QHash>
#include <QtCore/QLocale>
#include <QtCore/QPointer>

#include <memory>

#include "core/settings/preferences.h"
#include "core/time/clock.h"
#include "features/auth/application/auth_controller.h"
#include "features/cloud/application/cloud_sync.h"
#include "features/employees/application/current_employee.h"
#include "features/kds/application/kds_settings.h"
#include "features/kds/data/kds_repository.h"
#include "features/pos/application/cafe/kitchen_ticket_view.h"
#include "features/pos/application/pos_providers.h"
#include "features/stock/application/product_providers.h"
#include "l10n/app_localizations.h"
#include "shared/printing/print_entry_points.h"
#include "shared/printing/printer_config.h"

// Groups are matched by station id alone and keep the order in which lines arrive. With A and D
// for a bar whose printer is set, B for no station and C for a grill without a printer, the lines
// A, B, C, D give two groups: bar with A and D, then main with B and C.
std::vector<KitchenPrintGroup> routeKitchenLines(
    const std::vector<KitchenLine>& lines, const std::vector<KitchenStation>& stations,
    const std::function<std::optional<QString>(const QString&)>& categoryOf,
    const std::function<bool(const QString&)>& printerSet) {
  std::vector<KitchenPrintGroup> groups;
  for (const KitchenLine& line : lines) {
    const std::optional<QString> category = line.productId ? categoryOf(*line.productId) : std::nullopt;
    const std::optional<KitchenStation> station = stationFor(stations, category);
    // The key stays without an id when no station takes the line or the station's printer is
    // unset, so both cases meet in one main-printer group.
    KitchenPrintGroup key;
    if (station && printerSet(station->id)) {
      key.stationId = station->id;
      key.stationName = station->name;
    }
    auto group = std::find_if(groups.begin(), groups.end(),
                              [&](const KitchenPrintGroup& g) { return g.stationId == key.stationId; });
    if (group == groups.end()) {
      groups.push_back(std::move(key));
      // push_back may reallocate the vector and invalidate iterators, so the new group is found
      // again from the end.
      group = std::prev(groups.end());
    }
    group->lines.push_back(line);
  }
  return groups;
}

// An empty seller name counts as none, so the ticket heading gets no blank entry from it.
std::optional<QString> kitchenSenderName(ServiceContainer& ref) {
  if (const std::optional<Employee>& employee = ref.get(currentEmployeeProvider).value()) return employee->name;
  const std::optional<QString>& seller = ref.get(cartExtrasProvider).value().sellerName;
  if (seller && !seller->isEmpty()) return seller;
  return std::nullopt;
}

namespace {

// Each product's category, from the product list as it stands (empty while it is not loaded).
QHash<QString, QString> categoriesOfProducts(ServiceContainer& ref) {
  // Products without a category are left out, so looking one up misses just as it does for an
  // unknown product.
  QHash<QString, QString> out;
  for (const ProductWithStock& p : ref.get(allProductsProvider).value())
    if (p.product.categoryId) out.insert(p.product.id, *p.product.categoryId);
  return out;
}

}  // namespace

// Lines, note and title are taken by value so that the coroutine's frame owns them across every
// wait. The container is only referenced and must outlive the task.
QCoro::Task<KitchenSendResult> printKitchen(ServiceContainer& ref, std::vector<KitchenLine> lines,
                                            std::optional<QString> note, QString title) {
  KitchenSendResult result;
  if (lines.empty()) co_return result;
  ServiceContainer* c = &ref;
  const std::shared_ptr<KitchenStationsController> stationsController = c->read(kitchenStationsProvider);
  // An empty list may just mean that the stations are not loaded yet; routing without them would
  // send every line to the main printer.
  if (stationsController->value().empty()) {
    auto loading = stationsController->load();
    co_await loading;
  }
  const std::vector<KitchenStation> stations = stationsController->value();
  const std::shared_ptr<StationPrinters> stationPrinters = c->read(stationPrinterProvider);
  // All station printers are loaded before routing because the printerSet callback is synchronous
  // and cannot wait for one.
  std::map<QString, PrinterConfig> printers;
  for (const KitchenStation& station : stations) {
    auto load = loadedPrinterConfig(stationPrinters->of(station.id));
    printers[station.id] = co_await load;
  }
  auto mainLoad = loadedPrinterConfig(c->read(printerConfigProvider));
  const PrinterConfig mainPrinter = co_await mainLoad;
  const QHash<QString, QString> categories = categoriesOfProducts(*c);
  const std::vector<KitchenPrintGroup> groups = routeKitchenLines(
      lines, stations,
      [&categories](const QString& productId) -> std::optional<QString> {
        const auto it = categories.constFind(productId);
        if (it == categories.constEnd()) return std::nullopt;
        return *it;
      },
      [&printers](const QString& stationId) { return printers[stationId].isSet(); });
  const std::optional<QString> sender = kitchenSenderName(*c);
  // Taken once, so all tickets of this send show the same time even though they print one after
  // another.
  const QDateTime now = c->get(clockProvider).now();
  const QString cancelled = lookupAppLocalizations(QLocale(c->get(preferencesProvider).locale()))->kitchenCancelled();

  for (const KitchenPrintGroup& group : groups) {
    const PrinterConfig printer = group.stationId ? printers[*group.stationId] : mainPrinter;
    // Stays false for an unset printer, so that case and a failed print are handled alike below.
    // One failing group does not stop the others: if the second of two groups fails, only its
    // lines are undelivered.
    bool printed = false;
    if (printer.isSet()) {
      const qreal width = KitchenTicketView::widthFor(printer.paperMm);
      auto view = std::make_shared<KitchenTicketView>(title, group.lines, sender, note, group.stationName, now,
                                                      cancelled, width);
      auto printing = printWidget(*c, view, printer, width);
      printed = co_await printing;
    }
    if (!printed) {
      result.sent = false;
      result.undelivered.insert(result.undelivered.end(), group.lines.begin(), group.lines.end());
    }
  }
  co_return result;
}

QCoro::Task<KitchenSendResult> sendToKitchen(ServiceContainer& ref, KitchenSend order) {
  if (order.lines.empty()) co_return KitchenSendResult{};
  ServiceContainer* c = &ref;
  // Copied before the first wait, so a setting changed while the ticket is being written does not
  // alter this send halfway.
  const KdsSettings settings = c->get(kdsSettingsProvider).value();
  bool written = false;
  if (settings.enabled) {
    if (const std::optional<AuthUser> user = signedInUser(c->get(authControllerProvider))) {
      const QHash<QString, QString> categories = categoriesOfProducts(*c);
      std::vector<KdsItem> items;
      items.reserve(order.lines.size());
      for (const KitchenLine& line : order.lines) {
        // The category starts empty and is filled only when the product is known and has one.
        // Quantities keep their sign, so a cancelled line stays negative.
        KdsItem item{std::nullopt, line.name, line.note, line.qtyMilli};
        if (line.productId) {
          const auto it = categories.constFind(*line.productId);
          if (it != categories.constEnd()) item.categoryId = *it;
        }
        items.push_back(std::move(item));
      }
      auto create = c->read(kdsRepositoryProvider)
                        ->create(*user, std::move(items), order.note, order.orderId, order.saleId,
                                 kitchenSenderName(*c), order.title);
      const std::optional<QString> id = co_await create;
      // A create that returns no id counts as not written, so the lines remain owed unless
      // printing delivers them.
      written = id.has_value();
      // The kitchen display of another device hears of it at once; a failing pass ends in the
      // cloud status.
      if (written) (void)c->get(cloudSyncProvider).syncNow();
    }
    if (!settings.printToo) {
      // Nothing reached the kitchen when no ticket was written (nobody signed in).
      if (written) co_return KitchenSendResult{};
      co_return KitchenSendResult{false, order.lines};
    }
  }
  auto printing = printKitchen(*c, order.lines, order.note, order.title);
  KitchenSendResult printed = co_await printing;
  // The kitchen display has every line: only what neither got is owed.
  if (written) printed.undelivered.clear();
  // The sent flag is left as printing set it: with a written ticket and a failed printer it is
  // false while undelivered is empty.
  co_return printed;
}
