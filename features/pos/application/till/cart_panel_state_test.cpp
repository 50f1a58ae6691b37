/*
 * Drives the cart panel, the customer picker, the parked-tickets sheet and the café send against a
 * real database file in a temporary directory, with the clock, the session and, for the café, the
 * sync engine replaced by test objects. Tests change the cart either through the panel or through
 * the cart and extras controllers of the same container, then check both sides: the text the panel
 * shows and the values stored. Much of the work is asynchronous, so a test must await the task, or
 * run the event loop until the effect shows, before it checks. Money is in centimes, quantities in
 * thousandths and percentages in hundredths of a percent.
 */
#include "features/pos/application/till/cart_panel_state.h"

#include "features/pos/application/cafe_providers.h"
#include "features/pos/data/cafe_repository.h"
#include "l10n/app_localizations.h"

#include <gtest/gtest.h>

#include <QtCore/QSemaphore>
#include <QtCore/QTemporaryDir>

#include "core/db/app_database.h"
#include "core/money/money.h"
#include "core/time/clock.h"
#include "features/auth/application/auth_controller.h"
#include "features/employees/application/current_employee.h"
#include "features/kds/application/kds_settings.h"
#include "features/pos/application/parked_tickets.h"
#include "features/pos/application/pos_providers.h"
#include "features/pos/application/till/customer_picker_state.h"
#include "features/pos/application/till/parked_sheet_state.h"
#include "features/pos/application/till/till_rules.h"
#include "features/registers/application/pos_products.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_sync_engine.h"
#include "tests/fakes/sales_world.h"
#include "tests/support/event_loop.h"

namespace {

using namespace SalesWorld;

// Expected amounts go through the French formatter, so a change in its spacing or currency sign
// does not break the tests. What they pin down is the number of centimes.
QString money(qint64 centimes) { return MoneyFormatter(QStringLiteral("fr")).format(centimes); }

// GoogleTest builds a new fixture for each test, so no cart, setting or notice carries over from
// one to the next.
class CartPanelStateTest : public ::testing::Test {
 protected:
  // The order matters: the overrides come before the container is used, the rows are seeded before
  // the session opens the store, and the panel is made once the products have arrived.
  CartPanelStateTest() {
    c.override(appDatabaseProvider, db);
    c.override(clockProvider, std::static_pointer_cast<Clock>(clock));
    c.override(authControllerProvider, auth);
    awaitTask(db->transaction<void>([](Tx& tx) {
      seed(tx);
      addProduct(tx, "cola", 500, [](ProductsCompanion& p) {
        p.nameFr = QStringLiteral("Coca-Cola");
        // Level 3 is listed before level 2 on purpose or not, but the price level test expects the
        // labels in rising order. Level 1 is absent here: it is the sale price, 500.
        p.priceLevels = QStringLiteral(R"({"3":400,"2":450})");
      });
      // A stock of 10000 is ten pieces, the limit that the stock refusal test runs into.
      setLevel(tx, "cola", kDepot, 10000, 2500);
      addProduct(tx, "olives", 4000, [](ProductsCompanion& p) {
        p.nameFr = QStringLiteral("Olives");
        p.unit = QStringLiteral("kg");
      });
      setLevel(tx, "olives", kDepot, 10000, 0);
      addCustomer(tx, "samira", QStringLiteral("Samira"), 12345);
      // 500 basis points are 5 %, and price level 3 makes a cola cost 400. The picker test sees
      // both arrive on the ticket when Samira is chosen.
      tx.execute(QStringLiteral("UPDATE customers SET discount_bp = 500, price_level = 3 WHERE id = 'samira'"), {});
      addCustomer(tx, "omar", QStringLiteral("Omar"));
    }));
    auth->setSession(AuthSession{userIn(kStore)});
    // product() reads the list as it stands and does not wait, so the list must be filled before a
    // test body starts.
    EXPECT_TRUE(processEventsUntil([&] { return posProductsNow(c).has_value() && !posProductsNow(c)->empty(); }));
    panel = std::make_unique<CartPanelState>(c);
    QObject::connect(panel.get(), &CartPanelState::notice, [this](const QVariantMap& n) { notices << n; });
  }

  // Returns a copy from the current list. An unknown id gives a default Product instead of a
  // failure, so a mistyped id shows up later, as a wrong name or price.
  Product product(const QString& id) {
    const std::vector<ProductWithStock> list = posProductsNow(c).value_or(std::vector<ProductWithStock>{});
    for (const ProductWithStock& r : list)
      if (r.product.id == id) return r.product;
    return {};
  }
  CartController& cart() { return c.get(cartProvider); }
  CartExtrasController& extras() { return c.get(cartExtrasProvider); }
  // Looks the key up again at each call, since lines come and go during a test. at() throws when
  // the line does not exist, which ends the test there.
  QString key(int i) { return cart().value().at(size_t(i)).key; }

  // Members are built from top to bottom and destroyed in reverse. The directory must outlive the
  // database file in it, and the container must outlive the panel, which keeps a bare pointer to
  // it.
  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  // Built from local time, so the parked tickets read 10:05 in whatever time zone the tests run.
  std::shared_ptr<FakeClock> clock =
      std::make_shared<FakeClock>(QDateTime(QDate(2025, 6, 15), QTime(10, 5)).toMSecsSinceEpoch());
  std::shared_ptr<AuthController> auth = std::make_shared<AuthController>(0);
  ServiceContainer c;
  std::unique_ptr<CartPanelState> panel;
  QList<QVariantMap> notices;
};

// The header counts lines, not pieces: five colas, a free amount and 0.25 kg of olives make 3
// products. The total is 5 x 500 + 1000 + 0.25 x 4000 = 4500.
TEST_F(CartPanelStateTest, HeaderTotalsAndTheEmptyCart) {
  EXPECT_EQ(panel->header(), "Panier  ·  Aucun produit");
  EXPECT_FALSE(panel->hasLines());
  cart().addProduct(product("cola"), {.qtyMilli = 5000});
  cart().addFree(QStringLiteral("Article libre"), 1000);
  cart().addProduct(product("olives"), {.qtyMilli = 250});
  EXPECT_EQ(panel->header(), "Panier  ·  3 produits");
  EXPECT_FALSE(panel->showSubtotal());
  EXPECT_EQ(panel->totalText(), money(4500));
  EXPECT_EQ(panel->chargeLabel(), QStringLiteral("Encaisser ") + money(4500));

  CartExtras ten;
  // 1000 as a percentage is 10 %, so 450 comes off 4500 and 4050 is left. The subtotal appears
  // only now, because without a discount it would equal the total.
  ten.discountValue = 1000;
  ten.discountIsPercent = true;
  extras().set(ten);
  EXPECT_TRUE(panel->showSubtotal());
  EXPECT_EQ(panel->subtotalText(), money(4500));
  EXPECT_EQ(panel->discountText(), QStringLiteral("- ") + money(450));
  EXPECT_EQ(panel->totalText(), money(4050));

  EXPECT_TRUE(cartPanelScrolls(300));
  EXPECT_FALSE(cartPanelScrolls(500));
}

// The stepper moves by 1000, one whole unit, for weighed goods too: 250 becomes 1250. The quantity
// shown has a no-break space before its unit, while the dialog's prefill has no unit.
TEST_F(CartPanelStateTest, StepperQuantityDialogAndStockRefusals) {
  cart().addProduct(product("olives"), {.qtyMilli = 250});
  panel->plus(key(0));
  EXPECT_EQ(cart().value()[0].qtyMilli, 1250);
  EXPECT_EQ(panel->rows()[0].toMap().value("qty"), QStringLiteral("1,25\u00A0kg"));
  EXPECT_EQ(panel->qtyPrefill(key(0)), "1,25");
  EXPECT_TRUE(panel->saveQty(key(0), "1,234"));
  EXPECT_EQ(cart().value()[0].qtyMilli, 1234);
  panel->saveQty(key(0), "0,25");
  panel->minus(key(0));  // at 1000 or below, the line goes
  EXPECT_TRUE(cart().value().empty());

  cart().addProduct(product("cola"));
  // A refused text leaves the line as it was and raises no notice; the single notice counted
  // further down depends on that.
  EXPECT_FALSE(panel->saveQty(key(0), "2,5"));  // no fraction of a piece
  EXPECT_EQ(cart().value()[0].qtyMilli, 1000);

  // The setting is written to the database first, then load() is awaited so that the controller
  // holds the new value before the panel checks the stock.
  awaitTask(db->writeSetting(QStringLiteral("pos.allowNegativeStock"), QStringLiteral("0")));
  awaitTask(c.get(allowNegativeStockProvider).load());
  // Ten is exactly the stock and is accepted; the next step, to eleven, is refused. The line stays
  // at 10000 and the notice tells how much is left.
  EXPECT_TRUE(panel->saveQty(key(0), "10"));
  panel->plus(key(0));
  EXPECT_EQ(cart().value()[0].qtyMilli, 10000);
  ASSERT_EQ(notices.size(), 1);
  EXPECT_EQ(notices[0].value("text"), "Stock insuffisant : il reste 10");
  // Zero is a valid answer that removes the line, so saveQty returns true here, unlike for a text
  // it cannot use.
  EXPECT_TRUE(panel->saveQty(key(0), "0"));
  EXPECT_TRUE(cart().value().empty());
}

// A percentage is stored in hundredths and an amount in centimes, and both comma and point are
// read. All the cases run on the same line, one after the other: "150" is capped at 10000, and
// "abc" then brings that down to 0, which shows that unreadable text clears a discount rather than
// keeping it.
TEST_F(CartPanelStateTest, LineDiscountsAreShownAndPrefilledExactly) {
  cart().addProduct(product("cola"), {.qtyMilli = 2000});
  const struct {
    const char* typed;
    bool percent;
    qint64 stored;
    const char* row;
    const char* prefill;
  } cases[] = {
      {"10", true, 1000, "  -10%", "10"},
      {"12,5", true, 1250, "  -12.5%", "12.5"},
      {"10.05", true, 1005, "  -10.05%", "10.05"},
      {"150", true, 10000, "  -100%", "100"},
      {"abc", true, 0, "", ""},
  };
  for (const auto& k : cases) {
    panel->saveLineDiscount(key(0), k.typed, k.percent);
    EXPECT_EQ(cart().value()[0].discountValue, k.stored) << k.typed;
    EXPECT_EQ(panel->rows()[0].toMap().value("discount"), QString::fromUtf8(k.row)) << k.typed;
    EXPECT_EQ(panel->lineDiscount(key(0)).value("text"), QString::fromUtf8(k.prefill)) << k.typed;
  }
  // The same field now holds centimes: 5 becomes 500. The prefill follows the kind, a point for a
  // percentage ("12.5") and a comma with two decimals for an amount ("5,00").
  panel->saveLineDiscount(key(0), "5", false);
  EXPECT_EQ(cart().value()[0].discountValue, 500);
  EXPECT_FALSE(panel->lineDiscount(key(0)).value("percent").toBool());  // an amount opens on the amount
  EXPECT_EQ(panel->lineDiscount(key(0)).value("text"), "5,00");
  EXPECT_EQ(panel->lineMenu(key(0)).value("discountLabel"), QStringLiteral("Remise : -") + money(500));
  panel->removeLineDiscount(key(0));
  EXPECT_EQ(cart().value()[0].discountValue, 0);
}

TEST_F(CartPanelStateTest, APriceLevelChangeIsAudited) {
  cart().addProduct(product("cola"));
  cart().addFree(QStringLiteral("Article libre"), 100);
  EXPECT_EQ(panel->lineMenu(key(1)).value("levelLabel"), "");  // a free amount has no level
  EXPECT_EQ(panel->lineMenu(key(0)).value("levelLabel"), "Niveaux de prix : Prix 1");
  QStringList labels;
  for (const QVariant& l : panel->levels(key(0))) labels << l.toMap().value("label").toString();
  EXPECT_EQ(labels, (QStringList{"Prix 1 · Prix de vente", "Prix 2", "Prix 3"}));

  // Reads the audit rows back from the database, so a check covers what was really written and not
  // just what the cart holds.
  auto audits = [&] {
    return awaitTask(db->run<std::vector<AuditLog>>(
        [](Db& d) { return d.selectAll<AuditLogsTable>(QStringLiteral("WHERE action = 'cart.price_level'"), {}); }));
  };
  // changeLevel is awaited directly instead of going through chooseLevel, so the audit row, if
  // there is one, is written before it is counted.
  awaitTask(panel->changeLevel(key(0), 1));  // the same level writes nothing
  EXPECT_TRUE(audits().empty());
  awaitTask(panel->changeLevel(key(0), 3));
  EXPECT_EQ(cart().value()[0].unitPrice, 400);
  EXPECT_TRUE(cart().value()[0].levelPicked);
  const std::vector<AuditLog> rows = audits();
  ASSERT_EQ(rows.size(), 1u);
  // The details are compared as text, so the order of the keys counts as well. The employee is
  // null because the fixture signs in a user but picks no employee.
  EXPECT_EQ(rows[0].details, R"({"product":"Coca-Cola","from":1,"to":3,"employee":null})");

  cart().setLineDiscount(key(0), 0, false);
  // The olives are the third line, after the cola and the free amount, hence key(2).
  cart().addProduct(product("olives"), {.price = 999});
  EXPECT_EQ(panel->lineMenu(key(2)).value("levelLabel"), "");  // a typed price has no level
}

TEST_F(CartPanelStateTest, TheExtrasChipsAndTheirEditors) {
  // Finds a chip by its key, since positions shift when the table chip appears. A chip that is
  // absent gives an empty map: no label and not highlighted.
  auto chip = [&](const QString& key) {
    for (const QVariant& v : panel->chips())
      if (v.toMap().value("key") == key) return v.toMap();
    return QVariantMap{};
  };
  EXPECT_EQ(panel->chips().size(), 4);
  panel->saveTicketDiscount("10", true);
  EXPECT_TRUE(chip("discount").value("highlighted").toBool());
  EXPECT_EQ(chip("discount").value("label"), "Remise");  // 10 % of nothing
  cart().addFree(QStringLiteral("Article libre"), 12345);
  // 10 % of 12345 is 1234.5, which is rounded up to 1235.
  EXPECT_EQ(chip("discount").value("label"), QStringLiteral("Remise -") + money(1235));

  // Shown exactly, so saving unchanged keeps 12.5 %.
  panel->saveTicketDiscount("12,5", true);
  EXPECT_EQ(panel->ticketDiscount().value("text"), "12.5");
  panel->saveTicketDiscount(panel->ticketDiscount().value("text").toString(), true);
  EXPECT_EQ(extras().value().discountValue, 1250);
  // The same text now means 12.50 as an amount. It is stored as 1250 too, so only
  // discountIsPercent tells the two apart.
  panel->saveTicketDiscount("12,5", false);
  EXPECT_EQ(extras().value().discountValue, 1250);
  EXPECT_FALSE(extras().value().discountIsPercent);
  panel->saveTicketDiscount("", true);
  EXPECT_EQ(extras().value().discountValue, 0);
  EXPECT_FALSE(chip("discount").value("highlighted").toBool());

  // The comment is trimmed before it is kept: blanks alone count as no comment and the chip keeps
  // its plain label.
  panel->saveComment("   ");
  EXPECT_EQ(chip("comment").value("label"), "Commentaire");
  panel->saveComment(" à livrer ");
  EXPECT_EQ(extras().value().note, "à livrer");
  EXPECT_TRUE(chip("comment").value("highlighted").toBool());

  panel->chooseSeller("Yassine");
  EXPECT_EQ(chip("seller").value("label"), "Yassine");
  // An empty name must become nullopt, not an empty string, so that the ticket has no seller at
  // all.
  panel->chooseSeller("");
  EXPECT_EQ(extras().value().sellerName, std::nullopt);

  // set() replaces the extras as a whole, so the test changes a copy of the current ones. The
  // table chip exists only while the ticket has a table name, and it comes first.
  CartExtras table = extras().value();
  table.tableName = QStringLiteral("Table 4");
  extras().set(table);
  EXPECT_EQ(panel->chips().size(), 5);
  EXPECT_EQ(panel->chips()[0].toMap().value("key"), "table");
}

// One picker works on the ticket and a second one, built with true, only reports the choice.
// Samira is row 1 although she was seeded first: Omar comes before her.
TEST_F(CartPanelStateTest, TheCustomerPickerPutsTakesAndMakesCustomers) {
  cart().addProduct(product("cola"));
  CartExtras amount;
  amount.discountValue = 300;
  extras().set(amount);
  CustomerPickerState picker(c, false);
  ASSERT_TRUE(processEventsUntil([&] { return picker.rows().size() == 2; }));
  EXPECT_EQ(picker.rows()[1].toMap().value("debt"), QStringLiteral("Dette : ") + money(12345));
  EXPECT_FALSE(picker.canRemove());

  int closed = 0;
  QObject::connect(&picker, &CustomerPickerState::closed, [&] { ++closed; });
  // select() returns before its work is done, so the test waits for the cola to reach the level 3
  // price, 400, before it checks the rest.
  picker.select("samira");
  ASSERT_TRUE(processEventsUntil([&] { return cart().value()[0].unitPrice == 400; }));
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(extras().value().discountValue, 500);  // the customer's 5 % replaces the amount
  EXPECT_TRUE(extras().value().discountIsPercent);
  EXPECT_TRUE(picker.rows()[1].toMap().value("current").toBool());
  EXPECT_TRUE(picker.canRemove());

  // Removing the customer puts the ticket back on price level 1 and the cola back to 500.
  picker.removeCustomer();
  ASSERT_TRUE(processEventsUntil([&] { return cart().value()[0].unitPrice == 500; }));
  EXPECT_FALSE(extras().value().hasCustomer());
  EXPECT_EQ(extras().value().priceLevel, 1);
  EXPECT_EQ(extras().value().discountValue, 500);  // the discount stays

  picker.setQuery(QStringLiteral("Nadia"));
  awaitTask(picker.createCustomer(CustomerInput{QStringLiteral("Nadia"), QStringLiteral(" "), 0, 0, std::nullopt}));
  EXPECT_EQ(extras().value().customerName, "Nadia");
  EXPECT_EQ(extras().value().customerPhone, "");
  EXPECT_EQ(extras().value().discountValue, 500);  // a customer without discount keeps the ticket's

  // In this mode canRemove() is false even though the ticket has a customer, Nadia, who is now the
  // third row. The answer comes as a map through picked.
  CustomerPickerState pick(c, true);
  ASSERT_TRUE(processEventsUntil([&] { return pick.rows().size() == 3; }));
  EXPECT_FALSE(pick.canRemove());
  QVariantMap picked;
  QObject::connect(&pick, &CustomerPickerState::picked, [&](const QVariantMap& m) { picked = m; });
  pick.select("omar");
  ASSERT_TRUE(processEventsUntil([&] { return !picked.isEmpty(); }));
  EXPECT_EQ(picked.value("name"), "Omar");
  EXPECT_EQ(extras().value().customerName, "Nadia");  // the ticket is left alone
}

// A customer that cannot be saved: the error is told, the picker stays open with its search
// as typed, and the ticket keeps its customer.
TEST_F(CartPanelStateTest, ACustomerThatCannotBeSavedIsToldAndThePickerStays) {
  // The trigger makes each insert into customers fail, so the save breaks inside the database. The
  // user is told the general error text, not the trigger's own message.
  awaitTask(db->run<void>([](Db& d) {
    d.execute(
        QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON customers BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  }));
  CartExtras held;
  held.customerId = QStringLiteral("omar");
  held.customerName = QStringLiteral("Omar");
  extras().set(held);
  CustomerPickerState picker(c, false);
  int closed = 0;
  QStringList problems;
  QObject::connect(&picker, &CustomerPickerState::closed, [&] { ++closed; });
  QObject::connect(&picker, &CustomerPickerState::problem, [&](const QString& text) { problems << text; });
  picker.setQuery(QStringLiteral("Nadia"));
  awaitTask(picker.createCustomer(CustomerInput{QStringLiteral("Nadia"), QString(), 0, 0, std::nullopt}));
  EXPECT_EQ(problems, QStringList{lookupAppLocalizations(QLocale("fr"))->errorUnknown()});
  EXPECT_EQ(closed, 0);
  EXPECT_EQ(picker.query(), "Nadia");
  EXPECT_EQ(extras().value(), held);

  // Gone meanwhile (the database's worker is held so the save is surely still due): nothing is told.
  auto pending = std::make_unique<CustomerPickerState>(c, false);
  QObject::connect(pending.get(), &CustomerPickerState::problem, [&](const QString& text) { problems << text; });
  // The job holds the worker until the gate is released, which leaves time to destroy the picker
  // while its save is queued. The gate is shared because the job uses it on the worker's side. It
  // must be released before busy is awaited, or that wait would never end.
  auto gate = std::make_shared<QSemaphore>();
  auto busy = db->run<void>([gate](Db&) { gate->acquire(); });
  auto task = pending->createCustomer(CustomerInput{QStringLiteral("Nadia"), QString(), 0, 0, std::nullopt});
  pending.reset();
  gate->release();
  awaitTask(std::move(busy));
  awaitTask(std::move(task));
  // The one problem is from the first picker; the destroyed one added none.
  EXPECT_EQ(problems.size(), 1);
}

// Parks two carts, then resumes the first while a third is being rung up. The sheet and the test
// read the same parked tickets from the container.
TEST_F(CartPanelStateTest, ParkingAndResuming) {
  ParkedSheetState sheet(c);
  awaitTask(c.get(parkedTicketsProvider).load());
  EXPECT_FALSE(sheet.buttonShown());
  EXPECT_FALSE(sheet.canPark());
  QList<QVariantMap> told;
  QObject::connect(&sheet, &ParkedSheetState::notice, [&](const QVariantMap& n) { told << n; });

  cart().addProduct(product("cola"), {.qtyMilli = 2000});
  EXPECT_EQ(sheet.proposedLabel(), "Ticket 1");
  // The typed label is trimmed, and the cart is empty once the ticket is stored.
  awaitTask(sheet.parkCart(QStringLiteral("  Table 2  ")));
  EXPECT_TRUE(cart().value().empty());
  ASSERT_EQ(told.size(), 1);
  EXPECT_EQ(told[0].value("text"), "« Table 2 » mis en attente");

  cart().addProduct(product("olives"), {.qtyMilli = 500});
  CartExtras noted;
  noted.note = QStringLiteral("sans sel");
  noted.discountValue = 1000;
  noted.discountIsPercent = true;
  extras().set(noted);
  awaitTask(sheet.parkCart(QStringLiteral(" ")));  // blank: the default name
  ASSERT_EQ(sheet.count(), 2);
  EXPECT_EQ(c.get(parkedTicketsProvider).value()[1].label, "Ticket 2");
  EXPECT_TRUE(sheet.buttonShown());  // tickets wait, parking off or not
  const QVariantMap second = sheet.tickets()[1].toMap();
  EXPECT_EQ(second.value("subtitle"), "10:05  ·  1 produit  ·  sans sel");
  EXPECT_EQ(second.value("total"), money(1800));  // 2000 less 10 %
  EXPECT_EQ(sheet.tickets()[0].toMap().value("subtitle"), "10:05  ·  1 produit");

  // Resuming while the cart holds lines parks the cart first.
  cart().addFree(QStringLiteral("Article libre"), 700);
  CartExtras samira;
  samira.customerName = QStringLiteral("Samira");
  extras().set(samira);
  // The id is taken before resuming, because the list changes: the resumed ticket leaves it and
  // the parked cart joins at its end.
  const QString first = c.get(parkedTicketsProvider).value()[0].id;
  awaitTask(sheet.resumeTicket(first));
  QStringList labels;
  for (const ParkedTicket& t : c.get(parkedTicketsProvider).value()) labels << t.label;
  EXPECT_EQ(labels, (QStringList{"Ticket 2", "Samira"}));
  ASSERT_EQ(cart().value().size(), 1u);
  EXPECT_EQ(cart().value()[0].productId, "cola");

  EXPECT_EQ(sheet.deleteTitle(c.get(parkedTicketsProvider).value()[0].id), "Supprimer « Ticket 2 » ?");
}

// Café mode: the cart is sent as a table's order, the kitchen's changes go nowhere on this device.
class CafeSendTest : public CartPanelStateTest {
 protected:
  // Runs after the base constructor, so the panel already exists and its signals can be counted.
  // The two tables must have arrived before a test starts, since tableChoices() reads them without
  // waiting.
  CafeSendTest() {
    engine->linked = CloudSession{QStringLiteral("tok"), 0, std::nullopt};
    c.override(syncEngineProvider, std::static_pointer_cast<SyncEngine>(engine));
    awaitTask(c.get(cafeRepositoryProvider).addTables(userIn(kStore), std::nullopt, 2, QStringLiteral("T")));
    EXPECT_TRUE(processEventsUntil([&] { return c.get(diningTablesProvider).value().size() == 2; }));
    QObject::connect(panel.get(), &CartPanelState::tableWanted, [&] { ++wanted; });
    QObject::connect(panel.get(), &CartPanelState::orderSent, [&] { ++sent; });
  }
  // Turns the kitchen display on or off. When it is off, the kitchen receives nothing, as these
  // tests set up no printer either.
  void kitchenDisplay(bool on) { awaitTask(c.get(kdsSettingsProvider).save(KdsSettings{on, false, {}})); }
  // The items of every kitchen ticket, oldest first.
  QStringList tickets() {
    return awaitTask(db->run<QStringList>([](Db& d) {
      QStringList out;
      for (const KitchenTicket& t : d.selectAll<KitchenTicketsTable>(QStringLiteral("ORDER BY created_at, rowid")))
        out << t.items;
      return out;
    }));
  }
  // Puts a stored order back in the cart. The id, table and label come from the order's row; with
  // the id in the extras, the next send updates that order instead of adding another.
  void reopen(const OpenOrder& order) {
    cart().load(order.lines);
    CartExtras back = order.extras;
    back.orderId = order.row.id;
    back.tableId = order.row.tableId;
    back.tableName = order.row.label;
    extras().set(back);
  }
  // Open orders arrive some time after the save, so this waits until the list holds exactly one.
  OpenOrder onlyOrder() {
    EXPECT_TRUE(processEventsUntil([&] { return c.get(openOrdersProvider).value().size() == 1; }));
    return c.get(openOrdersProvider).value().front();
  }

  const std::unique_ptr<AppLocalizations> fr = lookupAppLocalizations(QLocale("fr"));
  std::shared_ptr<FakeSyncEngine> engine = std::make_shared<FakeSyncEngine>();
  int wanted = 0, sent = 0;
};

// The kitchen ticket's items as stored, a name and a quantity in thousandths. It is compared as
// text, so a change of format shows up here.
const QString kTwoColas = QStringLiteral(R"([{"n":"Coca-Cola","q":2000}])");

TEST_F(CafeSendTest, SendingTheCartStoresTheTablesOrder) {
  kitchenDisplay(true);
  // Nothing to send.
  EXPECT_FALSE(panel->canSend());
  // With an empty cart, send() stops before it asks for a table.
  panel->send();
  EXPECT_EQ(wanted, 0);

  // An ordinary sale asks for a table first: takeaway or a free one.
  cart().addProduct(product("cola"), {.qtyMilli = 2000});
  extras().set(CartExtras{.sellerName = QStringLiteral("Yassine")});
  EXPECT_TRUE(panel->canSend());
  panel->send();
  EXPECT_EQ(wanted, 1);
  QVariantMap choices = panel->tableChoices();
  EXPECT_EQ(choices.value("takeaway"), fr->takeawayName(1));
  EXPECT_EQ(choices.value("tables").toList().size(), 2);
  EXPECT_FALSE(choices.value("noTables").toBool());
  const QString t1 = c.get(diningTablesProvider).value().front().id;
  // Awaits sendOrder itself rather than calling sendTo, so the order, the kitchen ticket and the
  // notice are all done at the next line.
  awaitTask(panel->sendOrder(t1, QStringLiteral("T1")));
  EXPECT_TRUE(cart().value().empty());
  EXPECT_EQ(extras().value().sellerName, "Yassine");  // only the seller stays
  EXPECT_FALSE(extras().value().tableName.has_value());
  ASSERT_FALSE(notices.isEmpty());
  EXPECT_EQ(notices.back().value("text"), fr->orderSent(QStringLiteral("T1")));
  EXPECT_EQ(sent, 1);
  EXPECT_EQ(tickets(), QStringList{kTwoColas});
  const OpenOrder order = onlyOrder();
  EXPECT_EQ(order.row.tableId, t1);
  EXPECT_EQ(order.row.label, "T1");
  ASSERT_EQ(order.lines.size(), 1u);
  EXPECT_EQ(order.lines[0].qtyMilli, 2000);
  // T1 is taken now.
  choices = panel->tableChoices();
  ASSERT_EQ(choices.value("tables").toList().size(), 1);
  EXPECT_NE(choices.value("tables").toList()[0].toMap().value("id"), t1);

  // The order opened again and sent unchanged: no table is asked and nothing new reaches the
  // kitchen.
  reopen(order);
  // send() starts the work without handing back a task, so the test waits for the second
  // orderSent. The kitchen gets only what changed since it was last told, here nothing, so there
  // is still one ticket.
  panel->send();
  ASSERT_TRUE(processEventsUntil([&] { return sent == 2; }));
  EXPECT_EQ(wanted, 1);
  EXPECT_EQ(notices.back().value("text"), fr->orderSent(QStringLiteral("T1")));
  EXPECT_EQ(tickets().size(), 1);
  EXPECT_EQ(onlyOrder().row.id, order.row.id);
}

TEST_F(CafeSendTest, ThePageGoneDuringTheSaveStillTellsTheKitchen) {
  kitchenDisplay(true);
  cart().addProduct(product("cola"), {.qtyMilli = 2000});
  CartExtras t2;
  t2.tableName = QStringLiteral("T2");
  extras().set(t2);
  // A QCoro task starts running at the call and comes back at its first suspension, so the panel
  // leaves the screen in the middle of the save. With no table or label passed, the order takes
  // "T2" from the extras.
  QCoro::Task<void> sending = panel->sendOrder(std::nullopt, std::nullopt);
  panel->setOnScreen(false);
  awaitTask(std::move(sending));
  // Stored, told to the kitchen and out of the cart; only the notice and the tables page wait
  // for a page.
  EXPECT_EQ(tickets(), QStringList{kTwoColas});
  EXPECT_TRUE(cart().value().empty());
  EXPECT_FALSE(extras().value().tableName.has_value());
  EXPECT_EQ(onlyOrder().row.label, "T2");
  EXPECT_EQ(sent, 0);
  EXPECT_TRUE(notices.isEmpty());
}

// An order sent again unchanged normally adds no ticket. Here it must, because what counts is what
// the kitchen received: nothing the first time, so the whole 2000 is still due.
TEST_F(CafeSendTest, WhatTheKitchenDidNotGetGoesWithTheNextSend) {
  // No kitchen display and no printer: the order is stored, the kitchen got nothing.
  kitchenDisplay(false);
  cart().addProduct(product("cola"), {.qtyMilli = 2000});
  CartExtras t1;
  t1.tableName = QStringLiteral("T1");
  extras().set(t1);
  awaitTask(panel->sendOrder(std::nullopt, std::nullopt));
  EXPECT_EQ(notices.back().value("text"), fr->orderSavedNoPrinter(QStringLiteral("T1")));
  EXPECT_TRUE(cart().value().empty());
  // The next send of the same order, unchanged, carries the two colas all the same.
  kitchenDisplay(true);
  reopen(onlyOrder());
  awaitTask(panel->sendOrder(std::nullopt, std::nullopt));
  EXPECT_EQ(tickets(), QStringList{kTwoColas});
  EXPECT_EQ(notices.back().value("text"), fr->orderSent(QStringLiteral("T1")));
}

TEST_F(CafeSendTest, AFailedKitchenTicketKeepsTheCartOnTheStoredOrder) {
  kitchenDisplay(true);
  awaitTask(db->transaction<void>([](Tx& tx) {
    // Only the kitchen ticket fails. The order is stored in an earlier step, so it survives the
    // error.
    tx.execute(QStringLiteral(
        "CREATE TRIGGER no_tickets BEFORE INSERT ON kitchen_tickets BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
  }));
  cart().addProduct(product("cola"), {.qtyMilli = 2000});
  CartExtras t1;
  t1.tableName = QStringLiteral("T1");
  extras().set(t1);
  // The error leaves through the task, and the cart is not emptied. The extras take the stored
  // order's id, which is what keeps the retry from making a second order, and canSend() is true
  // again because the sending flag is dropped on failure too.
  EXPECT_ANY_THROW(awaitTask(panel->sendOrder(std::nullopt, std::nullopt)));
  // The cart keeps its lines and now holds the stored order.
  const OpenOrder order = onlyOrder();
  EXPECT_EQ(cart().value().size(), 1u);
  EXPECT_EQ(extras().value().orderId, order.row.id);
  EXPECT_EQ(extras().value().tableName, "T1");
  EXPECT_TRUE(panel->canSend());
  // Sent again once the kitchen can be reached: the same order, and the colas reach it.
  awaitTask(db->transaction<void>([](Tx& tx) { tx.execute(QStringLiteral("DROP TRIGGER no_tickets")); }));
  awaitTask(panel->sendOrder(std::nullopt, std::nullopt));
  EXPECT_EQ(tickets(), QStringList{kTwoColas});
  EXPECT_EQ(onlyOrder().row.id, order.row.id);
}

TEST_F(CafeSendTest, ASecondPressWhileSendingIsRefused) {
  kitchenDisplay(true);
  cart().addProduct(product("cola"), {.qtyMilli = 2000});
  CartExtras t1;
  t1.tableName = QStringLiteral("T1");
  extras().set(t1);
  // The first task is left unawaited, so it is still under way during the two other attempts. The
  // sending flag is set before the call returns.
  QCoro::Task<void> first = panel->sendOrder(std::nullopt, std::nullopt);
  EXPECT_FALSE(panel->canSend());
  panel->send();
  // Calls sendOrder directly as well, because it has to refuse by itself and not rely on send() to
  // do so. It ends without an error and leaves no second ticket or signal.
  awaitTask(panel->sendOrder(std::nullopt, std::nullopt));
  awaitTask(std::move(first));
  EXPECT_EQ(tickets(), QStringList{kTwoColas});
  EXPECT_EQ(onlyOrder().lines.size(), 1u);
  EXPECT_EQ(sent, 1);
  EXPECT_TRUE(panel->canSend() == false);  // the cart is empty again
}

}  // namespace
