/*
 * Checks the home page's state object at two levels. The first tests run its static text and size
 * helpers over tables of inputs, with no services at all. The later ones put a database file, a
 * fake clock and a signed-in session in a container, add sales or notices, then read the page's
 * properties as a view would. Statistics arrive asynchronously, so the event loop has to run
 * before the figures are read.
 */
#include "features/home/application/dashboard/dashboard_page_state.h"

#include <gtest/gtest.h>

namespace {

// 9996 of 10000 is 99.96 %, still below 100, so it keeps its decimal and reads 100,0. 1225 of
// 10000 is 12.25 %, and the half goes up to 12,3.
TEST(DashboardPageStateTest, Percentages) {
  const struct {
    double part;
    double whole;
    const char* language;
    const char* text;
  } cases[] = {
      {29450, 123450, "fr", "23,9 %"}, {29450, 123450, "en", "23.9 %"}, {9996, 10000, "fr", "100,0 %"},
      {150, 100, "fr", "150 %"},       {-125, 1000, "fr", "-12,5 %"},   {1225, 10000, "fr", "12,3 %"},
      {0, 500, "ar", "0,0 %"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DashboardPageState::percent(c.part, c.whole, QString::fromLatin1(c.language)), QString::fromUtf8(c.text))
        << c.part << "/" << c.whole;
}

// 250000 centimes are 2500 units, hence 2.5 k. A zero decimal is dropped (3 k, not 3.0 k), while
// 12350 keeps its half as 123.5.
TEST(DashboardPageStateTest, TheDesktopTrendsAxisTexts) {
  const struct {
    double centimes;
    const char* text;
  } cases[] = {{250000, "2.5 k"}, {300000, "3 k"}, {150000000, "1.5 M"}, {95000, "950"}, {12350, "123.5"}, {0, "0"}};
  for (const auto& c : cases) EXPECT_EQ(DashboardPageState::axisText(c.centimes), QString::fromLatin1(c.text));
}

// The chart doesn't shrink evenly with the height: it is 80 at 726 but 96 at 700, where the
// compact layout has smaller gaps and rows, then falls to 52 at 580.
TEST(DashboardPageStateTest, ThePhoneLayoutFitsTheHeight) {
  const struct {
    double height;
    int gap;
    double chart;
    int row;
    bool compact;
  } cases[] = {{800, 16, 100, 48, false}, {780, 16, 100, 48, false}, {750, 12, 80, 44, false}, {726, 12, 80, 44, false},
               {700, 10, 96, 40, true},   {620, 10, 74, 40, true},   {580, 10, 52, 40, true}};
  for (const auto& c : cases) {
    const QVariantMap fit = DashboardPageState::fit(c.height);
    EXPECT_EQ(fit.value(QStringLiteral("gap")).toInt(), c.gap) << c.height;
    EXPECT_EQ(fit.value(QStringLiteral("chartHeight")).toDouble(), c.chart) << c.height;
    EXPECT_EQ(fit.value(QStringLiteral("rowHeight")).toInt(), c.row) << c.height;
    EXPECT_EQ(fit.value(QStringLiteral("compact")).toBool(), c.compact) << c.height;
  }
}

TEST(DashboardPageStateTest, RoutesOfTheButtons) {
  EXPECT_EQ(DashboardPageState::routeTo(QStringLiteral("stockEntry")), QStringLiteral("/bon/new?type=entry"));
  EXPECT_EQ(DashboardPageState::routeTo(QStringLiteral("delivery")), QStringLiteral("/bon/new?type=delivery"));
  EXPECT_EQ(DashboardPageState::saleRoute(QStringLiteral("a b")), QStringLiteral("/sale/a%20b"));
}

}  // namespace

#include <QtCore/QTemporaryDir>

#include "core/container/service_scope.h"
#include "core/db/app_database.h"
#include "core/money/money.h"
#include "core/settings/preferences.h"
#include "core/time/clock.h"
#include "features/auth/application/auth_controller.h"
#include "features/home/application/notice_list_state.h"
#include "features/home/application/notices.h"
#include "features/pos/application/today_window.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_day_timer.h"
#include "tests/fakes/sales_world.h"
#include "tests/support/event_loop.h"

namespace {

// Members are built in declaration order and destroyed in reverse: the directory must exist before
// the database opens its file there, and the container, declared last, lets go of the services
// before either goes.
class DashboardFiguresTest : public ::testing::Test {
 protected:
  DashboardFiguresTest() {
    awaitTask(db->transaction<void>([](Tx& tx) { SalesWorld::seed(tx); }));
    // A fixed Monday afternoon. The week's figures depend on it: Sunday the 15th belongs to the
    // week before.
    clock->setLocal(QDateTime(QDate(2025, 6, 16), QTime(15, 0)));
    c.override(appDatabaseProvider, db);
    c.override(clockProvider, std::static_pointer_cast<Clock>(clock));
    c.override(dayTimerProvider, std::static_pointer_cast<DayTimer>(timer));
    c.override(authControllerProvider, auth);
    c.override(initialPreferencesProvider, std::make_shared<AppPreferences>());
    auth->setSession(AuthSession{SalesWorld::userIn(SalesWorld::kStore)});
  }

  // Writes a sale straight into the table, paid in full, with its id doubling as its number. The
  // transaction is awaited, so the row is there when the call returns.
  void sale(const QString& id, const QDateTime& at, qint64 total, qint64 cost) {
    const qint64 secs = at.toSecsSinceEpoch();
    awaitTask(db->transaction<void>([=](Tx& tx) {
      tx.execute(QStringLiteral("INSERT INTO sales (id, created_at, updated_at, tenant_id, store_id, depot_id, "
                                "number, total, paid, cost_total, user_id) VALUES (?, ?, ?, 't1', 's1', 'd1', ?, ?, "
                                "?, ?, 'u')"),
                 {id, secs, secs, id, total, total, cost});
    }));
  }

  // The page's figures once its statistics have arrived.
  QVariantList figures(DashboardPageState& page) {
    // Both conditions count: after a change of period the page can still hold statistics while new
    // ones are computed, and the cards could be the old period's. A timeout fails the test without
    // stopping it, as EXPECT is not fatal.
    EXPECT_TRUE(processEventsUntil([&] { return page.hasStats() && !watchDashStats(c)->computing(); }, 10'000));
    return page.keyFigures();
  }

  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  std::shared_ptr<FakeDayTimer> timer = std::make_shared<FakeDayTimer>();
  std::shared_ptr<AuthController> auth = std::make_shared<AuthController>(0);
  ServiceContainer c;
};

// A missing card or name gives an empty string, not a crash, because value() falls back to a
// default.
QString field(const QVariantList& cards, int i, const char* name) {
  return cards.value(i).toMap().value(QString::fromLatin1(name)).toString();
}

TEST_F(DashboardFiguresTest, TheKeyFiguresWithTheChangeAndTheMarginRate) {
  sale(QStringLiteral("today"), QDateTime(QDate(2025, 6, 16), QTime(10, 0)), 123450, 94000);
  sale(QStringLiteral("yesterday"), QDateTime(QDate(2025, 6, 15), QTime(10, 0)), 100000, 1000);
  ServiceScope scope(c);
  DashboardPageState page;
  page.setServices(&scope);

  QVariantList cards = figures(page);
  // No employee chosen: the margin card is shown.
  ASSERT_EQ(cards.size(), 5);
  EXPECT_EQ(field(cards, 0, "value"), MoneyFormatter(QStringLiteral("fr")).format(123450));
  // 123450 against 100000 is +23.45 %, written here without decimals.
  EXPECT_EQ(field(cards, 0, "change"), QStringLiteral("▲ 23 % vs hier"));
  EXPECT_EQ(field(cards, 1, "value"), QStringLiteral("1"));
  // 123450 less the cost of 94000 leaves 29450, which is 23.855 % of the sales.
  EXPECT_EQ(field(cards, 3, "label"), QStringLiteral("Marge brute · 23,9 %"));
  EXPECT_EQ(field(cards, 3, "value"), MoneyFormatter(QStringLiteral("fr")).format(29450));
  EXPECT_EQ(page.marginPill(), QStringLiteral("23,9 %"));

  // Yesterday: 100,000 against nothing the day before: no change line.
  page.shift(-1);
  cards = figures(page);
  EXPECT_EQ(field(cards, 0, "value"), MoneyFormatter(QStringLiteral("fr")).format(100000));
  EXPECT_TRUE(field(cards, 0, "change").isEmpty());
  EXPECT_FALSE(page.isCurrent());
  // Forward is allowed only up to the current period.
  page.shift(1);
  EXPECT_TRUE(page.isCurrent());
  page.shift(1);
  EXPECT_TRUE(page.isCurrent());

  // A week against the week before: the other wording.
  sale(QStringLiteral("last-week"), QDateTime(QDate(2025, 6, 10), QTime(10, 0)), 400000, 0);
  page.selectSpan(int(DashSpan::week));
  cards = figures(page);
  // The week from Monday the 16th holds 123450, the one before 100000 + 400000 = 500000: a fall of
  // 75.31 %.
  EXPECT_EQ(field(cards, 0, "change"), QStringLiteral("▼ 75 % vs période précédente"));
  EXPECT_EQ(page.trendTitle(), QStringLiteral("Par jour"));
}

// The list is taken by value so that it lives in the coroutine's frame; a reference could outlast
// its vector.
QCoro::Task<std::vector<Json>> served(std::vector<Json> list) { co_return list; }
QCoro::Task<void> noEvent(qint64, QString) { co_return; }

TEST_F(DashboardFiguresTest, TheBellCountsTheUnreadNoticesAndEachPopupOpensOnce) {
  const auto list = std::make_shared<std::vector<Json>>();
  c.overrideWith(noticesProvider, [list](ServiceContainer& ref) {
    NoticesController::Services s;
    s.database = ref.read(appDatabaseProvider);
    s.clock = ref.read(clockProvider);
    s.base = QStringLiteral("https://api.talvorin.test");
    s.language = QStringLiteral("fr");
    // Reads the shared list at each fetch: changing *list changes what the next refresh receives.
    s.fetch = [list](QString) { return served(*list); };
    s.event = noEvent;
    s.askPermission = [] {};
    return std::make_shared<NoticesController>(s);
  });
  ServiceScope scope(c);
  DashboardPageState page;
  page.setServices(&scope);
  NoticePopupState popups;
  popups.setServices(&scope);
  QList<qint64> opened;
  QObject::connect(&popups, &NoticePopupState::popup,
                   [&](const QVariantMap& n) { opened << n.value(QStringLiteral("id")).toLongLong(); });
  int pageChanges = 0;
  QObject::connect(&page, &DashboardPageState::changed, [&] { ++pageChanges; });
  // The seeded data may already raise alerts, so later counts are compared with this start.
  const int alerts = page.badgeCount();

  *list = {Json{{"id", 8}, {"title", "Nouveau"}, {"popup", true}, {"createdAt", 1766700000000LL}},
           Json{{"id", 5}, {"title", "Maintenance"}, {"createdAt", 1766000000000LL}},
           Json{{"id", 3}, {"title", "Astuce"}, {"createdAt", 1765000000000LL}}};
  awaitTask(c.get(noticesProvider).refresh());
  // The popup was marked seen as it was announced: two unread remain on the bell.
  EXPECT_EQ(opened, QList<qint64>{8});
  EXPECT_GT(pageChanges, 0);
  EXPECT_EQ(page.badgeCount(), alerts + 2);

  // The same list again, and a new plain notice: no second dialog, one more on the bell.
  list->push_back(Json{{"id", 2}, {"title", "Info"}, {"createdAt", 1764000000000LL}});
  awaitTask(c.get(noticesProvider).refresh());
  EXPECT_EQ(opened, QList<qint64>{8});
  // Notice 2 has a lower id and an earlier date than those already received, yet counts as unread:
  // having seen notice 8 doesn't mark older ones as seen.
  EXPECT_EQ(page.badgeCount(), alerts + 3);

  // Opening the sheet's list marks everything seen: the bell is back to the stock alerts.
  NoticeListState sheet;
  sheet.setServices(&scope);
  sheet.shown();
  EXPECT_EQ(page.badgeCount(), alerts);
}

}  // namespace
