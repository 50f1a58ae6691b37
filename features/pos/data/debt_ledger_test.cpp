/*
 * Checks that payments and adjustments change a debt, write their rows and refuse bad amounts in
 * the same way for a customers book and a suppliers book. Each test gets a database file in its
 * own temporary directory, where the setup puts one party of the user's tenant and one of another
 * tenant, each with an opening debt of 1,000. The ledger under test writes through a book built
 * from the test parameter, and the helpers then read the stored rows and the debt back with
 * separate queries. A refusal is checked twice: by the error thrown, and by counting that no
 * payment row and no audit row was left behind.
 */
#include "features/pos/data/debt_ledger.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include "core/json/json.h"
#include "features/pos/domain/pos_models.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/sales_world.h"
#include "tests/support/event_loop.h"

using namespace SalesWorld;

namespace {

// Stands in for a book's own not-found error. It is not a SaleException, so refused() does not
// catch it and the two failures cannot be confused.
class PartyNotFound : public std::runtime_error {
 public:
  PartyNotFound() : std::runtime_error("no such party") {}
};

// The two books kept on a ledger: each with its own payments table and its own debt, here a
// party's opening debt less its payments table's rows.
struct Book {
  const char* name;
  QString partyTable;
  QString paymentsTable;
  QString action;
  std::string partyKey;
  QString partyColumn;
  void (*insert)(Tx&, const DebtMove&);
};

// One entry per payments table. The insert pointer fixes the table and companion types at compile
// time, while the names beside it go into the SQL text, so both must speak of the same table.
const Book kBooks[] = {
    {"customers", QStringLiteral("customers"), QStringLiteral("customer_payments"), QStringLiteral("customer"),
     "customerId", QStringLiteral("customer_id"), insertDebtMove<CustomerPaymentsTable, CustomerPaymentsCompanion>},
    {"suppliers", QStringLiteral("suppliers"), QStringLiteral("supplier_payments"), QStringLiteral("supplier"),
     "supplierId", QStringLiteral("supplier_id"), insertDebtMove<SupplierPaymentsTable, SupplierPaymentsCompanion>},
};

class DebtLedgerTest : public ::testing::TestWithParam<Book> {
 protected:
  void SetUp() override {
    const Book& b = GetParam();
    awaitTask(db->transaction<void>([b](Tx& tx) {
      seed(tx);
      const QString insert = QStringLiteral(
                                 "INSERT INTO %1 (id, created_at, updated_at, tenant_id, name, opening_debt) "
                                 "VALUES (?, 0, 0, ?, ?, ?)")
                                 .arg(b.partyTable);
      // p1 is the party the tests move; p9 has the same debt under another tenant, so a lookup
      // that forgot the tenant would find 1,000 there instead of nothing.
      tx.execute(insert, {QStringLiteral("p1"), kTenant, QStringLiteral("Atlas"), qint64(1'000)});
      tx.execute(insert, {QStringLiteral("p9"), kOtherTenant, QStringLiteral("Autre"), qint64(1'000)});
    }));
  }

  // Called by the initializer of ledger, before SetUp has run, so it may rely on GetParam but not
  // on seeded rows. The debt query runs only when the ledger or a helper calls debtOf.
  DebtBook book() const {
    const Book b = GetParam();
    DebtBook out;
    out.paymentAction = b.action + QStringLiteral(".payment");
    out.adjustAction = b.action + QStringLiteral(".debtAdjust");
    out.partyKey = b.partyKey;
    out.debtOf = [b](Db& d, const QString& tenantId, const QString& id) -> std::optional<qint64> {
      // SUM over no rows is NULL, and COALESCE turns it into 0 so that an untouched party still
      // owes its opening debt. Stored amounts are subtracted: a row of -500 gives 1,000 + 500 =
      // 1,500.
      const std::optional<SqlRow> row = d.selectOne(
          QStringLiteral("SELECT x.opening_debt - COALESCE((SELECT SUM(amount) FROM %1 WHERE %2 = x.id), 0) AS debt "
                         "FROM %3 x WHERE x.id = ? AND x.tenant_id = ?")
              .arg(b.paymentsTable, b.partyColumn, b.partyTable),
          {id, tenantId});
      if (!row) return std::nullopt;
      return row->integerOr(QStringLiteral("debt"));
    };
    out.insert = b.insert;
    out.notFound = [](const QString&) { throw PartyNotFound(); };
    return out;
  }
  qint64 debt() {
    const DebtBook b = book();
    // Dereferenced without a check because SetUp always creates p1 for this tenant.
    return awaitTask(db->run<qint64>([b](Db& d) { return *b.debtOf(d, kTenant, QStringLiteral("p1")); }));
  }
  qint64 count(const QString& sql) {
    return awaitTask(db->run<qint64>([sql](Db& d) { return d.selectOne(sql)->integerOr(QStringLiteral("n")); }));
  }
  // Adds both tables into one number, so 0 proves that a refused call left neither a payment nor
  // an audit row.
  qint64 rowsWritten() {
    return count(QStringLiteral("SELECT (SELECT COUNT(*) FROM %1) + (SELECT COUNT(*) FROM audit_logs) AS n")
                     .arg(GetParam().paymentsTable));
  }
  // True for insufficientPayment alone. A call that succeeds or throws a SaleException with
  // another code gives false, and any other exception leaves the helper and fails the test.
  template <class F>
  bool refused(F&& f) {
    try {
      f();
    } catch (const SaleException& e) {
      return e.code() == SaleErrorCode::insufficientPayment;
    }
    return false;
  }
  // The latest stored move and its audit row, as written.
  struct Written {
    SqlRow move;
    QString action;
    QString details;
    QString userId;
  };
  Written latest() {
    const QString table = GetParam().paymentsTable;
    return awaitTask(db->run<Written>([table](Db& d) {
      // Ordered by rowid, which follows insertion, so the result does not depend on the times
      // stored in the rows.
      Written w{*d.selectOne(QStringLiteral("SELECT * FROM %1 ORDER BY rowid DESC LIMIT 1").arg(table)), {}, {}, {}};
      const SqlRow audit =
          *d.selectOne(QStringLiteral("SELECT action, details, user_id FROM audit_logs ORDER BY rowid DESC LIMIT 1"));
      w.action = audit.textOr(QStringLiteral("action"));
      w.details = audit.textOr(QStringLiteral("details"));
      w.userId = audit.textOr(QStringLiteral("user_id"));
      return w;
    }));
  }

  // Declared before db because members are destroyed in reverse order: the database goes first,
  // then the directory holding its file. The ledger likewise comes after the db and clock it is
  // built from.
  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  std::shared_ptr<FakeClock> clock =
      std::make_shared<FakeClock>(QDateTime(QDate(2025, 6, 15), QTime(10, 0)).toMSecsSinceEpoch());
  DebtLedger ledger{db, clock, book()};
  AuthUser user = userIn(kStore);
  PaymentMethod cash = method(QStringLiteral("m-cash"), QStringLiteral("Espèces"), QStringLiteral("cash"));
};

TEST_P(DebtLedgerTest, APaymentIsHeldToTheDebtAndAuditedInOrder) {
  const QString p1 = QStringLiteral("p1");
  // The values just outside the accepted range of 1 to 1,000, plus a negative one.
  for (qint64 amount : {qint64(0), qint64(-5), qint64(1'001)})
    EXPECT_TRUE(refused([&] { awaitTask(ledger.pay(user, amount, cash, p1)); })) << amount;
  // Another account's party owes nothing here.
  EXPECT_TRUE(refused([&] { awaitTask(ledger.pay(user, 100, cash, QStringLiteral("p9"))); }));
  EXPECT_EQ(rowsWritten(), 0);

  // Paying exactly the whole debt is allowed, since only an amount above it is refused.
  awaitTask(ledger.pay(user, 1'000, cash, p1, QStringLiteral("  BE-7 ")));
  EXPECT_EQ(debt(), 0);
  const Written w = latest();
  EXPECT_EQ(w.move.integerOr(QStringLiteral("amount")), 1'000);
  EXPECT_EQ(w.move.textOr(QStringLiteral("method_name")), "Espèces");
  EXPECT_EQ(w.move.textOr(QStringLiteral("kind")), "cash");
  EXPECT_EQ(w.move.textOr(QStringLiteral("note")), "BE-7");
  EXPECT_EQ(w.move.textOr(QStringLiteral("store_id")), kStore);
  EXPECT_EQ(w.move.textOr(GetParam().partyColumn), p1);
  EXPECT_EQ(w.action, GetParam().action + QStringLiteral(".payment"));
  EXPECT_EQ(w.userId, user.id);
  // Compared as text rather than parsed, so the order of the keys is tested too. The id comes from
  // the stored row, which ties the audit entry to that payment.
  EXPECT_EQ(w.details.toStdString(), R"({"paymentId":")" + w.move.textOr(QStringLiteral("id")).toStdString() +
                                         R"(",")" + GetParam().partyKey + R"(":"p1","amount":1000})");
  // Nothing is owed any more: one centime more is refused.
  EXPECT_TRUE(refused([&] { awaitTask(ledger.pay(user, 1, cash, p1)); }));
}

TEST_P(DebtLedgerTest, AnAdjustmentIsStoredAsTheOppositeAndNamesTheEmployeeOnlyWhenChosen) {
  const QString p1 = QStringLiteral("p1");
  EXPECT_TRUE(refused([&] { awaitTask(ledger.adjust(user, std::nullopt, 0, QString(), p1)); }));
  // One below the limit: 1,000 - 1,001 = -1.
  EXPECT_TRUE(refused([&] { awaitTask(ledger.adjust(user, std::nullopt, -1'001, QString(), p1)); }));
  // The unknown party counts as owing 0, and 0 + 5 passes the balance check, so the not-found
  // error is reached. A negative change would be refused earlier with insufficientPayment.
  EXPECT_THROW(awaitTask(ledger.adjust(user, std::nullopt, 5, QString(), QStringLiteral("p9"))), PartyNotFound);
  EXPECT_EQ(rowsWritten(), 0);

  awaitTask(ledger.adjust(user, std::nullopt, 500, QStringLiteral("   "), p1));
  Written w = latest();
  EXPECT_EQ(debt(), 1'500);
  EXPECT_EQ(w.move.integerOr(QStringLiteral("amount")), -500);
  EXPECT_EQ(w.move.textOr(QStringLiteral("kind")), "adjust");
  EXPECT_EQ(w.move.textOr(QStringLiteral("method_id")), "");
  // Read with text, not textOr, to tell a missing note from an empty one: the row holds none while
  // the audit details hold "".
  EXPECT_EQ(w.move.text(QStringLiteral("note")), std::nullopt);
  const std::string head =
      R"({"paymentId":")" + w.move.textOr(QStringLiteral("id")).toStdString() + R"(",")" + GetParam().partyKey;
  EXPECT_EQ(w.details.toStdString(), head + R"(":"p1","delta":500,"note":""})");

  // Brings the debt to exactly 0, which is accepted. The rows now sum to -500 + 1,500 = 1,000,
  // equal to the opening debt.
  awaitTask(ledger.adjust(user, QStringLiteral("Salma"), -1'500, QStringLiteral(" remise "), p1));
  w = latest();
  EXPECT_EQ(debt(), 0);
  EXPECT_EQ(w.action, GetParam().action + QStringLiteral(".debtAdjust"));
  EXPECT_EQ(w.details.toStdString(), R"({"paymentId":")" + w.move.textOr(QStringLiteral("id")).toStdString() +
                                         R"(",")" + GetParam().partyKey +
                                         R"(":"p1","delta":-1500,"note":"remise","employee":"Salma"})");
}

// The book's name becomes the suffix of each test name, so it must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Books, DebtLedgerTest, ::testing::ValuesIn(kBooks),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
