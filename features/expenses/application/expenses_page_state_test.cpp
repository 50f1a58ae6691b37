/*
 * Exercises the expenses page and its entry sheet against a real database file in a temporary
 * directory, with a fake clock and a signed-in user. Two tests call the month and category helpers
 * directly; the others attach a state object to a service container and pump the event loop until
 * its lists have loaded, because rows arrive asynchronously. Expected months, bounds and day texts
 * all hang on the fake today, 17 March 2025, so moving the clock means reworking them.
 */
#include "features/expenses/application/expenses_page_state.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include "core/time/clock.h"
#include "features/auth/application/auth_controller.h"
#include "features/expenses/data/expense_repository.h"
#include "features/pos/application/sale_providers.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/sales_world.h"
#include "tests/support/event_loop.h"

using namespace SalesWorld;

namespace {

Expense expense(const QString& category, qint64 amount) {
  Expense e;
  e.category = category;
  e.amount = amount;
  return e;
}

// A shift that would land after today's month is refused whole, not cut back to the current month:
// February plus 2 would be April, so February stays, while February plus 1 reaches March.
// Backwards there is no such stop: March 2025 less 15 months is December 2023.
TEST(ExpenseMonths, AShiftCarriesYearsAndNeverPassesTheCurrentMonth) {
  const QDate today(2025, 3, 17);
  const struct {
    QDate month;
    int n;
    QDate shown;
  } cases[] = {
      {QDate(2025, 1, 1), -1, QDate(2024, 12, 1)}, {QDate(2024, 12, 1), 1, QDate(2025, 1, 1)},
      {QDate(2025, 3, 1), 1, QDate(2025, 3, 1)},   {QDate(2025, 2, 1), 1, QDate(2025, 3, 1)},
      {QDate(2025, 2, 1), 2, QDate(2025, 2, 1)},   {QDate(2025, 3, 1), -15, QDate(2023, 12, 1)},
  };
  for (const auto& k : cases) EXPECT_EQ(shiftedExpenseMonth(k.month, k.n, today), k.shown) << k.n;
}

// Five rows give four totals because the two Eau rows add up to 100 + 200 = 300. That ties with
// Gaz, and Eau is expected first. For the chips, the first list keeps its place at the front and
// the second adds only what is not there yet, so Loyer appears once.
TEST(ExpenseMonths, CategoriesAreTotalledLargestFirstAndChipsAreNotRepeated) {
  const auto totals = expenseCategoryTotals(
      {expense("Eau", 100), expense("Loyer", 5'000), expense("Eau", 200), expense("Gaz", 300), expense("Autre", 50)});
  ASSERT_EQ(totals.size(), 4u);
  EXPECT_EQ(totals[0], (std::pair<QString, qint64>{"Loyer", 5'000}));
  EXPECT_EQ(totals[1], (std::pair<QString, qint64>{"Eau", 300}));
  EXPECT_EQ(totals[2], (std::pair<QString, qint64>{"Gaz", 300}));
  EXPECT_EQ(expenseChipTexts({"Courses", "Loyer"}, {"Loyer", "Eau", "Autre"}),
            (QStringList{"Courses", "Loyer", "Eau", "Autre"}));
}

// Member order matters here: the database file lives inside dir, so dir is made before db and
// destroyed after it, and the container, declared last, lets go of its services first.
class ExpensesPageTest : public ::testing::Test {
 protected:
  // The overrides are in place before a test reads a provider, so the repository is built on this
  // database and this clock. Two payment methods are added, one of kind credit, so that the sheet
  // has something to leave out.
  ExpensesPageTest() {
    awaitTask(db->transaction<void>([](Tx& tx) {
      seed(tx);
      addMethod(tx, QStringLiteral("m-credit"), QStringLiteral("Crédit"), QStringLiteral("credit"));
      addMethod(tx, QStringLiteral("m-cash"), QStringLiteral("Espèces"), QStringLiteral("cash"));
    }));
    c.override(appDatabaseProvider, db);
    c.override(clockProvider, std::static_pointer_cast<Clock>(clock));
    c.override(authControllerProvider, auth);
    auth->setSession(AuthSession{userIn(kStore)});
  }
  // Goes through the real repository and waits for the write, so the row is stored when the call
  // returns and a state attached afterwards finds it.
  void add(const QString& category, qint64 amount, QDate day) {
    awaitTask(c.get(expenseRepositoryProvider)
                  .add(userIn(kStore), ExpenseInput{category, amount, day.startOfDay(),
                                                    method(QStringLiteral("m-cash"), "Espèces", "cash"), QString()}));
  }

  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  std::shared_ptr<FakeClock> clock =
      std::make_shared<FakeClock>(QDateTime(QDate(2025, 3, 17), QTime(10, 0)).toMSecsSinceEpoch());
  std::shared_ptr<AuthController> auth = std::make_shared<AuthController>(0);
  ServiceContainer c;
};

// Follows one page from an empty March back to February and January, then removes an expense. The
// boolean given to back and forward says whether the layout runs right to left, which swaps the
// direction of the two buttons.
TEST_F(ExpensesPageTest, TheMonthBarSwapsInRightToLeftAndShowsTheMonthsFigures) {
  add(QStringLiteral("Loyer"), 300'000, QDate(2025, 2, 1));
  add(QStringLiteral("Eau"), 10'000, QDate(2025, 2, 20));
  ExpensesPageState page;
  page.attach(c);
  EXPECT_TRUE(page.atCurrentMonth());
  ASSERT_TRUE(processEventsUntil([&] { return !page.loading(); }));
  // An empty month: a total of 0, not in the error colour.
  EXPECT_TRUE(page.rows().isEmpty());
  EXPECT_FALSE(page.hasTotal());
  // Both calls ask for April, the second because back means forward in right to left, so the page
  // must stay on March.
  page.forward(false);
  page.back(true);
  EXPECT_EQ(page.month(), QDate(2025, 3, 1));
  page.back(false);
  EXPECT_EQ(page.month(), QDate(2025, 2, 1));
  EXPECT_EQ(page.monthTitle(), "février 2025");
  ASSERT_TRUE(processEventsUntil([&] { return page.rows().size() == 2; }));
  EXPECT_TRUE(page.hasTotal());
  // This is a copy of the row, so its id can still be used after the row has left the list. Eau
  // comes first because 20 February is later than 1 February.
  const QVariantMap first = page.rows()[0].toMap();
  EXPECT_EQ(first.value("category"), "Eau");
  EXPECT_EQ(first.value("subtitle"), "20/02/2025  ·  Espèces");
  EXPECT_TRUE(first.value("amountText").toString().startsWith("- "));
  const QVariantList categories = page.categories();
  ASSERT_EQ(categories.size(), 2);
  EXPECT_EQ(categories[0].toMap().value("category"), "Loyer");
  // The share is the category's part of the month's total: 300,000 of 310,000, about 0.968.
  EXPECT_NEAR(categories[0].toMap().value("share").toDouble(), 300'000.0 / 310'000.0, 1e-9);
  // In right to left, the "next" button goes back.
  page.forward(true);
  EXPECT_EQ(page.month(), QDate(2025, 1, 1));
  page.back(true);
  EXPECT_EQ(page.month(), QDate(2025, 2, 1));
  // Changing month loads its rows again, so the details below need this wait.
  ASSERT_TRUE(processEventsUntil([&] { return page.rows().size() == 2; }));

  // Details, then removal: the list drops it by itself.
  const QString id = first.value("id").toString();
  EXPECT_EQ(page.details(id).toMap().value("method"), "Espèces");
  EXPECT_EQ(page.details(id).toMap().value("dayText"), "20/02/2025");
  page.remove(id);
  ASSERT_TRUE(processEventsUntil([&] { return page.rows().size() == 1; }));
  EXPECT_FALSE(page.details(id).isValid());
}

// Covers the sheet from its suggestions and field checks to the stored row.
TEST_F(ExpensesPageTest, TheSheetChecksItsFieldsAndSavesTheChosenMethod) {
  add(QStringLiteral("Loyer"), 100, QDate(2025, 3, 1));
  add(QStringLiteral("Courses"), 100, QDate(2025, 3, 1));
  add(QStringLiteral("Courses"), 100, QDate(2025, 3, 1));
  ExpenseSheetState sheet;
  sheet.attach(c);
  // Chips and methods load separately, so both are awaited. One method is expected out of the two
  // added: credit is not offered for an expense.
  ASSERT_TRUE(processEventsUntil([&] { return sheet.chips().size() == 10 && sheet.methods().size() == 1; }));
  QStringList chips;
  for (const QVariant& chip : sheet.chips()) chips << chip.toMap().value("text").toString();
  // Used categories lead, by count: Courses twice, Loyer once. The other suggestions follow.
  EXPECT_EQ(chips.mid(0, 3), (QStringList{"Courses", "Loyer", "Électricité"}));
  EXPECT_EQ(sheet.methods()[0].toMap().value("name"), "Espèces");
  EXPECT_EQ(sheet.categoryError(QStringLiteral("  ")), "Ce champ est obligatoire");
  EXPECT_EQ(sheet.amountError(QStringLiteral("0")), "Montant invalide");
  EXPECT_EQ(sheet.amountError(QStringLiteral("12,5")), "");
  sheet.setCategory(QString(90, u'x'));
  EXPECT_EQ(sheet.category().size(), ExpenseSheetState::kCategoryMax);
  // The picker's bounds: 1 January two years back, 31 days ahead.
  EXPECT_EQ(sheet.firstDay().date(), QDate(2023, 1, 1));
  // 2,678,400 seconds are 31 days of 86,400, which lands on 17 April, the last day allowed.
  sheet.pickDay(clock->now().addSecs(2'678'400));
  EXPECT_EQ(sheet.day().date(), QDate(2025, 4, 17));
  // Forty days ahead would be 26 April, past the bound, so the day stays 17 April.
  sheet.pickDay(clock->now().addDays(40));
  EXPECT_EQ(sheet.day().date(), QDate(2025, 4, 17));

  // The blanks around the name and the 9:00 below must both be gone from the stored row: it is
  // looked up as exactly 'Gaz' and its day is at midnight. The amount 12,5 is stored in
  // hundredths, as 1,250.
  sheet.setCategory(QStringLiteral(" Gaz "));
  sheet.setAmount(QStringLiteral("12,5"));
  sheet.pickDay(QDateTime(QDate(2025, 3, 2), QTime(9, 0)));
  QStringList notices;
  QObject::connect(&sheet, &ExpenseSheetState::saved, [&](const QString& n) { notices << n; });
  sheet.save();
  ASSERT_TRUE(processEventsUntil([&] { return !notices.isEmpty(); }));
  EXPECT_EQ(notices, (QStringList{"Dépense enregistrée"}));
  const auto row = awaitTask(
      db->run<Expense>([](Db& d) { return *d.selectFirst<ExpensesTable>(QStringLiteral("WHERE category = 'Gaz'")); }));
  EXPECT_EQ(row.amount, 1'250);
  EXPECT_EQ(row.spentOn, QDateTime(QDate(2025, 3, 2), QTime(0, 0)));
  EXPECT_EQ(row.methodId, "m-cash");
}

TEST_F(ExpensesPageTest, AFailedSaveClearsBusyAndIsToldInTheSheet) {
  // The trigger makes inserts into expenses fail while reads go on working, so the sheet loads
  // normally and only the save breaks.
  awaitTask(db->transaction<void>([](Tx& tx) {
    tx.execute(
        QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON expenses BEGIN SELECT RAISE(ABORT, 'full'); END"));
  }));
  ExpenseSheetState sheet;
  sheet.attach(c);
  ASSERT_TRUE(processEventsUntil([&] { return sheet.canSave(); }));
  sheet.setCategory(QStringLiteral("Loyer"));
  sheet.setAmount(QStringLiteral("100"));
  QStringList notices;
  QObject::connect(&sheet, &ExpenseSheetState::saved, [&](const QString& n) { notices << n; });
  sheet.save();
  // Busy is set before save() returns; the failure arrives later, through the event loop.
  EXPECT_TRUE(sheet.busy());
  ASSERT_TRUE(processEventsUntil([&] { return !sheet.busy(); }));
  EXPECT_EQ(sheet.error(), "Une erreur inattendue est survenue. Réessayez.");
  EXPECT_TRUE(notices.isEmpty());
}

// With the other methods inactive, only credit is left, and the sheet does not count it.
TEST_F(ExpensesPageTest, WithoutAMethodButCreditNothingCanBeSaved) {
  awaitTask(db->transaction<void>(
      [](Tx& tx) { tx.execute(QStringLiteral("UPDATE payment_methods SET is_active = 0 WHERE kind <> 'credit'")); }));
  ExpenseSheetState sheet;
  sheet.attach(c);
  // Waits on the provider and not on the sheet's list, since an empty list looks the same before
  // and after loading.
  EXPECT_TRUE(processEventsUntil([&] { return !c.get(paymentMethodsProvider).loading(); }));
  EXPECT_TRUE(sheet.methods().isEmpty());
  EXPECT_FALSE(sheet.canSave());
}

}  // namespace
