/*
 * Checks the amounts, numbering, storage and live reading of invoices and quotes. The first tests
 * call the static calculations directly, with no database. The others share a fixture holding a
 * database file in a temporary directory and a fake clock, so document numbers and timestamps are
 * predictable. They write through the service, then compare the returned row, the number sequences
 * and the live queries. Money is in whole integer units, quantities are in thousandths and rates
 * in hundredths of a percent, so a quantity of 1500 is one and a half and a rate of 2000 is 20%.
 */
#include "features/pos/data/invoice_service.h"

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

// Builds a line of exactly one unit (1000 thousandths) whose price already includes tax, so the
// amount passed in is also the line's gross amount. That keeps the discount arithmetic in the
// cases readable.
InvoiceLine ttcLine(qint64 ttc, qint64 rate) {
  return InvoiceLine{true, QStringLiteral("L"), std::nullopt, 1000, rate, ttc};
}

// --- The totals of a document ---

TEST(InvoiceTotalsTest, PerRateWithTheDiscountSpread) {
  // In the two-rate case, 2300 off 23000 is 10%, so 11000 becomes 9900 and 12000 becomes 10800;
  // taking out 10% and 20% tax leaves 9000 before tax in both. In the rounding case, 100 over
  // three equal lines gives 33, 33 and 34, and the 34 goes to the 20% rate, hence 966 beside 967
  // and 967. The expected rows are in ascending order of rate, whatever the order of the lines.
  const struct Case {
    const char* what;
    std::vector<InvoiceLine> lines;
    qint64 discount;
    std::vector<RateTotal> perRate;  // {ht, rate, tax, ttc}
  } cases[] = {
      {"one line with tax",
       {InvoiceLine{true, QStringLiteral("Thé"), QStringLiteral("P1"), 1000, 2000, 12000}},
       0,
       {{10000, 2000, 2000, 12000}}},
      {"two rates and a discount",
       {ttcLine(11000, 1000), ttcLine(12000, 2000)},
       2300,
       {{9000, 1000, 900, 9900}, {9000, 2000, 1800, 10800}}},
      {"the rounding of the spread falls on the highest rate",
       {ttcLine(1000, 2000), ttcLine(1000, 700), ttcLine(1000, 1000)},
       100,
       {{904, 700, 63, 967}, {879, 1000, 88, 967}, {805, 2000, 161, 966}}},
      {"a price before tax",
       {InvoiceLine{false, QStringLiteral("Vis"), std::nullopt, 1500, 2000, 999}},
       0,
       {{1499, 2000, 300, 1799}}},
      {"a gross amount rounded half up",
       {InvoiceLine{true, QStringLiteral("Riz"), std::nullopt, 333, 0, 1500}},
       0,
       {{500, 0, 0, 500}}},
      {"lines of one rate, before and with tax, add up",
       {InvoiceLine{false, QStringLiteral("A"), std::nullopt, 1000, 1000, 1000}, ttcLine(2000, 1000)},
       0,
       {{2818, 1000, 282, 3100}}},
      {"a discount beyond the total leaves nothing",
       {ttcLine(1000, 1000), ttcLine(2000, 2000)},
       5000,
       {{0, 1000, 0, 0}, {0, 2000, 0, 0}}},
      {"a negative discount is none", {ttcLine(1200, 2000)}, -300, {{1000, 2000, 200, 1200}}},
      {"lines that cost nothing", {ttcLine(0, 1000), ttcLine(0, 2000)}, 100, {{0, 1000, 0, 0}, {0, 2000, 0, 0}}},
      {"no line", {}, 100, {}},
      {"a document below zero keeps its lines, without discount",
       {InvoiceLine{true, QStringLiteral("Retour"), std::nullopt, -1000, 2000, 1200}},
       500,
       {{-1000, 2000, -200, -1200}}},
  };
  // In the case priced before tax, 1.5 × 999 is 1498.5, rounded up to 1499; its 20% tax is 299.8,
  // rounded to 300, which gives 1799. In the case mixing both kinds of price, 1000 before tax
  // becomes 1100 and joins the 2000 with tax, so 3100 is split into 2818 and 282.
  for (const Case& c : cases) {
    // Puts the case's description into any failure message, since the whole table runs through the
    // same assertions.
    SCOPED_TRACE(c.what);
    const InvoiceTotals t = InvoiceService::totals(c.lines, c.discount);
    EXPECT_EQ(t.perRate, c.perRate);
    // The document totals must equal the sums of the rounded amounts per rate. Computing them
    // separately from unrounded amounts could differ by a unit from the rows shown.
    qint64 ht = 0, tax = 0, ttc = 0;
    for (const RateTotal& r : c.perRate) {
      ht += r.ht;
      tax += r.tax;
      ttc += r.ttc;
    }
    EXPECT_EQ(t.ht(), ht);
    EXPECT_EQ(t.tax(), tax);
    EXPECT_EQ(t.ttc(), ttc);
  }
  // The two-rate example's document totals.
  const InvoiceTotals two = InvoiceService::totals({ttcLine(11000, 1000), ttcLine(12000, 2000)}, 2300);
  EXPECT_EQ(two.ht(), 18000);
  EXPECT_EQ(two.tax(), 2700);
  EXPECT_EQ(two.ttc(), 20700);
}

TEST(InvoiceTotalsTest, AmountsThatDoNotFitAreRefused) {
  // The four inputs fail at different steps: quantity times price, the sum of two lines that fit
  // one by one, the tax on a price before tax, and a rate of -10000, where one plus the rate is
  // zero and no price before tax exists.
  const qint64 big = std::numeric_limits<qint64>::max();
  for (const std::vector<InvoiceLine>& lines : std::vector<std::vector<InvoiceLine>>{
           {InvoiceLine{true, QStringLiteral("X"), std::nullopt, big, 0, big}},
           {ttcLine(big, 0), ttcLine(big, 0)},
           {InvoiceLine{false, QStringLiteral("X"), std::nullopt, 1000, big, big / 1000}},
           {ttcLine(1000, -10000)},
       })
    EXPECT_THROW(InvoiceService::totals(lines, 0), ValueRangeError);
}

// Pins the stored JSON format. An absent or null product, rate or tax flag is accepted and becomes
// no product, a rate of 0 and a price including tax. Name, quantity and unit price have no
// default.
TEST(InvoiceLinesTest, ReadBackAndRefused) {
  Invoice invoice;
  invoice.lines = QStringLiteral(R"([{"productId":"P1","name":"Thé","qty":1500,"unit":999,"rate":2000,"incl":false},)"
                                 R"({"productId":null,"name":"Libre","qty":1000,"unit":500},{"name":"X","qty":1,)"
                                 R"("unit":2,"rate":null,"incl":null}])");
  EXPECT_EQ(InvoiceService::linesOf(invoice),
            (std::vector<InvoiceLine>{InvoiceLine{false, QStringLiteral("Thé"), QStringLiteral("P1"), 1500, 2000, 999},
                                      InvoiceLine{true, QStringLiteral("Libre"), std::nullopt, 1000, 0, 500},
                                      InvoiceLine{true, QStringLiteral("X"), std::nullopt, 1, 0, 2}}));
  // The inputs cover text that is no JSON, a root that is not an array, an element that is not an
  // object, the three required fields missing in turn, and values of the wrong type. The
  // fractional quantity 1.5 is refused too, because quantities are already whole thousandths.
  for (const char* bad :
       {"", "{}", "[3]", R"([{"qty":1,"unit":2}])", R"([{"name":"A","unit":2}])", R"([{"name":"A","qty":1}])",
        R"([{"name":"A","qty":1.5,"unit":2}])", R"([{"name":"A","qty":1,"unit":2,"rate":"20"}])",
        R"([{"name":"A","qty":1,"unit":2,"incl":1}])", R"([{"name":"A","qty":1,"unit":2,"productId":7}])"}) {
    invoice.lines = QString::fromUtf8(bad);
    EXPECT_THROW(InvoiceService::linesOf(invoice), StoredJsonError) << bad;
  }
}

// --- The documents ---

class InvoiceServiceTest : public ::testing::Test {
 public:
  // Runs before every test on a newly made fixture, so no rows or sequence numbers carry over and
  // the first document of a kind is number 1.
  void SetUp() override {
    awaitTask(db->transaction<void>([](Tx& tx) {
      seed(tx);
      addCustomer(tx, QStringLiteral("c1"), QStringLiteral("Samira"));
    }));
  }

  // A completed sale of two lines (the second with a line discount of 300) and a ticket
  // discount of 500.
  QString sale(const QString& id, const AuthUser& as, std::function<void(SalesCompanion&)> tweak = {}) {
    // The time is read once, so the creation and update times of the row agree.
    const QDateTime at = clock->now();
    awaitTask(db->transaction<void>([=](Tx& tx) {
      // The tenant and store come from the user passed in, which is how a test makes a sale
      // belonging to another account. The amounts fit together: 2400 + 2500 is the subtotal of
      // 4900, and less the ticket discount of 500 it is 4400.
      SalesCompanion row = SalesCompanion::insert(id, at, at, as.tenantId, as.storeId, kDepot, QStringLiteral("TK-1"),
                                                  4400, 4400, as.id);
      row.subtotal = 4900;
      row.discount = 500;
      row.customerId = std::optional<QString>(QStringLiteral("c1"));
      row.customerPhone = std::optional<QString>(QStringLiteral("0612345678"));
      // Runs after the defaults are set and before the insert, so a test can override any column,
      // such as the status.
      if (tweak) tweak(row);
      tx.insert<SalesTable>(row);
      SaleLinesCompanion first =
          SaleLinesCompanion::insert(id + QStringLiteral("-1"), id, 1, QStringLiteral("Thé vert"), 2000, 1200, 2400);
      first.productId = std::optional<QString>(QStringLiteral("P1"));
      first.taxRateBp = 2000;
      // Line ids are built from the sale's id, so two sales in one test do not collide.
      tx.insert<SaleLinesTable>(first);
      SaleLinesCompanion second =
          SaleLinesCompanion::insert(id + QStringLiteral("-2"), id, 2, QStringLiteral("Vis"), 1000, 2800, 2500);
      second.taxRateBp = 1000;
      // This line's 2800 is before tax and its total of 2500 is 2800 less the 300 discount. It has
      // no product id, so it also covers items typed in by hand.
      second.priceIncludesTax = false;
      second.discount = 300;
      tx.insert<SaleLinesTable>(second);
    }));
    // Returning the id lets a test create the sale inside the argument list of the call that
    // invoices it.
    return id;
  }
  // Reads the highest number handed out for one kind of document. MAX over no rows still yields
  // one row holding NULL, and the tests expect that to read as 0, meaning no number was ever used.
  qint64 sequence(const QString& kind) {
    return awaitTask(db->run<qint64>([kind](Db& d) {
      const std::optional<SqlRow> row = d.selectOne(
          QStringLiteral("SELECT MAX(last_number) AS n FROM document_sequences WHERE doc_type = ?"), {kind});
      return row ? row->integerOr(QStringLiteral("n")) : 0;
    }));
  }
  // Turns a refusal into a comparable code. No exception gives no code, so the comparison in the
  // test fails; an exception of another type passes through and fails the test as well.
  std::optional<SaleErrorCode> refusal(const std::function<void()>& f) {
    try {
      f();
    } catch (const SaleException& e) {
      return e.code();
    }
    return std::nullopt;
  }
  template <class T>
  T valueOf(std::unique_ptr<LiveQuery<T>>& query) {
    // Live queries deliver through the event loop, so it has to run before there is a value. The
    // check on loaded matters because the fallback on the next line would make a query that never
    // answered look like an empty result.
    EXPECT_TRUE(processEventsUntil([&] { return query->loaded(); }));
    return query->value().value_or(T{});
  }

  // Declaration order counts: the database opens inside this directory, and the service takes the
  // database and the clock. Members are destroyed in reverse, so the directory is removed after
  // the fixture has released the others.
  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  std::shared_ptr<FakeClock> clock =
      std::make_shared<FakeClock>(QDateTime(QDate(2025, 6, 15), QTime(10, 15, 30)).toMSecsSinceEpoch());
  InvoiceService service{db, std::make_shared<StockService>(db, clock), clock};
  // Belongs to the same store that the watches of all documents are opened on.
  AuthUser user = userIn(kStore);
};

TEST_F(InvoiceServiceTest, AnInvoiceOfASaleOnceOnly) {
  // The customer's details are given with spaces around them, and one is only spaces. The text
  // must be stored trimmed, and the blank one as no value rather than as an empty string.
  const QString saleId = sale(QStringLiteral("sale-1"), user);
  const Invoice invoice =
      awaitTask(service.invoiceSale(user, QStringLiteral("  12 rue Talaa, Fès "), QStringLiteral("   "),
                                    QStringLiteral(" Samira B. "), std::nullopt, saleId));
  EXPECT_EQ(invoice.kind, "invoice");
  EXPECT_EQ(invoice.number, "FA-2025-000001");
  EXPECT_EQ(invoice.saleId, saleId);
  EXPECT_EQ(invoice.tenantId, kTenant);
  EXPECT_EQ(invoice.storeId, kStore);
  EXPECT_EQ(invoice.userId, user.id);
  EXPECT_EQ(invoice.customerId, "c1");
  EXPECT_EQ(invoice.customerName, "Samira B.");
  EXPECT_EQ(invoice.customerAddress, "12 rue Talaa, Fès");
  EXPECT_EQ(invoice.customerIce, std::nullopt);
  EXPECT_EQ(invoice.customerPhone, "0612345678");  // the sale's, none being given
  EXPECT_EQ(invoice.status, "open");
  EXPECT_EQ(invoice.note, std::nullopt);
  EXPECT_EQ(invoice.createdAt, clock->now());
  // The ticket discount and the line discounts, the lines at their own prices.
  EXPECT_EQ(invoice.discount, 800);
  EXPECT_EQ(invoice.lines,
            QStringLiteral(R"([{"productId":"P1","name":"Thé vert","qty":2000,"unit":1200,"rate":2000,"incl":true},)"
                           R"({"productId":null,"name":"Vis","qty":1000,"unit":2800,"rate":1000,"incl":false}])"));
  // The stored totals must be what the stored lines and discount give when read back, so a
  // document can be recomputed from its own row. The second line's 2800 plus 10% is 3080, so the
  // total is 2400 + 3080 - 800 = 4680.
  const InvoiceTotals t = InvoiceService::totals(InvoiceService::linesOf(invoice), 800);
  EXPECT_EQ(invoice.totalTtc, t.ttc());
  EXPECT_EQ(invoice.totalHt, t.ht());
  EXPECT_EQ(invoice.totalTax, t.tax());
  EXPECT_EQ(invoice.totalTtc, 2400 + 3080 - 800);

  // Asked again (another screen, a second tap): the same row, no new number.
  clock->advanceMs(60'000);
  // The name, phone and other details differ from the first call and the clock has moved on.
  // Equality with the whole first row therefore proves that nothing was rewritten, the timestamps
  // included.
  const Invoice again = awaitTask(service.invoiceSale(user, std::nullopt, QStringLiteral("ICE 0015"),
                                                      QStringLiteral("Autre"), QStringLiteral("0700000000"), saleId));
  EXPECT_EQ(again, invoice);
  EXPECT_EQ(sequence(QStringLiteral("invoice")), 1);
  EXPECT_EQ(awaitTask(service.forSale(user, saleId)), invoice);

  // A phone given wins over the sale's.
  const Invoice other =
      awaitTask(service.invoiceSale(user, std::nullopt, QStringLiteral(" ICE 0015 "), QStringLiteral("Karim"),
                                    QStringLiteral(" 0700000000 "), sale(QStringLiteral("sale-2"), user)));
  EXPECT_EQ(other.number, "FA-2025-000002");
  EXPECT_EQ(other.customerPhone, "0700000000");
  EXPECT_EQ(other.customerIce, "ICE 0015");
}

// Covers the two kinds of refusal: a sale that exists but is cancelled gives a code, while another
// tenant's sale and an unknown id give the same not-found error.
TEST_F(InvoiceServiceTest, NoInvoiceForACancelledSaleOrAnotherAccountsSale) {
  const QString cancelled =
      sale(QStringLiteral("sale-c"), user, [](SalesCompanion& s) { s.status = QStringLiteral("cancelled"); });
  EXPECT_EQ(
      refusal([&] {
        awaitTask(service.invoiceSale(user, std::nullopt, std::nullopt, QStringLiteral("X"), std::nullopt, cancelled));
      }),
      SaleErrorCode::notCompleted);
  const QString foreign = sale(QStringLiteral("sale-f"), userIn(kForeignStore, kOtherTenant));
  EXPECT_THROW(
      awaitTask(service.invoiceSale(user, std::nullopt, std::nullopt, QStringLiteral("X"), std::nullopt, foreign)),
      SaleNotFoundError);
  EXPECT_THROW(awaitTask(service.invoiceSale(user, std::nullopt, std::nullopt, QStringLiteral("X"), std::nullopt,
                                             QStringLiteral("nowhere"))),
               SaleNotFoundError);
  // A refused request must not use up a number, or the sequence of invoices would have a gap.
  EXPECT_EQ(sequence(QStringLiteral("invoice")), 0);
  EXPECT_EQ(awaitTask(service.forSale(user, cancelled)), std::nullopt);
}

// The tea comes to 2 × 2500 = 5000 with tax, and the free item to 1000 plus 10%, so 1100. The
// discount is the tea's own 500 plus 1000 on the cart, so the total is 6100 - 1500 = 4600.
TEST_F(InvoiceServiceTest, AQuoteOfTheCart) {
  CartLine tea;
  tea.key = QStringLiteral("k1");
  tea.productId = QStringLiteral("P1");
  tea.name = QStringLiteral("Thé vert");
  tea.qtyMilli = 2000;
  tea.unitPrice = 2500;
  tea.taxRateBp = 2000;
  tea.discountValue = 500;
  CartLine free;
  free.key = QStringLiteral("k2");
  free.name = QStringLiteral("Article libre");
  free.qtyMilli = 1000;
  free.unitPrice = 1000;
  free.priceIncludesTax = false;
  free.taxRateBp = 1000;
  const Invoice quote = awaitTask(service.saveQuote(user, {tea, free}, QStringLiteral("c1"), QStringLiteral(" Samira "),
                                                    QStringLiteral(" "), 1000, QStringLiteral("  valable 15 jours ")));
  EXPECT_EQ(quote.kind, "quote");
  EXPECT_EQ(quote.number, "DV-2025-000001");
  EXPECT_EQ(quote.saleId, std::nullopt);
  EXPECT_EQ(quote.customerId, "c1");
  EXPECT_EQ(quote.customerName, "Samira");
  EXPECT_EQ(quote.customerPhone, std::nullopt);
  EXPECT_EQ(quote.note, "valable 15 jours");
  EXPECT_EQ(quote.discount, 1500);
  EXPECT_EQ(quote.lines,
            QStringLiteral(R"([{"productId":"P1","name":"Thé vert","qty":2000,"unit":2500,"rate":2000,"incl":true},)"
                           R"({"productId":null,"name":"Article libre","qty":1000,"unit":1000,"rate":1000,)"
                           R"("incl":false}])"));
  EXPECT_EQ(quote.totalTtc, 5000 + 1100 - 1500);

  EXPECT_EQ(
      refusal([&] { awaitTask(service.saveQuote(user, {}, std::nullopt, QString(), std::nullopt, 0, std::nullopt)); }),
      SaleErrorCode::emptyCart);
  // Quotes and invoices each count on their own.
  EXPECT_EQ(sequence(QStringLiteral("quote")), 1);
  // Still 0 although a quote was saved.
  EXPECT_EQ(sequence(QStringLiteral("invoice")), 0);
}

TEST_F(InvoiceServiceTest, StatusesAndWatches) {
  CartLine line;
  line.key = QStringLiteral("k");
  line.name = QStringLiteral("Café");
  line.qtyMilli = 1000;
  line.unitPrice = 1500;
  // Both watches are opened before anything is written, so the test sees them follow later writes
  // and not just read existing rows.
  auto quotes = service.watchAll(kStore, QStringLiteral("quote"));
  auto invoices = service.watchAll(kStore, QStringLiteral("invoice"));
  EXPECT_TRUE(valueOf(quotes).empty());
  const Invoice q1 = awaitTask(service.saveQuote(user, {line}, std::nullopt, QString(), std::nullopt, 0, std::nullopt));
  // Separates the creation times, so that newest first is a definite order for the two quotes.
  clock->advanceMs(5000);
  const Invoice q2 = awaitTask(service.saveQuote(user, {line}, std::nullopt, QString(), std::nullopt, 0, std::nullopt));
  const Invoice foreign = awaitTask(service.saveQuote(userIn(kForeignStore, kOtherTenant), {line}, std::nullopt,
                                                      QString(), std::nullopt, 0, std::nullopt));
  // The other account's quote is already saved by now, so a count of 2 also shows that the watch
  // is limited to its store.
  EXPECT_TRUE(processEventsUntil([&] { return quotes->value()->size() == 2; }));
  EXPECT_EQ(quotes->value()->at(0).id, q2.id);
  EXPECT_EQ(quotes->value()->at(1).id, q1.id);
  EXPECT_TRUE(valueOf(invoices).empty());

  auto one = service.watchOne(user, q1.id);
  // This query's value is an optional inside an optional: the outer one says whether the query has
  // answered, the inner one whether the document was found.
  EXPECT_EQ(valueOf(one), q1);
  clock->advanceMs(60'000);
  for (const char* status : {"converted", "cancelled"}) {
    awaitTask(service.setStatus(user, q1.id, QString::fromLatin1(status)));
    // The write finishing does not mean the query has read again, so the new status is waited for.
    // The clock moved a minute beforehand, which lets the next checks tell the update time from
    // the unchanged creation time.
    EXPECT_TRUE(processEventsUntil([&] { return (*one->value())->status == QString::fromLatin1(status); }));
    EXPECT_EQ((*one->value())->updatedAt, QDateTime::fromSecsSinceEpoch(clock->nowSeconds()));
    EXPECT_EQ((*one->value())->createdAt, q1.createdAt);
  }

  // Another account's document is neither changed nor seen by id.
  awaitTask(service.setStatus(user, foreign.id, QStringLiteral("cancelled")));
  // Only the owner's watch can show that the status is still open, since the first user's watch on
  // the same id finds no document.
  auto theirs = service.watchOne(userIn(kForeignStore, kOtherTenant), foreign.id);
  EXPECT_EQ(valueOf(theirs)->status, "open");
  auto mine = service.watchOne(user, foreign.id);
  EXPECT_EQ(valueOf(mine), std::nullopt);
}

}  // namespace
