/*
 * Checks both settings pages against a real SQLite file in a temporary directory. The fixture
 * seeds one shop with two categories; the tests then change something through a page or a
 * controller, await the task, and read the outcome from the page, from the shared container or
 * straight from the stored settings. A second container over the same database plays another start
 * of the app, so whatever it reads must have been written. Signals from the pages are collected in
 * lists and a counter on the fixture, which show what the view would have been asked to do.
 */
#include "features/pos/application/cafe/restaurant_settings_state.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include "core/db/app_database.h"
#include "core/db/tables/core_tables.h"
#include "core/time/clock.h"
#include "features/auth/application/auth_controller.h"
#include "features/employees/application/current_employee.h"
#include "features/kds/application/kds_settings.h"
#include "features/pos/application/kitchen_stations.h"
#include "features/pos/application/pos_providers.h"
#include "features/stock/data/catalog_repository.h"
#include "l10n/app_localizations.h"
#include "shared/printing/printer_config.h"
#include "tests/fakes/fake_clock.h"
#include "tests/support/event_loop.h"

namespace {

// Both dates of the seeded rows. It lies about eight days before the fake clock's start, so the
// rows are older than anything a test creates.
const QDateTime kSeeded = QDateTime::fromMSecsSinceEpoch(1'772'000'000'000);

// The tenant and store ids must match the rows the fixture inserts, since the categories are
// created under "t1" as well.
AuthUser shopUser() {
  AuthUser user;
  user.id = QStringLiteral("u1");
  user.tenantId = QStringLiteral("t1");
  user.storeId = QStringLiteral("s1");
  return user;
}

// Refuses every settings write, as a full or broken disk would.
const QStringList kRefuseSettings{
    QStringLiteral("CREATE TRIGGER refuse_insert BEFORE INSERT ON app_settings BEGIN SELECT RAISE(ABORT, 'no'); END"),
    QStringLiteral("CREATE TRIGGER refuse_update BEFORE UPDATE ON app_settings BEGIN SELECT RAISE(ABORT, 'no'); END")};
// Undoes the refusal by dropping both triggers by name, so the names here and above have to stay
// the same.
const QStringList kAcceptSettings{QStringLiteral("DROP TRIGGER refuse_insert"),
                                  QStringLiteral("DROP TRIGGER refuse_update")};

// Members are built before the constructor body runs, and pages are locals of a test, so they are
// gone before the container and lists they refer to.
class RestaurantSettingsTest : public ::testing::Test {
 protected:
  RestaurantSettingsTest() {
    // The overrides come before the first read from the container, so that whatever it builds uses
    // the test's database, clock and session.
    prepare(c);
    awaitTask(db->transaction<void>([](Tx& tx) {
      tx.insert<TenantsTable>(TenantsCompanion::insert("t1", kSeeded, kSeeded, "Café Nour", "cafe", "Fès"));
      tx.insert<StoresTable>(StoresCompanion::insert("s1", kSeeded, kSeeded, "t1", "Nour", "Fès"));
    }));
    // The session is set once its tenant and store exist.
    auth->setSession(AuthSession{shopUser()});
    drinks = category(QStringLiteral("Boissons"));
    food = category(QStringLiteral("Plats"));
    // Awaited here because the tests read the station list synchronously through value().
    awaitTask(c.get(kitchenStationsProvider).load());
  }

  // Used for the fixture's container and for the "next start" ones. Those share the database,
  // clock and session but none of the first container's controllers, so their values have to come
  // from the file.
  void prepare(ServiceContainer& container) {
    container.override(appDatabaseProvider, db);
    container.override(clockProvider, std::static_pointer_cast<Clock>(clock));
    container.override(authControllerProvider, auth);
  }
  QString category(const QString& name) {
    return awaitTask(c.read(catalogRepositoryProvider)->createCategory(QStringLiteral("t1"), name));
  }
  // No value means the key has no row, which is different from a row holding an empty text.
  std::optional<QString> stored(const QString& key) { return awaitTask(db->readSetting(key)); }
  void execute(const QStringList& sql) {
    awaitTask(db->run<void>([sql](Db& d) {
      for (const QString& statement : sql) d.execute(statement);
    }));
  }
  // The page, its notices and the locations it asked for.
  std::unique_ptr<RestaurantSettingsState> settingsPage() {
    // Pages start in French, so the language is set to English before any text is compared.
    auto page = std::make_unique<RestaurantSettingsState>(c);
    page->setLanguage(QStringLiteral("en"));
    QObject::connect(page.get(), &RestaurantSettingsState::openWanted, [this](const QString& l) { opened << l; });
    // Only the text is kept; the tone of the notice is dropped.
    QObject::connect(page.get(), &RestaurantSettingsBase::notice,
                     [this](const QVariantMap& n) { notices << n.value(QStringLiteral("text")).toString(); });
    return page;
  }
  std::unique_ptr<StationPageState> stationPage(const QString& id) {
    auto page = std::make_unique<StationPageState>(c, id);
    page->setLanguage(QStringLiteral("en"));
    QObject::connect(page.get(), &StationPageState::backWanted, [this] { ++backs; });
    QObject::connect(page.get(), &RestaurantSettingsBase::notice,
                     [this](const QVariantMap& n) { notices << n.value(QStringLiteral("text")).toString(); });
    return page;
  }
  // Adds through the page, checks that the list grew by exactly one, and returns the last entry,
  // as new stations go to the end.
  KitchenStation added(RestaurantSettingsState& page, const QString& name) {
    const size_t before = c.get(kitchenStationsProvider).value().size();
    awaitTask(page.runAdd(name));
    EXPECT_EQ(c.get(kitchenStationsProvider).value().size(), before + 1);
    return c.get(kitchenStationsProvider).value().back();
  }
  QStringList subtitles(const RestaurantSettingsState& page) {
    QStringList out;
    for (const QVariant& row : page.stations()) out << row.toMap().value(QStringLiteral("subtitle")).toString();
    return out;
  }
  // Labels in the order of the chips. With selectedOnly, the ones not chosen on this station are
  // left out.
  QStringList chipLabels(const StationPageState& page, bool selectedOnly = false) {
    QStringList out;
    for (const QVariant& chip : page.chips()) {
      const QVariantMap m = chip.toMap();
      if (!selectedOnly || m.value(QStringLiteral("selected")).toBool())
        out << m.value(QStringLiteral("label")).toString();
    }
    return out;
  }
  // The categories reach a page through the event loop, so a fresh page may have no chips yet. Two
  // is the number the fixture seeds. A failed ASSERT_TRUE leaves this helper only, and it requires
  // the void return type.
  void categoriesShown(const StationPageState& page) {
    ASSERT_TRUE(processEventsUntil([&] { return page.chips().size() == 2; }));
  }
  // Saves through the station's own printer controller, the one the pages follow, so open pages
  // show the new name without being reloaded.
  void printerAt(const QString& stationId, const QString& name, const QString& address) {
    PrinterConfig config;
    config.kind = PrinterKind::network;
    config.name = name;
    config.address = address;
    awaitTask(c.get(stationPrinterProvider).of(stationId)->save(config));
  }

  // The text a failed write is expected to show on an English page.
  const QString en = lookupAppLocalizations(QLocale("en"))->errorUnknown();
  // Declared before the database because its path is used to open it, and so removed after the
  // members below have been destroyed.
  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(1'772'708'400'000);
  std::shared_ptr<AuthController> auth = std::make_shared<AuthController>(0);
  // One container for all pages of a test, so a change made on one page shows on another.
  ServiceContainer c;
  QString drinks, food;
  QStringList opened, notices;
  int backs = 0;
};

TEST_F(RestaurantSettingsTest, TheSwitchesAreStoredAndReadBackByTheTillOnTheNextStart) {
  auto page = settingsPage();
  EXPECT_FALSE(page->cafeMode());
  EXPECT_FALSE(page->skipThanks());
  EXPECT_FALSE(page->parkTickets());
  awaitTask(page->runToggle(&cafeModeProvider));
  awaitTask(page->runToggle(&skipThanksProvider));
  awaitTask(page->runToggle(&parkTicketsEnabledProvider));
  // The second toggle of the same flag turns it off again. The row then holds "0" rather than
  // disappearing, as the check further down shows.
  awaitTask(page->runToggle(&skipThanksProvider));
  EXPECT_TRUE(page->cafeMode());
  EXPECT_FALSE(page->skipThanks());
  EXPECT_TRUE(page->parkTickets());
  EXPECT_EQ(stored(QStringLiteral("pos.cafeMode")), QStringLiteral("1"));
  EXPECT_EQ(stored(QStringLiteral("pos.skipThanks")), QStringLiteral("0"));
  EXPECT_EQ(stored(QStringLiteral("pos.parkTickets")), QStringLiteral("1"));

  // Another run on the same file: the till's flags come back as they were left.
  ServiceContainer next;
  // Built while the first container is still alive; only the database carries the flags over.
  prepare(next);
  for (const auto& [flag, on] : {std::pair{&cafeModeProvider, true}, std::pair{&skipThanksProvider, false},
                                 std::pair{&parkTicketsEnabledProvider, true}}) {
    SavedFlag& read = next.get(*flag);
    // A flag reads its row in the background after get, so the loop runs until the value matches.
    EXPECT_TRUE(processEventsUntil([&] { return read.value() == on; })) << read.key().toStdString();
  }
  EXPECT_TRUE(notices.isEmpty());
}

TEST_F(RestaurantSettingsTest, TheRowsFollowTheKitchenDisplayAndTheMainPrinter) {
  auto page = settingsPage();
  EXPECT_EQ(page->kdsText(), lookupAppLocalizations(QLocale("en"))->kdsEnableHint());
  // Saved through the controller and not through the page: the page has to follow a change made
  // elsewhere.
  awaitTask(c.get(kdsSettingsProvider).save(c.get(kdsSettingsProvider).value().copyWith(true)));
  EXPECT_EQ(page->kdsText(), lookupAppLocalizations(QLocale("en"))->kdsSubtitle());

  // A kind without an address is no printer.
  PrinterConfig half;
  half.kind = PrinterKind::network;
  half.name = QStringLiteral("Epson");
  awaitTask(c.get(printerConfigProvider).save(half));
  EXPECT_EQ(page->mainPrinterText(), QStringLiteral("Not set"));
  PrinterConfig full = half;
  full.address = QStringLiteral("192.168.1.20");
  awaitTask(c.get(printerConfigProvider).save(full));
  EXPECT_EQ(page->mainPrinterText(), QStringLiteral("Epson"));
  page->setLanguage(QStringLiteral("fr"));
  // Texts are built from the current language when read, so the same stored setting now gives the
  // French one.
  EXPECT_EQ(page->kdsText(), lookupAppLocalizations(QLocale("fr"))->kdsSubtitle());
}

TEST_F(RestaurantSettingsTest, AStationIsAddedWithItsPrinterAndCategoriesAndTheKitchenRoutesByThem) {
  auto page = settingsPage();
  EXPECT_TRUE(page->stations().isEmpty());
  // A blank name adds nothing and opens nothing.
  awaitTask(page->runAdd(QStringLiteral("   ")));
  EXPECT_TRUE(c.get(kitchenStationsProvider).value().empty());
  EXPECT_TRUE(opened.isEmpty());

  // The spaces around the name are trimmed: "  Bar " is stored as "Bar".
  const KitchenStation bar = added(*page, QStringLiteral("  Bar "));
  EXPECT_EQ(bar.name, QStringLiteral("Bar"));
  // The id is the clock's time in microseconds: 1772708400000 ms × 1000.
  EXPECT_EQ(bar.id, QStringLiteral("1772708400000000"));
  EXPECT_EQ(opened, QStringList{QStringLiteral("/settings/restaurant/station/1772708400000000")});
  // A station without categories takes what no other station lists, and its row says so.
  EXPECT_EQ(subtitles(*page), QStringList{QStringLiteral("Not set  ·  Gets everything else")});

  auto station = stationPage(bar.id);
  categoriesShown(*station);
  EXPECT_TRUE(station->found());
  EXPECT_TRUE(station->noCategories());
  EXPECT_EQ(station->printerRoute(), QStringLiteral("/settings/restaurant/station/1772708400000000/printer"));
  awaitTask(station->runToggleCategory(drinks));
  EXPECT_FALSE(station->noCategories());
  // Choosing one category ends the "everything else" role, so noCategories turns false along with
  // this chip.
  EXPECT_EQ(chipLabels(*station, true), QStringList{QStringLiteral("Boissons")});
  printerAt(bar.id, QStringLiteral("Bar printer"), QStringLiteral("192.168.1.30"));
  EXPECT_EQ(station->printerText(), QStringLiteral("Bar printer"));
  EXPECT_EQ(subtitles(*page), QStringList{QStringLiteral("Bar printer  ·  Boissons")});

  // A category that no longer exists shows as "?".
  awaitTask(c.get(kitchenStationsProvider).toggleCategory(bar.id, QStringLiteral("gone")));
  // Toggled directly on the controller, since the page has no chip for an unknown id. The id stays
  // in the station's list and keeps its place after the known one.
  EXPECT_EQ(subtitles(*page), QStringList{QStringLiteral("Bar printer  ·  Boissons, ?")});

  // The stored list, read by another run, routes the drinks to the bar.
  ServiceContainer next;
  prepare(next);
  KitchenStationsController& read = next.get(kitchenStationsProvider);
  awaitTask(read.load());
  ASSERT_EQ(read.value().size(), 1u);
  EXPECT_EQ(stationFor(read.value(), drinks)->name, QStringLiteral("Bar"));
  // Bar now lists categories and so no longer takes the rest; with no other station, food is
  // routed nowhere.
  EXPECT_FALSE(stationFor(read.value(), food));
  EXPECT_EQ(awaitTask(loadedPrinterConfig(next.get(stationPrinterProvider).of(bar.id))).name,
            QStringLiteral("Bar printer"));
}

TEST_F(RestaurantSettingsTest, SelectingOnOneStationACategoryThatAnotherListsMovesIt) {
  auto page = settingsPage();
  const KitchenStation a = added(*page, QStringLiteral("Cuisine"));
  // Ids come from the clock, so without this step both stations would get the same one. One
  // millisecond moves the id by 1000.
  clock->advanceMs(1);
  const KitchenStation b = added(*page, QStringLiteral("Bar"));
  auto onA = stationPage(a.id);
  categoriesShown(*onA);
  awaitTask(onA->runToggleCategory(drinks));
  awaitTask(onA->runToggleCategory(food));
  auto onB = stationPage(b.id);
  // A chip taken by another station carries that station's name in brackets, and neither is
  // selected here.
  EXPECT_EQ(chipLabels(*onB), (QStringList{QStringLiteral("Boissons (Cuisine)"), QStringLiteral("Plats (Cuisine)")}));

  awaitTask(onB->runToggleCategory(drinks));
  EXPECT_EQ(chipLabels(*onB, true), QStringList{QStringLiteral("Boissons")});
  // The category moved instead of being listed twice: A now shows drinks as Bar's, while food,
  // still its own, has no brackets.
  EXPECT_EQ(chipLabels(*onA), (QStringList{QStringLiteral("Boissons (Bar)"), QStringLiteral("Plats")}));
  EXPECT_EQ(subtitles(*page),
            (QStringList{QStringLiteral("Not set  ·  Plats"), QStringLiteral("Not set  ·  Boissons")}));
  // Unselecting gives the station everything else again.
  awaitTask(onB->runToggleCategory(drinks));
  EXPECT_TRUE(onB->noCategories());
  EXPECT_EQ(subtitles(*page)[1], QStringLiteral("Not set  ·  Gets everything else"));
}

TEST_F(RestaurantSettingsTest, RenamingKeepsTheLastNonEmptyNameAndRemovingClearsThePrinter) {
  auto page = settingsPage();
  const KitchenStation bar = added(*page, QStringLiteral("Bar"));
  printerAt(bar.id, QStringLiteral("Bar printer"), QStringLiteral("192.168.1.30"));
  auto station = stationPage(bar.id);
  // Plays a field being typed in and then cleared. The third text is trimmed to "Bar à jus"; the
  // two blank ones after it must not replace it.
  for (const char* typed : {"B", "Ba", "Bar à jus ", "", "  "}) station->editName(QString::fromUtf8(typed));
  EXPECT_TRUE(processEventsUntil([&] { return station->name() == QString::fromUtf8("Bar à jus"); }));
  awaitTask(station->runCommitName());
  // The condition is never met, so this just keeps the event loop running for its full time,
  // letting any late save land before the row is read.
  processEventsUntil([] { return false; }, 50);
  const std::optional<QString> list = stored(QStringLiteral("kitchen.stations"));
  ASSERT_TRUE(list);
  EXPECT_TRUE(list->contains(QString::fromUtf8("\"name\":\"Bar à jus\""))) << list->toStdString();

  awaitTask(station->runRemove());
  EXPECT_EQ(backs, 1);
  EXPECT_FALSE(station->found());
  EXPECT_TRUE(page->stations().isEmpty());
  // An optional without a value would not equal QString(), so this expects the printer's row to
  // remain with an empty text.
  EXPECT_EQ(stored(QStringLiteral("kitchen.printer.") + bar.id), QString());
  // The old address afterwards: a page with nothing on it.
  auto stale = stationPage(bar.id);
  EXPECT_FALSE(stale->found());
  EXPECT_TRUE(stale->chips().isEmpty());
  EXPECT_TRUE(stale->name().isEmpty());
  // Removing a station that is already gone does nothing, so the page does not ask to go back a
  // second time.
  awaitTask(stale->runRemove());
  EXPECT_EQ(backs, 1);
}

TEST_F(RestaurantSettingsTest, ARefusedPermissionChangesNothingAndSaysNothing) {
  // Added on the controller, which asks no permission, so that a station exists although both
  // pages refuse everything.
  const KitchenStation bar = awaitTask(c.get(kitchenStationsProvider).add(QStringLiteral("Bar")));
  QList<Permission> asked;
  // The coroutine writes to asked by reference, so the list is declared before the pages that keep
  // this query.
  const auto refuse = [&](Permission p) -> QCoro::Task<bool> {
    asked << p;
    co_return false;
  };
  auto page = settingsPage();
  page->setPermissionQuery(refuse);
  auto station = stationPage(bar.id);
  station->setPermissionQuery(refuse);
  categoriesShown(*station);

  for (const Provider<SavedFlag>* flag : {&cafeModeProvider, &skipThanksProvider, &parkTicketsEnabledProvider})
    awaitTask(page->runToggle(flag));
  awaitTask(page->runAdd(QStringLiteral("Grill")));
  station->editName(QStringLiteral("Grill"));
  awaitTask(station->runCommitName());
  awaitTask(station->runToggleCategory(drinks));
  awaitTask(station->runRemove());

  // Three switches, one add, one commit, one category and one removal make 7. Typing the name adds
  // no question of its own.
  EXPECT_EQ(asked, QList<Permission>(7, Permission::settings));
  EXPECT_FALSE(page->cafeMode() || page->skipThanks() || page->parkTickets());
  EXPECT_EQ(c.get(kitchenStationsProvider).value(), std::vector<KitchenStation>{bar});
  for (const char* key : {"pos.cafeMode", "pos.skipThanks", "pos.parkTickets"})
    EXPECT_FALSE(stored(QString::fromLatin1(key))) << key;
  EXPECT_TRUE(opened.isEmpty());
  EXPECT_EQ(backs, 0);
  EXPECT_TRUE(notices.isEmpty());
}

TEST_F(RestaurantSettingsTest, ACashierIsAskedForAManagersPinOncePerChange) {
  const KitchenStation bar = awaitTask(c.get(kitchenStationsProvider).add(QStringLiteral("Bar")));
  Employee cashier;
  cashier.id = QStringLiteral("e1");
  cashier.tenantId = QStringLiteral("t1");
  cashier.name = QStringLiteral("Youssef");
  cashier.role = QStringLiteral("cashier");
  cashier.isActive = true;
  // With no employee set, as in the other tests, changes go through unasked; a cashier lacks the
  // settings permission, so the page has to ask.
  c.get(currentEmployeeProvider).set(cashier);
  auto page = settingsPage();
  QStringList wanted;
  QObject::connect(page.get(), &RestaurantSettingsBase::permissionWanted, [&](const QString& p) { wanted << p; });

  // The PIN dialog cancelled: café mode stays off.
  auto refused = page->runToggle(&cafeModeProvider);
  // A QCoro task runs at once up to its first suspension, so the question is already out before
  // anything is awaited. Awaiting the task first would wait for an answer nobody gives.
  ASSERT_EQ(wanted, QStringList{QStringLiteral("settings")});
  page->answerPermission(false);
  awaitTask(std::move(refused));
  EXPECT_FALSE(page->cafeMode());
  // A manager's PIN: on.
  auto granted = page->runToggle(&cafeModeProvider);
  page->answerPermission(true);
  awaitTask(std::move(granted));
  EXPECT_TRUE(page->cafeMode());

  // Typing asks nothing and saves nothing; the end of the edit asks once.
  auto station = stationPage(bar.id);
  QObject::connect(station.get(), &RestaurantSettingsBase::permissionWanted, [&](const QString& p) { wanted << p; });
  station->editName(QStringLiteral("G"));
  station->editName(QStringLiteral("Grill"));
  // Gives a save that should not happen the time to show up before the stored name is checked.
  processEventsUntil([] { return false; }, 50);
  EXPECT_EQ(station->name(), QStringLiteral("Bar"));
  // Still the two questions from café mode, although the station page's signal now feeds the same
  // list.
  EXPECT_EQ(wanted.size(), 2);
  auto committing = station->runCommitName();
  EXPECT_EQ(wanted.size(), 3);
  station->answerPermission(true);
  awaitTask(std::move(committing));
  EXPECT_EQ(station->name(), QStringLiteral("Grill"));

  // The page going away answers the open dialog with no.
  auto leaving = station->runRemove();
  EXPECT_EQ(wanted.size(), 4);
  // Destroys the page while its removal is waiting for the PIN. The task must still finish,
  // without touching the page, and the station must survive.
  station.reset();
  awaitTask(std::move(leaving));
  EXPECT_EQ(c.get(kitchenStationsProvider).value().size(), 1u);
  EXPECT_EQ(backs, 0);
}

TEST_F(RestaurantSettingsTest, AFailedWriteIsShownAndWhatWasTypedIsKeptForAnotherTry) {
  auto page = settingsPage();
  const KitchenStation bar = added(*page, QStringLiteral("Bar"));
  // Adding Bar opened its page; the list is emptied so that the check below sees only the failed
  // add.
  opened.clear();
  auto station = stationPage(bar.id);
  execute(kRefuseSettings);

  awaitTask(page->runToggle(&cafeModeProvider));
  awaitTask(page->runAdd(QStringLiteral("Grill")));
  EXPECT_TRUE(opened.isEmpty());  // the new station's page opens only once it is stored
  station->editName(QStringLiteral("Bar à jus"));
  // editName returns no task to await, so its failure is awaited through the notices: one for the
  // switch, one for the add, one for the name.
  EXPECT_TRUE(processEventsUntil([&] { return notices.size() == 3; }));
  EXPECT_EQ(notices, QStringList(3, en));
  // The aborted insert left no row at all, not a "0".
  EXPECT_FALSE(stored(QStringLiteral("pos.cafeMode")));

  // The disk takes writes again: the end of the edit saves the name that was typed.
  execute(kAcceptSettings);
  // Nothing is typed again here: the commit uses the draft the failed save left behind.
  awaitTask(station->runCommitName());
  const std::optional<QString> list = stored(QStringLiteral("kitchen.stations"));
  ASSERT_TRUE(list);
  EXPECT_TRUE(list->contains(QString::fromUtf8("Bar à jus"))) << list->toStdString();
  EXPECT_EQ(notices.size(), 3);
}

}  // namespace
