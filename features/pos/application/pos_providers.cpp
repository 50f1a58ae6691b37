/*
 * Holds the till's running state: settings flags backed by the database, the ticket extras and the
 * cart. Cart changes build a new list and hand it to commit, which checks the amounts before
 * swapping it in, so a refused change leaves nothing half done. Raising a quantity first goes
 * through stockShortfall, which looks up the flag and the stock list through the functions in
 * Services at that moment. The coroutines that change their object after a database read,
 * SavedFlag::load and CartController::applyCustomerLevel, check that it still exists before
 * touching it.
 */
#include "features/pos/application/pos_providers.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QTimer>

#include <limits>
#include <stdexcept>

#include "core/async/detached.h"
#include "core/db/app_database.h"
#include "core/ids/uuid.h"
#include "core/money/money.h"
#include "core/text/text.h"
#include "features/pos/application/till_stock.h"
#include "features/stock/domain/price_levels.h"

// --- Till settings flags ---

SavedFlag::SavedFlag(std::shared_ptr<AppDatabase> db, QString key, bool defaultValue, QObject* parent)
    : QObject(parent), db_(std::move(db)), key_(std::move(key)), default_(defaultValue), value_(defaultValue) {}

QCoro::Task<void> SavedFlag::load() {
  // The task runs detached, so the flag may be destroyed during the read; the pointer then turns
  // null and the resumed code stops before using a member.
  QPointer<SavedFlag> self(this);
  // The coroutine's own share keeps the database alive until the read returns, even if the flag is
  // gone.
  const std::shared_ptr<AppDatabase> db = db_;
  const quint64 togglesBefore = toggles_;
  auto read = db->readSetting(key_);
  const std::optional<QString> stored = co_await read;
  // With toggles_ at 0 when the read starts, one toggle during the wait makes it 1, and the older
  // stored text is dropped.
  if (!self || !stored || toggles_ != togglesBefore) co_return;
  const bool on = *stored == QStringLiteral("1");
  if (on == value_) co_return;
  value_ = on;
  emit changed();
}

QCoro::Task<void> SavedFlag::toggle() {
  // Counted before the write starts, so a load still waiting sees the change however the two
  // database calls are ordered.
  ++toggles_;
  value_ = !value_;
  emit changed();
  const std::shared_ptr<AppDatabase> db = db_;
  // The text is taken from value_ before the wait, and no member is used after it, so this
  // coroutine needs no check that the flag survived.
  auto write = db->writeSetting(key_, value_ ? QStringLiteral("1") : QStringLiteral("0"));
  co_await write;
}

bool Toggle::toggle() {
  value_ = !value_;
  emit changed();
  return value_;
}

namespace {

// The factory keeps the bare key pointer and may run again later, so the key must be a string that
// lives for the whole run, such as a literal.
Provider<SavedFlag>::Factory savedFlag(const char* key, bool defaultValue) {
  return [key, defaultValue](ServiceContainer& c) {
    auto flag = std::make_shared<SavedFlag>(c.read(appDatabaseProvider), QString::fromLatin1(key), defaultValue);
    // The flag is returned without waiting for the read: its first readers see the default, and
    // changed follows if the stored value differs.
    runDetached(flag->load());
    return flag;
  };
}

}  // namespace

const Provider<SavedFlag> cafeModeProvider{"cafeModeProvider", savedFlag("pos.cafeMode", false)};
const Provider<SavedFlag> allowNegativeStockProvider{"allowNegativeStockProvider",
                                                     savedFlag("pos.allowNegativeStock", true)};
const Provider<SavedFlag> zPrintMarginProvider{"zPrintMarginProvider", savedFlag("z.printMargin", true)};
const Provider<SavedFlag> cartSoundProvider{"cartSoundProvider", savedFlag("pos.sound", true)};
const Provider<SavedFlag> posGridViewProvider{"posGridViewProvider", savedFlag("pos.gridView", true)};
const Provider<SavedFlag> posFullScreenProvider{"posFullScreenProvider", savedFlag("pos.fullScreen", false)};
const Provider<SavedFlag> parkTicketsEnabledProvider{"parkTicketsEnabledProvider", savedFlag("pos.parkTickets", false)};
const Provider<SavedFlag> skipThanksProvider{"skipThanksProvider", savedFlag("pos.skipThanks", false)};
const Provider<Toggle> continuousScanProvider{"continuousScanProvider",
                                              [](ServiceContainer&) { return std::make_shared<Toggle>(); }};

// --- Ticket extras ---

const CartExtras& CartExtrasController::set(CartExtras extras) {
  if (extras == value_) return value_;
  value_ = std::move(extras);
  emit changed();
  return value_;
}

// Goes through set, so a ticket that carried nothing but the seller raises no signal.
const CartExtras& CartExtrasController::resetAfterSale() {
  CartExtras fresh;
  fresh.sellerName = value_.sellerName;
  return set(std::move(fresh));
}

const Provider<CartExtrasController> cartExtrasProvider{
    "cartExtrasProvider", [](ServiceContainer&) { return std::make_shared<CartExtrasController>(); }};

// --- Cart ---

namespace {

qint64 checkedSum(qint64 a, qint64 b) { return (Money(a) + Money(b)).centimes(); }

std::optional<std::size_t> indexOf(const std::vector<CartLine>& lines, const QString& key) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].key == key) return i;
  return std::nullopt;
}

// The answer points into the given list and is good only while that list is neither changed nor
// destroyed.
const ProductWithStock* entryOf(const std::vector<ProductWithStock>& list, const QString& productId) {
  for (const ProductWithStock& entry : list)
    if (entry.product.id == productId) return &entry;
  return nullptr;
}

}  // namespace

CartController::CartController(Services services, QObject* parent) : QObject(parent), services_(std::move(services)) {}

// The only place that assigns lines_. It replaces the whole vector, so references to single lines
// taken before a successful change must not be used after it.
void CartController::commit(std::vector<CartLine> lines) {
  // Refused before anything changes: a line, or the whole cart, beyond the cart's limit.
  WideInt sum = 0;
  for (const CartLine& line : lines) {
    // The gross is checked besides the sum, because a discount could bring the total of an
    // oversized line back under the limit.
    checkCartAmount(line.gross());
    sum += line.total();
  }
  checkCartAmount(sum);
  // An equal list raises no signal, as when a quantity is set to what it already was.
  if (lines == lines_) return;
  lines_ = std::move(lines);
  emit changed();
}

std::optional<qint64> CartController::addProduct(const Product& product, AddProductArgs args) {
  if (args.qtyMilli < 1) throw std::invalid_argument("a cart quantity must be at least one thousandth");
  // The key decides what merges: product P1 with options Large and Spicy at a typed 1500 gives
  // "P1|Large|Spicy@1500". The options stay in the order chosen, so Spicy before Large makes
  // another line.
  QString key = product.id;
  QStringList optionNames;
  for (const OptionItem& option : args.options) optionNames << option.name;
  if (!optionNames.isEmpty()) key += QLatin1Char('|') + optionNames.join(QLatin1Char('|'));
  if (args.price) key += QLatin1Char('@') + QString::number(*args.price);

  // Level 0 marks a typed price; applyCustomerLevel skips such lines, and atLevel finds no option
  // surcharge in them.
  const int level = args.price ? 0 : PriceLevels::clamp(services_.extras().priceLevel);
  const std::optional<std::size_t> at = indexOf(lines_, key);
  const qint64 existing = at ? lines_[*at].qtyMilli : 0;
  // The stock is asked for the line's new quantity, not just the addition: 2000 held plus 2000
  // more asks for 4000.
  const qint64 wanted = checkedSum(existing, args.qtyMilli);
  if (std::optional<qint64> left = stockShortfall(product.id, wanted)) return left;

  std::vector<CartLine> lines = lines_;
  if (at) {
    // Only the quantity changes on a merge; the line keeps its price, level, note and discount
    // even if the ticket's level has changed since.
    lines[*at] = lines[*at].copyWith({.qtyMilli = wanted});
  } else {
    CartLine line;
    line.priceLevel = level;
    line.key = key;
    line.productId = product.id;
    line.name = optionNames.isEmpty()
                    ? product.nameFr
                    : product.nameFr + QStringLiteral(" (") + optionNames.join(QStringLiteral(", ")) + QLatin1Char(')');
    line.qtyMilli = args.qtyMilli;
    if (args.price) {
      // The price prompt proposed the price with its options already.
      line.unitPrice = *args.price;
    } else {
      // The level's price plus each option: 1000 with options at 200 and 0 gives 1200.
      qint64 price = PriceLevels::priceOf(product, level);
      for (const OptionItem& option : args.options) price = checkedSum(price, option.price);
      line.unitPrice = price;
    }
    line.unit = parseProductUnit(product.unit);
    line.taxRateBp = product.taxRateBp;
    line.priceIncludesTax = product.priceIncludesTax;
    line.imagePath = product.imagePath;
    lines.push_back(std::move(line));
  }
  commit(std::move(lines));
  return std::nullopt;
}

std::vector<CartLine> CartController::addFree(QString name, qint64 price, std::optional<QString> imagePath) {
  CartLine line;
  line.priceLevel = 1;
  // A fresh key each time keeps two amounts of the same name apart. With no productId set, the
  // line is also passed over by the stock check and by applyCustomerLevel.
  line.key = newUuidV4();
  line.name = std::move(name);
  line.qtyMilli = 1000;
  line.unitPrice = price;
  line.imagePath = std::move(imagePath);
  std::vector<CartLine> lines = lines_;
  lines.push_back(std::move(line));
  commit(std::move(lines));
  return lines_;
}

std::optional<qint64> CartController::setQty(const QString& key, qint64 qtyMilli) {
  if (qtyMilli <= 0) {
    remove(key);
    return std::nullopt;
  }
  const std::optional<std::size_t> at = indexOf(lines_, key);
  // An unknown key changes nothing and gets the same answer as a change that went through.
  if (!at) return std::nullopt;
  // Only a raise asks the stock, so a line already above it can still be brought down in steps.
  if (qtyMilli > lines_[*at].qtyMilli) {
    if (std::optional<qint64> left = stockShortfall(lines_[*at].productId, qtyMilli)) return left;
  }
  std::vector<CartLine> lines = lines_;
  lines[*at] = lines[*at].copyWith({.qtyMilli = qtyMilli});
  commit(std::move(lines));
  return std::nullopt;
}

std::vector<CartLine> CartController::remove(const QString& key) {
  std::vector<CartLine> lines;
  // An unknown key yields an equal list, which commit drops without a signal.
  for (const CartLine& line : lines_)
    if (line.key != key) lines.push_back(line);
  commit(std::move(lines));
  return lines_;
}

CartLine CartController::atLevel(const CartLine& line, const Product& product, int level, bool levelPicked) {
  // What the options added is not stored; it is worked out from the line's price and its former
  // level. A line at 1200 whose level 1 price is 1000 carries 200, so at a level priced 900 it
  // becomes 1100.
  const qint64 surcharge =
      line.priceLevel >= 1 ? (Money(line.unitPrice) - Money(PriceLevels::priceOf(product, line.priceLevel))).centimes()
                           : 0;
  const qint64 base = PriceLevels::priceOf(product, level);
  // The difference is negative when the product's price has risen above the line's since it was
  // added; the plain level price is then used.
  const qint64 unitPrice = surcharge > 0 ? checkedSum(base, surcharge) : base;
  return line.copyWith({.unitPrice = unitPrice, .priceLevel = level, .levelPicked = levelPicked});
}

std::vector<CartLine> CartController::setLineLevel(const QString& key, const Product& product, int level) {
  const std::optional<std::size_t> at = indexOf(lines_, key);
  if (!at) return lines_;
  std::vector<CartLine> lines = lines_;
  lines[*at] = atLevel(lines[*at], product, PriceLevels::clamp(level), true);
  commit(std::move(lines));
  return lines_;
}

std::vector<CartLine> CartController::setLineDiscount(const QString& key, qint64 value, bool isPercent) {
  const std::optional<std::size_t> at = indexOf(lines_, key);
  if (!at) return lines_;
  std::vector<CartLine> lines = lines_;
  lines[*at] = lines[*at].copyWith({.discountValue = value, .discountIsPercent = isPercent});
  commit(std::move(lines));
  return lines_;
}

std::vector<CartLine> CartController::setLineNote(const QString& key, const QString& note) {
  const std::optional<std::size_t> at = indexOf(lines_, key);
  if (!at) return lines_;
  const QString trimmed = trimWhiteSpace(note);
  std::vector<CartLine> lines = lines_;
  // A copyWith that leaves the note out keeps the old one, so removing it takes the explicit
  // clearNote.
  lines[*at] = trimmed.isEmpty() ? lines[*at].copyWith({.clearNote = true}) : lines[*at].copyWith({.note = trimmed});
  commit(std::move(lines));
  return lines_;
}

QCoro::Task<void> CartController::applyCustomerLevel(int level) {
  // Applied twice, before the read to collect ids and after it to the current lines, so a level
  // picked by hand during the wait is respected.
  auto reprices = [](const CartLine& line) { return line.productId && line.priceLevel > 0 && !line.levelPicked; };
  QStringList ids;
  for (const CartLine& line : lines_)
    if (reprices(line) && !ids.contains(*line.productId)) ids << *line.productId;
  // Leaving here also avoids a query with an empty IN list.
  if (ids.isEmpty()) co_return;

  QPointer<CartController> self(this);
  const std::shared_ptr<AppDatabase> db = services_.db;
  // The ids are captured by value, so the query does not depend on lines_ or on this object while
  // it runs.
  auto read = db->run<std::vector<Product>>([ids](Db& d) {
    QStringList marks;
    SqlParams params;
    for (const QString& id : ids) {
      // One placeholder per id: two products give "WHERE id IN (?, ?)", with the ids bound in the
      // same order.
      marks << QStringLiteral("?");
      params.push_back(id);
    }
    return d.selectAll<ProductsTable>(QStringLiteral("WHERE id IN (%1)").arg(marks.join(QStringLiteral(", "))), params);
  });
  const std::vector<Product> products = co_await read;
  if (!self) co_return;

  QHash<QString, Product> byId;
  for (const Product& product : products) byId.insert(product.id, product);
  const int newLevel = PriceLevels::clamp(level);
  // The lines as they stand now: what was added or changed during the read is kept.
  std::vector<CartLine> lines = lines_;
  for (CartLine& line : lines) {
    if (!reprices(line)) continue;
    const auto found = byId.constFind(*line.productId);
    // Covers a product absent from the table and one first added during the read; both lines keep
    // their price.
    if (found == byId.constEnd()) continue;
    // Passing false leaves the line open to the next change of customer.
    line = atLevel(line, *found, newLevel, false);
  }
  commit(std::move(lines));
}

std::vector<CartLine> CartController::clear() {
  commit({});
  return lines_;
}

std::vector<CartLine> CartController::load(std::vector<CartLine> lines) {
  commit(std::move(lines));
  return lines_;
}

std::optional<qint64> CartController::stockShortfall(const std::optional<QString>& productId, qint64 wanted) const {
  if (!productId) return std::nullopt;
  if (services_.negativeStockAllowed()) return std::nullopt;
  const std::shared_ptr<TillStock> stock = services_.stock();
  const std::vector<ProductWithStock>* list = stock ? stock->latest() : nullptr;
  // Without a list there is nothing to measure against, so the sale is not held up.
  if (!list) return std::nullopt;
  const ProductWithStock* entry = entryOf(*list, *productId);
  if (!entry) return std::nullopt;

  // A product with components is judged by them alone; its own quantity and tracking are not
  // looked at.
  const std::vector<PackItem> components = PackItem::parse(entry->product.packItems);
  if (!components.empty()) {
    std::optional<qint64> fewest;
    for (const PackItem& component : components) {
      // A component needed in no quantity (a stored fraction below one thousandth) limits nothing.
      if (component.qtyMilli < 1) continue;
      const ProductWithStock* own = entryOf(*list, component.productId);
      // Components that are untracked or not in the list set no limit.
      if (!own || !own->product.trackStock) continue;
      qint64 packs = 0;
      if (own->qtyMilli > 0) {
        // Packs in thousandths, rounded down: 5000 in stock at 2000 per pack gives 5000 * 1000 /
        // 2000 = 2500, two and a half packs. The product is formed in WideInt because it may not
        // fit 64 bits, and the result is capped before narrowing.
        const WideInt wide = WideInt(own->qtyMilli) * 1000 / component.qtyMilli;
        packs = wide > WideInt(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max() : qint64(wide);
      }
      if (!fewest || packs < *fewest) fewest = packs;
    }
    // The scarcest component decides; fewest stays unset when none of them limits the pack.
    if (fewest && *fewest < wanted) return fewest;
    return std::nullopt;
  }
  // A negative stock is answered as it is, while a component below zero counts as 0 packs.
  if (entry->product.trackStock && entry->qtyMilli < wanted) return entry->qtyMilli;
  return std::nullopt;
}

const Provider<CartController> cartProvider{
    "cartProvider", [](ServiceContainer& c) {
      // The functions below keep this bare pointer, so the container must outlive the cart.
      ServiceContainer* container = &c;
      CartController::Services services;
      services.extras = [container] { return container->get(cartExtrasProvider).value(); };
      services.negativeStockAllowed = [container] { return container->get(allowNegativeStockProvider).value(); };
      services.stock = [container] { return container->read(tillStockProvider); };
      services.db = c.read(appDatabaseProvider);
      auto cart = std::make_shared<CartController>(std::move(services));
      // The flag and the stock list start loading now, but
      // outside this build: a sync pull that rebuilds the
      // flag must not drop the cart with it.
      QTimer::singleShot(0, cart.get(), [container] {
        // The cart is the timer's context object, so this does not run if the cart is destroyed
        // first.
        container->read(allowNegativeStockProvider);
        container->read(tillStockProvider);
      });
      return cart;
    }};

qint64 cartSubtotal(const std::vector<CartLine>& lines) {
  qint64 sum = 0;
  for (const CartLine& line : lines) sum = checkedSum(sum, line.total());
  return sum;
}

qint64 cartSubtotal(ServiceContainer& ref) { return cartSubtotal(ref.get(cartProvider).value()); }
