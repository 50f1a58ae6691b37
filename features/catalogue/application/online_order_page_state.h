#pragma once

// One online order's page: the order as the online orders controller holds it (looked for in
// the open orders, then in the closed ones, when it is not there yet), its customer and lines,
// and the shop's answers: accept, decline (after the view's confirmation), finish, reopen, or
// take payment at the till, which marks it finished on the service and then fills the till's
// cart with it. Every failed answer is one problem notice through the messenger taken before
// the wait, so it shows even when the page was left meanwhile.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariantList>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

#include "core/container/service_container.h"
#include "features/catalogue/domain/catalogue_model.h"

class AppLocalizations;
class OnlineOrdersController;

class OnlineOrderPageState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY changed)
  // TvMessenger (or any object with problem(text)).
  Q_PROPERTY(QObject* messenger READ messenger WRITE setMessenger NOTIFY changed)
  Q_PROPERTY(QString orderId READ orderId WRITE setOrderId NOTIFY changed)
  // False once the view goes: answers that come back then stop quietly.
  Q_PROPERTY(bool onScreen READ onScreen WRITE setOnScreen NOTIFY changed)
  Q_PROPERTY(bool found READ found NOTIFY changed)
  // The search for an order not held yet has ended.
  Q_PROPERTY(bool searched READ searched NOTIFY changed)
  // An answer is on its way to the service.
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(int number READ number NOTIFY changed)
  // The wire name: "new", "accepted", "done", "cancelled".
  Q_PROPERTY(QString status READ status NOTIFY changed)
  Q_PROPERTY(QString statusLabel READ statusLabel NOTIFY changed)
  Q_PROPERTY(QString name READ name NOTIFY changed)
  // The phone, kept in its own direction, " · " and the time.
  Q_PROPERTY(QString contactLine READ contactLine NOTIFY changed)
  Q_PROPERTY(bool delivery READ delivery NOTIFY changed)
  // "Pick up at the shop", or "Delivery · " and the address.
  Q_PROPERTY(QString byLine READ byLine NOTIFY changed)
  Q_PROPERTY(QString note READ note NOTIFY changed)
  // [{name, options, quantity, total, image}]
  Q_PROPERTY(QVariantList lines READ lines NOTIFY changed)
  Q_PROPERTY(QString totalText READ totalText NOTIFY changed)
  // "Handled by …", or empty.
  Q_PROPERTY(QString handledBy READ handledBy NOTIFY changed)
  Q_PROPERTY(bool canCall READ canCall NOTIFY changed)
  Q_PROPERTY(bool canChat READ canChat NOTIFY changed)

 public:
  explicit OnlineOrderPageState(QObject* parent = nullptr);
  OnlineOrderPageState(ServiceContainer& ref, QString orderId, QObject* parent = nullptr);
  ~OnlineOrderPageState() override;

  QObject* services() const { return services_; }
  void setServices(QObject* services);
  QObject* messenger() const { return messenger_; }
  void setMessenger(QObject* messenger);
  const QString& orderId() const { return orderId_; }
  void setOrderId(const QString& id);
  bool onScreen() const { return onScreen_; }
  void setOnScreen(bool onScreen);

  bool found() const { return order_.has_value(); }
  bool searched() const { return searched_; }
  bool busy() const { return busy_; }
  QString title() const;
  int number() const { return order_ ? int(order_->number) : 0; }
  QString status() const { return order_ ? wireName(order_->status) : QString(); }
  QString statusLabel() const;
  QString name() const { return order_ ? order_->name : QString(); }
  QString contactLine() const;
  bool delivery() const { return order_ && order_->delivery; }
  QString byLine() const;
  QString note() const { return order_ ? order_->note.value_or(QString()) : QString(); }
  QVariantList lines() const;
  QString totalText() const;
  QString handledBy() const;
  bool canCall() const;
  bool canChat() const;

  Q_INVOKABLE void accept();
  Q_INVOKABLE void finish();
  Q_INVOKABLE void reopen();
  // The view's confirmed decline.
  Q_INVOKABLE void decline();
  Q_INVOKABLE void toTill();
  Q_INVOKABLE void call();
  Q_INVOKABLE void chat();

  // Sends the answer; true when the service applied it, else its notice was shown.
  QCoro::Task<bool> answer(OnlineOrder order, OnlineOrderStatus status);
  QCoro::Task<void> search();
  QCoro::Task<void> handOver();

 signals:
  void changed();

 private:
  void attach(ServiceContainer& ref);
  void start();
  void follow();
  void send(OnlineOrderStatus status);
  QString language() const;
  std::unique_ptr<AppLocalizations> l10n() const;
  // The phone both contact buttons use: normalised, else as typed.
  QString phone() const;

  QPointer<QObject> services_;
  QPointer<QObject> messenger_;
  ServiceContainer* ref_ = nullptr;
  std::shared_ptr<OnlineOrdersController> controller_;
  QString orderId_;
  bool started_ = false;
  bool onScreen_ = true;
  bool searched_ = false;
  bool busy_ = false;
  std::optional<OnlineOrder> order_;
};
