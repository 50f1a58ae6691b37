/*
 * Checks how the money of a shop's day is reported and closed, against a real SQLite file and a
 * fake clock. The fixture writes sales, refunds, collections, supplier payments and expenses
 * straight into the tables, then reads them back through the service's watch queries, so no other
 * service code shapes the input. The queries are asynchronous: a test pumps the event loop until
 * one has loaded or shows the awaited value. Closings go through the service itself and are
 * compared with the open period before and after. The last tests need no database: they parse the
 * payment list stored on a closing.
 */
#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include <functional>

#include "core/db/tables/core_tables.h"
#include "features/pos/data/sale_service.h"
#include "features/stock/data/stock_service.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/sales_world.h"
#include "tests/support/event_loop.h"

using namespace SalesWorld;

namespace {

// The result is in the machine's local time zone, so the day bounds built from it are local
// midnights, not UTC ones.
QDateTime local(int y, int m, int d, int h, int min = 0, int s = 0) {
  return QDateTime(QDate(y, m, d), QTime(h, min, s));
}

// Sunday 15 June 2025, 10:15:30.250 in Paris.
const QDateTime kNow = local(2025, 6, 15, 10, 15, 30).addMSecs(250);
// The two midnights bound a half-open day: a row at kToday counts, a row at kTomorrow does not.
const QDateTime kToday = local(2025, 6, 15, 0);
const QDateTime kTomorrow = local(2025, 6, 16, 0);

// The kind is the raw text written to the table, not the enum, so a test can also store a kind
// that PaymentKind lacks. For a sale the amount is what the customer handed over, before change.
struct Pay {
  QString name;
  QString kind;
  qint64 amount;
};

const QString kCash = QStringLiteral("Espèces");
const QString kCard = QStringLiteral("Carte bancaire");

// The amount is signed: a method that paid out more than it took in has a negative entry.
DayReportPayment entry(qint64 amount, PaymentKind kind, const QString& name) {
  return DayReportPayment{amount, kind, name};
}

// A small shop that writes the rows of a day straight into the tables.
class DayReportTest : public ::testing::Test {
 public:
  // The ids c1 and f1 are fixed because collection() and supplierPayment() refer to them in the
  // rows they write.
  void SetUp() override {
    run([](Tx& tx) {
      seed(tx);
      addCustomer(tx, QStringLiteral("c1"), QStringLiteral("Samira"));
      tx.insert<SuppliersTable>(
          SuppliersCompanion::insert(QStringLiteral("f1"), seededAt(), seededAt(), kTenant, QStringLiteral("Atlas")));
    });
  }

  // Waits until the transaction has ended, so rows written by one helper are stored before the
  // next helper or query starts.
  void run(std::function<void(Tx&)> body) { awaitTask(db->transaction<void>(std::move(body))); }
  // One counter serves every prefix and never restarts within a test, so ids stay unique even
  // after the tables have been emptied. The first id a test draws ends in 1.
  QString nextId(const char* prefix) { return QString::fromLatin1(prefix) + QString::number(++ids); }

  // A completed sale worth `total`, paid as given (tendered amounts, change kept on the sale).
  QString sale(const QDateTime& at, qint64 total, std::vector<Pay> pays,
               std::function<void(SalesCompanion&)> tweak = {}, const QString& store = kStore) {
    const QString id = nextId("sale-");
    qint64 paid = 0;
    for (const Pay& p : pays) paid += p.amount;
    // The user id is copied into the closure by name; the other locals and arguments are copied by
    // the default capture, so the body holds its own values when the transaction runs it.
    run([=, userId = user.id](Tx& tx) {
      SalesCompanion row =
          SalesCompanion::insert(id, at, at, kTenant, store, kDepot, QStringLiteral("TK-") + id, total, paid, userId);
      row.subtotal = total;
      // With 10000 tendered for a total of 8500 the change is 1500. Paying exactly or too little
      // gives 0, never a negative change.
      row.changeGiven = paid > total ? paid - total : 0;
      // The tweak runs after the defaults, so it can override the subtotal, the status or anything
      // else before the row is inserted.
      if (tweak) tweak(row);
      tx.insert<SalesTable>(row);
      int n = 0;
      for (const Pay& p : pays)
        tx.insert<SalePaymentsTable>(SalePaymentsCompanion::insert(
            id + QStringLiteral("-p%1").arg(++n), id, QStringLiteral("m-") + p.kind, p.name, p.kind, p.amount));
    });
    return id;
  }
  // Only the name and kind of the method are used. The refunded sum is `total`, which is why
  // callers pass 0 as the amount in Pay. No register is set on the row; it can be tied to one only
  // through its sale.
  void refund(const QString& saleId, const QDateTime& at, qint64 total, qint64 cost, const Pay& method) {
    const QString id = nextId("refund-");
    run([=, userId = user.id](Tx& tx) {
      SaleRefundsCompanion row = SaleRefundsCompanion::insert(id, at, at, kTenant, kStore, saleId, id, total,
                                                              QStringLiteral("m"), method.name, method.kind, userId);
      row.cost = cost;
      tx.insert<SaleRefundsTable>(row);
    });
  }
  // The kind "adjust" marks a correction of the customer's balance that moves no money; the report
  // has to leave it out.
  void collection(const QDateTime& at, const Pay& pay) {
    const QString id = nextId("cp-");
    run([=, userId = user.id](Tx& tx) {
      tx.insert<CustomerPaymentsTable>(
          CustomerPaymentsCompanion::insert(id, at, at, kTenant, kStore, QStringLiteral("c1"), pay.amount,
                                            QStringLiteral("m"), pay.name, pay.kind, userId));
    });
  }
  void supplierPayment(const QDateTime& at, const Pay& pay) {
    const QString id = nextId("sp-");
    run([=, userId = user.id](Tx& tx) {
      tx.insert<SupplierPaymentsTable>(
          SupplierPaymentsCompanion::insert(id, at, at, kTenant, kStore, QStringLiteral("f1"), pay.amount,
                                            QStringLiteral("m"), pay.name, pay.kind, userId));
    });
  }
  // An inactive row stands for a deleted expense: it stays in the table and the report must skip
  // it.
  void expense(const QDateTime& at, const Pay& pay, bool active = true) {
    const QString id = nextId("ex-");
    run([=, userId = user.id](Tx& tx) {
      // The day it was spent on plays no part: the time of recording does.
      ExpensesCompanion row =
          ExpensesCompanion::insert(id, at, at, kTenant, kStore, QStringLiteral("Loyer"), pay.amount, at.addDays(-40),
                                    QStringLiteral("m"), pay.name, pay.kind, userId);
      row.isActive = active;
      tx.insert<ExpensesTable>(row);
    });
  }

  // A failed EXPECT does not stop the test, so a query without a value yields an empty report here
  // and the caller's checks fail, instead of an empty optional being read.
  DayReport report(const QDateTime& since, const QDateTime& until,
                   const std::optional<QString>& registerId = std::nullopt) {
    auto query = service.watchDayReport(kStore, since, registerId, until);
    EXPECT_TRUE(processEventsUntil([&] { return query->loaded(); }));
    EXPECT_EQ(query->error(), QString());
    return query->value().value_or(DayReport{});
  }
  DayReport today(const std::optional<QString>& registerId = std::nullopt) {
    return report(kToday, kTomorrow, registerId);
  }
  // Takes no end: the period runs from the last closing of the same scope, or from the year 2000
  // when there is none.
  OpenPeriod openPeriod(const std::optional<QString>& registerId = std::nullopt) {
    auto query = service.watchOpenPeriod(kStore, registerId);
    EXPECT_TRUE(processEventsUntil([&] { return query->loaded(); }));
    EXPECT_EQ(query->error(), QString());
    return query->value().value_or(OpenPeriod{});
  }
  // The default name carries blanks on both sides on purpose: the closing is expected to store it
  // as "Yassine".
  DayClosure close(const std::optional<QString>& registerId = std::nullopt,
                   std::optional<QString> closedBy = QStringLiteral("  Yassine ")) {
    return awaitTask(service.closeDay(user, std::move(closedBy), registerId));
  }
  // Without a register this lists the store-wide closings only, not those of the registers as
  // well.
  std::vector<DayClosure> closures(const std::optional<QString>& registerId = std::nullopt) {
    auto query = service.watchClosures(kStore, registerId);
    EXPECT_TRUE(processEventsUntil([&] { return query->loaded(); }));
    return query->value().value_or(std::vector<DayClosure>{});
  }
  // The statement must return a row with a column named n, since the row is used unchecked. A
  // COUNT(*) without grouping gives one row even for an empty table.
  qint64 count(const QString& sql) {
    return awaitTask(db->run<qint64>([sql](Db& d) { return d.selectOne(sql)->integerOr(QStringLiteral("n")); }));
  }

  // The order of these members matters. Each is built from those above it, and they are destroyed
  // in reverse, so the service and the database are released before the directory holding the file
  // is removed.
  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  // The service shares this clock, so moving it in a test moves the time at which the next closing
  // is made.
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(kNow.toMSecsSinceEpoch());
  SaleService service{db, std::make_shared<StockService>(db, clock), clock};
  AuthUser user = userIn(kStore);
  int ids = 0;
};

// --- The report of a period ---

TEST_F(DayReportTest, TheMoneyOfADayPerMethod) {
  const QDateTime at = kToday.addSecs(9 * 3600);
  // Each case fills the tables, then compares the whole payment list, order included. Entries come
  // largest amount first. The check is optional and is left empty where the list says enough.
  const struct Case {
    const char* what;
    std::function<void(DayReportTest&)> rows;
    std::vector<DayReportPayment> payments;
    std::function<void(const DayReport&)> check;
  } cases[] = {
      {"cash change comes off the cash entry",
       [&](DayReportTest& t) {
         // 10000 tendered less 1500 change leaves 8500, the price of the sale, in the cash entry.
         t.sale(at, 8500, {{kCash, "cash", 10000}});
         t.sale(at, 4000, {{kCard, "card", 4000}});
       },
       {entry(8500, PaymentKind::cash, kCash), entry(4000, PaymentKind::card, kCard)},
       [](const DayReport& r) {
         EXPECT_EQ(r.total, 12500);
         EXPECT_EQ(r.ticketCount, 2);
       }},
      {"a collection adds to its method, an adjustment counts nowhere",
       [&](DayReportTest& t) {
         t.sale(at, 8500, {{kCash, "cash", 8500}});
         t.collection(at, {kCash, "cash", 3000});
         // Were the adjustment counted, debtCollected would be 1000 and the list would have a
         // second entry of its own.
         t.collection(at, {QStringLiteral("Ajustement"), "adjust", -2000});
       },
       {entry(11500, PaymentKind::cash, kCash)},
       [](const DayReport& r) { EXPECT_EQ(r.debtCollected, 3000); }},
      {"an expense alone; a deleted one counts nowhere",
       [&](DayReportTest& t) {
         // With no sale at all the method still gets an entry, and it is negative.
         t.expense(at, {kCash, "cash", 2000});
         t.expense(at, {kCash, "cash", 9900}, false);
       },
       {entry(-2000, PaymentKind::cash, kCash)},
       [](const DayReport& r) {
         EXPECT_EQ(r.expensesPaid, 2000);
         EXPECT_EQ(r.ticketCount, 0);
       }},
      {"today's refund of last week's sale",
       [&](DayReportTest& t) {
         // The sale lies a week before the window, but its refund is placed by its own time. So
         // 5000 less 1000 leaves 4000, while the old 3000 and its ticket stay out.
         const QString old = t.sale(at.addDays(-7), 3000, {{kCash, "cash", 3000}});
         t.sale(at, 5000, {{kCash, "cash", 5000}});
         t.refund(old, at, 1000, 400, {kCash, "cash", 0});
       },
       {entry(4000, PaymentKind::cash, kCash)},
       [](const DayReport& r) {
         EXPECT_EQ(r.refunds, 1000);
         EXPECT_EQ(r.refundCost, 400);
         EXPECT_EQ(r.ticketCount, 1);
       }},
      {"a refund through a method nothing else used",
       [&](DayReportTest& t) {
         const QString old = t.sale(at.addDays(-7), 3000, {{kCash, "cash", 3000}});
         t.refund(old, at, 1000, 0, {QStringLiteral("Virement"), "transfer", 0});
       },
       {entry(-1000, PaymentKind::transfer, QStringLiteral("Virement"))},
       {}},
      {"one name of two kinds is one entry with the kind of the last row",
       [&](DayReportTest& t) {
         // Entries are keyed by name alone: 3000 and 1000 merge into 4000, and the later card row
         // decides the kind.
         t.sale(at, 3000, {{QStringLiteral("Caisse"), "cash", 3000}});
         t.sale(at, 1000, {{QStringLiteral("Caisse"), "card", 1000}});
       },
       {entry(4000, PaymentKind::card, QStringLiteral("Caisse"))},
       {}},
      {"supplier payments go out, their adjustments do not",
       [&](DayReportTest& t) {
         t.sale(at, 10000, {{kCash, "cash", 10000}});
         // Cash ends at 10000 - 2500 = 7500, and the cheque at -1200 as nothing came in by it. The
         // supplier total is 2500 + 1200 = 3700, without the 700 adjusted.
         t.supplierPayment(at, {kCash, "cash", 2500});
         t.supplierPayment(at, {QStringLiteral("Ajustement"), "adjust", 700});
         t.supplierPayment(at, {QStringLiteral("Chèque"), "cheque", 1200});
       },
       {entry(7500, PaymentKind::cash, kCash), entry(-1200, PaymentKind::cheque, QStringLiteral("Chèque"))},
       [](const DayReport& r) { EXPECT_EQ(r.supplierPaid, 3700); }},
      {"a cancelled sale is counted apart and brings no money",
       [&](DayReportTest& t) {
         t.sale(at, 2000, {{kCash, "cash", 2000}});
         // The payment row of 7000 is still stored, so the report has to drop it by the status of
         // its sale.
         t.sale(at, 7000, {{kCard, "card", 7000}}, [](SalesCompanion& s) { s.status = QStringLiteral("cancelled"); });
       },
       {entry(2000, PaymentKind::cash, kCash)},
       [](const DayReport& r) {
         EXPECT_EQ(r.ticketCount, 1);
         EXPECT_EQ(r.cancelledCount, 1);
         EXPECT_EQ(r.total, 2000);
       }},
      {"rows outside the window and of another store count nowhere",
       [&](DayReportTest& t) {
         // These rows probe both edges: one second before midnight is out, the next midnight is
         // out, and the sale at exactly kToday is in.
         t.sale(kToday.addSecs(-1), 1000, {{kCash, "cash", 1000}});
         t.sale(kTomorrow, 1000, {{kCash, "cash", 1000}});
         t.sale(at, 1000, {{kCash, "cash", 1000}}, {}, kOtherStore);
         t.sale(kToday, 600, {{kCard, "card", 600}});
       },
       {entry(600, PaymentKind::card, kCard)},
       {}},
      {"equal amounts keep the order their names were met in",
       [&](DayReportTest& t) {
         // The names run against the alphabet, so sorting ties by name would fail. The sale's
         // method comes first because sales are met before collections.
         t.sale(at, 1000, {{QStringLiteral("B"), "card", 1000}});
         t.collection(at, {QStringLiteral("A"), "cash", 1000});
       },
       {entry(1000, PaymentKind::card, QStringLiteral("B")), entry(1000, PaymentKind::cash, QStringLiteral("A"))},
       {}},
      {"a kind no method has reads as other",
       [&](DayReportTest& t) {
         t.sale(at, 1000, {{QStringLiteral("Bon"), "voucher", 1000}});
       },
       {entry(1000, PaymentKind::other, QStringLiteral("Bon"))},
       {}},
  };
  // All cases share one database, so each starts by emptying the tables that feed the report.
  // Payments and refunds go before the sales whose ids they carry. The customer and the supplier
  // stay.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    run([](Tx& tx) {
      for (const char* table :
           {"sale_payments", "sale_refunds", "sales", "customer_payments", "supplier_payments", "expenses"})
        tx.execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(table));
    });
    c.rows(*this);
    const DayReport r = today();
    EXPECT_EQ(r.payments, c.payments);
    if (c.check) c.check(r);
  }
}

TEST_F(DayReportTest, TheFiguresOfTheCompletedSales) {
  const QDateTime at = kToday.addSecs(11 * 3600);
  // The tendered 5000 and 4000 match the total exactly, so no change comes off the cash part.
  sale(at, 9000, {{kCash, "cash", 5000}, {kCard, "card", 4000}}, [](SalesCompanion& s) {
    s.subtotal = 10000;
    s.discount = 1000;
    s.costTotal = 4000;
  });
  // The subtotal stays at its default, the total of 3000, which brings the sum to 10000 + 3000 =
  // 13000.
  sale(at, 3000, {{kCard, "card", 3000}}, [](SalesCompanion& s) { s.costTotal = 1000; });
  const QString old = sale(at.addDays(-3), 5000, {{kCash, "cash", 5000}});
  refund(old, at, 2000, 900, {kCash, "cash", 0});
  const DayReport r = today();
  EXPECT_EQ(r.ticketCount, 2);
  EXPECT_EQ(r.subtotal, 13000);
  EXPECT_EQ(r.discount, 1000);
  EXPECT_EQ(r.total, 12000);
  EXPECT_EQ(r.cost, 5000);
  EXPECT_EQ(r.refunds, 2000);
  EXPECT_EQ(r.refundCost, 900);
  // The margin is 5900: the cost of refunded goods is added back, while the refunded money and the
  // cost of the sales come off.
  EXPECT_EQ(r.margin(), 12000 + 900 - 2000 - 5000);
  EXPECT_EQ(r.payments, (std::vector<DayReportPayment>{entry(7000, PaymentKind::card, kCard),
                                                       entry(3000, PaymentKind::cash, kCash)}));
}

// A register's report holds its own sales and the refunds of them, and nothing of the store's
// collections, supplier payments or expenses.
TEST_F(DayReportTest, ARegistersReport) {
  const QDateTime at = kToday.addSecs(12 * 3600);
  // Builds a tweak that puts a sale on a register. The closure keeps the bare pointer, which is
  // fine for the string literals passed here.
  auto on = [](const char* reg) {
    return [reg](SalesCompanion& s) { s.registerId = std::optional<QString>(QString::fromLatin1(reg)); };
  };
  const QString r1Sale = sale(at, 2000, {{kCash, "cash", 2500}}, on("r1"));
  sale(at, 3000, {{kCard, "card", 3000}}, on("r1"));
  const QString r2Sale = sale(at, 4000, {{kCash, "cash", 4000}}, on("r2"));
  // This sale has no register, so it belongs to the store's report and to neither r1 nor r2.
  sale(at, 500, {{kCash, "cash", 500}});
  // Both refund rows look alike apart from the sale they name, and that link alone decides which
  // register's report they enter.
  refund(r1Sale, at, 300, 100, {kCash, "cash", 0});
  refund(r2Sale, at, 1000, 500, {kCash, "cash", 0});
  collection(at, {kCash, "cash", 700});
  supplierPayment(at, {kCash, "cash", 800});
  expense(at, {kCash, "cash", 900});

  const DayReport r1 = today(QStringLiteral("r1"));
  EXPECT_EQ(r1.ticketCount, 2);
  EXPECT_EQ(r1.total, 5000);
  EXPECT_EQ(r1.refunds, 300);
  EXPECT_EQ(r1.refundCost, 100);
  EXPECT_EQ(r1.debtCollected, 0);
  EXPECT_EQ(r1.supplierPaid, 0);
  EXPECT_EQ(r1.expensesPaid, 0);
  // Cash is 2500 tendered, less 500 change, less 300 refunded: 1700, which puts it behind the
  // card's 3000.
  EXPECT_EQ(r1.payments, (std::vector<DayReportPayment>{entry(3000, PaymentKind::card, kCard),
                                                        entry(2000 - 300, PaymentKind::cash, kCash)}));

  const DayReport store = today();
  EXPECT_EQ(store.ticketCount, 4);
  EXPECT_EQ(store.total, 9500);
  EXPECT_EQ(store.refunds, 1300);
  EXPECT_EQ(store.debtCollected, 700);
  EXPECT_EQ(store.supplierPaid, 800);
  EXPECT_EQ(store.expensesPaid, 900);
  // 7000 cash received less 500 change, 700 collected, 1300 refunded, 800 and 900 paid out.
  EXPECT_EQ(store.payments,
            (std::vector<DayReportPayment>{entry(7000 - 500 + 700 - 1300 - 800 - 900, PaymentKind::cash, kCash),
                                           entry(3000, PaymentKind::card, kCard)}));
}

// Two cash methods: each nets the change of its own sales, so that each shows the money it holds.
TEST_F(DayReportTest, SeveralCashMethodsEachNetTheirOwnChange) {
  const QDateTime at = kToday.addSecs(8 * 3600);
  const QString drawer2 = QStringLiteral("Caisse 2");
  sale(at, 8500, {{kCash, "cash", 10000}});                          // 1500 back
  sale(at, 1200, {{drawer2, "cash", 2000}});                         // 800 back
  // A split payment: 3500 tendered for 3000. The 500 comes off the cash part, so the card keeps
  // its full 1000.
  sale(at, 3000, {{kCard, "card", 1000}, {drawer2, "cash", 2500}});  // 500 back
  const DayReport r = today();
  // Caisse 2 holds 2000 - 800 + 2500 - 500 = 3200. Taking all 2800 of change from the first cash
  // method would show 7200 and 4500 instead.
  EXPECT_EQ(r.payments, (std::vector<DayReportPayment>{entry(8500, PaymentKind::cash, kCash),
                                                       entry(3200, PaymentKind::cash, drawer2),
                                                       entry(1000, PaymentKind::card, kCard)}));
}

// One live query is kept throughout, and one kind of row is added at a time. Each wait therefore
// proves that a write to that table alone refreshes the report.
TEST_F(DayReportTest, TheReportFollowsItsTables) {
  auto query = service.watchDayReport(kStore, kToday, std::nullopt, kTomorrow);
  EXPECT_TRUE(processEventsUntil([&] { return query->loaded(); }));
  EXPECT_EQ(query->value()->ticketCount, 0);
  const QDateTime at = kToday.addSecs(3600);
  sale(at, 1000, {{kCash, "cash", 1000}});
  // The query has already loaded, so loaded() would return at once with the old value; the wait
  // has to be on the figure itself.
  EXPECT_TRUE(processEventsUntil([&] { return query->value()->ticketCount == 1; }));
  collection(at, {kCash, "cash", 200});
  EXPECT_TRUE(processEventsUntil([&] { return query->value()->debtCollected == 200; }));
  supplierPayment(at, {kCash, "cash", 50});
  EXPECT_TRUE(processEventsUntil([&] { return query->value()->supplierPaid == 50; }));
  expense(at, {kCash, "cash", 30});
  EXPECT_TRUE(processEventsUntil([&] { return query->value()->expensesPaid == 30; }));
  // The sale above drew the first id of a fresh fixture, so it is sale-1. Drawing another id
  // before it would break this reference.
  refund(QStringLiteral("sale-1"), at, 100, 0, {kCash, "cash", 0});
  EXPECT_TRUE(processEventsUntil([&] { return query->value()->refunds == 100; }));
  EXPECT_EQ(query->value()->payments,
            (std::vector<DayReportPayment>{entry(1000 + 200 - 50 - 30 - 100, PaymentKind::cash, kCash)}));
}

// --- Closings ---

TEST_F(DayReportTest, TheFirstClosingCountsEverythingSince2000) {
  // Of the three sales only one was made today, which tells a period reaching back to 2000 from
  // one that starts at midnight.
  sale(local(2003, 4, 1, 10), 1500, {{kCash, "cash", 1500}});
  sale(kToday.addSecs(9 * 3600), 4000, {{kCard, "card", 4000}}, [](SalesCompanion& s) { s.costTotal = 1800; });
  const QString old = sale(local(2025, 6, 1, 10), 1000, {{kCash, "cash", 1000}});
  refund(old, kToday.addSecs(10 * 3600), 600, 250, {kCash, "cash", 0});
  collection(kToday.addSecs(3600), {kCash, "cash", 300});

  // Taken before the closing, to be compared with what the stored closing gives back.
  const OpenPeriod before = openPeriod();
  EXPECT_EQ(before.since, local(2000, 1, 1, 0));
  EXPECT_EQ(before.report.ticketCount, 3);
  EXPECT_TRUE(closures().empty());

  const DayClosure z = close();
  EXPECT_EQ(z.number, "Z-2025-000001");
  EXPECT_EQ(z.tenantId, kTenant);
  EXPECT_EQ(z.storeId, kStore);
  EXPECT_EQ(z.userId, user.id);
  EXPECT_EQ(z.closedBy, "Yassine");
  EXPECT_EQ(z.registerId, std::nullopt);
  // Midnight of the day it was made, though it counts every sale since 2000.
  EXPECT_EQ(z.openedAt, kToday);
  // The clock stands at 30.250 seconds; the closing drops the milliseconds.
  EXPECT_EQ(z.closedAt, local(2025, 6, 15, 10, 15, 30));
  EXPECT_EQ(z.createdAt, z.closedAt);
  EXPECT_EQ(z.ticketCount, 3);
  EXPECT_EQ(z.cancelledCount, 0);
  EXPECT_EQ(z.total, 6500);
  // The stored cost is already net of the cost of refunded goods: 1800 - 250 = 1550.
  EXPECT_EQ(z.cost, 1800 - 250);
  EXPECT_EQ(z.refunds, 600);
  EXPECT_EQ(z.debtCollected, 300);
  // The text is compact JSON, largest amount first. Cash is 1500 + 1000 + 300 - 600 = 2200.
  EXPECT_EQ(z.byMethod, QStringLiteral(R"([{"name":"Carte bancaire","kind":"card","amount":4000},)"
                                       R"({"name":"Espèces","kind":"cash","amount":2200}])"));

  // Read back, the closing shows the margin the open period had.
  const DayReport back = reportOfClosure(z);
  // Before, the margin was 6500 + 250 - 600 - 1800 = 4350. Read back, it is 6500 - 600 - 1550,
  // again 4350.
  EXPECT_EQ(back.margin(), before.report.margin());
  EXPECT_EQ(back.payments, before.report.payments);
  EXPECT_EQ(back.ticketCount, 3);
  // The refund cost was folded into the stored cost, so reporting it here too would add it to the
  // margin twice.
  EXPECT_EQ(back.refundCost, 0);

  const OpenPeriod after = openPeriod();
  EXPECT_EQ(after.since, z.closedAt);
  EXPECT_EQ(after.report, DayReport{});

  const std::vector<AuditLog> audits = awaitTask(db->run<std::vector<AuditLog>>(
      [](Db& d) { return d.selectAll<AuditLogsTable>(QStringLiteral("WHERE action = 'day.close'")); }));
  ASSERT_EQ(audits.size(), 1u);
  // A store-wide closing has no registerId key in its audit details.
  EXPECT_EQ(audits[0].details, QStringLiteral(R"({"closedBy":"Yassine","closureId":")") + z.id +
                                   QStringLiteral(R"(","number":"Z-2025-000001"})"));
  EXPECT_EQ(audits[0].userId, user.id);
}

// A closing ends its period at the current whole second, excluded; its closed_at is that second.
// A sale stored in that second, before or after the closing, falls into the next period: no
// sale is left outside every period, none is counted twice.
TEST_F(DayReportTest, ASaleOfTheClosingsSecondBelongsToTheNextPeriod) {
  const QDateTime second = local(2025, 6, 15, 10, 15, 30);
  sale(second.addSecs(-1), 1000, {{kCash, "cash", 1000}});
  sale(second, 2000, {{kCash, "cash", 2000}});  // stored earlier within the closing's second
  // At 600 ms the 2000 sale already lies in the past, so only the cut to the whole second keeps it
  // out. Counting it here would count it again in the next period, which starts at that same
  // second.
  clock->setLocal(second.addMSecs(600));
  const DayClosure z = close();
  EXPECT_EQ(z.closedAt, second);
  EXPECT_EQ(z.ticketCount, 1);
  EXPECT_EQ(z.total, 1000);

  clock->setLocal(second.addMSecs(900));
  sale(second, 4000, {{kCash, "cash", 4000}});  // and one after the closing, in the same second
  const OpenPeriod next = openPeriod();
  EXPECT_EQ(next.since, second);
  EXPECT_EQ(next.report.ticketCount, 2);
  EXPECT_EQ(next.report.total, 6000);

  clock->setLocal(second.addSecs(5));
  const DayClosure z2 = close();
  EXPECT_EQ(z2.openedAt, second);
  // The first closing holds 1000 and the second 2000 + 4000 = 6000, so together they cover each
  // sale once.
  EXPECT_EQ(z.total + z2.total, 7000);
}

// The second closing covers an empty period whose start and end coincide. It still gets its own
// row and number, and a name made of blanks is stored as none.
TEST_F(DayReportTest, TwoClosingsInOneSecond) {
  sale(kToday.addSecs(3600), 1000, {{kCash, "cash", 1000}});
  const DayClosure first = close();
  // From 30.250 to 30.550 seconds: later, yet the same whole second.
  clock->advanceMs(300);
  const DayClosure second = close(std::nullopt, QStringLiteral("   "));
  EXPECT_EQ(second.number, "Z-2025-000002");
  EXPECT_EQ(second.openedAt, first.closedAt);
  EXPECT_EQ(second.closedAt, first.closedAt);
  EXPECT_EQ(second.ticketCount, 0);
  EXPECT_EQ(second.total, 0);
  EXPECT_EQ(second.byMethod, "[]");
  EXPECT_EQ(second.closedBy, std::nullopt);
  // Latest first, the second one leading though both end in the same second.
  const std::vector<DayClosure> list = closures();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].id, second.id);
  EXPECT_EQ(list[1].id, first.id);
  auto last = service.watchLastClosure(kStore, std::nullopt);
  EXPECT_TRUE(processEventsUntil([&] { return last->loaded(); }));
  EXPECT_EQ((*last->value())->id, second.id);

  // A third, later, runs from there and holds the sale made meanwhile.
  clock->advanceMs(60'000);
  // The clock now reads 10:16:30.550, so this sale falls at 10:16:20, after the second closing and
  // before the third.
  sale(QDateTime::fromSecsSinceEpoch(clock->nowSeconds() - 10), 700, {{kCard, "card", 700}});
  const DayClosure third = close();
  EXPECT_EQ(third.openedAt, second.closedAt);
  EXPECT_EQ(third.ticketCount, 1);
  EXPECT_EQ(third.number, "Z-2025-000003");
}

// Each scope has its own chain: a store-wide closing ends no register's period, and the other
// way round. The audit row names the register.
TEST_F(DayReportTest, StoreAndRegisterClosingsAreSeparateChains) {
  const QDateTime at = kToday.addSecs(9 * 3600);
  sale(at, 1000, {{kCash, "cash", 1000}},
       [](SalesCompanion& s) { s.registerId = std::optional<QString>(QStringLiteral("r1")); });
  sale(at, 2000, {{kCash, "cash", 2000}});
  const DayClosure r1 = close(QStringLiteral("r1"));
  EXPECT_EQ(r1.registerId, "r1");
  EXPECT_EQ(r1.total, 1000);
  // The number comes from one sequence for the store and its registers: r1 takes 1 here and the
  // store-wide closing below takes 2.
  EXPECT_EQ(r1.number, "Z-2025-000001");

  EXPECT_EQ(openPeriod().since, local(2000, 1, 1, 0));
  // The store's period still includes the sale that r1 has just closed: 1000 + 2000 = 3000.
  EXPECT_EQ(openPeriod().report.total, 3000);
  EXPECT_EQ(openPeriod(QStringLiteral("r1")).since, r1.closedAt);
  EXPECT_TRUE(closures().empty());
  EXPECT_EQ(closures(QStringLiteral("r1")).size(), 1u);
  EXPECT_TRUE(closures(QStringLiteral("r2")).empty());

  // No name is given, so the audit details further down lack the closedBy key altogether.
  const DayClosure store = close(std::nullopt, std::nullopt);
  EXPECT_EQ(store.total, 3000);
  EXPECT_EQ(store.number, "Z-2025-000002");
  EXPECT_EQ(openPeriod(QStringLiteral("r1")).since, r1.closedAt);
  const std::vector<AuditLog> audits = awaitTask(db->run<std::vector<AuditLog>>(
      [](Db& d) { return d.selectAll<AuditLogsTable>(QStringLiteral("WHERE action = 'day.close' ORDER BY rowid")); }));
  ASSERT_EQ(audits.size(), 2u);
  EXPECT_EQ(audits[0].details, QStringLiteral(R"({"closedBy":"Yassine","closureId":")") + r1.id +
                                   QStringLiteral(R"(","number":"Z-2025-000001","registerId":"r1"})"));
  EXPECT_EQ(audits[1].details,
            QStringLiteral(R"({"closureId":")") + store.id + QStringLiteral(R"(","number":"Z-2025-000002"})"));
}

TEST_F(DayReportTest, TheOpenPeriodStartsAgainAtEachClosing) {
  auto period = service.watchOpenPeriod(kStore, std::nullopt);
  EXPECT_TRUE(processEventsUntil([&] { return period->loaded(); }));
  EXPECT_EQ(period->value()->since, local(2000, 1, 1, 0));
  sale(kToday.addSecs(3600), 1000, {{kCash, "cash", 1000}});
  EXPECT_TRUE(processEventsUntil([&] { return period->value()->report.ticketCount == 1; }));
  // The query is already running, so it must notice the closing and move its own start, not just
  // refresh its figures.
  const DayClosure z = close();
  EXPECT_TRUE(processEventsUntil([&] { return period->value()->since == z.closedAt; }));
  // There is no wait between the two checks: the new start and the emptied report have to arrive
  // in the same value.
  EXPECT_EQ(period->value()->report, DayReport{});
  // The sale is two seconds ahead of the fake clock and still counts, so the open period is not
  // cut off at the current time.
  sale(z.closedAt.addSecs(2), 500, {{kCard, "card", 500}});
  EXPECT_TRUE(processEventsUntil([&] { return period->value()->report.total == 500; }));
}

// The sequence step, the closing and its audit row are written together or not at all.
TEST_F(DayReportTest, AFailedClosingLeavesNothing) {
  sale(kToday.addSecs(3600), 1000, {{kCash, "cash", 1000}});
  // The trigger makes the audit insert fail. ABORT undoes only that statement, so the closing and
  // the sequence step vanish only if the whole transaction is rolled back. A TEMP trigger belongs
  // to the connection that created it and leaves the stored schema alone.
  awaitTask(db->run<void>([](Db& d) {
    d.execute(
        QStringLiteral("CREATE TEMP TRIGGER refuse_close BEFORE INSERT ON audit_logs WHEN NEW.action = "
                       "'day.close' BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  }));
  EXPECT_THROW(close(), std::exception);
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) AS n FROM day_closures")), 0);
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) AS n FROM document_sequences")), 0);
  awaitTask(db->run<void>([](Db& d) { d.execute(QStringLiteral("DROP TRIGGER temp.refuse_close")); }));
  // The failed attempt used up no number, so the first closing that succeeds is still number 1.
  EXPECT_EQ(close().number, "Z-2025-000001");
}

// --- A stored closing read back ---

TEST(ReportOfClosureTest, ReadsTheStoredMethods) {
  DayClosure z;
  z.ticketCount = 4;
  z.cancelledCount = 1;
  z.subtotal = 11000;
  z.discount = 1000;
  z.total = 10000;
  z.cost = 6000;
  z.debtCollected = 500;
  z.refunds = 700;
  z.supplierPaid = 300;
  z.expensesPaid = 200;
  // A missing kind, an unknown one and one that is not text all read as other. The entries keep
  // their stored order and are not sorted again, as the leading -250 shows.
  z.byMethod = QStringLiteral(R"([{"name":"Espèces","kind":"cash","amount":-250},{"name":"Bon","amount":10},)"
                              R"({"name":"X","kind":"voucher","amount":3},{"name":"Y","kind":7,"amount":1}])");
  const DayReport r = reportOfClosure(z);
  EXPECT_EQ(r.payments, (std::vector<DayReportPayment>{
                            entry(-250, PaymentKind::cash, QStringLiteral("Espèces")),
                            entry(10, PaymentKind::other, QStringLiteral("Bon")),
                            entry(3, PaymentKind::other, QStringLiteral("X")),
                            entry(1, PaymentKind::other, QStringLiteral("Y")),
                        }));
  EXPECT_EQ(r.ticketCount, 4);
  EXPECT_EQ(r.cancelledCount, 1);
  EXPECT_EQ(r.debtCollected, 500);
  EXPECT_EQ(r.supplierPaid, 300);
  EXPECT_EQ(r.expensesPaid, 200);
  // That is 3300. The refund cost stays 0 because the stored cost is taken as already net of it.
  EXPECT_EQ(r.margin(), 10000 - 700 - 6000);

  // Unlike the kind, the shape of the list, the name and the amount are strict. The name must be
  // present as text and the amount as a whole number; otherwise reading throws instead of dropping
  // the entry, which would leave a report that no longer adds up.
  for (const char* bad :
       {"", "{}", "[1]", R"([{"kind":"cash","amount":1}])", R"([{"name":"A"}])", R"([{"name":"A","amount":1.5}])",
        R"([{"name":2,"amount":1}])", R"([{"name":"A","amount":"1"}])"}) {
    // Only this field changes between rounds, so the exception can come from nothing else.
    z.byMethod = QString::fromUtf8(bad);
    EXPECT_THROW(reportOfClosure(z), StoredJsonError) << bad;
  }
}

}  // namespace
