/*
 * Checks the refund sheet at two levels. The free functions are run over tables of hand-built
 * sales, with no database. The fixture then seeds a temporary database with one discounted, partly
 * credited and partly refunded sale, and drives a real sheet through a service container as the
 * user would. Reads arrive through the event loop, so tests wait for loaded() before looking at
 * rows, and they await confirming() directly to see its result. The last test builds on its own
 * writes, so the order of its steps matters.
 */
#include "features/pos/application/refund/refund_sheet_state.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include "core/money/qty.h"
#include "core/time/clock.h"
#include "features/pos/application/sale_providers.h"
#include "features/pos/data/sale_service.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/sales_world.h"
#include "tests/support/event_loop.h"

using namespace SalesWorld;

namespace {

// Quantities are in thousandths and prices in centimes. The line total follows from them: 3000 at
// 3333 is 9999, and a discount of 999 brings it to 9000.
SaleLine lineOf(const char* id, qint64 qty, qint64 unit, qint64 discount = 0) {
  SaleLine l;
  l.id = QString::fromLatin1(id);
  l.name = QStringLiteral("Ligne ") + l.id;
  l.qtyMilli = qty;
  l.unitPrice = unit;
  l.discount = discount;
  l.lineTotal = Qty::value(qty, unit) - discount;
  return l;
}

// The name is derived from the method id, so a test can tell that the debt option took its name
// from the payment.
SalePayment paymentOf(const char* kind, const char* methodId, qint64 amount) {
  SalePayment p;
  p.kind = QString::fromLatin1(kind);
  p.methodId = QString::fromLatin1(methodId);
  p.methodName = QStringLiteral("Moyen ") + p.methodId;
  p.amount = amount;
  return p;
}

// Customer and payments stay unset; tests about the ways back add them. Subtotal and total are
// passed in and not summed from the lines, so a case may list only the lines it needs.
SaleView saleOf(qint64 subtotal, qint64 total, std::vector<SaleLine> lines) {
  SaleView v;
  v.sale.id = QStringLiteral("sale");
  v.sale.tenantId = kTenant;
  v.sale.createdAt = seededAt();
  v.sale.subtotal = subtotal;
  v.sale.total = total;
  v.lines = std::move(lines);
  return v;
}

TEST(RefundSheetTest, TheAmountSpreadsTheTicketDiscountAndSharesDiscountedLines) {
  // The first case has 2000 chosen, and 2000 × 9000 / 10000 gives 1800. In the line discount case
  // one piece of three takes a third of the 9000 line total, 3000, where the unit price would have
  // given 3333.
  const struct {
    const char* what;
    SaleView view;
    QMap<QString, qint64> refunded;
    QMap<QString, qint64> quantities;
    qint64 amount;
  } cases[] = {
      {"100.00 sold for 90.00, a 20.00 line back",
       saleOf(10000, 9000, {lineOf("a", 1000, 2000), lineOf("b", 1000, 8000)}),
       {},
       {{"a", 1000}, {"b", 0}},
       1800},
      {"no ticket discount", saleOf(10000, 10000, {lineOf("a", 2000, 5000)}), {}, {{"a", 1000}}, 5000},
      {"a line discount refunds its share of the line total",
       saleOf(9000, 9000, {lineOf("a", 3000, 3333, 999)}),
       {},
       {{"a", 1000}},
       3000},
      {"a weighed line", saleOf(1500, 1500, {lineOf("a", 750, 2000)}), {}, {{"a", 750}}, 1500},
      {"nothing chosen", saleOf(10000, 9000, {lineOf("a", 1000, 2000)}), {}, {}, 0},
      {"a subtotal of 0 spreads nothing", saleOf(0, 0, {lineOf("a", 1000, 0)}), {}, {{"a", 1000}}, 0},
      // After one third was refunded, the second third pays what the engine records: the
      // cumulative share less what the first took (3333 + 3334 = 6667 of 10000).
      {"a second refund", saleOf(10000, 10000, {lineOf("a", 3000, 3333, -1)}), {{"a", 1000}}, {{"a", 1000}}, 3334},
  };
  // The description is printed on failure, since the loop would not otherwise show which case
  // broke.
  for (const auto& c : cases) EXPECT_EQ(refundAmountOf(c.view, c.refunded, c.quantities), c.amount) << c.what;
}

TEST(RefundSheetTest, StepsAreOneUnitWithinWhatIsLeft) {
  // The rows cover a free step, both bounds, and remainders smaller than a step: from 2000 with
  // 2500 left, a step of 1000 lands on 2500 and not on 3000.
  const struct {
    qint64 current, step, left, next;
  } cases[] = {{0, 1000, 3000, 1000}, {3000, 1000, 3000, 3000}, {0, -1000, 3000, 0},
               {0, 1000, 750, 750},   {750, -1000, 750, 0},     {2000, 1000, 2500, 2500}};
  for (const auto& c : cases)
    EXPECT_EQ(steppedQuantity(c.current, c.step, c.left), c.next) << c.current << " " << c.step << " " << c.left;
  // One refunded piece of three leaves 2000; with an empty map the whole 3000 is left.
  EXPECT_EQ(refundLeftOf(lineOf("a", 3000, 100), {{"a", 1000}}), 2000);
  EXPECT_EQ(refundLeftOf(lineOf("a", 3000, 100), {}), 3000);
}

TEST(RefundSheetTest, TheDefaultWayBackIsTheDebtThenCashThenTheFirstMethod) {
  // Card stands before cash on purpose: choosing cash then proves that the kind was matched and
  // not merely the first entry taken.
  const std::vector<PaymentMethod> shop{method("card", "Carte", "card"), method("cash", "Espèces", "cash")};
  const std::vector<PaymentMethod> noCash{method("card", "Carte", "card"), method("chq", "Chèque", "cheque")};
  SaleView credit = saleOf(1000, 1000, {});
  credit.sale.customerId = QStringLiteral("c1");
  // The credit payment comes second, so the search has to look past the first payment to find it.
  credit.payments = {paymentOf("cash", "cash", 400), paymentOf("credit", "m-credit", 600)};
  SaleView anonymousCredit = credit;
  // The payments are the same as in the sale above, so only the missing customer can make the debt
  // option disappear.
  anonymousCredit.sale.customerId.reset();
  SaleView paid = saleOf(1000, 1000, {});
  paid.sale.customerId = QStringLiteral("c1");
  paid.payments = {paymentOf("cash", "cash", 1000)};
  const struct {
    const char* what;
    // The references point at the locals above. The empty list in the last case is a temporary,
    // which brace initialisation keeps alive as long as the array.
    const SaleView& view;
    const std::vector<PaymentMethod>& methods;
    std::vector<QString> ways;
    std::optional<QString> chosen;
  } cases[] = {
      {"credit with a customer", credit, shop, {"m-credit", "card", "cash"}, QStringLiteral("m-credit")},
      {"credit without a customer", anonymousCredit, shop, {"card", "cash"}, QStringLiteral("cash")},
      {"no credit", paid, shop, {"card", "cash"}, QStringLiteral("cash")},
      {"no cash method", paid, noCash, {"card", "chq"}, QStringLiteral("card")},
      {"nothing offered", paid, {}, {}, std::nullopt},
  };
  for (const auto& c : cases) {
    const std::vector<PaymentMethod> ways = refundWaysOf(c.view, c.methods);
    std::vector<QString> ids;
    for (const PaymentMethod& m : ways) ids.push_back(m.id);
    EXPECT_EQ(ids, c.ways) << c.what;
    const std::optional<PaymentMethod> chosen = defaultRefundWay(c.view, ways);
    // Wrapping the id in an optional lets the case with nothing offered be compared with nullopt
    // like the others.
    EXPECT_EQ(chosen ? std::optional<QString>(chosen->id) : std::nullopt, c.chosen) << c.what;
  }
  // The shop list has no method with this id, so these fields can only come from the payment and
  // the sale.
  const PaymentMethod debt = refundWaysOf(credit, shop).front();
  EXPECT_EQ(debt.kind, "credit");
  EXPECT_EQ(debt.name, "Moyen m-credit");
  EXPECT_TRUE(debt.isActive);
  EXPECT_EQ(debt.createdAt, credit.sale.createdAt);
}

// A recorded sale: two 3-piece lines at 10.00 and a 20.00 line for a customer, 100.00 sold
// for 90.00, paid 40.00 cash and 50.00 on credit; one piece of the first line was refunded.
class RefundSheetStateTest : public ::testing::Test {
 protected:
  RefundSheetStateTest() {
    // One transaction writes the whole scene, so the sheet starts from a complete sale.
    awaitTask(db->transaction<void>([](Tx& tx) {
      seed(tx);
      addCustomer(tx, QStringLiteral("c1"), QStringLiteral("Nadia"));
      int order = 0;
      for (const auto& [id, name, kind] : {std::tuple{"card", "Carte", "card"}, {"cash", "Espèces", "cash"}}) {
        PaymentMethodsCompanion m =
            PaymentMethodsCompanion::insert(QString::fromLatin1(id), seededAt(), seededAt(), kTenant,
                                            QString::fromUtf8(name), QString::fromLatin1(kind));
        // Card gets 0 and cash 1, the order in which the tests expect them after the debt.
        m.sortOrder = order++;
        tx.insert<PaymentMethodsTable>(m);
      }
      SalesCompanion sale =
          SalesCompanion::insert(QStringLiteral("sale"), seededAt(), seededAt(), kTenant, kStore, kDepot,
                                 QStringLiteral("TK-2025-000001"), 9000, 9000, QStringLiteral("u-s1"));
      // The figures have to agree: the lines add up to 3000 + 3000 + 4000 = 10000, the discount of
      // 1000 leaves 9000, and the payments of 4000 and 5000 cover it.
      sale.subtotal = 10000;
      sale.discount = 1000;
      sale.customerId = std::optional<QString>(QStringLiteral("c1"));
      tx.insert<SalesTable>(sale);
      tx.insert<SaleLinesTable>(SaleLinesCompanion::insert(QStringLiteral("l1"), QStringLiteral("sale"), 1,
                                                           QStringLiteral("Thé"), 3000, 1000, 3000));
      tx.insert<SaleLinesTable>(SaleLinesCompanion::insert(QStringLiteral("l2"), QStringLiteral("sale"), 2,
                                                           QStringLiteral("Sucre"), 3000, 1000, 3000));
      tx.insert<SaleLinesTable>(SaleLinesCompanion::insert(QStringLiteral("l3"), QStringLiteral("sale"), 3,
                                                           QStringLiteral("Huile"), 1000, 4000, 4000));
      tx.insert<SalePaymentsTable>(SalePaymentsCompanion::insert(QStringLiteral("p1"), QStringLiteral("sale"),
                                                                 QStringLiteral("cash"), QStringLiteral("Espèces"),
                                                                 QStringLiteral("cash"), 4000));
      tx.insert<SalePaymentsTable>(SalePaymentsCompanion::insert(QStringLiteral("p2"), QStringLiteral("sale"),
                                                                 QStringLiteral("m-credit"), QStringLiteral("Crédit"),
                                                                 QStringLiteral("credit"), 5000));
      // The refund total of 900 is its line amount of 1000 after the ticket discount: 1000 × 9000
      // / 10000.
      tx.insert<SaleRefundsTable>(SaleRefundsCompanion::insert(
          QStringLiteral("r1"), seededAt(), seededAt(), kTenant, kStore, QStringLiteral("sale"),
          QStringLiteral("RB-2025-000001"), 900, QStringLiteral("cash"), QStringLiteral("Espèces"),
          QStringLiteral("cash"), QStringLiteral("u-s1")));
      tx.insert<SaleRefundLinesTable>(SaleRefundLinesCompanion::insert(QStringLiteral("rl1"), QStringLiteral("r1"),
                                                                       QStringLiteral("l1"), 1000, 1000));
    }));
    // Overrides and session come before attach(), which reads the methods provider, and before
    // setSaleId(), which looks up the signed-in user at once and would get an empty query without
    // one.
    c.override(appDatabaseProvider, db);
    c.override(clockProvider,
               std::static_pointer_cast<Clock>(std::make_shared<FakeClock>(seededAt().addDays(1).toMSecsSinceEpoch())));
    c.override(authControllerProvider, auth);
    auth->setSession(AuthSession{userIn(kStore)});
    sheet.attach(c);
    sheet.setSaleId(QStringLiteral("sale"));
    // The payment methods come from a query of their own and may arrive after the sale, so both
    // are waited for. Three ways means the debt, card and cash.
    EXPECT_TRUE(processEventsUntil([&] { return sheet.loaded() && sheet.ways().size() == 3; }));
  }

  // Reads one key from each row as text, so flags compare as "true" and "false".
  QStringList column(const QVariantList& rows, const char* key) const {
    QStringList out;
    for (const QVariant& r : rows) out << r.toMap().value(QString::fromLatin1(key)).toString();
    return out;
  }

  // Members are destroyed in reverse order: the sheet goes first, then the container and the
  // database, and the directory holding the file last.
  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  std::shared_ptr<AuthController> auth = std::make_shared<AuthController>(0);
  ServiceContainer c;
  RefundSheetState sheet;
};

TEST_F(RefundSheetStateTest, OffersTheDebtFirstAndChoosesIt) {
  // The first label is the translated debt text and not the stored method name, which is "Crédit".
  EXPECT_EQ(column(sheet.ways(), "label"), (QStringList{"Déduire de la dette", "Carte", "Espèces"}));
  EXPECT_EQ(column(sheet.ways(), "selected"), (QStringList{"true", "false", "false"}));
  sheet.chooseWay(QStringLiteral("cash"));
  EXPECT_EQ(column(sheet.ways(), "selected"), (QStringList{"false", "false", "true"}));
}

TEST_F(RefundSheetStateTest, StepsStopAtWhatEarlierRefundsLeft) {
  // Three pieces were sold and one was refunded, so the row starts at 2.
  EXPECT_EQ(column(sheet.lines(), "left")[0], "2 × 10,00\u00A0DH");
  EXPECT_FALSE(sheet.canConfirm());
  // Only two of the four steps fit; the last two must leave the quantity at 2000.
  for (int i = 0; i < 4; ++i) sheet.step(QStringLiteral("l1"), 1000);
  EXPECT_EQ(sheet.chosen(QStringLiteral("l1")), 2000);
  EXPECT_EQ(column(sheet.lines(), "canMore")[0], "false");
  EXPECT_EQ(column(sheet.lines(), "canLess")[0], "true");
  EXPECT_TRUE(sheet.canConfirm());
  // Three steps down from 2000: the third finds 0 and must not go below it.
  sheet.step(QStringLiteral("l1"), -1000);
  sheet.step(QStringLiteral("l1"), -1000);
  sheet.step(QStringLiteral("l1"), -1000);
  EXPECT_EQ(sheet.chosen(QStringLiteral("l1")), 0);
  EXPECT_FALSE(sheet.canConfirm());
  // The amount checked below comes from 2000 for the first line, 3000 for the second and 4000 for
  // the third, 9000 before the ticket discount.
  sheet.refundAll();
  EXPECT_EQ(sheet.chosen(QStringLiteral("l1")), 2000);
  EXPECT_EQ(sheet.chosen(QStringLiteral("l2")), 3000);
  EXPECT_EQ(sheet.chosen(QStringLiteral("l3")), 1000);
  // 9000 of the 10000 gross: what is left of the 90.00.
  EXPECT_EQ(sheet.amount(), 8100);
}

TEST_F(RefundSheetStateTest, ConfirmRecordsTheRefundOrTellsWhyNot) {
  QStringList done;
  QObject::connect(&sheet, &RefundSheetState::done, [&](const QString& t) { done << t; });
  // More than the open credit (50.00) taken off the debt.
  sheet.refundAll();
  // The sheet asks for 8100 against 5000 of credit, so the refund is refused and the sheet must
  // stay open with a message.
  awaitTask(sheet.confirming());
  EXPECT_EQ(sheet.error(), "Le montant dépasse le crédit restant de cette vente. Rendez le reste en espèces.");
  EXPECT_TRUE(done.isEmpty());
  // A failure has to release the sheet, or the second attempt below would return at once.
  EXPECT_FALSE(sheet.busy());
  // The choices stay; the oil line alone fits (36.00).
  for (const char* line : {"l1", "l2"})
    for (int i = 0; i < 3; ++i) sheet.step(QString::fromLatin1(line), -1000);
  // The remaining line is 4000, and 4000 × 9000 / 10000 is 3600, below the 5000 of credit.
  EXPECT_EQ(sheet.confirmLabel(), "Rembourser 36,00\u00A0DH");
  awaitTask(sheet.confirming());
  EXPECT_EQ(done, QStringList{"Remboursement enregistré"});
  EXPECT_TRUE(sheet.error().isEmpty());
  // Reads the table itself and not just the signal. The seeded refund was in cash, so the filter
  // leaves only the new one.
  const std::vector<SaleRefund> refunds = awaitTask(db->run<std::vector<SaleRefund>>(
      [](Db& d) { return d.selectAll<SaleRefundsTable>(QStringLiteral("WHERE kind = 'credit'")); }));
  // Stops the test here on a mismatch, because the next line reads the first element.
  ASSERT_EQ(refunds.size(), 1u);
  EXPECT_EQ(refunds[0].total, 3600);

  // The rest goes back in cash on the sheet opened again; then nothing is left.
  RefundSheetState again;
  // A new state is needed: the refunded quantities are read once when a sale is followed, and the
  // first sheet still holds those from before its refund.
  again.attach(c);
  again.setSaleId(QStringLiteral("sale"));
  ASSERT_TRUE(processEventsUntil([&] { return again.loaded(); }));
  EXPECT_EQ(column(again.lines(), "id"), (QStringList{"l1", "l2"}));
  // Cash has to be picked, since the debt is still the default and only 1400 of its 5000 is left.
  again.chooseWay(QStringLiteral("cash"));
  again.refundAll();
  // Two and three pieces at 1000 are 5000, or 4500 after the discount. With 900 and 3600 already
  // paid back, this completes the 9000 of the sale.
  EXPECT_EQ(again.amount(), 4500);
  awaitTask(again.confirming());
  EXPECT_TRUE(again.error().isEmpty());
  RefundSheetState done_;
  done_.attach(c);
  done_.setSaleId(QStringLiteral("sale"));
  ASSERT_TRUE(processEventsUntil([&] { return done_.loaded(); }));
  EXPECT_TRUE(done_.allRefunded());
  EXPECT_FALSE(done_.canRefundAll());
  EXPECT_TRUE(done_.lines().isEmpty());
  // No way back is listed although the shop still has methods, because nothing is left to refund.
  EXPECT_TRUE(done_.ways().isEmpty());
  EXPECT_FALSE(done_.canConfirm());
}

}  // namespace
