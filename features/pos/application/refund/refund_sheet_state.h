#pragma once

// The refund sheet of one completed sale: how much of each line comes back (steppers of one
// unit, bounded by what earlier refunds left), how the money goes back (the customer's debt
// first when the sale was partly on credit, then the shop's active methods), an optional
// reason, and the confirmation that records the refund. Opened from the ticket page with the
// sale's id.

#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <vector>

#include "core/container/service_container.h"
#include "core/db/app_database.h"
#include "features/auth/application/signed_in.h"
#include "features/pos/domain/sale_models.h"

// The ways back offered, in order: the debt option (built from the sale's first credit
// payment, only for a sale with a customer), then every active method as given.
std::vector<PaymentMethod> refundWaysOf(const SaleView& view, const std::vector<PaymentMethod>& methods);
// The debt option when there is one, else the first cash method, else the first way.
std::optional<PaymentMethod> defaultRefundWay(const SaleView& view, const std::vector<PaymentMethod>& ways);
// What is left of a line after earlier refunds.
qint64 refundLeftOf(const SaleLine& line, const QMap<QString, qint64>& refunded);
// The chosen quantity moved by the step, kept between 0 and what is left.
qint64 steppedQuantity(qint64 current, qint64 step, qint64 left);
// The amount the sales engine records for these quantities (sale line id to thousandths) after
// the earlier refunds: each line's share of its line total when it had a line discount, else
// its quantity at the unit price; the sum spread over the ticket discount, halves up.
qint64 refundAmountOf(const SaleView& view, const QMap<QString, qint64>& refunded,
                      const QMap<QString, qint64>& quantities);

class RefundSheetState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY changed)
  Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY changed)
  Q_PROPERTY(QString saleId READ saleId WRITE setSaleId NOTIFY changed)
  Q_PROPERTY(bool onScreen READ onScreen WRITE setOnScreen NOTIFY changed)
  // The sale and what earlier refunds took are known.
  Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
  Q_PROPERTY(QString number READ number NOTIFY changed)
  Q_PROPERTY(bool allRefunded READ allRefunded NOTIFY changed)
  Q_PROPERTY(bool canRefundAll READ canRefundAll NOTIFY changed)
  // The lines with something left: {id, name, left (what is left × unit price), chosen,
  // canLess, canMore}.
  Q_PROPERTY(QVariantList lines READ lines NOTIFY changed)
  // {id, label, selected}
  Q_PROPERTY(QVariantList ways READ ways NOTIFY changed)
  Q_PROPERTY(QString reason READ reason WRITE setReason NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  Q_PROPERTY(QString error READ error NOTIFY changed)
  Q_PROPERTY(QString confirmLabel READ confirmLabel NOTIFY changed)
  Q_PROPERTY(bool canConfirm READ canConfirm NOTIFY changed)

 public:
  static constexpr qint64 kStep = 1000;

  explicit RefundSheetState(QObject* parent = nullptr);
  ~RefundSheetState() override;

  QObject* services() const { return services_; }
  void setServices(QObject* services);
  void attach(ServiceContainer& ref);
  const QString& language() const { return language_; }
  void setLanguage(const QString& language);
  const QString& saleId() const { return saleId_; }
  void setSaleId(const QString& saleId);
  bool onScreen() const { return onScreen_; }
  void setOnScreen(bool onScreen);

  bool loaded() const { return view_.has_value() && refunded_.has_value(); }
  QString number() const { return view_ ? view_->sale.number : QString(); }
  bool allRefunded() const;
  bool canRefundAll() const { return loaded() && !allRefunded(); }
  QVariantList lines() const;
  QVariantList ways() const;
  const QString& reason() const { return reason_; }
  void setReason(const QString& reason);
  bool busy() const { return busy_; }
  const QString& error() const { return error_; }
  QString confirmLabel() const;
  bool canConfirm() const;

  std::vector<PaymentMethod> offeredWays() const;
  std::optional<PaymentMethod> chosenWay() const;
  qint64 chosen(const QString& lineId) const { return quantities_.value(lineId); }
  qint64 amount() const;
  qint64 gross() const;

  Q_INVOKABLE void step(const QString& lineId, int by);
  Q_INVOKABLE void refundAll();
  Q_INVOKABLE void chooseWay(const QString& id);
  Q_INVOKABLE void confirm();
  QCoro::Task<void> confirming();

 signals:
  void changed();
  // Recorded: the sheet closes and shows the text.
  void done(const QString& text);

 private:
  void follow();
  QCoro::Task<void> load(QString saleId);
  const SaleLine* lineOf(const QString& id) const;

  QPointer<QObject> services_;
  ServiceContainer* ref_ = nullptr;
  QString language_ = QStringLiteral("fr");
  QString saleId_;
  bool onScreen_ = true;
  std::unique_ptr<LiveQuery<std::optional<SaleView>>> sale_;
  std::optional<SaleView> view_;
  std::optional<QMap<QString, qint64>> refunded_;
  QMap<QString, qint64> quantities_;
  std::optional<PaymentMethod> picked_;
  QString reason_;
  bool busy_ = false;
  QString error_;
};
