/*
 * Checks the routing of categories to stations as a table of cases, and the controller against a
 * real database file with a clock that moves only when told. The controller tests look at both
 * sides of each change, the list in memory and the text stored under the setting, and read the
 * list back with a second controller on the same database to stand for the next run. Where a test
 * runs several steps, each builds on the state left by the one before.
 */
#include "features/pos/application/kitchen_stations.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include "core/db/app_database.h"
#include "core/time/clock.h"
#include "tests/fakes/fake_clock.h"
#include "tests/support/event_loop.h"

namespace {

// Reads its texts as Latin-1, so plain ASCII names are what it takes from UTF-8 sources.
KitchenStation station(const char* id, const char* name, QStringList cats) {
  return KitchenStation{QString::fromLatin1(id), QString::fromLatin1(name), std::move(cats)};
}

// A line goes to the station of its category, else to the station without categories.
TEST(StationForTest, RoutesByCategory) {
  const QString drinks = QStringLiteral("drinks"), desserts = QStringLiteral("desserts");
  const KitchenStation bar = station("1", "Bar", {drinks});
  const KitchenStation kitchen = station("2", "Cuisine", {});
  const KitchenStation grill = station("3", "Grill", {QStringLiteral("meat")});
  const KitchenStation pizza = station("4", "Pizza", {});
  const KitchenStation bar2 = station("5", "Bar 2", {drinks});
  // The order inside each list is part of the case: where two stations could take the line, the
  // earlier one is expected.
  const struct Case {
    const char* what;
    std::vector<KitchenStation> stations;
    std::optional<QString> category;
    std::optional<QString> expected;  // station id
  } cases[] = {
      {"its own station", {bar, kitchen}, drinks, QStringLiteral("1")},
      {"unclaimed goes to the station without categories", {bar, kitchen}, desserts, QStringLiteral("2")},
      {"a line without category too", {bar, kitchen}, std::nullopt, QStringLiteral("2")},
      {"no station takes it", {bar, grill}, desserts, std::nullopt},
      {"nor a line without category", {bar, grill}, std::nullopt, std::nullopt},
      {"the first of two stations without categories", {kitchen, bar, pizza}, desserts, QStringLiteral("2")},
      {"the first of two claiming one category", {bar, bar2}, drinks, QStringLiteral("1")},
      {"no station at all", {}, drinks, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<KitchenStation> found = stationFor(c.stations, c.category);
    // Compares ids only, with no station mapped to an absent id, so that "none found" and "wrong
    // one found" both show as a mismatch.
    EXPECT_EQ(found ? std::optional<QString>(found->id) : std::nullopt, c.expected);
  }
}

// Each test gets a new folder and so a new database; nothing stored by one test reaches another.
class KitchenStationsTest : public ::testing::Test {
 public:
  std::optional<QString> setting(const QString& key) { return awaitTask(db->readSetting(key)); }
  // Writes raw text under the stations' key, bypassing the controller, so a test can also store
  // what the controller would not write.
  void store(const QString& text) { awaitTask(db->writeSetting(QStringLiteral("kitchen.stations"), text)); }
  // A new controller each time, with its read finished, so its value comes from the database and
  // not from another controller's memory.
  std::unique_ptr<KitchenStationsController> loaded() {
    auto controller = std::make_unique<KitchenStationsController>(db, clock);
    awaitTask(controller->load());
    return controller;
  }

  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  // In milliseconds; times 1000 it gives the ids expected below.
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(1'750'000'000'123);
};

TEST_F(KitchenStationsTest, AddRouteAndRemove) {
  auto stations = loaded();
  EXPECT_TRUE(stations->value().empty());
  const KitchenStation bar = awaitTask(stations->add(QStringLiteral("  Bar ")));
  // The clock's 1750000000123 ms times 1000. The spaces around the name are trimmed before it is
  // stored.
  EXPECT_EQ(bar.id, "1750000000123000");
  EXPECT_EQ(bar.name, "Bar");
  EXPECT_TRUE(bar.categoryIds.isEmpty());
  // A second one within the same millisecond has an id of its own.
  const KitchenStation grill = awaitTask(stations->add(QStringLiteral("Grill")));
  EXPECT_EQ(grill.id, "1750000000123001");
  // Compared as exact text: key order, no spaces, and an empty "cats" written out as [] rather
  // than left out.
  EXPECT_EQ(setting(QStringLiteral("kitchen.stations")),
            R"([{"id":"1750000000123000","name":"Bar","cats":[]},{"id":"1750000000123001","name":"Grill","cats":[]}])");

  const QString drinks = QStringLiteral("drinks");
  awaitTask(stations->toggleCategory(bar.id, drinks));
  awaitTask(stations->toggleCategory(bar.id, QStringLiteral("tea")));
  EXPECT_EQ(stations->value()[0].categoryIds, (QStringList{drinks, QStringLiteral("tea")}));
  // Given to Grill, drinks leaves Bar; toggled on Grill again, no station has it.
  awaitTask(stations->toggleCategory(grill.id, drinks));
  EXPECT_EQ(stations->value()[0].categoryIds, QStringList{QStringLiteral("tea")});
  EXPECT_EQ(stations->value()[1].categoryIds, QStringList{drinks});
  // Grill holds drinks by now, so this toggle only takes it away; Bar does not get it back.
  awaitTask(stations->toggleCategory(grill.id, drinks));
  EXPECT_TRUE(stations->value()[1].categoryIds.isEmpty());
  EXPECT_EQ(setting(QStringLiteral("kitchen.stations")), R"([{"id":"1750000000123000","name":"Bar","cats":["tea"]},)"
                                                         R"({"id":"1750000000123001","name":"Grill","cats":[]}])");

  // An unknown station changes nothing.
  const std::vector<KitchenStation> before = stations->value();
  // Thrown inside the coroutine and passed on to whoever awaits the task.
  EXPECT_THROW(awaitTask(stations->toggleCategory(QStringLiteral("42"), drinks)), KitchenStationNotFoundError);
  EXPECT_EQ(stations->value(), before);

  // The variable grill is the station as add returned it, without categories; only its id has to
  // match for the update to find its place.
  awaitTask(stations->update(grill.copyWith(QStringLiteral("Plancha"), QStringList{QStringLiteral("meat")})));
  EXPECT_EQ(stations->value()[1], station("1750000000123001", "Plancha", {QStringLiteral("meat")}));
  // No station has id "9": nothing is added, and the size stays at two.
  awaitTask(stations->update(station("9", "Nulle part", {})));
  EXPECT_EQ(stations->value().size(), 2u);

  clock->advanceMs(10);
  const KitchenStation pizza = awaitTask(stations->add(QStringLiteral("Pizza")));
  // Gives Grill a printer first, so that the check after the removal proves the setting was
  // cleared and not merely never written.
  awaitTask(db->writeSetting(QStringLiteral("kitchen.printer.") + grill.id, QStringLiteral(R"({"kind":"tcp"})")));
  awaitTask(stations->remove(grill.id));
  // The setting is still there with an empty text; it is not deleted.
  EXPECT_EQ(setting(QStringLiteral("kitchen.printer.") + grill.id), QString());
  ASSERT_EQ(stations->value().size(), 2u);
  // Bar and Pizza close up around the removed Grill and keep their order.
  EXPECT_EQ(stations->value()[0].id, bar.id);
  EXPECT_EQ(stations->value()[1].id, pizza.id);

  // Read again by the next run.
  EXPECT_EQ(loaded()->value(), stations->value());
}

// Reading is strict about the whole list: a single bad station or category yields no stations at
// all, while a missing name or missing categories are filled in as empty.
TEST_F(KitchenStationsTest, TheStoredList) {
  const struct Case {
    const char* what;
    std::optional<QString> stored;
    std::vector<KitchenStation> expected;
  } cases[] = {
      {"nothing stored", std::nullopt, {}},
      {"a station without categories or name",
       QStringLiteral(R"([{"id":"7"},{"id":"8","name":"Bar","cats":["a","a","b"]}])"),
       {station("7", "", {}), station("8", "Bar", {QStringLiteral("a"), QStringLiteral("b")})}},
      {"one without id spoils the list", QStringLiteral(R"([{"id":"7"},{"name":"Bar"}])"), {}},
      {"a category that is not a text", QStringLiteral(R"([{"id":"7","cats":[3]}])"), {}},
      {"not an array", QStringLiteral(R"({"id":"7"})"), {}},
      {"not JSON", QStringLiteral("[{"), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All cases share one database, each overwriting the last one's text. The final case leaves
    // "[{" behind, which the checks after the loop rely on, so a new case belongs before it.
    awaitTask(db->writeSetting(QStringLiteral("kitchen.stations"), c.stored));
    EXPECT_EQ(loaded()->value(), c.expected);
  }
  // An unreadable list stays stored until a change writes the list.
  EXPECT_EQ(setting(QStringLiteral("kitchen.stations")), "[{");
  auto stations = loaded();
  // Starts from the empty list that the unreadable text gave, so the list then holds the new
  // station alone.
  awaitTask(stations->add(QStringLiteral("Bar")));
  EXPECT_EQ(stations->value().size(), 1u);
}

// A change made before the stored list was read back waits for it, and loses nothing.
TEST_F(KitchenStationsTest, AChangeBeforeTheListIsReadKeepsIt) {
  store(QStringLiteral(R"([{"id":"7","name":"Bar","cats":["drinks"]}])"));
  // Built by hand, since loaded() would already have finished the read that this test needs to
  // keep open.
  KitchenStationsController stations(db, clock);
  // Started but not awaited, so add below begins while this read may still be out and has to wait
  // for the stored list itself.
  auto reading = stations.load();
  const KitchenStation added = awaitTask(stations.add(QStringLiteral("Grill")));
  // Finishing the first read now must not put the old list back over the one with Grill in it.
  awaitTask(std::move(reading));
  ASSERT_EQ(stations.value().size(), 2u);
  EXPECT_EQ(stations.value()[0].name, "Bar");
  EXPECT_EQ(stations.value()[1], added);
  EXPECT_EQ(loaded()->value(), stations.value());
}

}  // namespace
