/*
 * Checks the figures of each report against one small shop written straight into a temporary
 * database. SetUp fills it anew for every test of the fixture, and the tests ask for tables
 * through the service's asynchronous build, waiting for the result, then compare whole rows and
 * totals. The data is shared by all those cases, so changing one inserted row can shift the
 * expectations of several reports. Many rows exist to be left out: another store, another tenant,
 * a cancelled sale, a draft, an inactive record. The last test needs no database and covers the
 * helpers on report kinds and columns.
 */
#include "features/reports/data/report_service.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include <functional>

#include "features/suppliers/data/supplier_repository.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/sales_world.h"
#include "tests/support/event_loop.h"

using namespace SalesWorld;

namespace {

// A day of March 2025 at that local time (the tests run in a zone with daylight saving).
QDateTime at(int day, int hour, int minute = 0) { return QDateTime(QDate(2025, 3, day), QTime(hour, minute)); }
qint64 secs(const QDateTime& t) { return t.toSecsSinceEpoch(); }
QDateTime midnight(int day) { return at(day, 0); }

// Called with parentheses around the braces, which keeps the commas of a row from being taken as
// separate arguments of EXPECT_EQ.
ReportRow row(std::initializer_list<ReportCell> cells) { return ReportRow(cells); }
// The empty cell, expected in the total row under text columns other than the first.
const ReportCell none{};

// The shop of every case, with figures worked out by hand in the expectations below. The
// period of most cases is 10 and 11 March: sales on the 10th only, a refund on the 11th.
class ReportServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // One transaction holds the whole shop, so a failing insert leaves no half-filled database
    // behind.
    run([](Tx& tx) {
      seed(tx);
      auto ex = [&tx](const char* sql, SqlParams params) { tx.execute(QString::fromUtf8(sql), params); };
      // Products: the first two sold; an untracked, an inactive and another account's one are
      // never in the inventory.
      addProduct(tx, QStringLiteral("P1"), 600, [](ProductsCompanion& p) { p.nameFr = QStringLiteral("Pommes"); });
      // The price of 333 is chosen with the stock of -1500 below, so that the sale value falls
      // exactly on a half.
      addProduct(tx, QStringLiteral("P2"), 333, [](ProductsCompanion& p) { p.nameFr = QStringLiteral("Lait"); });
      addProduct(tx, QStringLiteral("P3"), 100, [](ProductsCompanion& p) {
        p.nameFr = QStringLiteral("Sucre");
        p.trackStock = false;
      });
      addProduct(tx, QStringLiteral("P4"), 100, [](ProductsCompanion& p) {
        p.nameFr = QStringLiteral("Ancien");
        p.isActive = false;
      });
      // Has no stock level, yet must be listed at zero. It is also the only one with a barcode and
      // a category, for the filter cases.
      addProduct(tx, QStringLiteral("P5"), 900, [](ProductsCompanion& p) {
        p.nameFr = QStringLiteral("Thé vert");
        p.barcode = std::optional<QString>(QStringLiteral("6111"));
        p.categoryId = std::optional<QString>(QStringLiteral("K1"));
      });
      // Shares the start of its name with P1, so a search for pom would return it too if the
      // tenant were not tested.
      addProduct(
          tx, QStringLiteral("P9"), 100, [](ProductsCompanion& p) { p.nameFr = QStringLiteral("Pommes d'ailleurs"); },
          kOtherTenant);
      // Two depots for one product, to be added up: 12000 in stock, worth 3600, with a sale value
      // of 12000 × 600 / 1000 = 7200.
      setLevel(tx, QStringLiteral("P1"), kDepot, 10000, 3000);
      setLevel(tx, QStringLiteral("P1"), kOtherDepot, 2000, 600);
      setLevel(tx, QStringLiteral("P2"), kDepot, -1500, -250);

      addCustomer(tx, QStringLiteral("C1"), QStringLiteral("Karima"));
      // Owes 2500 from the start and buys nothing: listed among the customers for the debt alone.
      addCustomer(tx, QStringLiteral("C2"), QStringLiteral("Omar"), 2500);
      addCustomer(tx, QStringLiteral("C3"), QStringLiteral("Nadia"));
      addCustomer(tx, QStringLiteral("C4"), QStringLiteral("Parti"), 700);
      // This one owes 700 as well, so only the inactive flag can keep it out of the report.
      ex("UPDATE customers SET is_active = 0 WHERE id = 'C4'", {});

      // Sales: id, store, register, seller, status, subtotal, discount, total, change, cost,
      // customer, time.
      auto sale = [&](const char* id, const QString& store, const char* reg, const char* seller, const char* status,
                      qint64 subtotal, qint64 discount, qint64 total, qint64 change, qint64 cost, const char* customer,
                      const QDateTime& t) {
        // A null pointer becomes an empty value, for the register, customer or seller a sale may
        // lack.
        auto opt = [](const char* s) { return s ? SqlValue(QString::fromUtf8(s)) : SqlValue(); };
        // The amount paid is derived as total plus change, and the id serves as the sale number
        // too.
        ex("INSERT INTO sales (id, created_at, updated_at, tenant_id, store_id, depot_id, register_id, number, "
           "status, subtotal, discount, total, paid, change_given, cost_total, customer_id, seller_name, user_id) "
           "VALUES (?1, ?2, ?2, 't1', ?3, 'd1', ?4, ?1, ?5, ?6, ?7, ?8, ?8 + ?9, ?9, ?10, ?11, ?12, 'u')",
           {QString::fromUtf8(id), secs(t), store, opt(reg), QString::fromUtf8(status), subtotal, discount, total,
            change, cost, opt(customer), opt(seller)});
      };
      // Paid 16000 for 12000, in cash and by card, with 4000 handed back: the case for taking the
      // change off the cash.
      sale("S1", kStore, "R1", "Amina", "completed", 12000, 0, 12000, 4000, 5000, "C1", at(10, 10));
      // The only sale with a discount, the only one at R2 and the only one without a seller.
      sale("S2", kStore, "R2", nullptr, "completed", 11000, 1000, 10000, 0, 3000, "C1", at(10, 15));
      // Cancelled: appears only as a count under its seller, though it has a line, a payment and a
      // stock movement like the others.
      sale("S3", kStore, "R1", "Amina", "cancelled", 5000, 0, 5000, 0, 2000, nullptr, at(10, 16));
      // In the other store, with a total large enough to show at once if it leaked into a report.
      // Only its credit payment matters, in the customer's debt.
      sale("S4", kOtherStore, "R9", "Amina", "completed", 99999, 0, 99999, 0, 100, "C1", at(10, 12));
      sale("S5", kStore, "R1", "Yassine", "completed", 3000, 0, 3000, 0, 1000, nullptr, at(10, 11));

      auto line = [&](const char* id, const char* saleId, const char* product, const char* name, qint64 qty,
                      qint64 total, qint64 rate, bool included) {
        // The unit price is stored as 0 because the reports work from line totals.
        ex("INSERT INTO sale_lines (id, sale_id, line_no, product_id, name, qty_milli, unit_price, line_total, "
           "tax_rate_bp, price_includes_tax) VALUES (?1, ?2, 1, ?3, ?4, ?5, 0, ?6, ?7, ?8)",
           {QString::fromUtf8(id), QString::fromUtf8(saleId),
            product ? SqlValue(QString::fromUtf8(product)) : SqlValue(), QString::fromUtf8(name), qty, total, rate,
            qint64(included)});
      };
      line("L1", "S1", "P1", "Pommes", 2000, 12000, 2000, true);
      // No product, and a price without tax: it must be listed under its name at no cost, and its
      // tax is added on top.
      line("L2", "S2", nullptr, "Service", 1000, 10000, 2000, false);
      line("L3", "S3", "P1", "Pommes", 1000, 5000, 2000, true);
      line("L4", "S4", "P1", "Pommes", 1000, 99999, 2000, true);
      // A second rate, at which the tax-free part does not come out whole.
      line("L5", "S5", "P2", "Lait", 500, 3000, 550, true);

      auto pay = [&](const char* id, const char* saleId, const char* name, const char* kind, qint64 amount) {
        ex("INSERT INTO sale_payments (id, sale_id, method_id, method_name, kind, amount) VALUES (?1, ?2, ?3, ?3, ?4, "
           "?5)",
           {QString::fromUtf8(id), QString::fromUtf8(saleId), QString::fromUtf8(name), QString::fromUtf8(kind),
            amount});
      };
      // Cash handed over, before change: S1 has 10000 + 6000 for a total of 12000.
      pay("Y1", "S1", "Espèces", "cash", 10000);
      pay("Y2", "S1", "Carte", "card", 6000);
      // The same method name as Y2 under another kind; the two groups have to end up in one row.
      pay("Y3", "S2", "Carte", "other", 4000);
      pay("Y4", "S2", "Crédit", "credit", 6000);
      pay("Y5", "S3", "Espèces", "cash", 5000);
      pay("Y6", "S4", "Crédit", "credit", 500);
      pay("Y7", "S5", "Espèces", "cash", 2000);
      // A second cash method, smaller than the first, that must keep its full 1000 when the change
      // is taken off.
      pay("Y8", "S5", "Dollars", "cash", 1000);

      auto refund = [&](const char* id, const char* saleId, qint64 total, qint64 cost, const char* name,
                        const char* kind, const QDateTime& t) {
        ex("INSERT INTO sale_refunds (id, created_at, updated_at, tenant_id, store_id, sale_id, number, total, cost, "
           "method_id, method_name, kind, user_id) VALUES (?1, ?2, ?2, 't1', 's1', ?3, ?1, ?4, ?5, ?6, ?6, ?7, 'u')",
           {QString::fromUtf8(id), secs(t), QString::fromUtf8(saleId), total, cost, QString::fromUtf8(name),
            QString::fromUtf8(kind)});
      };
      // Made the day after its sale, on a day without sales, so the two dates can be told apart.
      refund("F1", "S1", 2000, 800, "Espèces", "cash", at(11, 9));
      // Refunded on credit, which lowers the customer's debt by 1000 as well as the sales of the
      // 10th.
      refund("F2", "S2", 1000, 0, "Crédit", "credit", at(10, 18));

      auto collect = [&](const char* id, qint64 amount, const char* kind) {
        ex("INSERT INTO customer_payments (id, created_at, updated_at, tenant_id, store_id, customer_id, amount, "
           "method_id, method_name, kind, user_id) VALUES (?1, ?2, ?2, 't1', 's1', 'C1', ?3, 'Espèces', 'Espèces', ?4, "
           "'u')",
           {QString::fromUtf8(id), secs(at(11, 10)), amount, QString::fromUtf8(kind)});
      };
      collect("CP1", 1500, "cash");
      // An adjustment lowers the debt by 500 but is not money collected, so the payments and
      // profit reports leave it out.
      collect("CP2", 500, "adjust");

      // Movements are dated at zero on purpose: the period must be taken from the sale they point
      // to, not from their own time.
      auto move = [&](const char* id, const char* product, qint64 value, const char* document) {
        ex("INSERT INTO stock_movements (id, tenant_id, store_id, depot_id, product_id, qty_milli, value_centimes, "
           "kind, document_id, user_id, occurred_at) VALUES (?1, 't1', 's1', 'd1', ?2, -1000, ?3, 'sale', ?4, 'u', 0)",
           {QString::fromUtf8(id), QString::fromUtf8(product), value, QString::fromUtf8(document)});
      };
      move("M1", "P1", -5000, "S1");
      // Belongs to the cancelled sale; counted by mistake, it would raise the cost of Pommes from
      // 5000 to 7000.
      move("M3", "P1", -2000, "S3");
      move("M5", "P2", -1000, "S5");

      auto supplier = [&](const char* id, const char* name, qint64 opening, const QString& tenant) {
        ex("INSERT INTO suppliers (id, created_at, updated_at, tenant_id, name, opening_debt) VALUES (?1, 0, 0, ?2, "
           "?3, ?4)",
           {QString::fromUtf8(id), tenant, QString::fromUtf8(name), opening});
      };
      // An opening debt, the first term of the 8700 expected later.
      supplier("U1", "Atlas", 1000, kTenant);
      // No debt and no trade in the period: must not be listed.
      supplier("U2", "Berrada", 0, kTenant);
      supplier("U9", "Ailleurs", 400, kOtherTenant);
      auto document = [&](const char* id, const char* status, const QDateTime& validated) {
        ex("INSERT INTO stock_documents (id, created_at, updated_at, tenant_id, store_id, type, status, depot_id, "
           "supplier_id, created_by, validated_at) VALUES (?1, ?2, ?2, 't1', 's1', 'entry', ?3, 'd1', 'U1', 'u', ?2)",
           {QString::fromUtf8(id), secs(validated), QString::fromUtf8(status)});
      };
      document("E1", "validated", at(10, 8));
      // Validated before the period: absent from the purchases, but its 10000 remains part of the
      // debt.
      document("E2", "validated", QDateTime(QDate(2025, 1, 5), QTime(8, 0)));
      // A draft, which counts neither as a purchase nor as debt.
      document("E3", "draft", at(10, 9));
      auto docLine = [&](const char* id, const char* doc, qint64 qty, SqlValue cost) {
        ex("INSERT INTO stock_document_lines (id, document_id, line_no, product_id, qty_milli, unit_cost) VALUES (?1, "
           "?2, 1, 'P1', ?3, ?4)",
           {QString::fromUtf8(id), QString::fromUtf8(doc), qty, cost});
      };
      docLine("D1", "E1", 1500, qint64(333));  // 499.5 → 500
      docLine("D2", "E1", 100, qint64(4));     // 0.4 → 0
      docLine("D3", "E1", 2000, SqlValue());   // no cost → 0
      docLine("D4", "E2", 1000, qint64(10000));
      docLine("D5", "E3", 1000, qint64(5000));
      auto paySupplier = [&](const char* id, qint64 amount, const char* kind) {
        ex("INSERT INTO supplier_payments (id, created_at, updated_at, tenant_id, store_id, supplier_id, amount, "
           "method_id, method_name, kind, user_id) VALUES (?1, ?2, ?2, 't1', 's1', 'U1', ?3, 'Espèces', 'Espèces', ?4, "
           "'u')",
           {QString::fromUtf8(id), secs(at(10, 17)), amount, QString::fromUtf8(kind)});
      };
      paySupplier("SP1", 3000, "cash");
      // A negative adjustment raises the debt by 200, and the payments column stays at 3000.
      paySupplier("SP2", -200, "adjust");

      auto expense = [&](const char* id, const QString& store, const char* category, qint64 amount, int day,
                         bool active) {
        // The day is stored as its local midnight, the very value of a period's bound, so these
        // rows also test which side of a bound is included.
        ex("INSERT INTO expenses (id, created_at, updated_at, tenant_id, store_id, category, amount, spent_on, "
           "method_id, method_name, kind, user_id, is_active) VALUES (?1, ?2, ?2, 't1', ?3, ?4, ?5, ?2, 'Espèces', "
           "'Espèces', 'cash', 'u', ?6)",
           {QString::fromUtf8(id), secs(midnight(day)), store, QString::fromUtf8(category), amount, qint64(active)});
      };
      expense("X1", kStore, "Loyer", 15000, 10, true);
      expense("X2", kStore, "Loyer", 5000, 11, true);
      expense("X3", kStore, "Transport", 3000, 10, true);
      // Removed: were it counted, Transport would show 12999 instead of 3000.
      expense("X4", kStore, "Transport", 9999, 10, false);
      expense("X5", kOtherStore, "Loyer", 7777, 10, true);
    });
  }
  // Waits for the transaction to finish, so the data is in place before the test body starts.
  void run(std::function<void(Tx&)> body) { awaitTask(db->transaction<void>(std::move(body))); }

  // The default period runs to midnight of the 12th, which is itself excluded: it covers the 10th
  // and 11th in full.
  ReportTable report(ReportKind kind, std::optional<QString> reg = {}, QString query = {},
                     std::optional<QString> category = {}, QDateTime from = midnight(10), QDateTime to = midnight(12)) {
    return awaitTask(service.build(kind, from, to, kStore, kTenant, reg, query, category));
  }
  // The row whose first cell is that text.
  static ReportRow rowNamed(const ReportTable& t, const QString& name) {
    // Suits only tables whose first cell is text. A missing name is recorded as a failure, and the
    // empty row returned lets the test go on.
    for (const ReportRow& r : t.rows)
      if (std::get<QString>(r.at(0)) == name) return r;
    ADD_FAILURE() << "no row " << name.toStdString();
    return {};
  }

  // The order of these members matters: the database opens a file inside the directory, and
  // destruction in reverse order lets the service and this handle go before the directory is
  // removed.
  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  ReportService service{db};
};

TEST_F(ReportServiceTest, DailyCountsARefundOnADayWithoutSalesAndNarrowsToARegister) {
  const ReportTable all = report(ReportKind::daily);
  EXPECT_EQ(all.columns, (std::vector{RCol::day, RCol::tickets, RCol::sales, RCol::refunds, RCol::cost, RCol::margin}));
  // The 10th has S1, S2 and S5: 12000 + 10000 + 3000 of sales, 5000 + 3000 + 1000 of cost and the
  // refund F2 of 1000.
  EXPECT_EQ(all.rows, (std::vector<ReportRow>{row({QStringLiteral("2025-03-10"), 3, 25000, 1000, 9000, 15000}),
                                              row({QStringLiteral("2025-03-11"), 0, 0, 2000, -800, -1200})}));
  // The cost of the refunded goods is deducted in the total too: 9000 - 800 = 8200.
  EXPECT_EQ(all.total, row({QStringLiteral("Σ"), 3, 25000, 3000, 8200, 13800}));

  // The register's own sales, and the refunds of its sales only.
  const ReportTable r1 = report(ReportKind::daily, QStringLiteral("R1"));
  // Without S2, sales are 15000 and cost 6000. F2 goes with it, being a refund of a sale at R2,
  // while F1 stays on the 11th.
  EXPECT_EQ(r1.rows, (std::vector<ReportRow>{row({QStringLiteral("2025-03-10"), 2, 15000, 0, 6000, 9000}),
                                             row({QStringLiteral("2025-03-11"), 0, 0, 2000, -800, -1200})}));
}

TEST_F(ReportServiceTest, PaymentsTakeTheChangeFromTheLargestCashGroupAndMergeOneNameOfTwoKinds) {
  const ReportTable all = report(ReportKind::payments);
  EXPECT_EQ(all.columns,
            (std::vector{RCol::method, RCol::tickets, RCol::sales, RCol::refunds, RCol::collected, RCol::net}));
  // Cash: 10000 + 2000 less 4000 of change; the other cash method keeps its 1000.
  EXPECT_EQ(all.rows, (std::vector<ReportRow>{row({QStringLiteral("Carte"), 2, 10000, 0, 0, 10000}),
                                              row({QStringLiteral("Espèces"), 2, 8000, 2000, 1500, 7500}),
                                              row({QStringLiteral("Crédit"), 1, 6000, 1000, 0, 5000}),
                                              row({QStringLiteral("Dollars"), 1, 1000, 0, 0, 1000})}));
  // Six tickets for three sales, since each of them was paid with two methods. The sales column
  // still adds up to 25000, the sum of their totals, which shows the change was deducted once.
  EXPECT_EQ(all.total, row({QStringLiteral("Σ"), 6, 25000, 3000, 1500, 23500}));

  // With a register, debts collected are left out.
  const ReportTable r1 = report(ReportKind::payments, QStringLiteral("R1"));
  // The net falls from 7500 to 6000: the 1500 collected is gone, the refund of 2000 remains.
  EXPECT_EQ(rowNamed(r1, QStringLiteral("Espèces")), row({QStringLiteral("Espèces"), 2, 8000, 2000, 0, 6000}));
  EXPECT_EQ(rowNamed(r1, QStringLiteral("Carte")), row({QStringLiteral("Carte"), 1, 6000, 0, 0, 6000}));
  // Two tickets in Espèces, one in Carte and one in Dollars.
  EXPECT_EQ(r1.total, row({QStringLiteral("Σ"), 4, 15000, 2000, 0, 13000}));
}

TEST_F(ReportServiceTest, ProductsListALineWithoutProductUnderItsNameAtNoCost) {
  const ReportTable t = report(ReportKind::products);
  EXPECT_EQ(t.columns, (std::vector{RCol::product, RCol::qty, RCol::sales, RCol::cost, RCol::margin}));
  // Sorted by sales, highest first. Pommes keeps its full 12000 although part of it was refunded.
  EXPECT_EQ(t.rows, (std::vector<ReportRow>{row({QStringLiteral("Pommes"), 2000, 12000, 5000, 7000}),
                                            row({QStringLiteral("Service"), 1000, 10000, 0, 10000}),
                                            row({QStringLiteral("Lait"), 500, 3000, 1000, 2000})}));
  EXPECT_EQ(t.total, row({QStringLiteral("Σ"), 3500, 25000, 6000, 19000}));
  EXPECT_EQ(report(ReportKind::products, QStringLiteral("R2")).rows,
            (std::vector<ReportRow>{row({QStringLiteral("Service"), 1000, 10000, 0, 10000})}));
}

TEST_F(ReportServiceTest, EmployeesCountCancelledSalesAndNameSalesWithoutSeller) {
  const ReportTable t = report(ReportKind::employees);
  // Amina's cancelled sale adds 1 to the last column and nothing to her 12000. The refund F2 falls
  // to the dash row, as its sale names no seller.
  EXPECT_EQ(t.rows, (std::vector<ReportRow>{row({QStringLiteral("Amina"), 1, 12000, 2000, 1}),
                                            row({QStringLiteral("—"), 1, 10000, 1000, 0}),
                                            row({QStringLiteral("Yassine"), 1, 3000, 0, 0})}));
  EXPECT_EQ(t.total, row({QStringLiteral("Σ"), 3, 25000, 3000, 1}));
}

TEST_F(ReportServiceTest, CustomersShowPeriodFiguresOfTheStoreAndTheDebtOfEveryStore) {
  const ReportTable t = report(ReportKind::customers);
  // Karima: credit 6000 here and 500 in the other store, less 1500 paid, 500 adjusted and 1000
  // refunded on credit. Omar owes his opening debt without buying; Nadia owes nothing, and the
  // inactive customer is left out.
  EXPECT_EQ(t.rows, (std::vector<ReportRow>{row({QStringLiteral("Karima"), 2, 22000, 6000, 3500}),
                                            row({QStringLiteral("Omar"), 0, 0, 0, 2500})}));
  // The debts add up to 3500 + 2500.
  EXPECT_EQ(t.total, row({QStringLiteral("Σ"), 2, 22000, 6000, 6000}));
}

TEST_F(ReportServiceTest, SuppliersRoundEachLineAndAgreeWithTheRepositoryOnTheDebt) {
  const ReportTable t = report(ReportKind::suppliers);
  // Bought in the period 500 (499.5 up, 0.4 down, no cost 0); owed 1000 + 500 + 10000 − 3000 + 200.
  EXPECT_EQ(t.rows, (std::vector<ReportRow>{row({QStringLiteral("Atlas"), 500, 3000, 8700})}));
  EXPECT_EQ(t.total, row({QStringLiteral("Σ"), 500, 3000, 8700}));

  // The same debt read through another class, so that the report and the supplier screen's source
  // cannot drift apart unnoticed.
  SupplierRepository repository(db, std::make_shared<FakeClock>(at(12, 9).toMSecsSinceEpoch()));
  auto atlas = repository.watchSupplier(kTenant, QStringLiteral("U1"));
  // The value arrives through the event loop. The check stops the test here if it never loads,
  // since the next line reads it.
  ASSERT_TRUE(processEventsUntil([&] { return atlas->loaded(); }));
  EXPECT_EQ(atlas->value().value()->debt, 8700);
}

TEST_F(ReportServiceTest, InventoryValuesNegativeStockAwayFromZeroAndFilters) {
  const ReportTable t = report(ReportKind::inventory);
  EXPECT_EQ(t.columns, (std::vector{RCol::product, RCol::stock, RCol::stockValue, RCol::saleValue}));
  // −1500 × 333 ÷ 1000 = −499.5 → −500.
  EXPECT_EQ(t.rows, (std::vector<ReportRow>{row({QStringLiteral("Lait"), -1500, -250, -500}),
                                            row({QStringLiteral("Pommes"), 12000, 3600, 7200}),
                                            row({QStringLiteral("Thé vert"), 0, 0, 0})}));
  // Negative stock lowers the total: 12000 - 1500 = 10500, and 7200 - 500 = 6700.
  EXPECT_EQ(t.total, row({QStringLiteral("Σ"), 10500, 3350, 6700}));

  // In turn: blanks around the text are dropped and case is ignored, a whole barcode matches, part
  // of a barcode does not, a category filters alone, and text with a category must both match.
  const struct {
    QString query;
    std::optional<QString> category;
    QStringList names;
  } cases[] = {
      {QStringLiteral("  pom "), {}, {QStringLiteral("Pommes")}},
      {QStringLiteral("6111"), {}, {QStringLiteral("Thé vert")}},
      {QStringLiteral("611"), {}, {}},
      {{}, QStringLiteral("K1"), {QStringLiteral("Thé vert")}},
      {QStringLiteral("pom"), QStringLiteral("K1"), {}},
  };
  for (const auto& c : cases) {
    QStringList names;
    for (const ReportRow& r : report(ReportKind::inventory, {}, c.query, c.category).rows)
      names << std::get<QString>(r.at(0));
    // The query is printed on failure to tell the cases of the loop apart.
    EXPECT_EQ(names, c.names) << c.query.toStdString();
  }
}

TEST_F(ReportServiceTest, TaxMergesPricesWithAndWithoutTaxOfOneRate) {
  const ReportTable t = report(ReportKind::tax);
  EXPECT_EQ(t.columns, (std::vector{RCol::rate, RCol::ht, RCol::tva, RCol::ttc}));
  // 20 %: 12000 with tax → 10000 + 2000; 10000 without → 10000 + 2000. 5,50 %: 3000 with tax →
  // 2844 + 156.
  EXPECT_EQ(t.rows, (std::vector<ReportRow>{row({QStringLiteral("5,50 %"), 2844, 156, 3000}),
                                            row({QStringLiteral("20 %"), 20000, 4000, 24000})}));
  // The tax-free and tax columns add up to the last: 22844 + 4156 = 27000.
  EXPECT_EQ(t.total, row({QStringLiteral("Σ"), 22844, 4156, 27000}));
}

TEST_F(ReportServiceTest, ExpensesLeaveOutRemovedOnesAndOtherStores) {
  const ReportTable t = report(ReportKind::expenses);
  EXPECT_EQ(t.rows, (std::vector<ReportRow>{row({QStringLiteral("Loyer"), 2, 20000}),
                                            row({QStringLiteral("Transport"), 1, 3000})}));
  // The first figure counts expenses, not categories: two for Loyer and one for Transport.
  EXPECT_EQ(t.total, row({QStringLiteral("Σ"), 3, 23000}));
  // The 11th alone.
  EXPECT_EQ(report(ReportKind::expenses, {}, {}, {}, midnight(11), midnight(12)).rows,
            (std::vector<ReportRow>{row({QStringLiteral("Loyer"), 1, 5000})}));
}

TEST_F(ReportServiceTest, ProfitHasItsThirteenLinesAndTruncatesTheMarginRate) {
  const ReportTable t = report(ReportKind::profit);
  EXPECT_EQ(t.columns, (std::vector{RCol::item, RCol::amount}));
  // No total, because the lines already contain their own subtotals.
  EXPECT_FALSE(t.total);
  // Margin 13800 of net sales 22000: 62.727… % → 6272 basis points.
  EXPECT_EQ(t.rows,
            (std::vector<ReportRow>{
                row({ProfitLine::grossSales, 26000}), row({ProfitLine::discounts, -1000}),
                row({ProfitLine::sales, 25000}), row({ProfitLine::refunds, -3000}), row({ProfitLine::netSales, 22000}),
                row({ProfitLine::costOfGoods, -8200}), row({ProfitLine::grossMargin, 13800}),
                row({ProfitLine::marginRate, 6272}), row({ProfitLine::expenses, -23000}),
                row({ProfitLine::netProfit, -9200}), row({ProfitLine::supplierPurchases, 500}),
                row({ProfitLine::supplierPayments, 3000}), row({ProfitLine::debtCollected, 1500})}));
  // The 11th: only a refund, net sales −2000, margin −1200: the rate keeps the signs' quotient.
  const ReportTable refundDay = report(ReportKind::profit, {}, {}, {}, midnight(11), midnight(12));
  // Row 7 is the margin rate: -1200 × 10000 / -2000 = 6000, positive because both are negative.
  EXPECT_EQ(refundDay.rows.at(7), row({ProfitLine::marginRate, 6000}));
}

TEST_F(ReportServiceTest, AnEmptyPeriodGivesNoRowsAndATotalOfZeros) {
  for (int k = 0; k < kReportKindCount; ++k) {
    const ReportKind kind = ReportKind(k);
    // These three can have rows in an empty period: stock and debts do not depend on it.
    if (kind == ReportKind::inventory || kind == ReportKind::customers || kind == ReportKind::suppliers) continue;
    // An empty QTime with a valid date is taken as midnight by Qt.
    const ReportTable t =
        report(kind, {}, {}, {}, QDateTime(QDate(2025, 4, 1), QTime()), QDateTime(QDate(2025, 4, 2), QTime()));
    SCOPED_TRACE(reportKindName(kind).toStdString());
    // Profit keeps its fixed lines even with nothing to report. The rate is 0 as well, through the
    // guard against zero net sales.
    if (kind == ReportKind::profit) {
      ASSERT_EQ(t.rows.size(), size_t(kProfitLineCount));
      for (const ReportRow& r : t.rows) EXPECT_EQ(cellInteger(r.at(1)), 0);
      continue;
    }
    EXPECT_TRUE(t.rows.empty());
    // Stops here if there is no total, because the lines below dereference it.
    ASSERT_TRUE(t.total);
    EXPECT_EQ(t.total->at(0), ReportCell(QStringLiteral("Σ")));
    for (size_t c = 1; c < t.columns.size(); ++c)
      EXPECT_EQ(t.total->at(c), colType(t.columns[c]) == ColType::text ? none : ReportCell(qint64(0)));
  }
}

TEST(ReportKindTest, NamesRegistersAndColumnTypes) {
  // Relies on the enumeration running from 0 without gaps. Each name must lead back to its own
  // kind, so two kinds cannot share one.
  for (int k = 0; k < kReportKindCount; ++k)
    EXPECT_EQ(reportKindFromName(reportKindName(ReportKind(k))), ReportKind(k));
  // An unknown name falls back to daily instead of failing, and so does a known one with a
  // capital, as names are compared with case.
  EXPECT_EQ(reportKindFromName(QStringLiteral("../etc")), ReportKind::daily);
  EXPECT_EQ(reportKindFromName(QStringLiteral("Payments")), ReportKind::daily);
  QStringList narrowed;
  // Collected in the order of the enumeration, so reordering the kinds changes the expected text
  // too.
  for (int k = 0; k < kReportKindCount; ++k)
    if (byRegister(ReportKind(k))) narrowed << reportKindName(ReportKind(k));
  EXPECT_EQ(narrowed.join(u' '), QStringLiteral("daily payments products employees tax"));
  // One column of each type, where a wrong type would change how its cells are treated in the
  // total.
  EXPECT_EQ(colType(RCol::method), ColType::text);
  EXPECT_EQ(colType(RCol::cancelled), ColType::count);
  EXPECT_EQ(colType(RCol::stock), ColType::qty);
  EXPECT_EQ(colType(RCol::amount), ColType::money);
}

}  // namespace
