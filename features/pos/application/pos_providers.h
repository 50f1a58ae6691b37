#pragma once

// The till's state for the whole run: the cart (its lines and its ticket-level extras) and
// the till's on/off settings.
//
// The cart lives in memory only; it is kept across a restart only by parking it or saving it
// as a café table order. Every change builds a new list or a new extras value and hands it
// over whole; watchers hear of real changes only.

#include <QtCore/QObject>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/container/service_container.h"
#include "features/pos/domain/pos_models.h"
#include "features/stock/data/option_item.h"

class AppDatabase;
class TillStock;

// --- Till settings flags ---

// An on/off preference stored under one settings key as "1" or "0". It shows its default
// until the stored text has been read; then it is on exactly when that text is "1" (an absent
// key keeps the default).
class SavedFlag : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool value READ value NOTIFY changed)
 public:
  SavedFlag(std::shared_ptr<AppDatabase> db, QString key, bool defaultValue, QObject* parent = nullptr);

  bool value() const { return value_; }
  const QString& key() const { return key_; }
  bool defaultValue() const { return default_; }

  // Reads the stored text; run once by the provider. A read that returns after a toggle is
  // ignored, so it cannot put back the value the toggle replaced.
  QCoro::Task<void> load();
  // Flips the value at once, then stores it. A failed write fails the task; the flipped value
  // stays on screen.
  QCoro::Task<void> toggle();

 signals:
  void changed();

 private:
  std::shared_ptr<AppDatabase> db_;
  QString key_;
  bool default_;
  bool value_;
  quint64 toggles_ = 0;
};

// An on/off switch kept in memory: off at every start.
class Toggle : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool value READ value NOTIFY changed)
 public:
  using QObject::QObject;

  bool value() const { return value_; }
  // Flips the value and answers the new one.
  bool toggle();

 signals:
  void changed();

 private:
  bool value_ = false;
};

// "pos.cafeMode", off; shared with the account's other devices.
extern const Provider<SavedFlag> cafeModeProvider;
// "pos.allowNegativeStock", on; shared. Off: the cart refuses more than the stock.
extern const Provider<SavedFlag> allowNegativeStockProvider;
// "z.printMargin", on; shared.
extern const Provider<SavedFlag> zPrintMarginProvider;
// "pos.sound", on: the callers of CartSound read it first.
extern const Provider<SavedFlag> cartSoundProvider;
// "pos.gridView", on: products as a grid, off: as a list.
extern const Provider<SavedFlag> posGridViewProvider;
// "pos.fullScreen", off.
extern const Provider<SavedFlag> posFullScreenProvider;
// "pos.parkTickets", off.
extern const Provider<SavedFlag> parkTicketsEnabledProvider;
// "pos.skipThanks", off.
extern const Provider<SavedFlag> skipThanksProvider;
// Continuous scanning, in memory only.
extern const Provider<Toggle> continuousScanProvider;

// --- Ticket extras ---

// The till's one CartExtras; starts as the default extras.
class CartExtrasController : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  const CartExtras& value() const { return value_; }
  // Replaces the value whole and answers it.
  const CartExtras& set(CartExtras extras);
  // The default extras, keeping only the seller for the next ticket.
  const CartExtras& resetAfterSale();

 signals:
  void changed();

 private:
  CartExtras value_;
};

extern const Provider<CartExtrasController> cartExtrasProvider;

// --- Cart ---

// The named arguments of CartController::addProduct.
struct AddProductArgs {
  std::vector<OptionItem> options{};  // name and surcharge, in the order chosen
  std::optional<qint64> price{};      // a price typed at the till, taken as it is
  qint64 qtyMilli = 1000;
};

// The till's cart: the ordered lines a sale will be made of, and their only writer. Line keys
// are unique; a line keeps its place when it changes and new lines come last.
//
// A change that would take a line's gross amount, or the sum of the line totals, beyond
// kMaxCartAmount is refused: it raises ValueRangeError and leaves the cart as it was. So does
// adding a quantity below one thousandth (std::invalid_argument), which would leave a line of
// no quantity.
class CartController : public QObject {
  Q_OBJECT
 public:
  // Read at the moment of use, so that rebuilding one of them does not drop the cart.
  struct Services {
    std::function<CartExtras()> extras;
    std::function<bool()> negativeStockAllowed;
    std::function<std::shared_ptr<TillStock>()> stock;
    std::shared_ptr<AppDatabase> db;  // for the products that applyCustomerLevel reprices
  };

  explicit CartController(Services services, QObject* parent = nullptr);

  const std::vector<CartLine>& value() const { return lines_; }

  // Adds the product, or more of it to the line of the same key. Nothing when done; when the
  // stock refuses, the quantity still available in thousandths, and the cart is unchanged.
  std::optional<qint64> addProduct(const Product& product, AddProductArgs args = {});
  // A free amount: its own line at quantity 1000, never checked against the stock.
  std::vector<CartLine> addFree(QString name, qint64 price, std::optional<QString> imagePath = std::nullopt);
  // 0 or below removes the line. Raising a quantity beyond the stock answers the quantity
  // still available and changes nothing; lowering it is never refused.
  std::optional<qint64> setQty(const QString& key, qint64 qtyMilli);
  std::vector<CartLine> remove(const QString& key);
  // Reprices the line at the level (brought into 1 to 5), marked as picked by hand.
  std::vector<CartLine> setLineLevel(const QString& key, const Product& product, int level);
  // Stored as given; CartLine::discount holds it within the line's gross amount.
  std::vector<CartLine> setLineDiscount(const QString& key, qint64 value, bool isPercent);
  // The trimmed note; nothing left removes it.
  std::vector<CartLine> setLineNote(const QString& key, const QString& note);
  // Reprices at the customer's level every product line whose level was neither typed nor
  // picked by hand, from the products as stored now (archived ones included). A failed read
  // fails the task and leaves the cart as it was.
  QCoro::Task<void> applyCustomerLevel(int level);
  std::vector<CartLine> clear();
  // The lines become the cart as they are: neither merged nor checked against the stock.
  std::vector<CartLine> load(std::vector<CartLine> lines);

  // The quantity available when the stock refuses `wanted` of the product; nothing when it
  // may be had (always, while negative stock is allowed or no list has arrived yet).
  std::optional<qint64> stockShortfall(const std::optional<QString>& productId, qint64 wanted) const;

 signals:
  void changed();

 private:
  // The line priced at the level: the level's price, plus what the line's options added to
  // its former level price when that is above 0.
  static CartLine atLevel(const CartLine& line, const Product& product, int level, bool levelPicked);
  // Checks the amounts of the new list, then makes it the value.
  void commit(std::vector<CartLine> lines);

  Services services_;
  std::vector<CartLine> lines_;
};

extern const Provider<CartController> cartProvider;

// The cart's subtotal: the sum of the lines' totals, before the ticket discount.
qint64 cartSubtotal(const std::vector<CartLine>& lines);
// Of the till's cart; watchers of the cart's changed signal see it change.
qint64 cartSubtotal(ServiceContainer& ref);
