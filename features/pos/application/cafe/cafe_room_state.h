#pragma once

// The café's room as its screens show it (the tables page and the café home block): the
// tables by area with the order at each, the takeaway orders, the figures, and the actions on
// orders. openTable brings an order (or a new one) into the till's cart: a cart holding an
// ordinary sale asks first (clearWanted, answered by confirmClear), a cart holding another café
// order is stored and sent to the kitchen before the next one is loaded. Nothing is stored for a
// new order until its first send, so a table opened and left stays free.
//
// Ages are counted on the clock; the state redraws them every half minute.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QTimer>
#include <QtCore/QVariant>

#include <QCoro/QCoroTask>

#include <optional>

#include "core/container/service_container.h"
#include "features/pos/domain/cafe_models.h"

class AppLocalizations;

class CafeRoomState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY changed)
  Q_PROPERTY(bool onScreen READ onScreen WRITE setOnScreen NOTIFY changed)
  // [{name, tables: [{id, name, taken, orderId, amount, age, homeAge}]}]
  Q_PROPERTY(QVariantList areas READ areas NOTIFY changed)
  // [{id, name, taken, orderId, amount, homeAge}] in the tables' order, for the home block.
  Q_PROPERTY(QVariantList tiles READ tiles NOTIFY changed)
  // [{orderId, label, amount, age, homeAge}], oldest first.
  Q_PROPERTY(QVariantList takeaways READ takeaways NOTIFY changed)
  Q_PROPERTY(bool hasTables READ hasTables NOTIFY changed)
  // No table and no takeaway order: the tables page's empty state.
  Q_PROPERTY(bool empty READ empty NOTIFY changed)
  // The home block's figures: "2 / 8", the takeaway orders, the running total.
  Q_PROPERTY(QString takenText READ takenText NOTIFY changed)
  Q_PROPERTY(int takeawayCount READ takeawayCount NOTIFY changed)
  Q_PROPERTY(QString runningText READ runningText NOTIFY changed)
  Q_PROPERTY(bool kdsOn READ kdsOn NOTIFY changed)
  // Café mode is on: the dashboards show the café's block in place of the new-sale row.
  Q_PROPERTY(bool cafeMode READ cafeMode NOTIFY changed)
  // The label of the next takeaway order.
  Q_PROPERTY(QString nextTakeaway READ nextTakeaway NOTIFY changed)

 public:
  explicit CafeRoomState(QObject* parent = nullptr);
  explicit CafeRoomState(ServiceContainer& ref, QObject* parent = nullptr);

  QObject* services() const { return services_; }
  void setServices(QObject* services);
  void attach(ServiceContainer& ref);
  bool onScreen() const { return onScreen_; }
  void setOnScreen(bool onScreen);

  QVariantList areas() const;
  QVariantList tiles() const;
  QVariantList takeaways() const;
  bool hasTables() const;
  bool empty() const;
  QString takenText() const;
  int takeawayCount() const;
  QString runningText() const;
  bool kdsOn() const;
  bool cafeMode() const;
  QString nextTakeaway() const;

  // openTable with an open order (the one the cart holds already: straight to the till).
  Q_INVOKABLE void openOrder(const QString& orderId);
  // openTable with a table: its order when it has one, else a new order there.
  Q_INVOKABLE void openTableById(const QString& tableId);
  // openTable with a new takeaway order under the label.
  Q_INVOKABLE void openTakeaway(const QString& label);
  // The table picker's answer: a current table by id, else a takeaway order under the label.
  Q_INVOKABLE void openChoice(const QString& tableId, const QString& label);
  // The clear-cart question answered yes: the open that asked goes on over the dropped sale.
  Q_INVOKABLE void confirmClear();
  // The table picker's rows, read once: {takeaway, tables [{id, name}] (the free ones), noTables}.
  Q_INVOKABLE QVariantMap tableChoices() const;
  // The move sheet's tables: [{id, name}], the free active ones.
  Q_INVOKABLE QVariantList freeTables() const;
  Q_INVOKABLE QString orderLabel(const QString& orderId) const;
  // The order's table and label become the table's. The view asked nothing.
  Q_INVOKABLE void moveOrder(const QString& orderId, const QString& tableId);
  // The view asked the permission and the confirmation first.
  Q_INVOKABLE void cancelOrder(const QString& orderId);

  struct OpenRequest {
    std::optional<OpenOrder> order;
    std::optional<DiningTable> table;
    std::optional<QString> takeawayLabel;
    bool cleared = false;
  };
  QCoro::Task<void> openTable(OpenRequest request);

 signals:
  void changed();
  // The cart holds an ordinary sale: "Clear the cart to open this table?"
  void clearWanted();
  // The cart holds the order: the till replaces what is shown.
  void tillWanted();
  void notice(const QVariantMap& notice);
  void closeNotice();

 private:
  std::optional<OpenOrder> order(const QString& id) const;
  std::optional<DiningTable> table(const QString& id) const;
  QVariantMap orderFields(const OpenOrder& order) const;
  std::unique_ptr<AppLocalizations> l10n() const;

  QPointer<QObject> services_;
  ServiceContainer* ref_ = nullptr;
  bool onScreen_ = true;
  bool opening_ = false;
  std::optional<OpenRequest> pending_;
  QTimer ages_;
};
