/*
 * Checks the kitchen page against a real database file, while the clock, the timers and the sync
 * engine are fakes. Tickets are written through the repository and reach the page through
 * kitchenTicketsProvider, so the tests wait with processEventsUntil before they look at the
 * columns. The fixture overrides the providers first and each test then builds its own page on the
 * container. The bell is counted through a player handed to KdsSound, which is shared state and is
 * put back after each test.
 */
#include "features/kds/application/kds_page_state.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include "core/db/app_database.h"
#include "core/time/clock.h"
#include "features/auth/application/auth_controller.h"
#include "features/cloud/application/cloud_sync.h"
#include "features/kds/application/kds_settings.h"
#include "features/kds/application/kds_sound.h"
#include "features/kds/data/kds_repository.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_sync_engine.h"
#include "tests/fakes/fake_timers.h"
#include "tests/fakes/sales_world.h"
#include "tests/support/event_loop.h"

namespace {

using namespace SalesWorld;

// Counts every play, whatever the sound. The player is handed over to KdsSound, so the count lives
// outside it, where the test can still read it.
class CountingBell final : public CartSoundPlayer {
 public:
  explicit CountingBell(int* rings) : rings_(rings) {}
  void stop() override {}
  void play(const QString&, double) override { ++*rings_; }

 private:
  int* rings_;
};

class KdsPageStateTest : public ::testing::Test {
 protected:
  KdsPageStateTest() {
    awaitTask(db->transaction<void>([](Tx& tx) { seed(tx); }));
    // The overrides come before the first get, so the settings, the repository and the page are
    // all built on this database and these fakes.
    c.override(appDatabaseProvider, db);
    c.override(clockProvider, std::static_pointer_cast<Clock>(clock));
    c.override(authControllerProvider, auth);
    c.override(kdsTimersProvider, std::make_shared<TvTimerFactory>(timers.factory()));
    engine->linked = CloudSession{QStringLiteral("tok"), 0, std::nullopt};
    c.override(syncEngineProvider, std::static_pointer_cast<SyncEngine>(engine));
    auth->setSession(AuthSession{userIn(kStore)});
    // The display is in use and no steps are given, so the page falls back on its three default
    // columns.
    awaitTask(c.get(kdsSettingsProvider).save(KdsSettings{true, false, {}}));
    KdsSound::usePlayer(std::make_unique<CountingBell>(&rings));
  }
  // KdsSound would otherwise keep a player that points at this fixture's `rings` after the fixture
  // is gone.
  ~KdsPageStateTest() override { KdsSound::usePlayer(nullptr); }

  QString send(std::vector<KdsItem> items, const QString& title = QStringLiteral("T1")) {
    // Returns the new ticket's id. The result is dereferenced unchecked, so the items given must
    // make a ticket.
    return *awaitTask(c.get(kdsRepositoryProvider)
                          .create(userIn(kStore), std::move(items), std::nullopt, std::nullopt, std::nullopt,
                                  QStringLiteral("Sara"), title));
  }
  // Quantities are in thousandths: 1000 is one piece, and -1500 is one and a half pieces
  // cancelled.
  static KdsItem item(const char* name, const char* category, qint64 qty = 1000) {
    return KdsItem{QString::fromLatin1(category), QString::fromUtf8(name), std::nullopt, qty};
  }
  QVariantList column(KdsPageState& page, int i) {
    return page.columns().at(i).toMap().value(QStringLiteral("tickets")).toList();
  }
  // Tells a list that has arrived from one still being read, which also looks empty.
  bool loaded() { return !c.get(kitchenTicketsProvider).loading(); }

  // Declared before `db`, whose path is inside it: members are built in this order and destroyed
  // in reverse, so the database object is let go before the folder is removed.
  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  std::shared_ptr<FakeClock> clock =
      std::make_shared<FakeClock>(QDateTime(QDate(2025, 6, 15), QTime(12, 0)).toMSecsSinceEpoch());
  FakeTimers timers{clock};
  std::shared_ptr<AuthController> auth = std::make_shared<AuthController>(0);
  std::shared_ptr<FakeSyncEngine> engine = std::make_shared<FakeSyncEngine>();
  ServiceContainer c;
  int rings = 0;
};

TEST_F(KdsPageStateTest, TheBoardShowsTicketsByStepWithTheirAges) {
  const QString first = send({item("Thé", "drinks"), item("Pain", "bakery", -1500)});
  // The clock moves on before the page exists, so the very first paint must already show an age of
  // 10 minutes.
  clock->advanceMs(10 * 60'000);
  KdsPageState page(c);
  ASSERT_TRUE(processEventsUntil([&] { return page.visibleCount() == 1; }));
  EXPECT_EQ(page.columnCount(), 3);
  EXPECT_EQ(page.countText(), QStringLiteral("1 commande"));
  QVariantMap card = column(page, 0).at(0).toMap();
  EXPECT_EQ(card.value("title"), "T1");
  EXPECT_EQ(card.value("ageText"), "10 min");
  EXPECT_EQ(card.value("ageTone"), "warning");
  const QVariantList items = card.value("items").toList();
  ASSERT_EQ(items.size(), 2);
  // The sign of -1500 becomes the cancelled mark, and the amount is shown without it, with a
  // French decimal comma.
  EXPECT_EQ(items[1].toMap().value("qty"), "1,5×");
  EXPECT_TRUE(items[1].toMap().value("cancelled").toBool());
  // The ages move on with the 30-second repaint.
  timers.advance(10 * 60'000);
  // The columns are copied out again, since `card` is a snapshot from before the repaint. The
  // ticket is now 20 minutes old.
  card = column(page, 0).at(0).toMap();
  EXPECT_EQ(card.value("ageTone"), "danger");
  // The sync pass every 4 seconds.
  EXPECT_TRUE(processEventsUntil([&] { return engine->calls.contains(QStringLiteral("sync()")); }));

  // Moved on: one transaction each, to the last column, then finished off the board.
  page.next(first, 0);
  // Each move is waited for, because the next call names the column the ticket must have reached
  // by then.
  ASSERT_TRUE(processEventsUntil([&] { return column(page, 1).size() == 1; }));
  page.next(first, 1);
  ASSERT_TRUE(processEventsUntil([&] { return column(page, 2).size() == 1; }));
  page.back(first, 2);
  ASSERT_TRUE(processEventsUntil([&] { return column(page, 1).size() == 1; }));
  page.next(first, 1);
  ASSERT_TRUE(processEventsUntil([&] { return column(page, 2).size() == 1; }));
  page.next(first, 2);
  ASSERT_TRUE(processEventsUntil([&] { return page.visibleCount() == 0; }));
  EXPECT_EQ(page.countText(), QStringLiteral("Aucune commande"));
}

TEST_F(KdsPageStateTest, TheBellRingsForNewTicketsOnlyAfterTheFirstList) {
  send({item("Thé", "drinks")});
  KdsPageState page(c);
  // The first list must be in before another ticket is sent; otherwise both could come as the
  // first list and nothing would ring.
  ASSERT_TRUE(processEventsUntil([&] { return loaded() && page.visibleCount() == 1; }));
  EXPECT_EQ(rings, 0);  // the tickets already there never ring

  send({item("Tajine", "food")});
  ASSERT_TRUE(processEventsUntil([&] { return page.visibleCount() == 2; }));
  EXPECT_EQ(rings, 1);

  // With a filter on drinks, a food ticket is hidden and silent; a drink rings.
  page.saveFilter({QStringLiteral("drinks")});
  // Thé stays and Tajine is hidden, so the count falls from 2 to 1.
  ASSERT_TRUE(processEventsUntil([&] { return page.visibleCount() == 1; }));
  EXPECT_TRUE(page.filtered());
  send({item("Salade", "food")});
  // A hidden ticket never shows in visibleCount, so the wait is on the store's whole list: Thé,
  // Tajine and Salade make 3.
  ASSERT_TRUE(processEventsUntil([&] { return c.get(kitchenTicketsProvider).value().size() == 3; }));
  EXPECT_EQ(rings, 1);
  EXPECT_EQ(page.visibleCount(), 1);
  send({item("Jus", "drinks")});
  ASSERT_TRUE(processEventsUntil([&] { return page.visibleCount() == 2; }));
  EXPECT_EQ(rings, 2);

  // The bell switched off: silent.
  page.toggleSound();
  // No wait is needed: the switch flips in memory before it is written.
  EXPECT_FALSE(page.soundOn());
  send({item("Café", "drinks")});
  ASSERT_TRUE(processEventsUntil([&] { return page.visibleCount() == 3; }));
  EXPECT_EQ(rings, 2);
}

TEST_F(KdsPageStateTest, AStepBeyondTheFlowShowsLastAndTheDisplayCanBeOff) {
  const QString id = send({item("Thé", "drinks")});
  // The ticket is put at step 2, the third one, while the flow still has three steps.
  awaitTask(c.get(kdsRepositoryProvider).moveTo(id, 2, std::nullopt, 9));
  // Two steps now: the ticket stored at step 2 stands in the last column and "Finish" ends it.
  awaitTask(c.get(kdsSettingsProvider).save(KdsSettings{true, false, {{"a", "Chaud", true}, {"b", "Prêt", true}}}));
  KdsPageState page(c);
  ASSERT_TRUE(processEventsUntil([&] { return page.visibleCount() == 1; }));
  EXPECT_EQ(page.columnCount(), 2);
  EXPECT_EQ(column(page, 1).size(), 1);
  EXPECT_TRUE(page.columns().at(1).toMap().value("last").toBool());
  // Column 1 is where the ticket is shown, not its stored step 2. Being the last column, it
  // finishes the ticket.
  page.next(id, 1);
  ASSERT_TRUE(processEventsUntil([&] { return page.visibleCount() == 0; }));
  awaitTask(c.get(kdsSettingsProvider).save(KdsSettings{false, false, {}}));
  EXPECT_FALSE(page.enabled());
}

}  // namespace
