#pragma once

// The receipt of a recorded sale as the ticket page and the background print show it: the
// sale's data with its refund lines, the points the sale earned and, while the loyalty scheme
// is on and the sale has a customer, the customer's balance, laid out under the ticket layout
// at the receipt printer's paper width with the shop's logo. It follows every one of those:
// a change builds a new view and says so.

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <memory>
#include <optional>
#include <vector>

#include "core/container/service_container.h"
#include "core/db/app_database.h"
#include "features/pos/application/receipt/receipt_view.h"

class SaleReceipt : public QObject {
  Q_OBJECT

 public:
  explicit SaleReceipt(ServiceContainer& ref, QObject* parent = nullptr);

  // The sale to show, with the shop's name, its refunds (in the order given) and the
  // interface language.
  void show(const SaleView& view, const QString& storeName, const std::vector<SaleRefund>& refunds,
            const QString& interfaceLanguage);
  // Null until a sale is shown; replaced (the old one deleted later) on every change.
  ReceiptView* view() const { return view_; }
  // 288 for 58 mm paper, 384 otherwise.
  int width() const;

 signals:
  void changed();

 private:
  void follow(const SaleView& view);
  void rebuild();

  ServiceContainer& ref_;
  std::optional<SaleView> sale_;
  QString storeName_;
  std::vector<ReceiptAmount> refunds_;
  QString language_ = QStringLiteral("fr");
  std::unique_ptr<LiveQuery<qint64>> points_;
  std::unique_ptr<LiveQuery<qint64>> balance_;
  QString followedSale_;
  QString followedCustomer_;
  QPointer<ReceiptView> view_;
};
