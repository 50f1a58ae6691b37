/*
 * Checks the repository against a real database file: what an addition stores or refuses, where a
 * month begins and ends, the order of its rows, removal with its audit row, and the ranking of
 * categories. The fixture's helpers hide the waiting, so a test reads as plain calls followed by a
 * look at the tables. The fake clock stands still until a test advances it, which makes recorded
 * times exact.
 */
#include "features/expenses/data/expense_repository.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include <stdexcept>

#include "core/db/table.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/sales_world.h"
#include "tests/support/event_loop.h"

using namespace SalesWorld;

namespace {

// The repository is built from db and clock, and db from dir, so these members must stay declared
// in this order.
class ExpenseRepositoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    awaitTask(db->transaction<void>([](Tx& tx) { seed(tx); }));
  }

  // Passes 15:00 as the time of day, so that a stored midnight proves the time was dropped.
  QString add(const QString& category, qint64 amount, QDate day, QString note = {}, AuthUser who = userIn(kStore)) {
    return awaitTask(expenses.add(who, ExpenseInput{category, amount, QDateTime(day, QTime(15, 0)), cash, note}));
  }
  // Takes one loaded snapshot of the live query and lets the query go. If loading fails, the
  // expectation reports it and the list comes back empty.
  std::vector<Expense> month(QDate month, const QString& store = kStore) {
    auto q = expenses.watchMonth(store, month);
    EXPECT_TRUE(processEventsUntil([&] { return q->loaded(); }));
    return q->value().value_or(std::vector<Expense>{});
  }
  // Reads by id alone, with no filter on store or state, so removed expenses and those of other
  // tenants can be inspected too. The id must exist.
  Expense stored(const QString& id) {
    return *awaitTask(db->run<std::optional<Expense>>(
        [id](Db& d) { return d.selectFirst<ExpensesTable>(QStringLiteral("WHERE id = ?"), {id}); }));
  }
  // The statement has to name its result n.
  qint64 count(const QString& sql) {
    return awaitTask(db->run<qint64>([sql](Db& d) { return d.selectOne(sql)->integerOr(QStringLiteral("n")); }));
  }
  static QStringList categories(const std::vector<Expense>& rows) {
    QStringList out;
    for (const Expense& e : rows) out << e.category;
    return out;
  }

  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  std::shared_ptr<FakeClock> clock =
      std::make_shared<FakeClock>(QDateTime(QDate(2025, 3, 3), QTime(23, 50)).toMSecsSinceEpoch());
  ExpenseRepository expenses{db, clock};
  PaymentMethod cash = method(QStringLiteral("m-cash"), QStringLiteral("Espèces"), QStringLiteral("cash"));
};

// A note of blanks is stored as none, and a real note is trimmed.
TEST_F(ExpenseRepositoryTest, AnExpenseIsStoredCleanOnItsDayAndWritesNoAuditRow) {
  const QString id = add(QStringLiteral("  Loyer "), 250'000, QDate(2025, 3, 3), QStringLiteral("   "));
  const Expense e = stored(id);
  EXPECT_EQ(e.category, "Loyer");
  EXPECT_EQ(e.note, std::nullopt);
  EXPECT_EQ(e.spentOn, QDateTime(QDate(2025, 3, 3), QTime(0, 0)));
  EXPECT_EQ(e.createdAt, clock->now());
  EXPECT_EQ(e.methodId, "m-cash");
  EXPECT_EQ(e.methodName, "Espèces");
  EXPECT_EQ(e.kind, "cash");
  EXPECT_EQ(e.storeId, kStore);
  EXPECT_EQ(e.tenantId, kTenant);
  EXPECT_TRUE(e.isActive);
  EXPECT_EQ(stored(add(QStringLiteral("Eau"), 100, QDate(2025, 3, 1), QStringLiteral(" facture "))).note, "facture");
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) AS n FROM audit_logs")), 0);
}

// The first three cases are stopped by the repository's own check, before the database is reached.
TEST_F(ExpenseRepositoryTest, ABlankCategoryALowAmountOrALongCategoryWritesNothing) {
  for (const auto& [category, amount] :
       {std::pair{QStringLiteral("   "), qint64(100)}, std::pair{QStringLiteral("Loyer"), qint64(0)},
        std::pair{QStringLiteral("Loyer"), qint64(-5)}}) {
    try {
      add(category, amount, QDate(2025, 3, 3));
      ADD_FAILURE() << "accepted " << category.toStdString() << " " << amount;
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), "category and a positive amount are required");
    }
  }
  // 81 characters pass that check and are refused at the insert, hence the other exception type.
  // 80 are accepted, and the final count of 1 shows that no refused call left a row.
  EXPECT_THROW(add(QString(81, u'x'), 100, QDate(2025, 3, 3)), InvalidDataException);
  add(QString(80, u'x'), 100, QDate(2025, 3, 3));
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) AS n FROM expenses")), 1);
}

// Bounds are local midnights on the calendar: a month with a clock change holds its whole days.
TEST_F(ExpenseRepositoryTest, AMonthRunsFromItsFirstMidnightToTheNextMonths) {
  const struct {
    QDate month;
    QDateTime from;
    QDateTime to;
  } cases[] = {
      {QDate(2024, 12, 20), QDateTime(QDate(2024, 12, 1), QTime(0, 0)), QDateTime(QDate(2025, 1, 1), QTime(0, 0))},
      {QDate(2025, 3, 31), QDateTime(QDate(2025, 3, 1), QTime(0, 0)), QDateTime(QDate(2025, 4, 1), QTime(0, 0))},
      {QDate(2025, 10, 1), QDateTime(QDate(2025, 10, 1), QTime(0, 0)), QDateTime(QDate(2025, 11, 1), QTime(0, 0))},
  };
  for (const auto& k : cases) {
    const auto [from, to] = expenseMonthBounds(k.month);
    EXPECT_EQ(from, k.from);
    EXPECT_EQ(to, k.to);
  }
  // March has 31 days less the hour the clocks skip.
  const auto [from, to] = expenseMonthBounds(QDate(2025, 3, 1));
  // 2,678,400 seconds less 3,600 make 2,674,800. This holds only where the local time zone puts
  // its clocks forward in March.
  EXPECT_EQ(from.secsTo(to), 31 * 86'400 - 3'600);

  // Rows on both sides of each edge: 1 and 31 December belong to December, while 30 November and 1
  // January do not.
  add(QStringLiteral("Noël"), 100, QDate(2024, 12, 31));
  add(QStringLiteral("Nouvel an"), 100, QDate(2025, 1, 1));
  add(QStringLiteral("Début"), 100, QDate(2024, 12, 1));
  add(QStringLiteral("Novembre"), 100, QDate(2024, 11, 30));
  EXPECT_EQ(categories(month(QDate(2024, 12, 1))), (QStringList{"Noël", "Début"}));
  EXPECT_EQ(categories(month(QDate(2025, 1, 1))), (QStringList{"Nouvel an"}));
  // After the spring change, the month's last day still counts.
  add(QStringLiteral("Fin mars"), 100, QDate(2025, 3, 31));
  add(QStringLiteral("Avril"), 100, QDate(2025, 4, 1));
  EXPECT_EQ(categories(month(QDate(2025, 3, 15))), (QStringList{"Fin mars"}));
  // Another store's expenses are not its month.
  EXPECT_TRUE(month(QDate(2025, 3, 15), kOtherStore).empty());
}

TEST_F(ExpenseRepositoryTest, AMonthIsNewestDayFirstThenNewestRecordedFirst) {
  add(QStringLiteral("a"), 100, QDate(2025, 3, 2));
  // Without this step a and b would share both day and recording time, and their order would be
  // undefined. Row c has the same recording time as b and leads by its later day alone.
  clock->advanceMs(1'000);
  add(QStringLiteral("b"), 100, QDate(2025, 3, 2));
  add(QStringLiteral("c"), 100, QDate(2025, 3, 3));
  EXPECT_EQ(categories(month(QDate(2025, 3, 1))), (QStringList{"c", "b", "a"}));
}

// The live list is opened before the removal, so it must drop the row without being asked again.
TEST_F(ExpenseRepositoryTest, RemovingMarksItInactiveWithItsAuditRowOnce) {
  const QString id = add(QStringLiteral("Loyer"), 15'000, QDate(2025, 3, 3));
  auto live = expenses.watchMonth(kStore, QDate(2025, 3, 1));
  ASSERT_TRUE(processEventsUntil([&] { return live->loaded() && live->value()->size() == 1; }));
  // Moves time on so that the update time can be told from the creation time.
  clock->advanceMs(60'000);
  EXPECT_TRUE(awaitTask(expenses.remove(userIn(kStore), stored(id))));
  EXPECT_TRUE(processEventsUntil([&] { return live->value()->empty(); }));
  const Expense e = stored(id);
  EXPECT_FALSE(e.isActive);
  EXPECT_EQ(e.updatedAt, clock->now());
  EXPECT_EQ(e.amount, 15'000);
  // No condition is needed, as this removal wrote the only audit row.
  const auto audit = awaitTask(db->run<SqlRow>([](Db& d) {
    return *d.selectOne(QStringLiteral("SELECT action, details, tenant_id, user_id, occurred_at FROM audit_logs"));
  }));
  EXPECT_EQ(audit.textOr(QStringLiteral("action")), "expense.remove");
  // The text is compared whole, so the order in which remove() fills in the keys counts.
  EXPECT_EQ(audit.textOr(QStringLiteral("details")),
            QStringLiteral(R"({"expenseId":"%1","category":"Loyer","amount":15000})").arg(id));
  EXPECT_EQ(audit.textOr(QStringLiteral("tenant_id")), kTenant);
  EXPECT_EQ(audit.textOr(QStringLiteral("user_id")), userIn(kStore).id);
  // Removed already, or another account's: nothing more is written.
  EXPECT_FALSE(awaitTask(expenses.remove(userIn(kStore), e)));
  // This expense is active but belongs to another tenant, so only the tenant condition keeps it
  // from being removed.
  const QString theirs = add(QStringLiteral("Loyer"), 100, QDate(2025, 3, 3), {}, userIn(kForeignStore, kOtherTenant));
  EXPECT_FALSE(awaitTask(expenses.remove(userIn(kStore), stored(theirs))));
  EXPECT_TRUE(stored(theirs).isActive);
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) AS n FROM audit_logs")), 1);
}

// Loyer is used 4 times, Transport 3 and Eau 2. One Transport is removed; if it did not count,
// Transport would tie with Eau at 2 and the order would not be certain.
TEST_F(ExpenseRepositoryTest, UsedCategoriesCountRemovedExpensesMostUsedFirst) {
  for (const char* c : {"Eau", "Loyer", "Loyer", "Eau", "Loyer", "Loyer", "Transport"})
    add(QString::fromUtf8(c), 100, QDate(2025, 3, 3));
  const QString removed = add(QStringLiteral("Transport"), 100, QDate(2025, 3, 3));
  add(QStringLiteral("Transport"), 100, QDate(2025, 3, 3));
  awaitTask(expenses.remove(userIn(kStore), stored(removed)));
  // Another store's category must not show up in the ranking.
  add(QStringLiteral("Ailleurs"), 100, QDate(2025, 3, 3), {}, userIn(kOtherStore));
  const QStringList used = awaitTask(expenses.usedCategories(kStore));
  EXPECT_EQ(used, (QStringList{"Loyer", "Transport", "Eau"}));
  // Makes 28 categories in the store, of which 20 are returned.
  for (int i = 0; i < 25; ++i) add(QStringLiteral("c%1").arg(i), 100, QDate(2025, 3, 3));
  EXPECT_EQ(awaitTask(expenses.usedCategories(kStore)).size(), 20);
}

}  // namespace
