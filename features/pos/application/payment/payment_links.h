#pragma once

// What the payment sheet reaches beyond the till: the sales engine that records the sale, the
// customer display, the kitchen and the background printing of the receipt. Each is an
// interface held by a provider, so that tests put fakes in their place and a device without a
// customer display or a kitchen simply does nothing there.

#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

#include "core/container/service_container.h"
#include "features/auth/domain/auth_model.h"
#include "features/pos/domain/cafe_models.h"
#include "features/pos/domain/sale_models.h"

// Records the sale and reads its number back.
class SaleRecorder {
 public:
  virtual ~SaleRecorder() = default;
  // SaleException for a refused cart; any other failure means that nothing was stored.
  virtual QCoro::Task<QString> checkout(AuthUser user, CheckoutInput input) = 0;
  virtual QCoro::Task<QString> saleNumber(AuthUser user, QString saleId) = 0;
};

// The sales engine (saleServiceProvider).
extern const Provider<SaleRecorder> saleRecorderProvider;

// What the till tells the customer display while a payment is under way.
class CustomerDisplay {
 public:
  virtual ~CustomerDisplay() = default;
  // The payment sheet opened.
  virtual void paying() = 0;
  // A sale was made: its number, what was paid and the total due, in centimes.
  virtual void thanks(QString number, qint64 paid, qint64 total) = 0;
  // The sheet closed without a sale: the display goes back to the cart.
  virtual void cancelPaying() = 0;
};

// The run's display link (displayLinkProvider), which pushes nothing while it is off.
extern const Provider<CustomerDisplay> customerDisplayProvider;

// The lines of a paid café order that the kitchen has not been told yet.
struct KitchenOrder {
  std::vector<KitchenLine> lines{};
  std::optional<QString> note{};
  std::optional<QString> orderId{};
  QString title{};  // the table's name, else the ticket number
  QString saleId{};

  bool operator==(const KitchenOrder&) const = default;
};

class KitchenLink {
 public:
  virtual ~KitchenLink() = default;
  // Answers whether the kitchen was reached; the payment sheet does not wait for it.
  virtual QCoro::Task<bool> sendToKitchen(KitchenOrder order) = 0;
};

// The kitchen display and the station printers (sendToKitchen, features/pos/application/cafe).
extern const Provider<KitchenLink> kitchenLinkProvider;

// Prints a new sale's receipt without showing it (the printer setting autoPrint).
class SalePrintLink {
 public:
  virtual ~SalePrintLink() = default;
  virtual void printSaleInBackground(QString saleId) = 0;
};

// The receipt printed once, off screen, after the ticket's wait (printSaleInBackground).
extern const Provider<SalePrintLink> salePrintLinkProvider;
