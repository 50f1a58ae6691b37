/*
 * Fills the cart from an online order. A single database read fetches the ordered products and a
 * matching customer; the note and customer are then set, and the lines added one by one. A line
 * whose product is found keeps the order's price and options, and any other becomes a free line.
 * The names of the lines for which addProduct() returned true go back to the caller.
 */
#include "features/catalogue/application/fill_cart.h"

#include <map>
#include <set>

#include "core/db/app_database.h"
#include "core/db/tables/sales_tables.h"
#include "core/db/tables/stock_tables.h"
#include "core/format/phone_number.h"
#include "core/money/qty.h"
#include "core/settings/tax_settings.h"
#include "features/pos/application/pos_providers.h"

namespace {

struct Found {
  std::map<QString, Product> products;
  std::optional<Customer> customer;
};

// The unit price the cart takes: the order's price (taxes included), before tax when the
// product's prices are written without it.
qint64 cartPrice(const Product& product, qint64 price) {
  if (product.priceIncludesTax) return price;
  // With a 20 % tax, an order price of 12000 goes in as 10000.
  return TaxBreakdown::of(price, true, product.taxRateBp).net;
}

}  // namespace

// Unicode isolate marks: the text keeps its own direction inside a sentence written the other way.
QString isolated(const QString& text) { return QChar(0x2068) + text + QChar(0x2069); }

QCoro::Task<QStringList> fillCart(std::shared_ptr<AppDatabase> db, std::shared_ptr<CartController> cart,
                                  std::shared_ptr<CartExtrasController> extras, QString tenantId, OnlineOrder order,
                                  QString label) {
  // A set, so a product ordered on two lines is looked up once.
  std::set<QString> ids;
  for (const OnlineOrderLine& line : order.lines) ids.insert(line.productId);
  const QString typed = order.phone;
  // A number that cannot be normalised is used as typed. The search tries both forms, since a
  // customer may be stored under either.
  const QString phone = PhoneNumber::normalize(typed).value_or(typed);
  auto read = db->run<Found>([ids, tenantId, phone, typed](Db& d) {
    Found found;
    if (!ids.empty()) {
      QString marks;
      SqlParams params;
      for (const QString& id : ids) {
        marks += marks.isEmpty() ? QStringLiteral("?") : QStringLiteral(",?");
        params.emplace_back(id);
      }
      // Archived products too: the order names them.
      for (Product& p : d.selectAll<ProductsTable>(QStringLiteral("WHERE id IN (") + marks + u')', params)) {
        const QString id = p.id;
        found.products.emplace(id, std::move(p));
      }
    }
    found.customer = d.selectFirst<CustomersTable>(
        QStringLiteral("WHERE is_active = 1 AND tenant_id = ? AND (phone = ? OR phone = ?)"), {tenantId, phone, typed});
    return found;
  });
  const Found found = co_await read;

  QStringList note{label + QStringLiteral(" · ") + order.name + QStringLiteral(" · ") + order.phone};
  if (order.address) note << *order.address;
  if (order.note) note << *order.note;
  CartExtras next;
  next.note = note.join(u'\n');
  if (found.customer) {
    next.customerId = found.customer->id;
    next.customerName = found.customer->name;
    next.customerPhone = found.customer->phone;
  }
  // set() takes a whole new value, so the seller has to be carried over; a customer chosen earlier
  // is not.
  next.sellerName = extras->value().sellerName;
  extras->set(next);

  QStringList uncovered;
  for (const OnlineOrderLine& line : order.lines) {
    const auto it = found.products.find(line.productId);
    if (it == found.products.end()) {
      // Quantities are in thousandths, so 1000 is one unit. A free line carries only the line's
      // total, and any other quantity has to be told in its name.
      const QString name = line.qty == 1000 ? line.name : Qty::format(line.qty) + QStringLiteral(" × ") + line.name;
      cart->addFree(name, line.total);
      continue;
    }
    AddProductArgs args;
    for (const OnlineOrderOption& o : line.options) args.options.push_back(OptionItem{o.name, o.price});
    args.price = cartPrice(it->second, line.price);
    args.qtyMilli = line.qty;
    if (cart->addProduct(it->second, std::move(args))) uncovered << line.name;
  }
  co_return uncovered;
}
