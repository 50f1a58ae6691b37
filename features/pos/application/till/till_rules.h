#pragma once

// The till's rules that hold without a screen: the page's layout from its width, the order of
// its tabs, the product filter, the grid's columns and the quantity a product already has in
// the cart, the keypad of free amounts, the texts of discounts, and the small readers of what
// the cashier types in the till's dialogs. The view-models of the till build on them.

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <QCoro/QCoroTask>

#include <optional>
#include <set>
#include <vector>

#include "core/container/service_container.h"
#include "core/db/tables/sales_tables.h"
#include "features/pos/domain/pos_models.h"
#include "features/stock/data/option_item.h"
#include "features/stock/domain/product_models.h"

// --- Layout ---

// Wide from 600: the cart panel beside the tabs; narrower: the cart bar at the bottom.
bool tillIsWide(qreal width);
// The cart panel's width in a wide row: min(clamp(0.32 × row, 360, 600), row / 2).
qreal cartPanelWidth(qreal rowWidth);

// The three tabs by key, as laid out from the left edge: "free", "products", "buttons"; the
// list is reversed in a right-to-left language, so that the same tab stands at the same edge.
QStringList tillTabKeys(bool rightToLeft);
// The products tab, which is shown first.
int tillFirstTab(bool rightToLeft);

// --- Products ---

// Whether a product matches the trimmed, lower-cased query: its name contains it, its barcode
// equals it, or its reference contains it.
bool tillProductMatches(const Product& product, const QString& query);
// The catalogue products to show for the search text and the category (none: all), in the
// catalogue's order: a variant that matches shows its parent. `all` is the till's full list,
// variants included; `catalog` its top-level view.
std::vector<ProductWithStock> filterTillProducts(const std::vector<ProductWithStock>& catalog,
                                                 const std::vector<ProductWithStock>& all, const QString& search,
                                                 const std::optional<QString>& categoryId);

// The grid's columns: width / 124 rounded down, held between 3 and 8.
int tillGridColumns(qreal width);

// The product's variants in the till's list read now (none yet: no variant).
std::vector<ProductWithStock> variantsFor(ServiceContainer& ref, const Product& product);
// The quantity the cart holds of the item, its variants included when it has any.
qint64 inCart(const std::vector<CartLine>& lines, const ProductWithStock& item,
              const std::vector<ProductWithStock>& variants);
// The same over a set of product ids.
qint64 inCart(const std::vector<CartLine>& lines, const std::set<QString>& productIds);

// The option groups of the chosen product, else of its parent, in the product's order, from
// the groups loaded now (none loaded yet: no group).
std::vector<OptionGroup> optionGroupsFor(ServiceContainer& ref, const Product& product, const Product& parent);

// --- Free amounts ---

// The keypad: "back" drops the last digit, "00" multiplies by 100 below 100,000,000, a digit
// enters from the right below 1,000,000,000; anything else, or past a bound, changes nothing.
qint64 freeAmountKey(qint64 amount, const QString& key);

// --- Discounts ---

// A percentage in basis points as typed and shown: a point and only the decimals needed
// (1000 gives "10", 1250 "12.5", 1005 "10.05").
QString percentText(qint64 basisPoints);
// What a discount field reads: MoneyInput::parseCentimes, unreadable or empty giving 0; a
// percentage is taken as basis points held to 0..10,000.
qint64 discountFieldValue(const QString& text, bool isPercent);
// The prefill of a discount field: empty for 0, a percentage as percentText, an amount as
// MoneyInput::format.
QString discountFieldText(qint64 value, bool isPercent);

// --- The price and quantity dialog ---

// The dialog's answer: the typed price when the price was asked, and the quantity (1000 when
// it was not asked).
struct SaleLineAnswer {
  std::optional<qint64> price{};
  qint64 qtyMilli = 1000;

  bool operator==(const SaleLineAnswer&) const = default;
};

// What the price and quantity dialog holds while it is open.
class SaleLineForm {
 public:
  SaleLineForm(ProductUnit unit, bool askPrice, bool askQty, qint64 unitPrice);

  bool askPrice() const { return askPrice_; }
  bool askQty() const { return askQty_; }
  ProductUnit unit() const { return unit_; }
  const QString& priceText() const { return price_; }
  const QString& qtyText() const { return qty_; }
  bool qtyError() const { return qtyError_; }
  bool priceError() const { return priceError_; }

  // Typing: only 0-9, "." and "," are kept; clears the field's error.
  void setQtyText(const QString& text);
  void setPriceText(const QString& text);
  // A quick chip: the quantity text becomes Qty::format of the value.
  void quick(qint64 qtyMilli);
  // 250, 500, 1000, 2000 for decimal units; 1000, 2000, 3000, 5000, 10000 for the others.
  std::vector<qint64> quickValues() const;

  std::optional<qint64> qtyMilli() const;
  std::optional<qint64> unitPrice() const;
  // Both values known: their amount; otherwise none.
  std::optional<qint64> lineTotal() const;

  // Confirming: the answer, or none with the error flags set on the refused fields.
  std::optional<SaleLineAnswer> done();

  // The compact layout's threshold of room above the keyboard.
  int compactBelow() const;

 private:
  ProductUnit unit_;
  bool askPrice_;
  bool askQty_;
  qint64 proposed_;
  QString price_;
  QString qty_;
  bool qtyError_ = false;
  bool priceError_ = false;
};

// Only the characters of a number field: 0-9, "." and ",".
QString numberFieldChars(const QString& text);

// --- The options sheet ---

class OptionsChoice {
 public:
  explicit OptionsChoice(const std::vector<OptionGroup>& groups);

  int groupCount() const { return int(items_.size()); }
  const std::vector<OptionItem>& items(int group) const { return items_.at(size_t(group)); }
  bool multiple(int group) const { return multiple_.at(size_t(group)); }
  bool picked(int group, int option) const;
  // A chip became chosen or un-chosen; a single group first forgets its choice.
  void set(int group, int option, bool chosen);
  // The sale price plus the surcharges of every chosen option.
  qint64 total(qint64 salePrice) const;
  // The chosen options group after group, each group in its own order.
  std::vector<OptionItem> result() const;

 private:
  std::vector<std::vector<OptionItem>> items_;
  std::vector<bool> multiple_;
  std::vector<std::set<int>> picked_;
};

// --- Ticket extras ---

// Puts the customer on the ticket: id, name, phone (empty without one), their price level and,
// when they have one, their discount as a percentage; then reprices the cart at that level.
QCoro::Task<void> putCustomerOnCart(ServiceContainer& ref, Customer customer);

// The ticket's amount to pay: the subtotal less the ticket discount.
qint64 cartTotal(const std::vector<CartLine>& lines, const CartExtras& extras);
