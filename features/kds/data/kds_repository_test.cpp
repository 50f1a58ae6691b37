/*
 * Runs the repository against a real database file in a temporary directory and a clock that the
 * tests move by hand. Writes go through the repository, or straight into the table where a test
 * needs a time, status or text that create() would not give; the results are read back from the
 * row or from a live watch, whose reads arrive through the event loop.
 */
#include "features/kds/data/kds_repository.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include "tests/fakes/fake_clock.h"
#include "tests/fakes/sales_world.h"
#include "tests/support/event_loop.h"

using namespace SalesWorld;

namespace {

class KdsRepositoryTest : public ::testing::Test {
 public:
  // GoogleTest builds a new fixture for each test, so each one seeds a database of its own.
  void SetUp() override {
    awaitTask(db->transaction<void>([](Tx& tx) { seed(tx); }));
  }

  // The id must exist: the optional is dereferenced unchecked.
  KitchenTicket ticket(const QString& id) {
    return *awaitTask(db->run<std::optional<KitchenTicket>>(
        [id](Db& d) { return d.selectFirst<KitchenTicketsTable>(QStringLiteral("WHERE id = ?"), {id}); }));
  }
  // Needs at least one item, since create() gives no id without one and the result is
  // dereferenced; the test without items calls the repository directly.
  QString create(std::vector<KdsItem> items = {{std::nullopt, QStringLiteral("Thé"), std::nullopt, 1000}},
                 std::optional<QString> note = std::nullopt, std::optional<QString> by = QStringLiteral("Sara")) {
    return *awaitTask(kds.create(user, std::move(items), std::move(note), QStringLiteral("o1"), std::nullopt,
                                 std::move(by), QStringLiteral("T4")));
  }
  Json history(const QString& id) { return *parseJson(ticket(id).history); }

  // The order of the members matters: the directory must exist before the database opens in it,
  // and is removed only after the repository and the database are gone.
  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  // The extra 250 ms show that the history keeps milliseconds, where updatedAt is compared in
  // whole seconds.
  std::shared_ptr<FakeClock> clock =
      std::make_shared<FakeClock>(QDateTime(QDate(2025, 6, 15), QTime(12, 0)).toMSecsSinceEpoch() + 250);
  KdsRepository kds{db, clock};
  AuthUser user = userIn(kStore);
};

TEST_F(KdsRepositoryTest, CreateWritesOneOpenTicketAtStepZero) {
  const QString id = create({{QStringLiteral("c1"), QStringLiteral("Thé"), QStringLiteral("menthe"), 2000}}, QString());
  const KitchenTicket row = ticket(id);
  EXPECT_EQ(row.storeId, kStore);
  EXPECT_EQ(row.tenantId, kTenant);
  EXPECT_EQ(row.orderId, QStringLiteral("o1"));
  EXPECT_EQ(row.saleId, std::nullopt);
  EXPECT_EQ(row.title, QStringLiteral("T4"));
  EXPECT_EQ(row.note, std::nullopt);  // an empty note is none
  EXPECT_EQ(row.sentBy, QStringLiteral("Sara"));
  EXPECT_EQ(row.step, 0);
  EXPECT_EQ(row.status, QStringLiteral("open"));
  // Compared as text, so the order of the keys is checked as well as their values.
  EXPECT_EQ(row.items, QStringLiteral(R"([{"n":"Thé","q":2000,"c":"c1","note":"menthe"}])"));
  EXPECT_EQ(row.history, QStringLiteral(R"([{"s":0,"at":%1,"by":"Sara"}])").arg(clock->nowMs()));
  EXPECT_EQ(row.createdAt, row.updatedAt);
}

TEST_F(KdsRepositoryTest, CreateWithoutItemsWritesNothing) {
  EXPECT_EQ(awaitTask(kds.create(user, {})), std::nullopt);
  EXPECT_EQ(
      awaitTask(db->run<qint64>([](Db& d) {
        // Counts the whole table, so the seed must put no ticket in it.
        return d.selectOne(QStringLiteral("SELECT count(*) AS n FROM kitchen_tickets"))->integerOr(QStringLiteral("n"));
      })),
      0);
}

TEST_F(KdsRepositoryTest, MovesFinishAtOrBeyondTheLastStep) {
  // A case moves a ticket to `from` (0 leaves it as created), then to `target` in a flow of
  // `count`. `stored` is the row's step and `logged` the history's; they differ only in the cases
  // that finish.
  const struct Case {
    const char* what;
    qint64 from;
    qint64 target;
    qint64 count;
    qint64 stored;
    const char* status;
    qint64 logged;
  } cases[] = {
      {"to the last step", 1, 2, 3, 2, "open", 2},   {"past the last step", 1, 3, 3, 2, "done", 3},
      {"far past it", 0, 5, 3, 2, "done", 3},        {"below the first", 1, -1, 3, 0, "open", 0},
      {"a flow of one step", 0, 1, 1, 0, "done", 1},
  };
  for (const Case& c : cases) {
    const QString id = create();
    // The longer flow keeps this first move from finishing the ticket: step 1 of 13 where the case
    // has 3.
    if (c.from > 0) awaitTask(kds.moveTo(id, c.from, std::nullopt, c.count + 10));
    // A minute later, so that updatedAt can match only if the tested move wrote it.
    clock->advanceMs(60'000);
    awaitTask(kds.moveTo(id, c.target, QStringLiteral("Chef"), c.count));
    const KitchenTicket row = ticket(id);
    EXPECT_EQ(row.step, c.stored) << c.what;
    EXPECT_EQ(row.status, QString::fromLatin1(c.status)) << c.what;
    EXPECT_EQ(row.updatedAt.toSecsSinceEpoch(), clock->nowSeconds()) << c.what;
    const Json log = history(id);
    // Creation and the tested move make two entries, the move to `from` a third.
    ASSERT_EQ(log.size(), c.from > 0 ? 3u : 2u) << c.what;
    EXPECT_EQ(writeJson(log.back()),
              QStringLiteral(R"({"s":%1,"at":%2,"by":"Chef"})").arg(c.logged).arg(clock->nowMs()))
        << c.what;
  }
}

TEST_F(KdsRepositoryTest, AnUnreadableHistoryStartsAgainAndAnUnknownIdChangesNothing) {
  const QString id = create();
  awaitTask(db->transaction<void>(
      [id](Tx& tx) { tx.execute(QStringLiteral("UPDATE kitchen_tickets SET history = 'oops' WHERE id = ?"), {id}); }));
  awaitTask(kds.moveTo(id, 1, std::nullopt, 3));
  // The entry of the creation is lost with the unreadable text, and an unknown sender leaves out
  // "by".
  EXPECT_EQ(ticket(id).history, QStringLiteral(R"([{"s":1,"at":%1}])").arg(clock->nowMs()));
  awaitTask(kds.moveTo(QStringLiteral("nobody"), 1, std::nullopt, 3));
  EXPECT_EQ(ticket(id).step, 1);
}

TEST_F(KdsRepositoryTest, TheWatchListsTheStoresOpenTicketsOfTheLastDay) {
  const qint64 start = clock->nowMs();
  // Inserts directly, because create() dates a ticket now and leaves it open. The id joins all
  // three arguments, so it differs from call to call.
  auto put = [&](qint64 secondsBefore, const QString& store, const QString& status) {
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(start - secondsBefore * 1000);
    const QString id = QStringLiteral("k%1%2%3").arg(secondsBefore).arg(store, status);
    awaitTask(db->transaction<void>([=](Tx& tx) {
      KitchenTicketsCompanion row = KitchenTicketsCompanion::insert(id, at, at, kTenant, store, id);
      row.status = status;
      tx.insert<KitchenTicketsTable>(row);
    }));
    return id;
  };
  // One second inside the cut-off of 86,400; the next ticket is one second outside it.
  const QString lastMinute = put(86399, kStore, QStringLiteral("open"));
  put(86401, kStore, QStringLiteral("open"));
  const QString recent = put(10, kStore, QStringLiteral("open"));
  put(5, kStore, QStringLiteral("done"));
  put(5, kOtherStore, QStringLiteral("open"));

  auto watch = kds.watchOpen(kStore);
  ASSERT_TRUE(processEventsUntil([&] { return watch->loaded(); }));
  std::vector<QString> ids;
  for (const KdsTicket& t : *watch->value()) ids.push_back(t.row.id);
  EXPECT_EQ(ids, (std::vector<QString>{lastMinute, recent}));

  // The watch keeps its cut-off: a day later the old ticket is still listed, and a new one joins.
  clock->advanceMs(86'400'000);
  // A watch begun now would cut off at the old start and list this ticket alone; the running one
  // still holds the two from before.
  const QString added = create();
  ASSERT_TRUE(processEventsUntil([&] { return watch->value()->size() == 3; }));
  EXPECT_EQ(watch->value()->back().row.id, added);
  // Step 3 of 3 finishes the ticket, so it leaves the open list.
  awaitTask(kds.moveTo(added, 3, std::nullopt, 3));
  ASSERT_TRUE(processEventsUntil([&] { return watch->value()->size() == 2; }));
}

TEST_F(KdsRepositoryTest, EachReadOfTheWatchShowsTheItemsStoredNow) {
  // Tickets a minute apart; the one put in later is dated between the first two.
  auto put = [&](const QString& id, qint64 minute, const QString& name) {
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(clock->nowMs() + minute * 60'000);
    awaitTask(db->transaction<void>([=](Tx& tx) {
      KitchenTicketsCompanion row = KitchenTicketsCompanion::insert(id, at, at, kTenant, kStore, id);
      row.items = KdsTicket::encodeItems({{std::nullopt, name, std::nullopt, 1000}});
      tx.insert<KitchenTicketsTable>(row);
    }));
  };
  // Minute 1 is left free for the ticket put in later.
  put(QStringLiteral("a"), 0, QStringLiteral("Thé"));
  put(QStringLiteral("c"), 2, QStringLiteral("Café"));
  put(QStringLiteral("d"), 3, QStringLiteral("Jus"));
  auto watch = kds.watchOpen(kStore);
  ASSERT_TRUE(processEventsUntil([&] { return watch->loaded(); }));
  // Each ticket as its id and the name of its first item, enough to see both the order and stale
  // items.
  auto shown = [&] {
    QStringList out;
    for (const KdsTicket& t : *watch->value())
      out << t.row.id + QLatin1Char('=') + (t.items.empty() ? QString() : t.items.front().name);
    return out.join(QLatin1Char(' '));
  };
  EXPECT_EQ(shown(), QStringLiteral("a=Thé c=Café d=Jus"));

  // Another device's change of a ticket's items (the same id) and a ticket dated between two.
  awaitTask(db->run<void>([](Db& d) {
    // Only the items text changes, so a reuse judged by id alone would still show Café.
    d.execute(QStringLiteral("UPDATE kitchen_tickets SET items = ? WHERE id = 'c'"),
              {KdsTicket::encodeItems({{std::nullopt, QStringLiteral("Crème"), std::nullopt, 1000}})});
  }));
  // Falls before c, where the walk over the last read must wait without losing its place.
  put(QStringLiteral("b"), 1, QStringLiteral("Eau"));
  awaitTask(kds.moveTo(QStringLiteral("d"), 1, std::nullopt, 3));
  // The move of d is the last of the three writes and d the latest ticket, so once its step shows,
  // the read holds the other two changes as well.
  ASSERT_TRUE(processEventsUntil([&] { return watch->value()->back().row.step == 1; }));
  EXPECT_EQ(shown(), QStringLiteral("a=Thé b=Eau c=Crème d=Jus"));
}

}  // namespace
