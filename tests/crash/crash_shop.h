#pragma once

// The shop the sales crash test works in, shared by the test and the child it kills: products
// (one of them a pack, one untracked, one sold by weight), two customers, the cash method and
// the loyalty rules in force. The stock starts empty and negative stock is allowed, so every
// level is the sum of its movements from the first sale on.

#include <QtCore/QString>

#include <vector>

#include "features/pos/domain/loyalty_models.h"
#include "tests/fakes/sales_world.h"

namespace CrashShop {

struct Item {
  const char* id;
  qint64 price;
  qint64 qtyStep;  // what one "unit" of the child's carts is
};

inline const std::vector<Item>& items() {
  static const std::vector<Item> list{
      {"P1", 1000, 1000}, {"P2", 2500, 1000}, {"P3", 750, 1000}, {"PACK", 4000, 1000}, {"KG", 1299, 1500}};
  return list;
}

// The pack moves two P1 and one P2.
inline const char* kPackItems = R"([{"p":"P1","q":2000},{"p":"P2","q":1000}])";

inline const QStringList& customers() {
  static const QStringList ids{QStringLiteral("c1"), QStringLiteral("c2")};
  return ids;
}

inline LoyaltyRules rules() { return LoyaltyRules{}.copyWith(true, 1000, 10); }

inline void seed(Tx& tx) {
  SalesWorld::seed(tx);
  for (const Item& item : items()) {
    const QString id = QString::fromLatin1(item.id);
    SalesWorld::addProduct(tx, id, item.price, [id](ProductsCompanion& p) {
      if (id == QStringLiteral("P3")) p.trackStock = false;
      if (id == QStringLiteral("PACK")) p.packItems = std::optional<QString>(QString::fromLatin1(kPackItems));
      if (id == QStringLiteral("KG")) p.unit = QStringLiteral("kg");
    });
  }
  for (const QString& id : customers()) SalesWorld::addCustomer(tx, id, QStringLiteral("Client ") + id);
  // What the child pays refunds back by.
  SalesWorld::addMethod(tx, QStringLiteral("m-cash"), QStringLiteral("Espèces"), QStringLiteral("cash"));
}

}  // namespace CrashShop
