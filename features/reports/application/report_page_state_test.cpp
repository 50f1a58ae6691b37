/*
 * Checks the report page's date ranges, the input it accepts and the key figures it shows. The
 * range tests call plain functions with fixed moments, and the page test drives a state that has
 * no services but a fixed clock. The last tests go through the whole chain: a fixture seeds sales
 * in a temporary database, puts that database and a signed-in account in a service container, and
 * lets a page state read its report through it. That read is asynchronous, so the event loop has
 * to run before the figures can be compared.
 */
#include "features/reports/application/report_page_state.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include <map>

#include "core/container/service_scope.h"
#include "core/db/app_database.h"
#include "core/money/money.h"
#include "features/auth/application/auth_controller.h"
#include "l10n/app_localizations.h"
#include "tests/fakes/sales_world.h"
#include "tests/support/event_loop.h"

namespace {

// The moment is built in the machine's own time zone, so the hour counts below hold only where the
// clocks change on those dates. Left without a time, it is the midnight that range bounds are made
// of.
QDateTime local(int y, int m, int d, int h = 0, int min = 0) { return QDateTime(QDate(y, m, d), QTime(h, min)); }

// The tests run in Paris: 30 March 2025 has 23 hours, 26 October 2025 has 25.
TEST(ReportRangeTest, PeriodsRunFromMidnightToMidnightOnTheCalendar) {
  // Each case gives both bounds and the hours between them. The week is the seven days ending
  // today, not a calendar week: 2 April gives 27 March up to the midnight of 3 April, one hour
  // short because 30 March is inside. The month stops at the end of today, so on 1 March it is a
  // single day. In January, last month falls in the year before.
  const struct {
    ReportPeriod period;
    QDateTime now, start, end;
    qint64 hours;
  } cases[] = {
      {ReportPeriod::today, local(2025, 3, 30, 15), local(2025, 3, 30), local(2025, 3, 31), 23},
      {ReportPeriod::today, local(2025, 10, 26, 23, 59), local(2025, 10, 26), local(2025, 10, 27), 25},
      {ReportPeriod::yesterday, local(2025, 3, 31, 8), local(2025, 3, 30), local(2025, 3, 31), 23},
      {ReportPeriod::week, local(2025, 4, 2, 8), local(2025, 3, 27), local(2025, 4, 3), 7 * 24 - 1},
      {ReportPeriod::month, local(2025, 3, 1, 10), local(2025, 3, 1), local(2025, 3, 2), 24},
      {ReportPeriod::month, local(2025, 3, 31, 10), local(2025, 3, 1), local(2025, 4, 1), 31 * 24 - 1},
      {ReportPeriod::lastMonth, local(2025, 1, 15), local(2024, 12, 1), local(2025, 1, 1), 31 * 24},
      {ReportPeriod::custom, local(2025, 6, 4, 12), local(2025, 6, 4), local(2025, 6, 5), 24},
  };
  for (const auto& c : cases) {
    const ReportRange r = reportRangeOf(c.period, c.now);
    EXPECT_EQ(r.start, c.start) << c.now.toString().toStdString();
    EXPECT_EQ(r.end, c.end) << c.now.toString().toStdString();
    // secsTo counts the seconds really elapsed, so 30 March must give 23 * 3600 = 82800. A range
    // built by adding 24 hours to its start would fail here.
    EXPECT_EQ(r.start.secsTo(r.end), c.hours * 3600) << c.now.toString().toStdString();
  }
}

TEST(ReportRangeTest, TextAndFileName) {
  // The end is exclusive: a range that stops at the midnight of 6 June is written with 5 June as
  // its last day, and one that stops a day after its start is written as a single date.
  EXPECT_EQ(reportPeriodText({local(2024, 6, 3), local(2024, 6, 6)}), QStringLiteral("03/06/2024 → 05/06/2024"));
  EXPECT_EQ(reportPeriodText({local(2024, 6, 3), local(2024, 6, 4)}), QStringLiteral("03/06/2024"));
  EXPECT_EQ(reportFileName(ReportKind::daily, 1718000000000), QStringLiteral("daily_1718000000000.pdf"));
}

TEST(ReportPageStateTest, TheRouteNameChoosesTheKindAndACustomRangeIncludesBothDays) {
  ReportPageState state;
  // The fixed clock makes today 10 June 2024. Both the milliseconds in the file name and the
  // latest day that can be typed depend on it.
  state.setNow([] { return local(2024, 6, 10, 9); });
  // Only the enum's own names reach a file name: anything else is the daily report.
  for (const char* name : {"../../etc/passwd", "PROFIT", "", "daily"}) {
    // PROFIT in capitals also ends as the daily report, so the match is case-sensitive.
    state.setKindName(QString::fromLatin1(name));
    EXPECT_EQ(state.kind(), ReportKind::daily) << name;
    EXPECT_TRUE(state.fileName().startsWith(QStringLiteral("daily_")));
  }
  state.setKindName(QStringLiteral("tax"));
  EXPECT_EQ(state.fileName(), QStringLiteral("tax_") + QString::number(local(2024, 6, 10, 9).toMSecsSinceEpoch()) +
                                  QStringLiteral(".pdf"));
  // The last day picked, 5 June, is stored as an end at the midnight of 6 June; rangeLastDay takes
  // that day off again for the date picker.
  state.pickCustom(QDate(2024, 6, 3), QDate(2024, 6, 5));
  EXPECT_EQ(state.period(), int(ReportPeriod::custom));
  EXPECT_EQ(state.range(), (ReportRange{local(2024, 6, 3), local(2024, 6, 6)}));
  EXPECT_EQ(state.periodText(), QStringLiteral("03/06/2024 → 05/06/2024"));
  EXPECT_EQ(state.rangeLastDay(), local(2024, 6, 5));
  // Typed days: each between 1 January 2020 and today, or nothing changes.
  for (const auto& [a, b] :
       {std::pair{"31/12/2019", "05/06/2024"}, {"03/06/2024", "11/06/2024"}, {"3 juin", "05/06/2024"}})
    EXPECT_FALSE(state.pickCustomText(QString::fromLatin1(a), QString::fromLatin1(b))) << a << " " << b;
  // The three refusals (a day before 2020, a day after the fixed today, a text that is no date)
  // must leave the range picked earlier as it was.
  EXPECT_EQ(state.range(), (ReportRange{local(2024, 6, 3), local(2024, 6, 6)}));
  // Spaces around a day are dropped and days given in reverse are put in order: 10 then 8 June
  // gives 8 June up to the midnight of 11 June. Today itself is accepted as a limit.
  EXPECT_TRUE(state.pickCustomText(QStringLiteral(" 10/06/2024"), QStringLiteral("08/06/2024")));
  EXPECT_EQ(state.range(), (ReportRange{local(2024, 6, 8), local(2024, 6, 11)}));
  state.pick(int(ReportPeriod::yesterday));
  EXPECT_EQ(state.range(), (ReportRange{local(2024, 6, 9), local(2024, 6, 10)}));
  // The inventory has no period, so its text ignores the range still set. The words are French
  // because the state starts in that language.
  state.setKindName(QStringLiteral("inventory"));
  EXPECT_EQ(state.periodText(), QStringLiteral("À ce jour"));
}

// The key figures over a report read from the database: two sales of today at the shop (one at
// a loss), a cancelled one and another shop's left out.
class ReportKeyFiguresTest : public ::testing::Test {
 protected:
  // The database is filled and the session set before a test creates its page state, so the first
  // report already sees the sales and the account.
  ReportKeyFiguresTest() {
    c.override(appDatabaseProvider, db);
    c.override(authControllerProvider, auth);
    awaitTask(db->transaction<void>([](Tx& tx) {
      SalesWorld::seed(tx);
      // These states keep the real clock, so the sales are dated today. Today's range covers the
      // whole day, so nine o'clock is inside it even when the test runs earlier. The column holds
      // seconds, not milliseconds.
      const qint64 t = QDateTime(QDate::currentDate(), QTime(9, 0)).toSecsSinceEpoch();
      // The id doubles as the sale number, and the total is also the subtotal and the amount paid,
      // with no discount and no change. One cash payment of the same amount goes with each sale.
      auto sale = [&](const char* id, const QString& store, const char* status, qint64 total, qint64 cost) {
        tx.execute(
            QStringLiteral("INSERT INTO sales (id, created_at, updated_at, tenant_id, store_id, depot_id, number, "
                           "status, subtotal, discount, total, paid, change_given, cost_total, user_id) VALUES "
                           "(?1, ?2, ?2, 't1', ?3, 'd1', ?1, ?4, ?5, 0, ?5, ?5, 0, ?6, 'u')"),
            {QString::fromLatin1(id), t, store, QString::fromLatin1(status), total, cost});
        tx.execute(QStringLiteral("INSERT INTO sale_payments (id, sale_id, method_id, method_name, kind, amount) "
                                  "VALUES (?1, ?1, 'cash', 'Espèces', 'cash', ?2)"),
                   {QString::fromLatin1(id), total});
      };
      // Amounts are in centimes. S1 and S2 give 150,00 of sales and 90,00 of cost; counting S3 as
      // well would give 240,00, and counting S4 would give 1149,00, so a missing filter shows at
      // once.
      sale("S1", SalesWorld::kStore, "completed", 12000, 5000);
      sale("S2", SalesWorld::kStore, "completed", 3000, 4000);
      sale("S3", SalesWorld::kStore, "cancelled", 9000, 1000);
      sale("S4", SalesWorld::kOtherStore, "completed", 99900, 100);
    }));
    auth->setSession(AuthSession{SalesWorld::userIn(SalesWorld::kStore)});
  }
  // label → value, and the tones in order, once the report has been read.
  std::pair<std::map<QString, QString>, QStringList> figures(const char* kind) {
    // The kind is set before the services, so that the table waited for is the one asked for and
    // not the default daily report.
    ReportPageState state;
    state.setLanguage(QStringLiteral("fr"));
    state.setKindName(QString::fromLatin1(kind));
    state.setServices(&scope);
    EXPECT_TRUE(processEventsUntil([&] { return state.ready(); })) << kind;
    std::map<QString, QString> out;
    QStringList tones;
    // The map sorts the cards by label and loses their order, so the tones are kept in a separate
    // list in the order shown.
    for (const QVariant& k : state.kpis()) {
      out[k.toMap().value(QStringLiteral("label")).toString()] = k.toMap().value(QStringLiteral("value")).toString();
      tones << k.toMap().value(QStringLiteral("tone")).toString();
    }
    return {out, tones};
  }

  // The order of these members matters: the folder must exist before the database opens a file in
  // it, and the container before the scope that refers to it. They are destroyed in reverse, so
  // the folder goes last.
  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  std::shared_ptr<AuthController> auth = std::make_shared<AuthController>(0);
  ServiceContainer c;
  ServiceScope scope{c};
  std::unique_ptr<AppLocalizations> fr = lookupAppLocalizations(QLocale(QStringLiteral("fr")));
  MoneyFormatter money{QStringLiteral("fr")};
};

TEST_F(ReportKeyFiguresTest, TheProfitCardsAddTheShopsCompletedSalesOfThePeriod) {
  const auto [cards, tones] = figures("profit");
  // Net 150,00; cost 90,00; margin 60,00, that is 40 % of the net.
  EXPECT_EQ(cards.size(), 4u);
  EXPECT_EQ(cards.at(fr->reportNet()), money.format(15000));
  EXPECT_EQ(cards.at(fr->profitCostOfGoods()), money.format(9000));
  EXPECT_EQ(cards.at(fr->marginShort()), money.format(6000));
  // The rate as the ticket writes it: one decimal after a point.
  EXPECT_EQ(cards.at(fr->profitMarginRate()), QStringLiteral("40.0 %"));
  EXPECT_EQ(tones, (QStringList{"", "success", "", ""}));
}

TEST_F(ReportKeyFiguresTest, TheDailyCardsAreTheTotalsOfTheTable) {
  const auto [cards, tones] = figures("daily");
  // The whole map is compared, so a missing or an extra card fails too. Refunds keep their card
  // even when the amount is zero.
  EXPECT_EQ(cards, (std::map<QString, QString>{{QStringLiteral("Ventes"), money.format(15000)},
                                               {QStringLiteral("Nombre de ventes"), QStringLiteral("2")},
                                               {QStringLiteral("Remboursements"), money.format(0)},
                                               {QStringLiteral("Marge brute"), money.format(6000)}}));
  EXPECT_EQ(tones.count(QStringLiteral("success")), 1);
}

}  // namespace
