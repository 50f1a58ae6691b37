/*
 * Checks the sales history on two levels. The plain functions that band, label and style sales,
 * and the entries model, are fed hand-made values, so their tests need no database or event loop.
 * The page state runs on a real database file with a fake clock and day timer, behind a fixture
 * that seeds the sales, signs a user in and waits for the first page. Query answers reach the page
 * through the event loop, so a page test pumps events until the expected rows are there before it
 * reads them.
 */
#include "features/pos/application/sales_history/sales_history.h"

#include <gtest/gtest.h>

#include <QtCore/QLocale>
#include <QtCore/QTemporaryDir>

#include "core/time/clock.h"
#include "features/pos/application/today_window.h"
#include "features/pos/data/sale_service.h"
#include "l10n/app_localizations.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_day_timer.h"
#include "tests/fakes/sales_world.h"
#include "tests/support/event_loop.h"

using namespace SalesWorld;

namespace {

// The id is built from the local time, which ISO text writes without an offset, so the two sales
// at 02:30 on 26 October share one id. The band checks read only days, totals and counts, so this
// does not matter there.
SaleListItem itemAt(const QDateTime& at, qint64 total, const char* status = "completed") {
  SaleListItem item;
  item.sale.id = QStringLiteral("s-") + at.toString(Qt::ISODate);
  item.sale.createdAt = at;
  item.sale.total = total;
  item.sale.status = QString::fromLatin1(status);
  return item;
}

QDateTime local(int y, int m, int d, int h, int min) { return QDateTime(QDate(y, m, d), QTime(h, min)); }

// The days and their totals (-1: none), in order, with the count of sales under each.
struct Band {
  QDate day;
  qint64 total;
  int sales;
  bool operator==(const Band&) const = default;
};

// Folds the flat list back into bands: a day entry opens a band and a sale entry adds one to the
// band opened last. The list must therefore start with a day, since back() on an empty vector is
// undefined. -1 can stand for "no total" because no sale in these tests has a negative total.
std::vector<Band> bandsOf(const std::vector<SalesEntry>& entries) {
  std::vector<Band> out;
  for (const SalesEntry& e : entries) {
    if (const auto* d = std::get_if<SalesDayEntry>(&e))
      out.push_back({d->day, d->total.value_or(-1), 0});
    else
      ++out.back().sales;
  }
  return out;
}

TEST(SalesHistoryTest, DaysFollowTheLocalCalendarAroundMidnightAndTheClockChanges) {
  // The tests run in Europe/Paris: clocks go forward on 30 March 2025 at 02:00 and back on
  // 26 October 2025 at 03:00.
  const QDateTime autumnFirst = QDateTime(QDate(2025, 10, 26), QTime(2, 30), Qt::LocalTime);
  const QDateTime autumnSecond = autumnFirst.addSecs(3600);  // 02:30 again, after the change
  // Under a zone without this clock change the hour would be 3, and so it would if the first 02:30
  // were taken as the one after the change. The 25-hour case would then prove nothing, so the test
  // stops here.
  ASSERT_EQ(autumnSecond.time().hour(), 2);
  const struct {
    const char* what;
    std::vector<SaleListItem> items;
    std::vector<Band> bands;
  } cases[] = {
      {"23:59 and 00:01 are two days",
       {itemAt(local(2025, 5, 2, 0, 1), 1000), itemAt(local(2025, 5, 1, 23, 59), 2500)},
       {{QDate(2025, 5, 2), 1000, 1}, {QDate(2025, 5, 1), 2500, 1}}},
      {"the 23-hour day is one day",
       {itemAt(local(2025, 3, 30, 23, 30), 300), itemAt(local(2025, 3, 30, 3, 30), 200),
        itemAt(local(2025, 3, 30, 1, 30), 100), itemAt(local(2025, 3, 29, 23, 59), 50)},
       {{QDate(2025, 3, 30), 600, 3}, {QDate(2025, 3, 29), 50, 1}}},
      {"the 25-hour day is one day",
       {itemAt(local(2025, 10, 27, 0, 0), 7), itemAt(autumnSecond, 200), itemAt(autumnFirst, 100),
        itemAt(local(2025, 10, 26, 0, 0), 1)},
       {{QDate(2025, 10, 27), 7, 1}, {QDate(2025, 10, 26), 301, 3}}},
      {"a day of cancelled sales only has no total; cancelled sales are left out of a total",
       {itemAt(local(2025, 5, 2, 10, 0), 1000), itemAt(local(2025, 5, 2, 9, 0), 400, "cancelled"),
        itemAt(local(2025, 5, 1, 9, 0), 900, "cancelled")},
       {{QDate(2025, 5, 2), 1000, 2}, {QDate(2025, 5, 1), -1, 1}}},
  };
  // The lists are passed as complete, so the last band shows its total too. In the 25-hour case
  // the sales of 200, 100 and 1 all fall on 26 October and give 301 over three sales, while the
  // one at 00:00 on the 27th opens its own band.
  for (const auto& c : cases) EXPECT_EQ(bandsOf(groupByDay(c.items, false)), c.bands) << c.what;
}

TEST(SalesHistoryTest, TheLastDayOfAListThatMayGrowShowsNoTotal) {
  const std::vector<SaleListItem> items{itemAt(local(2025, 5, 2, 10, 0), 1000), itemAt(local(2025, 5, 1, 10, 0), 2000)};
  // The 2000 of 1 May is held back because older sales of that day may still be unread. 2 May
  // keeps its 1000, since the item of 1 May already ends that day.
  EXPECT_EQ(bandsOf(groupByDay(items, true)),
            (std::vector<Band>{{QDate(2025, 5, 2), 1000, 1}, {QDate(2025, 5, 1), -1, 1}}));
  const std::vector<SalesEntry> entries = groupByDay(items, false);
  EXPECT_EQ(bandsOf(entries), (std::vector<Band>{{QDate(2025, 5, 2), 1000, 1}, {QDate(2025, 5, 1), 2000, 1}}));
  // Each day's sale is the last of its day.
  EXPECT_TRUE(std::get<SalesSaleEntry>(entries[1]).lastOfDay);
  // The entries run day, sale, day, sale, so the sales stand at 1 and 3. std::get throws if the
  // other kind of entry is found there.
  EXPECT_TRUE(std::get<SalesSaleEntry>(entries[3]).lastOfDay);
  EXPECT_TRUE(groupByDay({}, false).empty());
}

TEST(SalesHistoryTest, StatusWordsAndTones) {
  const struct {
    const char* what;
    const char* status;
    // Amounts that overlap fix the order of the checks: a cancelled sale with 500 on credit is
    // still cancelled, and 100 refunded wins over 300 on credit. A refund of 1200 on a total of
    // 1000 counts as full, so the test for "in full" cannot be plain equality.
    qint64 total, refunded, credit;
    SaleStatusLook look;
  } cases[] = {
      {"cancelled", "cancelled", 1000, 0, 500, {"statusCancelled", SaleTone::danger}},
      {"refunded in part", "completed", 1000, 400, 0, {"saleStatusRefunded", SaleTone::accent}},
      {"refunded in full", "completed", 1000, 1000, 0, {"saleStatusRefunded", SaleTone::danger}},
      {"refunded beyond its total", "completed", 1000, 1200, 0, {"saleStatusRefunded", SaleTone::danger}},
      {"refunds come before credit", "completed", 1000, 100, 300, {"saleStatusRefunded", SaleTone::accent}},
      {"on credit", "completed", 1000, 0, 300, {"saleStatusCredit", SaleTone::accent}},
      {"paid", "completed", 1000, 0, 0, {"saleStatusPaid", SaleTone::success}},
  };
  for (const auto& c : cases) {
    SaleListItem item = itemAt(local(2025, 5, 2, 10, 0), c.total, c.status);
    item.refunded = c.refunded;
    item.credit = c.credit;
    EXPECT_EQ(saleStatusOf(item), c.look) << c.what;
  }
}

TEST(SalesHistoryTest, ACreditSaleShowsItsPaidMethodsAloneUnlessCancelled) {
  // One item is changed step by step, so each check differs from the one before by a single field:
  // on credit, then cancelled with the 600 of credit still there, then completed with no credit at
  // all.
  SaleListItem item = itemAt(local(2025, 5, 2, 9, 5), 1000);
  item.methods = QStringLiteral("Crédit + Espèces");
  item.paidMethods = QStringLiteral("Espèces");
  item.credit = 600;
  EXPECT_EQ(saleMethodText(item), "Espèces");
  item.sale.status = QStringLiteral("cancelled");
  EXPECT_EQ(saleMethodText(item), "Crédit + Espèces");
  item.sale.status = QStringLiteral("completed");
  item.credit = 0;
  EXPECT_EQ(saleMethodText(item), "Crédit + Espèces");
  EXPECT_EQ(hourMinute(item.sale.createdAt), "09:05");
}

TEST(SalesHistoryTest, DayLabelsStartWithACapital) {
  // Half past midnight: 1 May is "yesterday" although it ended only thirty minutes ago, so the
  // label must compare calendar days and not count 24 hours back.
  const QDateTime now = local(2025, 5, 2, 0, 30);
  const auto fr = lookupAppLocalizations(QLocale(QStringLiteral("fr")));
  const auto en = lookupAppLocalizations(QLocale(QStringLiteral("en")));
  EXPECT_EQ(salesDayLabel(QDate(2025, 5, 2), now, *fr, QStringLiteral("fr")), "Aujourd'hui");
  EXPECT_EQ(salesDayLabel(QDate(2025, 5, 1), now, *en, QStringLiteral("en")), "Yesterday");
  // 8 March 2025 is a Saturday in the current year. French writes day names in lower case, so the
  // capital has to be put there by the label itself.
  const QString longDay = salesDayLabel(QDate(2025, 3, 8), now, *fr, QStringLiteral("fr"));
  EXPECT_TRUE(longDay.startsWith(QStringLiteral("Samedi"))) << longDay.toStdString();
  const QString earlier = salesDayLabel(QDate(2024, 12, 31), now, *fr, QStringLiteral("fr"));
  EXPECT_TRUE(earlier.contains(QStringLiteral("2024"))) << earlier.toStdString();
  // A date can also start with the number of the day, which has no upper case, so a digit passes
  // as well.
  EXPECT_TRUE(earlier.at(0).isUpper() || earlier.at(0).isDigit());
}

TEST(SalesHistoryTest, AnEntriesModelKeepsItsRowsWhenAPageIsAdded) {
  SalesEntriesModel model;
  const auto rows = [](std::initializer_list<const char*> keys) {
    QList<SalesRow> out;
    for (const char* k : keys) {
      SalesRow row;
      row.key = QString::fromLatin1(k);
      out << row;
    }
    return out;
  };
  // The first list is set before the signals are connected, so its own rows are not counted below.
  model.setRows(rows({"a", "b", "c"}));
  int resets = 0;
  int inserted = 0;
  QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
  QObject::connect(&model, &QAbstractItemModel::rowsInserted,
                   [&](const QModelIndex&, int f, int l) { inserted += l - f + 1; });
  model.setRows(rows({"a", "b", "c", "d", "e"}));
  model.setRows(rows({"new", "a", "c", "d", "e"}));
  EXPECT_EQ(resets, 0);
  // The second list adds d and e, the third adds "new" in front and drops b: 2 + 1 = 3. Inserting
  // kept rows again would give more, and a reset would make a view lose its place.
  EXPECT_EQ(inserted, 3);
  QStringList keys;
  for (const SalesRow& r : model.rows()) keys << r.key;
  EXPECT_EQ(keys, (QStringList{"new", "a", "c", "d", "e"}));
}

TEST(SalesHistoryTest, AnEntriesModelTellsItsViewsEveryChangeOfItsRows) {
  // A view that follows the model's signals alone must end with the model's rows and their
  // texts, whatever mix of kept, changed, new, gone and moved rows each list brings. A row
  // is written "key" or "key=label".
  const std::vector<std::vector<const char*>> lists[] = {
      {{"a", "b", "c"}},
      {{"a", "b", "c"}, {"a", "b", "c", "d", "e", "f"}},
      {{"a", "b", "c"}, {"a", "b=2", "c", "d"}},
      {{"a", "b", "c"}, {"a=2", "b", "c=2"}},
      {{"a", "b", "c"}, {"x", "y", "a", "b=2", "z", "c", "w"}},
      {{"a", "b", "c", "d"}, {"b", "n1", "n2", "d=2", "n3"}},
      {{"a", "b", "c"}, {"c", "a", "b"}},
      {{"a", "b", "c"}, {"n", "c", "a"}},
      {{"a", "b"}, {}, {"c", "d"}},
      {{"a", "b", "c"}, {"a"}, {"a", "b", "c"}},
  };
  for (const auto& steps : lists) {
    SalesEntriesModel model;
    // Starts empty like the model and is changed only by the handlers below, so a change the model
    // does not announce leaves it wrong.
    QStringList view;
    // Reads the row by role number: the first role after Qt::UserRole must be the key and the
    // second the label. A change in the order of the roles breaks this test.
    const auto shown = [&](int i) {
      return model.data(model.index(i), Qt::UserRole + 1).toString() + u'=' +
             model.data(model.index(i), Qt::UserRole + 2).toString();
    };
    // The texts are read from the model while the signal runs, so the new rows must already be in
    // place at f to l when it is emitted. Going upwards keeps each insertion at its final index.
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&](const QModelIndex&, int f, int l) {
      for (int i = f; i <= l; ++i) view.insert(i, shown(i));
    });
    // Both ends are included, hence the + 1. There is no handler for rowsMoved, so a model that
    // told a move that way would leave this copy out of order; a row that changes place has to be
    // told through the four signals followed here.
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved,
                     [&](const QModelIndex&, int f, int l) { view.remove(f, l - f + 1); });
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [&](const QModelIndex& f, const QModelIndex& l) {
      for (int i = f.row(); i <= l.row(); ++i) view[i] = shown(i);
    });
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] {
      view.clear();
      for (int i = 0; i < model.rowCount(); ++i) view << shown(i);
    });
    // Set only by countChanged, so a list of another length must emit it: in the case {a, b}, {},
    // {c, d} the count goes 2, 0, 2. A list of the same length need not.
    int counted = 0;
    QObject::connect(&model, &SalesEntriesModel::countChanged, [&] { counted = model.count(); });
    for (const auto& written : steps) {
      QList<SalesRow> rows;
      QStringList wanted;
      for (const char* w : written) {
        // "b=2" gives key b and label 2, and a bare "b" gets label 1. So "b" followed by "b=2" is
        // a kept row whose text changed, which must reach the view as well.
        const QStringList parts = QString::fromLatin1(w).split(u'=');
        SalesRow row;
        row.key = parts[0];
        row.label = parts.size() > 1 ? parts[1] : QStringLiteral("1");
        rows << row;
        wanted << row.key + u'=' + row.label;
      }
      model.setRows(rows);
      SCOPED_TRACE(wanted.join(u',').toStdString());
      EXPECT_EQ(view, wanted);
      EXPECT_EQ(counted, wanted.size());
      // The model's own rows are compared apart from the view's copy, which tells wrong rows from
      // wrong signals when a case fails.
      QStringList held;
      for (const SalesRow& r : model.rows()) held << r.key + u'=' + r.label;
      EXPECT_EQ(held, wanted);
    }
  }
}

// A store with 75 sales of one line each, a sale every hour, the last one at 10:00 today.
class SalesPageTest : public ::testing::Test {
 protected:
  // The database is filled, the services replaced and the session set before attach(), so the
  // page's first query already runs on this data with a user signed in. Waiting for 30 rows at the
  // end lets each test start with a full first page.
  SalesPageTest() {
    clock->setLocal(local(2025, 6, 10, 10, 30));
    awaitTask(db->transaction<void>([](Tx& tx) {
      seed(tx);
      for (int i = 0; i < 75; ++i) {
        // Counts hours back from 10:00: sale-000 is today's newest, sale-010 falls at midnight,
        // sale-011 at 23:00 the day before, and sale-074 at 08:00 on 7 June. The 75 sales thus
        // cover four day bands.
        const QDateTime at = local(2025, 6, 10, 10, 0).addSecs(-3600 * i);
        const QString id = QStringLiteral("sale-%1").arg(i, 3, 10, QLatin1Char('0'));
        // The ticket number runs one ahead of the id: sale-002 carries TK-2025-000003. The test of
        // scanned numbers relies on this.
        SalesCompanion sale = SalesCompanion::insert(id, at, at, kTenant, kStore, kDepot,
                                                     QStringLiteral("TK-2025-%1").arg(i + 1, 6, 10, QLatin1Char('0')),
                                                     1000, 1000, QStringLiteral("u-s1"));
        sale.subtotal = 1000;
        // Odd sales go to Amina (37 of them) and even ones to Youssef (38), so the newest sale,
        // sale-000, is not Amina's. The test of the seller filter uses that to recognise the
        // filtered answer.
        sale.sellerName = std::optional<QString>(i % 2 ? QStringLiteral("Amina") : QStringLiteral("Youssef"));
        tx.insert<SalesTable>(sale);
        tx.insert<SaleLinesTable>(
            SaleLinesCompanion::insert(id + QStringLiteral("-l"), id, 1, QStringLiteral("Thé"), 1000, 1000, 1000));
      }
    }));
    c.override(appDatabaseProvider, db);
    c.override(clockProvider, std::static_pointer_cast<Clock>(clock));
    // With a fake day timer the date does not move on by itself during a test; the midnight test
    // calls the check of the day by hand.
    c.override(dayTimerProvider, std::static_pointer_cast<DayTimer>(std::make_shared<FakeDayTimer>()));
    c.override(authControllerProvider, auth);
    auth->setSession(AuthSession{userIn(kStore)});
    page.attach(c);
    loaded(30);
  }

  // The row count alone is not enough, because the page keeps its former rows while the next query
  // loads. A wait that runs out fails the test with the count reached, but the test goes on.
  void loaded(std::size_t n) {
    EXPECT_TRUE(processEventsUntil([&] { return page.lastItems().size() == n && page.body() == "list"; }))
        << page.lastItems().size();
  }

  // The order of the members matters, as they are destroyed from last to first: the page goes
  // before the container it points to, and the folder goes after this fixture's hold on the
  // database whose file lies in it.
  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  std::shared_ptr<AuthController> auth = std::make_shared<AuthController>(0);
  ServiceContainer c;
  SalesPageState page;
};

TEST_F(SalesPageTest, PagesOfThirtyUntilTheLastAnswerIsShort) {
  EXPECT_EQ(page.limit(), 30);
  EXPECT_TRUE(page.moreMayCome());
  // The limit grows at once while the rows come later. With 75 sales the answers have 30, 60 and
  // then 75 rows; 75 is under the limit of 90, so the list is known to be complete and a further
  // call leaves the limit alone.
  page.nearEnd();
  EXPECT_EQ(page.limit(), 60);
  // The first page stays on screen while the next one loads.
  EXPECT_EQ(page.lastItems().size(), 30u);
  loaded(60);
  page.nearEnd();
  loaded(75);
  EXPECT_EQ(page.limit(), 90);
  EXPECT_FALSE(page.moreMayCome());
  page.nearEnd();
  EXPECT_EQ(page.limit(), 90);
  // The whole list is known: its last band shows its total.
  const std::vector<SalesEntry> entries = page.groupedEntries();
  // Searched from the end because the last entry is a sale; the last day entry stands some rows
  // before it.
  const auto last = std::find_if(entries.rbegin(), entries.rend(),
                                 [](const SalesEntry& e) { return std::holds_alternative<SalesDayEntry>(e); });
  EXPECT_TRUE(std::get<SalesDayEntry>(*last).total.has_value());
}

TEST_F(SalesPageTest, EveryChangeOfAFilterStartsAgainFromTheFirstPage) {
  const struct {
    const char* what;
    std::function<void(SalesPageState&)> change;
  } cases[] = {
      {"typing", [](SalesPageState& p) { p.setSearch(QStringLiteral(" TK ")); }},
      {"a status", [](SalesPageState& p) { p.chooseStatus(QStringLiteral("refunded")); }},
      {"back to all", [](SalesPageState& p) { p.chooseStatus(QStringLiteral("all")); }},
      {"a customer", [](SalesPageState& p) { p.setCustomer(QStringLiteral("c1"), QStringLiteral("Nadia")); }},
      {"no customer", [](SalesPageState& p) { p.clearCustomer(); }},
      {"a seller", [](SalesPageState& p) { p.setSeller(QStringLiteral("Amina")); }},
      {"no seller", [](SalesPageState& p) { p.clearSeller(); }},
      {"clearing the search", [](SalesPageState& p) { p.setSearch(QString()); }},
  };
  // The steps share one page and leave their filters in place for the next ones, so their order
  // matters: "back to all", "no customer", "no seller" and "clearing the search" each undo an
  // earlier step.
  for (const auto& step : cases) {
    page.nearEnd();
    // Without the growth to 60 a limit of 30 after the change would prove nothing, so the test
    // stops here.
    ASSERT_EQ(page.limit(), 60) << step.what;
    step.change(page);
    EXPECT_EQ(page.limit(), 30) << step.what;
    EXPECT_TRUE(processEventsUntil([&] { return !page.lastItems().empty() || page.body() == "empty"; }));
    // Wait for the answer before the next step, so that more may come again.
    processEventsUntil([&] { return page.moreMayCome(); }, 2000);
    if (!page.moreMayCome()) loaded(30);
  }
  // Each filter set on the way has been taken off again, the search last, so nothing may be left
  // over.
  EXPECT_EQ(page.filters().query, "");
  EXPECT_FALSE(page.filtered());
}

TEST_F(SalesPageTest, ASellerFilterKeepsThatSellersSalesAndTheEmptyTextFollowsTheFilters) {
  page.setSeller(QStringLiteral("Amina"));
  EXPECT_TRUE(page.filtered());
  // The rows of the unfiltered list stay until the new answer comes, and their first sale is
  // Youssef's. Waiting for Amina in front therefore waits for the filtered rows.
  EXPECT_TRUE(processEventsUntil([&] {
    return !page.lastItems().empty() && page.lastItems().front().sale.sellerName == QStringLiteral("Amina");
  }));
  page.setSearch(QStringLiteral("nothing like it"));
  EXPECT_TRUE(processEventsUntil([&] { return page.body() == "empty"; }));
  EXPECT_TRUE(page.filtered());
}

TEST_F(SalesPageTest, AnEntryOpensItsTicketByItsEncodedRoute) {
  QStringList locations;
  QObject::connect(&page, &SalesPageState::navigate, [&](const QString& l) { locations << l; });
  page.openSale(QStringLiteral("a/b c?d"));
  // Left as they are, the slash would split the id into two path parts and the question mark would
  // start a query. They become %2F and %3F, and the space %20.
  EXPECT_EQ(locations, QStringList{"/sale/a%2Fb%20c%3Fd"});
}

TEST_F(SalesPageTest, AScannedNumberOpensItsTicketOrSearchesTheList) {
  QStringList locations;
  QStringList problems;
  QObject::connect(&page, &SalesPageState::navigate, [&](const QString& l) { locations << l; });
  QObject::connect(&page, &SalesPageState::problem, [&](const QString& t) { problems << t; });
  // The task is awaited directly instead of going through submitCode(), so its signals have been
  // emitted by the time the next line reads them.
  awaitTask(page.lookUpCode(QStringLiteral("TK-2025-000003")));
  EXPECT_EQ(locations, QStringList{"/sale/sale-002"});
  // Raises the limit to 60 first, so that the 30 checked below shows that the failed look-up
  // started the list again from its first page.
  page.nearEnd();
  awaitTask(page.lookUpCode(QStringLiteral("TK-9")));
  EXPECT_EQ(locations.size(), 1);
  EXPECT_EQ(problems, QStringList{"Ticket introuvable"});
  EXPECT_EQ(page.query(), "TK-9");
  EXPECT_EQ(page.limit(), 30);
  // Once the page is gone nothing happens.
  page.setOnScreen(false);
  // This number does exist, as that of sale-000, so only the page being off screen keeps its
  // ticket from opening.
  awaitTask(page.lookUpCode(QStringLiteral("TK-2025-000001")));
  EXPECT_EQ(locations.size(), 1);
}

TEST_F(SalesPageTest, EachRowHasItsOwnStatusCountAndCustomer) {
  // Newer sales than the 75: cancelled with three lines and a customer served by a seller, on
  // credit with one line and a customer alone, and paid with three lines.
  awaitTask(db->transaction<void>([](Tx& tx) {
    const struct {
      const char* id;
      // Minutes after 10:00 on the fixture's day: later than its newest sale and earlier than the
      // clock's 10:30. Newest first, the list begins n-3, n-2, n-1, sale-000.
      int minute;
      const char* status;
      const char* customer;
      const char* seller;
      int lines;
      const char* kind;
    } sales[] = {
        {"n-1", 10, "cancelled", "Nadia", "Amina", 3, "cash"},
        {"n-2", 20, "completed", "Karim", nullptr, 1, "credit"},
        {"n-3", 25, "completed", nullptr, nullptr, 3, "cash"},
    };
    for (const auto& s : sales) {
      const QString id = QString::fromLatin1(s.id);
      // These statements write the columns directly, so the time is given as whole seconds since
      // the epoch.
      const qint64 at = local(2025, 6, 10, 10, s.minute).toSecsSinceEpoch();
      // A null pointer becomes an SQL NULL and not an empty text, so the sale has no customer or
      // no seller at all.
      const auto text = [](const char* v) { return v ? SqlValue(QString::fromLatin1(v)) : SqlValue(); };
      tx.execute(
          QStringLiteral("INSERT INTO sales (id, created_at, updated_at, tenant_id, store_id, depot_id, number, "
                         "status, subtotal, total, paid, cost_total, user_id, customer_name, seller_name) VALUES "
                         "(?, ?, ?, ?, ?, ?, ?, ?, 1000, 1000, 1000, 500, 'u-s1', ?, ?)"),
          {id, at, at, kTenant, kStore, kDepot, QStringLiteral("TK-") + id, text(s.status), text(s.customer),
           text(s.seller)});
      // The lines are what the row counts as items: three for n-1 and n-3, one for n-2. Their ids
      // end in the line number to stay unique.
      for (int l = 1; l <= s.lines; ++l)
        tx.execute(QStringLiteral("INSERT INTO sale_lines (id, sale_id, line_no, name, qty_milli, unit_price, "
                                  "line_total) VALUES (?, ?, ?, 'Thé', 1000, 1000, 1000)"),
                   {id + QStringLiteral("-l%1").arg(l), id, qint64(l)});
      // The kind decides here, not the name: n-2 is paid by a method called "Espèces" but of kind
      // credit, which makes it a credit sale with no other method to show.
      tx.execute(QStringLiteral("INSERT INTO sale_payments (id, sale_id, method_id, method_name, kind, amount) VALUES "
                                "(?, ?, 'm', 'Espèces', ?, 1000)"),
                 {id + QStringLiteral("-p"), id, text(s.kind)});
    }
  }));
  // Row 0 is the band of the day, so the newest sale is row 1. The size is checked first so that
  // the index is valid.
  ASSERT_TRUE(processEventsUntil(
      [&] { return page.entries()->rows().size() > 3 && page.entries()->rows()[1].saleId == "n-3"; }));
  const std::unique_ptr<AppLocalizations> fr = lookupAppLocalizations(QLocale(QStringLiteral("fr")));
  // A row's status word has no-break spaces where the translation has plain ones, so the expected
  // words are changed the same way.
  const auto word = [](QString w) { return w.replace(QLatin1Char(' '), QChar(0x00A0)); };
  const QList<SalesRow>& rows = page.entries()->rows();
  const struct {
    const char* saleId;
    QString status;
    QString when;
    QString customer;
    QString tone;
  } expected[] = {
      {"n-3", word(fr->saleStatusPaid()), QStringLiteral("10:25 · ") + fr->itemsCount(3), QString(), "success"},
      {"n-2", word(fr->saleStatusCredit()), QStringLiteral("10:20 · ") + fr->itemsCount(1), "Karim", "accent"},
      {"n-1", word(fr->statusCancelled()), QStringLiteral("10:10 · ") + fr->itemsCount(3), "Nadia · Amina", "danger"},
      {"sale-000", word(fr->saleStatusPaid()), QStringLiteral("10:00 · ") + fr->itemsCount(1), QString(), "success"},
  };
  for (int i = 0; i < int(std::size(expected)); ++i) {
    const SalesRow& row = rows[i + 1];
    SCOPED_TRACE(expected[i].saleId);
    EXPECT_EQ(row.kind, "sale");
    EXPECT_EQ(row.saleId, expected[i].saleId);
    // The prefixes "sale:" and "day:" keep both kinds of row apart in the one set of keys by which
    // the model matches old and new rows.
    EXPECT_EQ(row.key, QStringLiteral("sale:") + QString::fromLatin1(expected[i].saleId));
    EXPECT_EQ(row.status, expected[i].status);
    EXPECT_EQ(row.when, expected[i].when);
    EXPECT_EQ(row.customer, expected[i].customer);
    EXPECT_EQ(row.tone, expected[i].tone);
    // None of the four ends its day: below sale-000 comes sale-001 of 09:00.
    EXPECT_TRUE(row.divider);
  }
  EXPECT_EQ(rows[0].key, "day:2025-06-10");
  EXPECT_EQ(rows[2].methods, "");  // a credit sale shows its paid methods alone: none here
  EXPECT_EQ(rows[3].icon, "cancelled");
  // If both counts gave the same text, the checks of "when" above could not tell one line from
  // three.
  EXPECT_NE(fr->itemsCount(1), fr->itemsCount(3));
}

TEST_F(SalesPageTest, RowsCarryTheirDayBandsAndTodayMovesOnAtMidnight) {
  const QList<SalesRow>& rows = page.entries()->rows();
  ASSERT_FALSE(rows.isEmpty());
  EXPECT_EQ(rows.front().kind, "day");
  EXPECT_EQ(rows.front().label, "Aujourd'hui");
  EXPECT_TRUE(rows.front().first);
  EXPECT_EQ(rows[1].number, "TK-2025-000001");
  EXPECT_EQ(rows[1].status, "Payé");
  EXPECT_EQ(rows[1].tone, "success");
  EXPECT_TRUE(rows[1].when.startsWith(QStringLiteral("10:00 · ")));
  clock->setLocal(local(2025, 6, 11, 0, 0));
  // No sale changes and no events are pumped between this call and the check below, so the rows
  // must be written anew during the call itself, on the change of day alone.
  c.get(todayWindowProvider).check();
  EXPECT_EQ(page.entries()->rows().front().label, "Hier");
}

}  // namespace
