/*
 * Holds the till's calculations and input rules, apart from any view. Quantities are whole
 * thousandths, so 1000 is one unit, and typed prices are read as centimes. SaleLineForm keeps the
 * typed text and parses it again whenever a value is needed, while OptionsChoice keeps picked
 * positions and turns them into options and a total. The functions given the service container
 * work on what it holds at the time of the call; putCustomerOnCart also changes the ticket and
 * waits for the cart to be repriced.
 */
#include "features/pos/application/till/till_rules.h"

#include <QtCore/QSet>

#include <algorithm>
#include <cmath>

#include "core/money/money.h"
#include "core/money/qty.h"
#include "features/pos/application/pos_providers.h"
#include "features/registers/application/pos_products.h"
#include "features/stock/data/option_repository.h"

bool tillIsWide(qreal width) { return width >= 600; }

// The half-row limit comes last and beats the minimum of 360 in rows narrower than 720: a row of
// 600 gives 300, one of 1000 gives 360 and one of 2000 gives 600.
qreal cartPanelWidth(qreal rowWidth) { return std::min(std::clamp(0.32 * rowWidth, 360.0, 600.0), rowWidth / 2); }

QStringList tillTabKeys(bool rightToLeft) {
  QStringList keys{QStringLiteral("free"), QStringLiteral("products"), QStringLiteral("buttons")};
  if (rightToLeft) std::reverse(keys.begin(), keys.end());
  return keys;
}

// Looked up in the laid-out list, so it follows any change of order; with products in the middle
// it is 1 in both directions.
int tillFirstTab(bool rightToLeft) { return int(tillTabKeys(rightToLeft).indexOf(QStringLiteral("products"))); }

// The query must already be lower-cased, since only the barcode comparison ignores case by itself.
// An empty query matches every product, being contained in any name.
bool tillProductMatches(const Product& product, const QString& query) {
  // A code is typed whole, in whatever letter case its label shows.
  return product.nameFr.toLower().contains(query) ||
         (product.barcode && product.barcode->compare(query, Qt::CaseInsensitive) == 0) ||
         product.sku.value_or(QString()).toLower().contains(query);
}

std::vector<ProductWithStock> filterTillProducts(const std::vector<ProductWithStock>& catalog,
                                                 const std::vector<ProductWithStock>& all, const QString& search,
                                                 const std::optional<QString>& categoryId) {
  const QString q = search.trimmed().toLower();
  // Parents of matching variants are collected from the full list first, because the catalogue
  // only has top-level rows: scanning a variant's barcode then shows its parent.
  QSet<QString> parents;
  if (!q.isEmpty()) {
    for (const ProductWithStock& row : all)
      if (row.product.parentId && tillProductMatches(row.product, q)) parents.insert(*row.product.parentId);
  }
  std::vector<ProductWithStock> shown;
  for (const ProductWithStock& row : catalog) {
    // Only the catalogue row's own category counts, so a matching variant cannot bring in a parent
    // from another category.
    if (categoryId && row.product.categoryId != categoryId) continue;
    if (q.isEmpty() || tillProductMatches(row.product, q) || parents.contains(row.product.id)) shown.push_back(row);
  }
  return shown;
}

// A width of 500 gives 4 columns; 300 would give 2 and is raised to 3, and 1200 would give 9 and
// is cut to 8.
int tillGridColumns(qreal width) { return std::clamp(int(std::floor(width / 124)), 3, 8); }

std::vector<ProductWithStock> variantsFor(ServiceContainer& ref, const Product& product) {
  const std::optional<std::vector<ProductWithStock>> list = posProductsNow(ref);
  if (!list) return {};
  return ProductLists::variantsOf(*list, product);
}

qint64 inCart(const std::vector<CartLine>& lines, const std::set<QString>& productIds) {
  qint64 sum = 0;
  // Lines without a product id are skipped, and several lines of one product add up.
  for (const CartLine& line : lines)
    if (line.productId && productIds.contains(*line.productId)) sum += line.qtyMilli;
  return sum;
}

qint64 inCart(const std::vector<CartLine>& lines, const ProductWithStock& item,
              const std::vector<ProductWithStock>& variants) {
  // A set of ids, so a variant listed twice is not counted twice. Lines of the item itself count
  // along with those of its variants.
  std::set<QString> ids{item.product.id};
  if (item.variantCount > 0)
    for (const ProductWithStock& v : variants) ids.insert(v.product.id);
  return inCart(lines, ids);
}

std::vector<OptionGroup> optionGroupsFor(ServiceContainer& ref, const Product& product, const Product& parent) {
  QStringList ids = optionGroupIdsOf(product);
  // The parent's groups are a fallback, not an addition: one group id on the product is enough to
  // leave them out.
  if (ids.isEmpty()) ids = optionGroupIdsOf(parent);
  if (ids.isEmpty()) return {};
  const std::vector<OptionGroup>& loaded = ref.get(optionGroupsProvider).value();
  std::vector<OptionGroup> groups;
  for (const QString& id : ids) {
    const auto found = std::find_if(loaded.begin(), loaded.end(), [&](const OptionGroup& g) { return g.id == id; });
    // An id with no loaded group is passed over, and the others keep their order.
    if (found != loaded.end()) groups.push_back(*found);
  }
  return groups;
}

// Starting from 12, the key "5" gives 125, "00" then gives 12500 and "back" gives 1250. The bounds
// are checked before multiplying, so typing cannot go beyond 9,999,999,999.
qint64 freeAmountKey(qint64 amount, const QString& key) {
  if (key == QLatin1String("back")) return amount / 10;
  if (key == QLatin1String("00")) return amount < 100'000'000 ? amount * 100 : amount;
  // isDigit() also accepts digits of other scripts, for which subtracting '0' would give a wrong
  // number; hence the ASCII check.
  if (key.size() == 1 && key.front().isDigit() && key.front().unicode() < 128)
    return amount < 1'000'000'000 ? amount * 10 + (key.front().unicode() - '0') : amount;
  return amount;
}

QString percentText(qint64 basisPoints) {
  const bool negative = basisPoints < 0;
  // Negated as unsigned, because the lowest qint64 has no positive counterpart. Keeping the sign
  // apart also saves it when the whole part is 0: -50 gives "-0.5".
  const quint64 magnitude = negative ? quint64(0) - quint64(basisPoints) : quint64(basisPoints);
  QString text = QString::number(magnitude / 100);
  if (const quint64 cents = magnitude % 100; cents != 0) {
    // Padding to two digits keeps 1005 as "10.05" rather than "10.5". At most one zero can trail,
    // as the decimals are not 0 here: "12.50" becomes "12.5".
    text += QLatin1Char('.') + QStringLiteral("%1").arg(cents, 2, 10, QLatin1Char('0'));
    if (text.endsWith(QLatin1Char('0'))) text.chop(1);
  }
  return negative ? QLatin1Char('-') + text : text;
}

qint64 discountFieldValue(const QString& text, bool isPercent) {
  // One parser serves both kinds, since hundredths of a percent are basis points: "12.5" reads as
  // 1250, and "150" as 15000, which is then held to 10,000.
  const qint64 value = MoneyInput::parseCentimes(text).value_or(0);
  return isPercent ? std::clamp<qint64>(value, 0, 10'000) : value;
}

QString discountFieldText(qint64 value, bool isPercent) {
  if (value == 0) return {};
  return isPercent ? percentText(value) : MoneyInput::format(value);
}

QString numberFieldChars(const QString& text) {
  QString kept;
  for (const QChar c : text)
    if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') || c == QLatin1Char(',')) kept += c;
  return kept;
}

// A proposed price below 1 leaves the field empty, so a price has to be typed before the form is
// accepted.
SaleLineForm::SaleLineForm(ProductUnit unit, bool askPrice, bool askQty, qint64 unitPrice)
    : unit_(unit),
      askPrice_(askPrice),
      askQty_(askQty),
      proposed_(unitPrice),
      price_(unitPrice >= 1 ? MoneyInput::format(unitPrice) : QString()) {}

void SaleLineForm::setQtyText(const QString& text) {
  qty_ = numberFieldChars(text);
  qtyError_ = false;
}

void SaleLineForm::setPriceText(const QString& text) {
  price_ = numberFieldChars(text);
  priceError_ = false;
}

void SaleLineForm::quick(qint64 qtyMilli) {
  // Written as text so that a chip and typing go through the same parsing in qtyMilli().
  qty_ = Qty::format(qtyMilli);
  qtyError_ = false;
}

std::vector<qint64> SaleLineForm::quickValues() const {
  if (allowsDecimals(unit_)) return {250, 500, 1000, 2000};
  return {1000, 2000, 3000, 5000, 10000};
}

std::optional<qint64> SaleLineForm::qtyMilli() const {
  if (!askQty_) return 1000;
  const std::optional<qint64> q = Qty::parse(qty_, allowsDecimals(unit_));
  if (!q || *q < 1) return std::nullopt;
  return q;
}

std::optional<qint64> SaleLineForm::unitPrice() const {
  // A price that was not asked is passed on unchecked, even 0; the minimum of 1 holds for typed
  // prices only.
  if (!askPrice_) return proposed_;
  const std::optional<qint64> p = MoneyInput::parseCentimes(price_);
  if (!p || *p < 1) return std::nullopt;
  return p;
}

std::optional<qint64> SaleLineForm::lineTotal() const {
  const std::optional<qint64> q = qtyMilli();
  const std::optional<qint64> p = unitPrice();
  if (!q || !p) return std::nullopt;
  // Read while the cashier is typing, so an amount out of range becomes no total instead of an
  // exception reaching the view.
  try {
    return Qty::value(*q, *p);
  } catch (const ValueRangeError&) {
    return std::nullopt;
  }
}

std::optional<SaleLineAnswer> SaleLineForm::done() {
  const std::optional<qint64> q = qtyMilli();
  const std::optional<qint64> p = unitPrice();
  // Both flags are set before returning, so two bad fields are marked together. A field that was
  // not asked has a value by construction and is never marked.
  qtyError_ = !q;
  priceError_ = !p;
  if (!q || !p) return std::nullopt;
  return SaleLineAnswer{askPrice_ ? p : std::nullopt, *q};
}

int SaleLineForm::compactBelow() const {
  if (askPrice_ && askQty_) return 500;
  return askQty_ ? 425 : 300;
}

// The three vectors grow together, one entry per group, and share the group index. Picks are
// positions in the parsed items, which do not change afterwards.
OptionsChoice::OptionsChoice(const std::vector<OptionGroup>& groups) {
  for (const OptionGroup& g : groups) {
    items_.push_back(OptionItem::parse(g.options));
    multiple_.push_back(g.multiple);
    picked_.emplace_back();
  }
}

bool OptionsChoice::picked(int group, int option) const { return picked_.at(size_t(group)).contains(option); }

void OptionsChoice::set(int group, int option, bool chosen) {
  // The group is checked before items(group), whose at() would throw on a bad index. Out-of-range
  // calls are ignored here, whereas picked() throws for a bad group.
  if (group < 0 || group >= groupCount() || option < 0 || option >= int(items(group).size())) return;
  std::set<int>& picked = picked_[size_t(group)];
  if (!multiple(group)) picked.clear();
  if (chosen)
    picked.insert(option);
  else
    picked.erase(option);
}

qint64 OptionsChoice::total(qint64 salePrice) const {
  qint64 total = salePrice;
  for (const OptionItem& item : result()) total += item.price;
  return total;
}

std::vector<OptionItem> OptionsChoice::result() const {
  std::vector<OptionItem> chosen;
  for (size_t g = 0; g < items_.size(); ++g)
    for (const int j : picked_[g]) chosen.push_back(items_[g][size_t(j)]);
  return chosen;
}

// The customer is taken by value, so the coroutine has its own copy however long the repricing
// takes.
QCoro::Task<void> putCustomerOnCart(ServiceContainer& ref, Customer customer) {
  CartExtrasController& extras = ref.get(cartExtrasProvider);
  CartExtrasChanges changes;
  changes.customerId = customer.id;
  changes.customerName = customer.name;
  changes.customerPhone = customer.phone.value_or(QString());
  changes.priceLevel = int(customer.priceLevel);
  if (customer.discountBp >= 1) {
    changes.discountValue = customer.discountBp;
    changes.discountIsPercent = true;
  }
  extras.set(extras.value().copyWith(changes));
  // Held as a shared pointer so that the cart controller stays alive across the wait. The ticket
  // extras are already set when repricing starts.
  std::shared_ptr<CartController> cart = ref.read(cartProvider);
  auto task = cart->applyCustomerLevel(int(customer.priceLevel));
  co_await task;
}

qint64 cartTotal(const std::vector<CartLine>& lines, const CartExtras& extras) {
  const qint64 subtotal = cartSubtotal(lines);
  // A percentage discount is worked out on the same subtotal it is taken from.
  return subtotal - extras.discountFor(subtotal);
}
