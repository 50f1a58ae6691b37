#pragma once

// How the changed lines of a café order reach the kitchen: as a kitchen ticket on the kitchen
// display (written to kitchen_tickets, which sync carries to the shop's other devices), as
// printed tickets on the stations' printers, or both, as the kitchen settings say.
//
// Printing routes each line by its product's category to the first station that lists the
// category, else to the first station that lists none; a station whose printer is not set, and
// a line no station takes, go to the main printer (one group without a station name). Groups
// print in the order their first line came, one after the other.

#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <vector>

#include "core/container/service_container.h"
#include "features/pos/application/kitchen_stations.h"
#include "features/pos/domain/cafe_models.h"

// The lines one printer gets; no station id for the main printer.
struct KitchenPrintGroup {
  std::optional<QString> stationId{};
  std::optional<QString> stationName{};
  std::vector<KitchenLine> lines{};

  bool operator==(const KitchenPrintGroup&) const = default;
};

// The groups of the lines: `categoryOf` gives a product's category (none for an unknown
// product), `printerSet` whether a station's printer is set.
std::vector<KitchenPrintGroup> routeKitchenLines(
    const std::vector<KitchenLine>& lines, const std::vector<KitchenStation>& stations,
    const std::function<std::optional<QString>(const QString&)>& categoryOf,
    const std::function<bool(const QString&)>& printerSet);

// What became of a send: `sent` when everything reached the kitchen (nothing to send counts);
// `undelivered` the lines that reached it nowhere (no ticket written and their printer unset or
// failing), which the order must carry again at its next send.
struct KitchenSendResult {
  bool sent = true;
  std::vector<KitchenLine> undelivered{};
};

struct KitchenSend {
  std::vector<KitchenLine> lines{};
  std::optional<QString> note{};
  std::optional<QString> orderId{};
  QString title{};
  std::optional<QString> saleId{};
};

// Needs no screen: it reads the run's services, so it goes on when the page that sent has gone.
// With the kitchen display on, a ticket is written (and a sync pass asked for); then, with the
// display off or "print too" on, the lines are printed. A failure to write the ticket reaches
// the caller, and nothing is printed then.
QCoro::Task<KitchenSendResult> sendToKitchen(ServiceContainer& ref, KitchenSend order);

// The printing side alone; `undelivered` holds the lines of the groups that did not print.
QCoro::Task<KitchenSendResult> printKitchen(ServiceContainer& ref, std::vector<KitchenLine> lines,
                                            std::optional<QString> note, QString title);

// The name on a ticket: the current employee's, else the cart's seller, else none.
std::optional<QString> kitchenSenderName(ServiceContainer& ref);
