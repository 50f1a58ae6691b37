#pragma once

// Printing a sale that was just recorded without opening any page: the receipt is laid out off
// screen and printed once, 900 ms after the sale has loaded (time for its pictures and
// points to arrive), as a thermal receipt or, when the receipt printer asks for sheets, as
// an A5 sheet. The entries live in one holder for the run; each ends when its attempt is over.

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <QCoro/QCoroTask>

#include <memory>
#include <vector>

#include "core/container/service_container.h"
#include "core/db/app_database.h"
#include "features/pos/domain/sale_models.h"
#include "shared/printing/sleeper.h"

class SaleReceipt;

// The wait before a sale's receipt prints by itself (the ticket page's automatic print too).
inline constexpr int kTicketPrintDelayMs = 900;
// How that wait is made; tests record it instead of waiting.
extern const Provider<Sleeper> ticketPrintDelayProvider;

// One background print of one sale.
class BackgroundTicket : public QObject {
  Q_OBJECT

 public:
  BackgroundTicket(ServiceContainer& ref, QString saleId, QObject* parent = nullptr);
  ~BackgroundTicket() override;

  const QString& saleId() const { return saleId_; }
  bool printStarted() const { return printStarted_; }
  // The off-screen receipt; null until the sale has loaded.
  SaleReceipt* receipt() const { return receipt_; }

 signals:
  // The attempt is over (printed or not): the holder removes the entry.
  void finished();
  // The receipt could not be printed: the interface says printError.
  void printFailed();

 private:
  void update();
  QCoro::Task<void> print(SaleView view);

  ServiceContainer& ref_;
  QString saleId_;
  std::unique_ptr<LiveQuery<std::optional<SaleView>>> sale_;
  SaleReceipt* receipt_ = nullptr;
  bool printStarted_ = false;
};

// The run's background prints: several may run at once, one per recorded sale.
class BackgroundPrints : public QObject {
  Q_OBJECT

 public:
  explicit BackgroundPrints(ServiceContainer& ref, QObject* parent = nullptr);

  // Returns at once; the print happens later.
  void print(const QString& saleId);
  // The entries still waiting or printing.
  std::vector<BackgroundTicket*> entries() const;

 signals:
  // A print failed: the interface says printError.
  void printFailed();

 private:
  ServiceContainer& ref_;
};

extern const Provider<BackgroundPrints> backgroundPrintsProvider;

// What the payment sheet calls after checkout when the till skips the ticket page.
void printSaleInBackground(ServiceContainer& ref, const QString& saleId);
