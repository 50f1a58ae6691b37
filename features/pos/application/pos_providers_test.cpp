/*
 * Runs the cart, the ticket extras and the saved flags against a real container and a database
 * file in a temporary directory. CartTest replaces the stock list and the negative-stock flag, so
 * a test steers refusals by assigning list or calling allowNegativeStock. FlagsTest replaces only
 * the database, so the real flag providers run with their own keys and defaults. Money is in
 * centimes and quantities are in thousandths, so 1000 is one unit.
 */
#include "features/pos/application/pos_providers.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include "core/db/app_database.h"
#include "core/money/money.h"
#include "core/time/clock.h"
#include "features/pos/application/till_stock.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/sales_world.h"
#include "tests/support/event_loop.h"

namespace {

// Name and image path are derived from the id, so a test can tell which product a cart line was
// copied from.
Product product(const QString& id, qint64 salePrice, bool tracked = true) {
  Product p;
  p.id = id;
  p.tenantId = SalesWorld::kTenant;
  p.nameFr = QStringLiteral("Produit ") + id;
  p.unit = QStringLiteral("piece");
  p.salePrice = salePrice;
  p.taxRateBp = 2000;
  p.priceIncludesTax = true;
  p.trackStock = tracked;
  p.isActive = true;
  p.imagePath = QStringLiteral("p_") + id + QStringLiteral(".jpg");
  return p;
}

ProductWithStock stocked(Product p, qint64 qty) { return ProductWithStock{std::move(p), qty, 0, 0}; }

QStringList keysOf(const std::vector<CartLine>& lines) {
  QStringList keys;
  for (const CartLine& line : lines) keys << line.key;
  return keys;
}

class CartTest : public ::testing::Test {
 protected:
  CartTest() {
    c.override(appDatabaseProvider, db);
    c.override(clockProvider, std::static_pointer_cast<Clock>(clock));
    // The callback looks at list on each call, so a test can replace or reset the list after the
    // cart has been built.
    c.override(tillStockProvider,
               std::static_pointer_cast<TillStock>(std::make_shared<SuppliedTillStock>(
                   [this]() -> const std::vector<ProductWithStock>* { return list ? &*list : nullptr; })));
    // Negative stock refused unless a test allows it; the flag reads nothing stored.
    c.override(allowNegativeStockProvider,
               std::make_shared<SavedFlag>(db, QStringLiteral("pos.allowNegativeStock"), false));
  }

  CartController& cart() { return c.get(cartProvider); }
  const std::vector<CartLine>& lines() { return cart().value(); }
  // This flips the flag rather than setting it: the fixture starts it off, so a second call in the
  // same test would bring the refusals back.
  void allowNegativeStock() { awaitTask(c.get(allowNegativeStockProvider).toggle()); }

  // The order of these members matters. They are destroyed from the last up, so the container lets
  // go of the cart and flags before list and the database go, and the directory is removed last.
  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(1'750'000'000'000);
  // Starts as a list that has arrived but is empty; std::nullopt stands for one that has not
  // arrived yet.
  std::optional<std::vector<ProductWithStock>> list = std::vector<ProductWithStock>{};
  ServiceContainer c;
};

TEST_F(CartTest, LineKeysDecideWhatMerges) {
  const Product p1 = product(QStringLiteral("P1"), 1000);
  // This test is about keys and prices only, so the stock is kept out of it.
  allowNegativeStock();
  cart().addProduct(p1);
  cart().addProduct(p1);
  cart().addProduct(p1, {.options = {{QStringLiteral("Large"), 200}}});
  cart().addProduct(p1, {.options = {{QStringLiteral("Large"), 200}, {QStringLiteral("Spicy"), 0}}});
  // The same two options in the other order: the key follows the order chosen, so this becomes a
  // line of its own.
  cart().addProduct(p1, {.options = {{QStringLiteral("Spicy"), 0}, {QStringLiteral("Large"), 200}}});
  cart().addProduct(p1, {.price = 1500});
  // Joins the line typed at 1500 just before: 1000 + 500 = 1500 thousandths, checked below. The
  // next call differs only in price and gets a new line.
  cart().addProduct(p1, {.price = 1500, .qtyMilli = 500});
  cart().addProduct(p1, {.price = 1600});
  cart().addProduct(p1, {.options = {{QStringLiteral("Large"), 200}}, .price = 1500});
  EXPECT_EQ(keysOf(lines()),
            (QStringList{"P1", "P1|Large", "P1|Large|Spicy", "P1|Spicy|Large", "P1@1500", "P1@1600", "P1|Large@1500"}));
  EXPECT_EQ(lines()[0].qtyMilli, 2000);
  EXPECT_EQ(lines()[4].qtyMilli, 1500);
  EXPECT_EQ(lines()[4].priceLevel, 0);
  EXPECT_EQ(lines()[4].unitPrice, 1500);
  // A typed price is taken as it is, options or not.
  EXPECT_EQ(lines()[6].unitPrice, 1500);
  // A reference into the current list; it must not be used after the addFree calls below, which
  // replace that list.
  const CartLine& large = lines()[2];
  EXPECT_EQ(large.name, "Produit P1 (Large, Spicy)");
  // 1000 for level 1 plus 200 for Large and 0 for Spicy.
  EXPECT_EQ(large.unitPrice, 1200);
  EXPECT_EQ(large.priceLevel, 1);
  EXPECT_EQ(large.productId, "P1");
  EXPECT_EQ(large.taxRateBp, 2000);
  EXPECT_EQ(large.imagePath, "p_P1.jpg");
  EXPECT_FALSE(large.levelPicked);
  EXPECT_EQ(large.note, std::nullopt);

  // Free amounts never merge.
  cart().addFree(QStringLiteral("Divers"), 500);
  cart().addFree(QStringLiteral("Divers"), 500, QStringLiteral("p_x.jpg"));
  // Seven product lines and two free amounts.
  ASSERT_EQ(lines().size(), 9u);
  EXPECT_NE(lines()[7].key, lines()[8].key);
  EXPECT_EQ(lines()[8].productId, std::nullopt);
  EXPECT_EQ(lines()[8].unit, ProductUnit::piece);
  // addFree sets neither unit nor tax, so these are the defaults of CartLine.
  EXPECT_EQ(lines()[8].taxRateBp, 0);
  EXPECT_TRUE(lines()[8].priceIncludesTax);
  EXPECT_EQ(lines()[8].imagePath, "p_x.jpg");
}

TEST_F(CartTest, TheStockRefusesWhatIsNotThere) {
  // The pack is untracked and has 0 in stock itself, so any limit must come from its components. A
  // holds 5000 and each pack takes 2000, which allows 2500; B also has 0 but is untracked and sets
  // no limit.
  Product pack = product(QStringLiteral("PACK"), 5000, false);
  pack.packItems = QStringLiteral(R"([{"p":"A","q":2000},{"p":"B","q":3000}])");
  // Tracked with 0 in stock, yet 99'000 is granted below, because a product with components is not
  // measured by its own quantity.
  Product loose = product(QStringLiteral("LOOSE"), 5000);
  loose.packItems = QStringLiteral(R"([{"p":"B","q":1000}])");
  list = std::vector<ProductWithStock>{
      stocked(product(QStringLiteral("T"), 100), 3000),
      stocked(product(QStringLiteral("NEG"), 100), -2000),
      stocked(product(QStringLiteral("U"), 100, false), 0),
      stocked(product(QStringLiteral("A"), 100), 5000),
      stocked(product(QStringLiteral("B"), 100, false), 0),
      stocked(pack, 0),
      stocked(loose, 0),
  };
  const struct {
    const char* what;
    QString productId;
    qint64 wanted;
    std::optional<qint64> left;
  } cases[] = {
      {"more than the stock", QStringLiteral("T"), 3001, 3000},
      {"all of it", QStringLiteral("T"), 3000, std::nullopt},
      {"a negative stock refuses anything above it", QStringLiteral("NEG"), 1, -2000},
      {"untracked", QStringLiteral("U"), 99'000, std::nullopt},
      {"a pack limited by its tracked component", QStringLiteral("PACK"), 3000, 2500},
      {"a pack within it", QStringLiteral("PACK"), 2500, std::nullopt},
      {"a pack of untracked components only", QStringLiteral("LOOSE"), 99'000, std::nullopt},
      {"a product that is not in the list", QStringLiteral("GONE"), 99'000, std::nullopt},
  };
  // Asks stockShortfall directly, so no case depends on what an earlier one left in the cart.
  for (const auto& k : cases) EXPECT_EQ(cart().stockShortfall(k.productId, k.wanted), k.left) << k.what;
  EXPECT_EQ(cart().stockShortfall(std::nullopt, 99'000), std::nullopt);

  // Adding counts what the cart holds already.
  const Product t = product(QStringLiteral("T"), 100);
  EXPECT_EQ(cart().addProduct(t, {.qtyMilli = 2000}), std::nullopt);
  // 2000 held plus 2000 asks for 4000 of 3000. The answer is the whole stock, 3000, not the 1000
  // that could still be added.
  EXPECT_EQ(cart().addProduct(t, {.qtyMilli = 2000}), 3000);
  EXPECT_EQ(lines().at(0).qtyMilli, 2000);
  // The default quantity of 1000 brings the line to exactly 3000, which is still allowed.
  EXPECT_EQ(cart().addProduct(t), std::nullopt);
  EXPECT_EQ(lines().at(0).qtyMilli, 3000);
  EXPECT_EQ(cart().setQty(QStringLiteral("T"), 3500), 3000);
  EXPECT_EQ(cart().setQty(QStringLiteral("T"), 1000), std::nullopt);  // lowering is never refused

  // Allowed, or before a list has arrived, nothing is refused.
  list.reset();
  EXPECT_EQ(cart().stockShortfall(QStringLiteral("T"), 99'000), std::nullopt);
  // A tracked product with nothing in stock would be refused, so only the flag can let the next
  // check pass.
  list = std::vector<ProductWithStock>{stocked(product(QStringLiteral("T"), 100), 0)};
  allowNegativeStock();
  EXPECT_EQ(cart().stockShortfall(QStringLiteral("T"), 99'000), std::nullopt);
}

TEST_F(CartTest, QuantitiesNotesAndLoading) {
  // The stock covers just the one unit added next.
  list = std::vector<ProductWithStock>{stocked(product(QStringLiteral("T"), 100), 1000)};
  cart().addProduct(product(QStringLiteral("T"), 100), {.qtyMilli = 1000});
  // The key is copied out, since addFree returns a temporary list.
  const QString free = cart().addFree(QStringLiteral("Divers"), 500).back().key;
  EXPECT_EQ(cart().setQty(free, 50'000), std::nullopt);  // a free amount is never checked
  EXPECT_EQ(lines().at(1).qtyMilli, 50'000);

  cart().setLineNote(QStringLiteral("T"), QStringLiteral("  bien chaud  "));
  EXPECT_EQ(lines().at(0).note, "bien chaud");
  // A note of white space only is trimmed to nothing, which removes the note set before.
  cart().setLineNote(QStringLiteral("T"), QStringLiteral(" \t "));
  EXPECT_EQ(lines().at(0).note, std::nullopt);
  // Percentages are in hundredths of a percent, so 1250 is 12.5 %.
  cart().setLineDiscount(QStringLiteral("T"), 1250, true);
  EXPECT_EQ(lines().at(0).discountValue, 1250);
  EXPECT_TRUE(lines().at(0).discountIsPercent);
  // 12.5 % of 100 is 12.5, rounded to 13. The free amount is 500 times 50 units, 25'000.
  EXPECT_EQ(cartSubtotal(c), 100 - 13 + 25'000);

  // Zero removes the line, so only the free amount is left.
  EXPECT_EQ(cart().setQty(QStringLiteral("T"), 0), std::nullopt);
  EXPECT_EQ(keysOf(lines()), QStringList{free});
  CartLine parked;
  parked.key = QStringLiteral("X");
  parked.name = QStringLiteral("Parked");
  parked.qtyMilli = 9000;
  parked.unitPrice = 10;
  // Both lines carry the key X, which addProduct would have merged; load takes them as given.
  cart().load({parked, parked.copyWith({.qtyMilli = 1})});
  EXPECT_EQ(lines().size(), 2u);  // neither merged nor checked
  EXPECT_EQ(lines().at(0), parked);
  cart().clear();
  EXPECT_TRUE(lines().empty());
}

TEST_F(CartTest, LevelsRepriceLinesButNotTypedOrPickedOnes) {
  allowNegativeStock();
  Product p1 = product(QStringLiteral("P1"), 1000);
  p1.priceLevels = QStringLiteral(R"({"2":900,"5":700})");
  Product p2 = product(QStringLiteral("P2"), 2000);
  p2.priceLevels = QStringLiteral(R"({"2":1800})");
  // applyCustomerLevel reads the products from the database, so the same level prices must be
  // stored there as well as held in p1 and p2.
  awaitTask(db->transaction<void>([p1, p2](Tx& tx) {
    SalesWorld::seed(tx);
    for (const Product& p : {p1, p2}) {
      SalesWorld::addProduct(tx, p.id, p.salePrice, [p](ProductsCompanion& row) { row.priceLevels = p.priceLevels; });
    }
  }));

  cart().addProduct(p1, {.options = {{QStringLiteral("Large"), 200}}});  // 1,200 at level 1
  cart().addProduct(p2);
  cart().addProduct(p1, {.price = 1500});
  // The line is at level 1 already, so its price stays 2000; what changes is the mark that shields
  // it from the customer's level.
  cart().setLineLevel(QStringLiteral("P2"), p2, 1);  // picked by hand
  awaitTask(cart().applyCustomerLevel(2));
  // 1200 less the level 1 price of 1000 leaves 200, added to the level 2 price of 900.
  EXPECT_EQ(lines().at(0).unitPrice, 1100);  // the option's 200 survives the change
  EXPECT_EQ(lines().at(0).priceLevel, 2);
  // Without the mark this would have dropped to the level 2 price of 1800.
  EXPECT_EQ(lines().at(1).unitPrice, 2000);
  EXPECT_EQ(lines().at(2).unitPrice, 1500);

  // Level 9 is brought down to 5, priced 700; with the option's 200 the line comes to 900.
  cart().setLineLevel(QStringLiteral("P1|Large"), p1, 9);
  EXPECT_EQ(lines().at(0).priceLevel, 5);
  EXPECT_EQ(lines().at(0).unitPrice, 900);
  EXPECT_TRUE(lines().at(0).levelPicked);
  // Level 0 gives no former level price to compare with, so nothing of the typed 1500 is carried
  // over as a surcharge.
  cart().setLineLevel(QStringLiteral("P1@1500"), p1, 2);  // a typed price takes the plain level price
  EXPECT_EQ(lines().at(2).unitPrice, 900);

  // New lines take the cart's level.
  c.get(cartExtrasProvider).set(CartExtras{}.copyWith({.priceLevel = 2}));
  // The old line has to go first: adding to it would merge and keep its price of 2000.
  cart().remove(QStringLiteral("P2"));
  cart().addProduct(p2);
  EXPECT_EQ(lines().back().unitPrice, 1800);
  EXPECT_EQ(lines().back().priceLevel, 2);
}

// A line, or the whole cart, beyond 10^15 centimes is a refused change, never an overflow.
TEST_F(CartTest, AmountsBeyondTheCartLimitAreRefused) {
  allowNegativeStock();
  // Counts the signals, to show that refused changes raise none.
  int changes = 0;
  QObject::connect(&cart(), &CartController::changed, [&] { ++changes; });
  // At quantity 1000 the gross equals the price, so a single centime above the limit is enough.
  EXPECT_THROW(cart().addFree(QStringLiteral("Trop"), kMaxCartAmount + 1), ValueRangeError);
  EXPECT_TRUE(lines().empty());
  cart().addFree(QStringLiteral("Gros"), kMaxCartAmount);
  // The line is fine by itself; it is the sum of the cart that goes over the limit.
  EXPECT_THROW(cart().addFree(QStringLiteral("Encore"), 1), ValueRangeError);
  const QString key = lines().at(0).key;
  // One thousandth more of a line already at the limit: 10^15 * 1001 / 1000 is above 10^15.
  EXPECT_THROW(cart().setQty(key, 1001), ValueRangeError);
  EXPECT_THROW(cart().setQty(key, 999'999'999'999'999), ValueRangeError);  // beyond 64 bits too
  EXPECT_EQ(lines().size(), 1u);
  EXPECT_EQ(lines().at(0).qtyMilli, 1000);
  // The one signal comes from the accepted addFree at the limit.
  EXPECT_EQ(changes, 1);
  EXPECT_THROW(cart().addProduct(product(QStringLiteral("P"), 10), {.qtyMilli = 0}), std::invalid_argument);
}

TEST(CartExtrasControllerTest, ResetAfterSaleKeepsOnlyTheSeller) {
  CartExtrasController controller;
  int changes = 0;
  QObject::connect(&controller, &CartExtrasController::changed, [&] { ++changes; });
  // Fields besides the seller are filled in, so one that survived the reset would make the
  // comparison with expected fail.
  CartExtras extras;
  extras.customerId = QStringLiteral("c1");
  extras.customerName = QStringLiteral("Samira");
  extras.discountValue = 1000;
  extras.discountIsPercent = true;
  extras.note = QStringLiteral("à emporter");
  extras.tableId = QStringLiteral("t1");
  extras.orderId = QStringLiteral("o1");
  extras.priceLevel = 3;
  extras.sellerName = QStringLiteral("Yassine");
  EXPECT_EQ(controller.set(extras), extras);
  CartExtras expected;
  expected.sellerName = QStringLiteral("Yassine");
  EXPECT_EQ(controller.resetAfterSale(), expected);
  EXPECT_EQ(controller.value(), expected);
  // One signal for the set and one for the reset.
  EXPECT_EQ(changes, 2);
}

class FlagsTest : public ::testing::Test {
 protected:
  FlagsTest() { c.override(appDatabaseProvider, db); }
  // The first get builds the flag, which starts its own detached read. That task cannot be awaited
  // from here, so the helper makes a read of the same key and then lets events run before looking
  // at the value.
  bool settled(const Provider<SavedFlag>& provider) {
    SavedFlag& flag = c.get(provider);
    // The stored text arrives after a round trip to the worker.
    awaitTask(db->readSetting(flag.key()));
    // The condition is never met, so events are processed for the whole wait and the flag's
    // coroutine gets its chance to resume.
    processEventsUntil([] { return false; }, 20);
    return flag.value();
  }
  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  ServiceContainer c;
};

TEST_F(FlagsTest, DefaultsStoredTextsAndToggles) {
  // Stored before a provider is first used, because a flag reads its text only once, when it is
  // built.
  awaitTask(db->writeSetting(QStringLiteral("pos.sound"), QStringLiteral("0")));
  awaitTask(db->writeSetting(QStringLiteral("pos.cafeMode"), QStringLiteral("true")));
  awaitTask(db->writeSetting(QStringLiteral("pos.skipThanks"), QStringLiteral("1")));
  const struct {
    const Provider<SavedFlag>& provider;
    const char* key;
    bool value;
  } cases[] = {
      {posGridViewProvider, "pos.gridView", true},      {allowNegativeStockProvider, "pos.allowNegativeStock", true},
      {zPrintMarginProvider, "z.printMargin", true},    {cartSoundProvider, "pos.sound", false},  // a stored "0"
      {cafeModeProvider, "pos.cafeMode", false},                                                  // "true" is not "1"
      {posFullScreenProvider, "pos.fullScreen", false}, {parkTicketsEnabledProvider, "pos.parkTickets", false},
      {skipThanksProvider, "pos.skipThanks", true},  // a stored "1"
  };
  for (const auto& k : cases) {
    EXPECT_EQ(settled(k.provider), k.value) << k.key;
    EXPECT_EQ(c.get(k.provider).key(), k.key);
  }
  EXPECT_FALSE(c.get(continuousScanProvider).value());
  EXPECT_TRUE(c.get(continuousScanProvider).toggle());

  // Toggling an absent key stores the opposite of the default, at once on screen.
  SavedFlag& grid = c.get(posGridViewProvider);
  // The flip happens before the task first waits, so the new value can be read while the write is
  // still under way.
  auto toggling = grid.toggle();
  EXPECT_FALSE(grid.value());
  awaitTask(std::move(toggling));
  EXPECT_EQ(awaitTask(db->readSetting(QStringLiteral("pos.gridView"))), "0");
  // The other direction: a flag that is off by default stores "1".
  awaitTask(c.get(parkTicketsEnabledProvider).toggle());
  EXPECT_EQ(awaitTask(db->readSetting(QStringLiteral("pos.parkTickets"))), "1");

  // Read again after the sync engine drops it, the flag takes the stored value.
  awaitTask(db->writeSetting(QStringLiteral("pos.cafeMode"), QStringLiteral("1")));
  // Dropping the flag makes the next get build a new one, and building it starts a new read, which
  // finds the "1" just written.
  c.invalidate(cafeModeProvider);
  EXPECT_TRUE(settled(cafeModeProvider));
}

}  // namespace
