#pragma once

// The cart panel and its extras bar: the header, the line rows with their steppers, the totals
// and the charge button, the line popup with its note, discount and price level, the narrow
// layout's cart bar, and the ticket-level chips (table, customer, discount, comment, seller)
// with their editors. Nothing is stored here: every change goes through the cart's and the
// extras' controllers.
//
// The permission the line discount, the line price level and the ticket discount ask for is
// checked by the view before it calls them. Refused stock is told as a notice map (see
// PosPageState), and only while the panel is on screen.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

#include "core/container/service_container.h"
#include "features/pos/domain/pos_models.h"

class AppLocalizations;

// A line discount as its row shows it after the amounts: "  -12.5%" or "  -5,00 DH"; empty
// without a discount.
QString lineDiscountText(const CartLine& line, const QString& language);

// A panel given less than 360 of height keeps 360 and scrolls, starting at its bottom.
bool cartPanelScrolls(qreal room);

class CartPanelState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY changed)
  Q_PROPERTY(bool onScreen READ onScreen WRITE setOnScreen NOTIFY changed)
  // "Panier  ·  3 produits"
  Q_PROPERTY(QString header READ header NOTIFY changed)
  // "3 produits", the narrow bar's button.
  Q_PROPERTY(QString itemsLabel READ itemsLabel NOTIFY changed)
  Q_PROPERTY(bool hasLines READ hasLines NOTIFY changed)
  // {key, name, note, imagePath, gross, total, discount (the row's text), hasDiscount, qty}
  Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
  Q_PROPERTY(bool showSubtotal READ showSubtotal NOTIFY changed)
  Q_PROPERTY(QString subtotalText READ subtotalText NOTIFY changed)
  Q_PROPERTY(QString discountText READ discountText NOTIFY changed)
  Q_PROPERTY(QString totalText READ totalText NOTIFY changed)
  Q_PROPERTY(QString chargeLabel READ chargeLabel NOTIFY changed)
  Q_PROPERTY(bool parkEnabled READ parkEnabled NOTIFY changed)
  Q_PROPERTY(bool cafeMode READ cafeMode NOTIFY changed)
  Q_PROPERTY(QString currency READ currency NOTIFY changed)
  // The extras bar: {key, icon, label, highlighted}.
  Q_PROPERTY(QVariantList chips READ chips NOTIFY changed)
  Q_PROPERTY(bool pinLock READ pinLock NOTIFY changed)
  Q_PROPERTY(bool hasTicketDiscount READ hasTicketDiscount NOTIFY changed)
  Q_PROPERTY(QString note READ note NOTIFY changed)
  // The café's send-order button: its label; it is live while the cart has lines and no send
  // is under way.
  Q_PROPERTY(QString sendLabel READ sendLabel NOTIFY changed)
  Q_PROPERTY(bool canSend READ canSend NOTIFY changed)

 public:
  explicit CartPanelState(QObject* parent = nullptr);
  explicit CartPanelState(ServiceContainer& ref, QObject* parent = nullptr);

  QObject* services() const { return services_; }
  void setServices(QObject* services);
  void attach(ServiceContainer& ref);
  bool onScreen() const { return onScreen_; }
  void setOnScreen(bool onScreen);

  QString header() const;
  QString itemsLabel() const;
  bool hasLines() const;
  QVariantList rows() const;
  bool showSubtotal() const;
  QString subtotalText() const;
  QString discountText() const;
  QString totalText() const;
  QString chargeLabel() const;
  bool parkEnabled() const;
  bool cafeMode() const;
  QString currency() const;
  QVariantList chips() const;
  bool pinLock() const;
  bool hasTicketDiscount() const;
  QString note() const;
  QString sendLabel() const;
  bool canSend() const { return hasLines() && !sending_; }

  // --- Lines ---
  Q_INVOKABLE void clear();
  Q_INVOKABLE void minus(const QString& key);
  Q_INVOKABLE void plus(const QString& key);
  Q_INVOKABLE void remove(const QString& key);
  // The quantity dialog: its prefill and suffix, and the save (false: nothing was read).
  Q_INVOKABLE QString qtyPrefill(const QString& key) const;
  Q_INVOKABLE QString unitSuffix(const QString& key) const;
  Q_INVOKABLE bool saveQty(const QString& key, const QString& text);
  // The line popup: {title, note, discountLabel, levelLabel (empty: no level button)}.
  Q_INVOKABLE QVariantMap lineMenu(const QString& key) const;
  Q_INVOKABLE void saveNote(const QString& key, const QString& note);
  // The price levels offered: {level, label, price, current}.
  Q_INVOKABLE QVariantList levels(const QString& key) const;
  Q_INVOKABLE void chooseLevel(const QString& key, int level);
  // The line discount dialog: {title, percent, text, hasDiscount}.
  Q_INVOKABLE QVariantMap lineDiscount(const QString& key) const;
  Q_INVOKABLE void saveLineDiscount(const QString& key, const QString& text, bool isPercent);
  Q_INVOKABLE void removeLineDiscount(const QString& key);

  // --- Ticket extras ---
  // The ticket discount editor's prefill: {text, percent}.
  Q_INVOKABLE QVariantMap ticketDiscount() const;
  Q_INVOKABLE void saveTicketDiscount(const QString& text, bool isPercent);
  Q_INVOKABLE void removeTicketDiscount();
  Q_INVOKABLE void saveComment(const QString& text);
  // The seller list (PIN lock off): {name, current}.
  Q_INVOKABLE QVariantList sellers() const;
  // Empty clears the seller.
  Q_INVOKABLE void chooseSeller(const QString& name);
  Q_INVOKABLE void lock();

  QCoro::Task<void> changeLevel(QString key, int level);

  // --- Café ---
  // Sends the cart as the table's order. A cart that is no café order yet first asks at which
  // table (tableWanted); the answer comes back through sendTo.
  Q_INVOKABLE void send();
  // The table picker's rows, read once: {takeaway (the next takeaway label), tables [{id,
  // name}] (the free ones), noTables (the store has none)}.
  Q_INVOKABLE QVariantMap tableChoices() const;
  // The picker's answer: a table's id and name, or no id and the takeaway label.
  Q_INVOKABLE void sendTo(const QString& tableId, const QString& label);
  // Stores the order, hands its changes to the kitchen, empties the cart and tells the result.
  QCoro::Task<void> sendOrder(std::optional<QString> tableId, std::optional<QString> label);

 signals:
  void changed();
  void notice(const QVariantMap& notice);
  void closeNotice();
  void tableWanted();
  // The order was sent: the tables page follows.
  void orderSent();

 private:
  std::optional<CartLine> line(const QString& key) const;
  std::optional<Product> levelProduct(const CartLine& line) const;
  void refused(std::optional<qint64> left);
  std::unique_ptr<AppLocalizations> l10n() const;
  QString language() const;

  QPointer<QObject> services_;
  ServiceContainer* ref_ = nullptr;
  std::shared_ptr<void> employees_;
  bool onScreen_ = true;
  bool sending_ = false;
};
