// An online order handed over to the till's cart: lines (known products at the order's price,
// before tax where the product's prices are; unknown ones as free amounts), the customer found
// by phone, and the ticket note.

#include "features/catalogue/application/fill_cart.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include "core/db/app_database.h"
#include "features/pos/application/pos_providers.h"
#include "tests/support/event_loop.h"

namespace {

// The result is dereferenced unchecked, so the literal has to be valid JSON.
Json parsed(const char* text) { return *parseJson(std::string_view(text)); }

class FillCartTest : public ::testing::Test {
 protected:
  FillCartTest() {
    CartController::Services s;
    // Read whenever the cart asks rather than copied once, so extras replaced by fillCart are the
    // ones it sees.
    s.extras = [this] { return extras->value(); };
    // No line is held back for lack of stock here, which is why the first test can expect an empty
    // answer.
    s.negativeStockAllowed = [] { return true; };
    s.stock = [] { return std::shared_ptr<TillStock>(); };
    s.db = db;
    cart = std::make_shared<CartController>(std::move(s));
    awaitTask(db->transaction<void>([](Tx& tx) {
      const char* sql =
          "INSERT INTO products (id, created_at, updated_at, tenant_id, name_fr, name_ar, price_includes_tax, "
          "tax_rate_bp, is_active) VALUES (?, 1, 1, 't1', ?, NULL, ?, ?, ?)";
      // 2000 basis points are 20 %, and the 0 before it marks the price as written without tax.
      tx.execute(sql, {QStringLiteral("ht20"), QStringLiteral("Caf\u00e9 moulu"), qint64(0), qint64(2000), qint64(1)});
      // The last value makes this an archived product, which an order may still name.
      tx.execute(sql, {QStringLiteral("ht10"), QStringLiteral("Th\u00e9"), qint64(0), qint64(1000), qint64(0)});
      tx.execute(sql, {QStringLiteral("ttc"), QStringLiteral("Jus"), qint64(1), qint64(2000), qint64(1)});
      const char* customer =
          "INSERT INTO customers (id, created_at, updated_at, tenant_id, name, phone, is_active) VALUES (?, 1, 1, ?, "
          "?, ?, ?)";
      // Three customers share one phone: c0 is inactive and c1 belongs to another tenant, so c2
      // has to be picked although it was inserted last.
      tx.execute(customer, {QStringLiteral("c0"), QStringLiteral("t1"), QStringLiteral("Ancien"),
                            QStringLiteral("+212612345678"), qint64(0)});
      tx.execute(customer, {QStringLiteral("c1"), QStringLiteral("t2"), QStringLiteral("Autre boutique"),
                            QStringLiteral("+212612345678"), qint64(1)});
      tx.execute(customer, {QStringLiteral("c2"), QStringLiteral("t1"), QStringLiteral("Amine B."),
                            QStringLiteral("+212612345678"), qint64(1)});
    }));
  }

  QStringList fill(const char* order) {
    // The label is fixed, so an order with another number still gets a note that starts with
    // number 7.
    return awaitTask(fillCart(db, cart, extras, "t1", OnlineOrder::fromJson(parsed(order)), "Commande n\u00b0 7"));
  }

  // Declared before the database because members are destroyed in reverse order: the directory has
  // to outlast what is stored in it.
  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  std::shared_ptr<CartExtrasController> extras = std::make_shared<CartExtrasController>();
  std::shared_ptr<CartController> cart;
};

TEST_F(FillCartTest, LinesCustomerAndNoteReachTheTill) {
  // The price level and the note have to go with the hand-over, while the seller has to survive
  // it.
  extras->set(CartExtras{.priceLevel = 3, .note = QStringLiteral("old"), .sellerName = QStringLiteral("Yassine")});
  const QStringList shortOf = fill(R"({"id":"o7","number":7,"name":"Amine","phone":"06 12 34 56 78",
      "address":"12 rue des Orangers","note":"Sans sucre","lines":[
      {"productId":"ht20","name":"Café moulu en ligne","qty":1000,"price":1200,"total":1200,
       "options":[{"name":"Fin","price":0}]},
      {"productId":"ht10","name":"Thé","qty":2000,"price":1199,"total":2398},
      {"productId":"ttc","name":"Jus","qty":1000,"price":1500,"total":1500},
      {"productId":"gone","name":"Olives","qty":2500,"price":400,"total":1000}]})");
  EXPECT_TRUE(shortOf.isEmpty());

  const std::vector<CartLine>& lines = cart->value();
  ASSERT_EQ(lines.size(), 4u);
  // Prices written without tax: the order's price before tax (an archived product still counts).
  EXPECT_EQ(lines[0].productId, QStringLiteral("ht20"));
  // 1200 with 20 % tax is 1200 / 1.2 = 1000 before tax.
  EXPECT_EQ(lines[0].unitPrice, 1000);
  // 1199 / 1.1 = 1090 for one piece; the quantity of 2000 thousandths stays as ordered.
  EXPECT_EQ(lines[1].unitPrice, 1090);
  EXPECT_EQ(lines[1].qtyMilli, 2000);
  EXPECT_EQ(lines[2].unitPrice, 1500);
  // A product this device lacks: one piece at the line's total, named with its quantity.
  EXPECT_EQ(lines[3].productId, std::nullopt);
  // The 2500 thousandths move into the name as 2,5, so the total of 1000 (2.5 × 400) is charged
  // once and not multiplied again.
  EXPECT_EQ(lines[3].name, QStringLiteral("2,5 \u00d7 Olives"));
  EXPECT_EQ(lines[3].qtyMilli, 1000);
  EXPECT_EQ(lines[3].unitPrice, 1000);
  EXPECT_EQ(lines[3].taxRateBp, 0);

  // The active customer of this shop with the normalised phone; the seller stays.
  const CartExtras& e = extras->value();
  EXPECT_EQ(e.customerId, QStringLiteral("c2"));
  EXPECT_EQ(e.customerName, QStringLiteral("Amine B."));
  EXPECT_EQ(e.priceLevel, 1);
  EXPECT_EQ(e.sellerName, QStringLiteral("Yassine"));
  // The phone stands here as typed, although the customer was matched by its normalised form.
  EXPECT_EQ(e.note, QStringLiteral("Commande n\u00b0 7 · Amine · 06 12 34 56 78\n12 rue des Orangers\nSans sucre"));
}

TEST_F(FillCartTest, NoCustomerWithoutAnActiveMatch) {
  fill(R"({"id":"o8","number":8,"name":"Sara","phone":"0699999999","lines":[]})");
  EXPECT_EQ(extras->value().customerId, std::nullopt);
  // Without an address and a note the text ends after its first line, with no empty lines behind
  // it.
  EXPECT_EQ(extras->value().note, QStringLiteral("Commande n\u00b0 7 · Sara · 0699999999"));
  EXPECT_TRUE(cart->value().empty());
}

}  // namespace
