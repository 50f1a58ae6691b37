/*
 * Exercises the customer repository against a real database file, with a fake clock and a sale
 * service working on the same database. Customers are created through the repository, credit
 * sales, a cancellation and a refund go through the sale service, and the results are read back
 * through live queries, so a test sees the debt as a screen would. Rows the repository would not
 * write itself, such as another account's customer or an inactive one, are put straight into the
 * tables. Tasks are awaited one by one and the clock is moved by hand, which makes timestamps,
 * history order and card codes predictable.
 */
#include "features/pos/data/customer_repository.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include <functional>

#include "features/pos/data/sale_service.h"
#include "features/stock/data/stock_service.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/sales_world.h"
#include "tests/support/event_loop.h"

using namespace SalesWorld;

namespace {

// Waits for the first result of a live query and returns it; the query is owned here and ends on
// return, so this is a snapshot and later changes need a new call. A query that does not load or
// reports an error marks the test failed but does not stop it: the default value of T is handed
// back when there is none.
template <class T>
T valueOf(std::unique_ptr<LiveQuery<T>> query) {
  EXPECT_TRUE(processEventsUntil([&] { return query->loaded(); }));
  EXPECT_EQ(query->error(), QString());
  return query->value().value_or(T{});
}

class CustomerRepositoryTest : public ::testing::Test {
 protected:
  // Runs before each test on a new database, so the counts of payment and audit rows below start
  // from what the seed leaves.
  void SetUp() override {
    run([](Tx& tx) {
      seed(tx);
      addProduct(tx, QStringLiteral("P1"), 1000);
    });
  }
  // Writes straight to the tables in a transaction, past the repository's rules, for states that
  // its own methods would refuse or have no way to produce.
  void run(std::function<void(Tx&)> body) { awaitTask(db->transaction<void>(std::move(body))); }
  // The query must name its column v and yield a row, as the row is read without a test; an
  // aggregate such as COUNT(*) yields one even for an empty table.
  qint64 number(const QString& sql, SqlParams params = {}) {
    return awaitTask(db->run<qint64>([=](Db& d) { return d.selectOne(sql, params)->integerOr(QStringLiteral("v")); }));
  }

  QString customer(const QString& name, qint64 openingDebt = 0, std::optional<qint64> level = std::nullopt,
                   qint64 discountBp = 0, QString phone = {}) {
    CustomerInput input;
    input.name = name;
    input.phone = std::move(phone);
    input.openingDebt = openingDebt;
    input.discountBp = discountBp;
    input.priceLevel = level;
    return awaitTask(customers.create(kTenant, input)).id;
  }
  // A customer missing from the tenant makes value() throw, which fails the test instead of
  // passing for a debt of 0.
  qint64 debtOf(const QString& id) { return valueOf(customers.watchCustomer(kTenant, id)).value().debt; }
  std::vector<CustomerEntry> history(const QString& id) { return valueOf(customers.watchHistory(kTenant, id)); }

  // A sale of 10,000 (one line of 10 × P1) paid with these parts on the customer's account.
  QString sale(const QString& customerId, qint64 cash, qint64 credit) {
    CheckoutInput input;
    input.depotId = kDepot;
    CartLine l;
    l.key = l.name = QStringLiteral("P1");
    l.productId = QStringLiteral("P1");
    // Quantities are in thousandths: 10'000 is 10 units, and 10 × 1000 gives the 10,000 that the
    // cash and credit parts passed by the tests add up to.
    l.qtyMilli = 10'000;
    l.unitPrice = 1000;
    input.lines = {l};
    input.customerId = customerId;
    input.customerName = QStringLiteral("Client");
    // Both parts are sent even when one is 0, so a sale wholly on credit still carries a cash
    // payment of 0.
    input.payments = {PaymentInput{QStringLiteral("m-cash"), QStringLiteral("Espèces"), PaymentKind::cash, cash},
                      PaymentInput{QStringLiteral("credit"), QStringLiteral("Crédit"), PaymentKind::credit, credit}};
    return awaitTask(sales.checkout(user, input));
  }
  template <class F>
  std::optional<SaleErrorCode> refusal(F&& f) {
    // Turns a refusal into its code, or none when the call succeeds, so that success and the wrong
    // refusal both show as a mismatch. An exception of another type passes through and fails the
    // test.
    try {
      f();
    } catch (const SaleException& e) {
      return e.code();
    }
    return std::nullopt;
  }

  // Declared before the database and the services holding it: members are destroyed in reverse
  // order, so the file is closed before its directory is removed.
  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  std::shared_ptr<FakeClock> clock =
      std::make_shared<FakeClock>(QDateTime(QDate(2025, 6, 15), QTime(10, 0)).toMSecsSinceEpoch());
  CustomerRepository customers{db, clock};
  // Shares the database and the clock with the repository; otherwise a sale would not reach the
  // debts, nor would its time line up with theirs.
  SaleService sales{db, std::make_shared<StockService>(db, clock), clock};
  AuthUser user = userIn(kStore);
  PaymentMethod cash = method(QStringLiteral("m-cash"), QStringLiteral("Espèces"), QStringLiteral("cash"));
};

TEST_F(CustomerRepositoryTest, CreateAndUpdateCleanTheForm) {
  // Level 9 is above the range and is held to 5, while the spaces around the name and the phone
  // are dropped.
  const QString id = customer(QStringLiteral("  Samira  "), 500, 9, 250, QStringLiteral(" 0612 "));
  Customer row = valueOf(customers.watchCustomer(kTenant, id))->customer;
  EXPECT_EQ(row.name, "Samira");
  EXPECT_EQ(row.phone, "0612");
  EXPECT_EQ(row.priceLevel, 5);
  EXPECT_EQ(row.openingDebt, 500);
  EXPECT_EQ(row.discountBp, 250);
  EXPECT_TRUE(row.isActive);
  EXPECT_EQ(row.cardCode, std::nullopt);
  // A level of 0 counts as chosen and is raised to 1, the lower end of the range; a blank phone is
  // accepted.
  EXPECT_EQ(awaitTask(customers.create(kTenant, CustomerInput{QStringLiteral("Omar"), QString(), 0, 0, 0})).priceLevel,
            1);

  // Without this step the update would carry the same time as the creation, and the check of
  // updatedAt below would prove nothing.
  clock->advanceMs(5000);
  // The two absent values differ: a phone of spaces erases the stored number, while a level of
  // nullopt keeps the stored 5.
  awaitTask(customers.update(kTenant, id,
                             CustomerInput{QStringLiteral(" Samira B "), QStringLiteral("  "), 0, 0, std::nullopt}));
  row = valueOf(customers.watchCustomer(kTenant, id))->customer;
  EXPECT_EQ(row.name, "Samira B");
  EXPECT_EQ(row.phone, std::nullopt);
  EXPECT_EQ(row.priceLevel, 5);  // no level chosen: left as it was
  EXPECT_EQ(row.updatedAt, clock->now());
  // Here 0 is a chosen level, so unlike nullopt above it does replace the 5, and is stored as 1.
  awaitTask(customers.update(kTenant, id, CustomerInput{QStringLiteral("Samira"), QString(), 0, 0, 0}));
  EXPECT_EQ(valueOf(customers.watchCustomer(kTenant, id))->customer.priceLevel, 1);

  // The name is trimmed before it is stored, so three spaces become an empty name, which the table
  // refuses.
  EXPECT_THROW(awaitTask(customers.create(kTenant, CustomerInput{QStringLiteral("   "), QString(), 0, 0, {}})),
               InvalidDataException);
  // Another account neither sees nor edits the customer.
  EXPECT_EQ(valueOf(customers.watchCustomer(kOtherTenant, id)), std::nullopt);
  // An update that matches no customer of the tenant must throw; a silent success would let a form
  // report a change that was not made.
  EXPECT_THROW(
      awaitTask(customers.update(kOtherTenant, id, CustomerInput{QStringLiteral("Pris"), QString(), 0, 0, {}})),
      CustomerNotFoundError);
}

TEST_F(CustomerRepositoryTest, TheDebtFollowsSalesRefundsCollectionsAndAdjustments) {
  // The opening debt is itself the first line of the history, dated at the creation, so that the
  // lines can add up to the whole debt.
  const QString c = customer(QStringLiteral("Samira"), 15000);
  EXPECT_EQ(debtOf(c), 15000);
  std::vector<CustomerEntry> lines = history(c);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].debit, 15000);
  EXPECT_EQ(lines[0].at, clock->now());

  // History is ordered by time in whole seconds, so the clock moves a second between the entries
  // checked below; within one second the larger credit would come first instead.
  clock->advanceMs(1000);
  // Of the 10,000 only the 7000 on credit is owed: 15,000 + 7000 = 22,000.
  const QString credit = sale(c, 3000, 7000);
  EXPECT_EQ(debtOf(c), 22000);
  clock->advanceMs(1000);
  const QString cancelled = sale(c, 0, 10000);
  EXPECT_EQ(debtOf(c), 32000);
  // Cancelling takes the 10,000 back out of the debt without a payment row, as the debt is worked
  // out anew from the sales at each read.
  awaitTask(sales.cancel(user, cancelled));
  EXPECT_EQ(debtOf(c), 22000);

  clock->advanceMs(1000);
  const std::vector<SaleLine> saleLines = awaitTask(db->run<std::vector<SaleLine>>(
      [credit](Db& d) { return d.selectAll<SaleLinesTable>(QStringLiteral("WHERE sale_id = ?"), {credit}); }));
  // A refund on the credit method lowers what the customer owes, here by 2000, from 22,000 to
  // 20,000.
  const SaleRefund r = awaitTask(
      sales.refund(user, method(QStringLiteral("credit"), QStringLiteral("Crédit (dette)"), QStringLiteral("credit")),
                   {{saleLines.at(0).id, 2000}}, QString(), credit));
  EXPECT_EQ(debtOf(c), 20000);

  clock->advanceMs(1000);
  awaitTask(customers.collect(user, 5000, c, cash));
  clock->advanceMs(1000);
  awaitTask(customers.adjustDebt(user, QStringLiteral("Yassine"), c, -300, QStringLiteral("  geste  ")));
  clock->advanceMs(1000);
  // A note of one space is stored as none, and a positive delta raises the debt.
  awaitTask(customers.adjustDebt(user, std::nullopt, c, 1000, QStringLiteral(" ")));
  EXPECT_EQ(debtOf(c), 20000 - 5000 - 300 + 1000);

  lines = history(c);
  // Six lines for seven events: the cancelled sale leaves no trace in the history, in step with
  // the debt.
  ASSERT_EQ(lines.size(), 6u);
  // Newest first: the raise, the lowering, the collection, the refund, the sale, the opening.
  EXPECT_EQ(lines[0].debit, 1000);
  EXPECT_TRUE(lines[0].isAdjust);
  EXPECT_EQ(lines[0].method, "");
  EXPECT_EQ(lines[0].note, std::nullopt);
  EXPECT_EQ(lines[1].credit, 300);
  EXPECT_TRUE(lines[1].isAdjust);
  EXPECT_EQ(lines[1].note, "geste");
  EXPECT_EQ(lines[2].credit, 5000);
  EXPECT_EQ(lines[2].method, "Espèces");
  EXPECT_FALSE(lines[2].isAdjust);
  EXPECT_EQ(lines[3].credit, 2000);
  // A refund line is labelled with the refund's own number, while its ref leads to the sale that
  // was refunded.
  EXPECT_EQ(lines[3].label, r.number);
  EXPECT_EQ(lines[3].ref, credit);
  EXPECT_EQ(lines[3].method, "Crédit (dette)");
  EXPECT_EQ(lines[4].debit, 7000);
  EXPECT_EQ(lines[4].label, "TK-2025-000001");
  EXPECT_EQ(lines[5].debit, 15000);
  // History and debt come from separate queries and must agree: debits of 23,000 less credits of
  // 7300 give 15,700.
  qint64 sum = 0;
  for (const CustomerEntry& e : lines) sum += e.debit - e.credit;
  EXPECT_EQ(sum, debtOf(c));

  // A delta of -300 is stored as 300, since a payment row holds what it takes off the debt; the
  // audit row below keeps the signed delta.
  EXPECT_EQ(
      number(QStringLiteral("SELECT amount AS v FROM customer_payments WHERE kind = 'adjust' AND note = 'geste'")),
      300);
  const QString details = awaitTask(db->run<QString>([](Db& d) {
    return d
        .selectOne(QStringLiteral("SELECT details FROM audit_logs WHERE action = 'customer.debtAdjust' ORDER BY "
                                  "rowid LIMIT 1"))
        ->textOr(QStringLiteral("details"));
  }));
  const Json audit = *parseJson(details);
  // Compares the keys in their written order, so the audit text keeps a stable shape; employee is
  // there because this adjustment, the first one written, named one.
  EXPECT_EQ(QStringList(QStringList{"paymentId", "customerId", "delta", "note", "employee"}).join(','), [&] {
    QStringList keys;
    for (const auto& item : audit.items()) keys << QString::fromStdString(item.key());
    return keys.join(',');
  }());
  EXPECT_EQ(audit["delta"], -300);
  EXPECT_EQ(audit["note"], "geste");
}

TEST_F(CustomerRepositoryTest, CollectionsAndAdjustmentsThatAreRefused) {
  const QString c = customer(QStringLiteral("Samira"), 300);
  const QString none = customer(QStringLiteral("Omar"));
  const QString foreign = QStringLiteral("c-foreign");
  // The other account's customer owes far more than the 100 tried below, so a balance read without
  // regard to the tenant would let that collection through.
  run([&](Tx& tx) { addCustomer(tx, foreign, QStringLiteral("Autre"), 99999, kOtherTenant); });
  const struct {
    const char* what;
    std::function<void()> write;
    std::optional<SaleErrorCode> code;
  } cases[] = {
      {"one centime above the debt", [&] { awaitTask(customers.collect(user, 301, c, cash)); },
       SaleErrorCode::insufficientPayment},
      {"nothing", [&] { awaitTask(customers.collect(user, 0, c, cash)); }, SaleErrorCode::insufficientPayment},
      {"a customer without debt", [&] { awaitTask(customers.collect(user, 1, none, cash)); },
       SaleErrorCode::insufficientPayment},
      {"another account's customer owes this account nothing",
       [&] { awaitTask(customers.collect(user, 100, foreign, cash)); }, SaleErrorCode::insufficientPayment},
      {"lowering below zero", [&] { awaitTask(customers.adjustDebt(user, std::nullopt, c, -500, {})); },
       SaleErrorCode::insufficientPayment},
      {"no change", [&] { awaitTask(customers.adjustDebt(user, std::nullopt, c, 0, {})); },
       SaleErrorCode::insufficientPayment},
  };
  // A refused write changes nothing, so the cases share one customer and each still meets a debt
  // of 300.
  for (const auto& k : cases) EXPECT_EQ(refusal(k.write), k.code) << k.what;
  // Raising by 100 passes the balance test, as an unknown customer owes 0, and so reaches the
  // search for the customer, which gives the other exception.
  EXPECT_THROW(awaitTask(customers.adjustDebt(user, std::nullopt, foreign, 100, {})), CustomerNotFoundError);
  EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) AS v FROM customer_payments")), 0);
  EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) AS v FROM audit_logs")), 0);

  // Exactly the whole debt is the largest amount accepted; 301 was refused above.
  awaitTask(customers.collect(user, 300, c, cash));
  EXPECT_EQ(debtOf(c), 0);
  EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) AS v FROM audit_logs WHERE action = 'customer.payment'")), 1);
  // A credit balance can be raised back to zero, not beyond what it lacks.
  run([&](Tx& tx) { tx.execute(QStringLiteral("UPDATE customers SET opening_debt = -200 WHERE id = ?"), {none}); });
  // The rule looks at the resulting debt, not the size of the change: -200 - 1 is below 0 and
  // refused, while -200 + 200 is 0 and accepted.
  EXPECT_EQ(refusal([&] { awaitTask(customers.adjustDebt(user, std::nullopt, none, -1, {})); }),
            SaleErrorCode::insufficientPayment);
  awaitTask(customers.adjustDebt(user, std::nullopt, none, 200, {}));
  EXPECT_EQ(debtOf(none), 0);
}

TEST_F(CustomerRepositoryTest, ListsFiltersAndTotals) {
  // Two customers tie at 500 and their names differ in letter case, to show the order of ties and
  // of names; a negative opening debt stands for a credit balance.
  const QString a = customer(QStringLiteral("alice"), 500);
  const QString b = customer(QStringLiteral("Bob"), 500, std::nullopt, 1000, QStringLiteral("0612345678"));
  const QString z = customer(QStringLiteral("Zoé"), 9000);
  const QString n = customer(QStringLiteral("Nadia"));
  const QString m = customer(QStringLiteral("Mehdi"), -300);
  // Neither the inactive customer nor the other account's may appear; each owes 700, so a leak
  // would also show in the totals.
  run([](Tx& tx) {
    addCustomer(tx, QStringLiteral("gone"), QStringLiteral("Ancien"), 700);
    tx.execute(QStringLiteral("UPDATE customers SET is_active = 0 WHERE id = 'gone'"));
    addCustomer(tx, QStringLiteral("foreign"), QStringLiteral("Alice ailleurs"), 700, kOtherTenant);
  });
  const auto names = [&](qint64 limit, const QString& query, bool byDebt, CustomerFilter filter) {
    QStringList out;
    for (const CustomerWithDebt& c : valueOf(customers.watchCustomers(kTenant, limit, query, byDebt, filter)))
      out << c.customer.name;
    return out;
  };
  // The list and the total are separate queries that must select the same customers: 500 + 500 +
  // 9000 + 0 - 300 = 9700. In the last case the limit cuts the names to two but leaves the total
  // whole.
  const struct {
    const char* what;
    qint64 limit;
    QString query;
    bool byDebt;
    CustomerFilter filter;
    QStringList names;
    qint64 total;
  } cases[] = {
      {"everyone by name, ignoring case",
       50,
       {},
       false,
       CustomerFilter::all,
       {"alice", "Bob", "Mehdi", "Nadia", "Zoé"},
       9700},
      {"largest debts first, ties by name",
       50,
       {},
       true,
       CustomerFilter::all,
       {"Zoé", "alice", "Bob", "Nadia", "Mehdi"},
       9700},
      {"with a debt", 50, {}, false, CustomerFilter::withDebt, {"alice", "Bob", "Zoé"}, 10000},
      {"no debt, credit balances included", 50, {}, false, CustomerFilter::noDebt, {"Mehdi", "Nadia"}, -300},
      {"with a discount", 50, {}, false, CustomerFilter::withDiscount, {"Bob"}, 500},
      {"a name in other letter case", 50, QStringLiteral("ALI"), false, CustomerFilter::all, {"alice"}, 500},
      {"digits of a phone", 50, QStringLiteral(" 2345 "), false, CustomerFilter::all, {"Bob"}, 500},
      {"spaces are no query",
       50,
       QStringLiteral("   "),
       false,
       CustomerFilter::all,
       {"alice", "Bob", "Mehdi", "Nadia", "Zoé"},
       9700},
      {"the limit", 2, {}, false, CustomerFilter::all, {"alice", "Bob"}, 9700},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(names(k.limit, k.query, k.byDebt, k.filter), k.names) << k.what;
    EXPECT_EQ(valueOf(customers.watchDebtTotal(kTenant, k.filter, k.query)), k.total) << k.what;
  }
  (void)a;
  (void)b;
  (void)z;
  (void)n;
  (void)m;
}

TEST_F(CustomerRepositoryTest, CardCodes) {
  // The code comes from the clock's reading, so a fixed reading gives a known code.
  clock->setMs(1'734'567'890'123);
  const QString first = customer(QStringLiteral("Samira"));
  const QString second = customer(QStringLiteral("Omar"));
  const auto row = [&](const QString& id) { return valueOf(customers.watchCustomer(kTenant, id))->customer; };
  EXPECT_EQ(awaitTask(customers.ensureCardCode(row(first))), "2945678901236");
  EXPECT_EQ(row(first).cardCode, "2945678901236");
  EXPECT_EQ(row(first).updatedAt, QDateTime::fromSecsSinceEpoch(clock->nowSeconds()));  // whole seconds
  // The same reading is taken: the next millisecond's code.
  const QString next = awaitTask(customers.ensureCardCode(row(second)));
  EXPECT_EQ(next, LoyaltyCard::codeAt(1'734'567'890'124));
  // A customer holding one keeps it, whatever the row passed says.
  Customer stale = row(first);
  stale.cardCode.reset();
  EXPECT_EQ(awaitTask(customers.ensureCardCode(stale)), "2945678901236");
  // Another account's code is no obstacle.
  run([](Tx& tx) { addCustomer(tx, QStringLiteral("foreign"), QStringLiteral("Autre"), 0, kOtherTenant); });
  // The same reading is used again, so this customer gets the very code held in the first account:
  // codes are unique within a tenant, not across them.
  clock->setMs(1'734'567'890'123);
  const CustomerWithDebt foreign = *valueOf(customers.watchCustomer(kOtherTenant, QStringLiteral("foreign")));
  EXPECT_EQ(awaitTask(customers.ensureCardCode(foreign.customer)), "2945678901236");

  // Two accounts now hold this code, and the search answers with the one of the tenant asked for.
  const std::optional<Customer> found = awaitTask(customers.findByCard(kTenant, QStringLiteral("  2945678901236 ")));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->id, first);
  run([&](Tx& tx) { tx.execute(QStringLiteral("UPDATE customers SET is_active = 0 WHERE id = ?"), {first}); });
  EXPECT_EQ(awaitTask(customers.findByCard(kTenant, QStringLiteral("2945678901236"))), std::nullopt);
  EXPECT_EQ(awaitTask(customers.findByCard(kTenant, QStringLiteral("  "))), std::nullopt);
}

// Two screens asking at the same instant for two customers' cards: the search and the write of
// each are one transaction, so the second sees the first's code.
TEST_F(CustomerRepositoryTest, CardCodesAskedTogetherDiffer) {
  clock->setMs(1'734'567'890'123);
  const QString first = customer(QStringLiteral("Samira"));
  const QString second = customer(QStringLiteral("Omar"));
  const auto row = [&](const QString& id) { return valueOf(customers.watchCustomer(kTenant, id))->customer; };
  // Both rows are read before either call, so each shows a customer without a code.
  const Customer one = row(first);
  const Customer other = row(second);
  // Both calls are made before either is awaited; awaiting the first in between would merely
  // repeat the one-after-the-other case tested above.
  auto a = customers.ensureCardCode(one);
  auto b = customers.ensureCardCode(other);
  const QString codeA = awaitTask(std::move(a));
  const QString codeB = awaitTask(std::move(b));
  EXPECT_NE(codeA, codeB);
  EXPECT_EQ(row(first).cardCode, codeA);
  EXPECT_EQ(row(second).cardCode, codeB);
}

}  // namespace
