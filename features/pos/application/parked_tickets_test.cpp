/*
 * Exercises the parked list over a database file in a temporary directory, with a fake clock. Each
 * AppRun plays one start of the application, so a second one on the same path knows only what the
 * first has written. The tests fill the cart and extras through the container, park, resume or
 * remove, then compare the controller's list with the setting's raw text. Others check the JSON
 * form of a ticket and what becomes of stored data that cannot be read. Expected times assume that
 * local time is that of Paris.
 */
#include "features/pos/application/parked_tickets.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include <memory>

#include "core/db/app_database.h"
#include "core/time/clock.h"
#include "features/pos/application/pos_providers.h"
#include "features/pos/application/till_stock.h"
#include "tests/fakes/fake_clock.h"
#include "tests/support/event_loop.h"

namespace {

// Repeats the controller's key, because the tests read and write the setting without going through
// the controller.
const QString kKey = QStringLiteral("pos.parked");

// Quantities are in thousandths and the discount in hundredths of a percent: 2000 is two units and
// 1000 is 10%. A discount of 0 leaves the line without a percent discount.
CartLine line(const QString& key, qint64 qty, qint64 price, qint64 discountBp = 0) {
  CartLine l;
  l.key = key;
  l.productId = key;
  l.name = QStringLiteral("Produit ") + key;
  l.qtyMilli = qty;
  l.unitPrice = price;
  l.discountValue = discountBp;
  l.discountIsPercent = discountBp != 0;
  return l;
}

// One run of the application over the same file: its own container, cart and parked list.
struct AppRun {
  explicit AppRun(const QString& path, std::shared_ptr<FakeClock> clock) : db(AppDatabase::open({path, {}})) {
    // The overrides come before any provider is read, so the controllers are built on this
    // database and clock.
    c.override(appDatabaseProvider, db);
    c.override(clockProvider, std::static_pointer_cast<Clock>(clock));
    c.override(tillStockProvider, std::static_pointer_cast<TillStock>(std::make_shared<SuppliedTillStock>(nullptr)));
  }
  ParkedTicketsController& parked() { return c.get(parkedTicketsProvider); }
  // The stored list has been read.
  ParkedTicketsController& loaded() {
    // Getting the controller already starts a load of its own. Awaiting a second one guarantees
    // that a read has been applied, whichever of the two comes back first.
    ParkedTicketsController& p = parked();
    awaitTask(p.load());
    return p;
  }
  // Asks the database directly, so it shows what was written and not what the controller holds;
  // nothing means that the setting was never written.
  std::optional<QString> stored() { return awaitTask(db->readSetting(kKey)); }

  // Declared before the container, hence destroyed after it and after the controllers the
  // container holds.
  std::shared_ptr<AppDatabase> db;
  ServiceContainer c;
};

class ParkedTicketsTest : public ::testing::Test {
 protected:
  QString path() const { return dir.filePath(QStringLiteral("talvorin.sqlite")); }
  void fillCart(AppRun& run, std::vector<CartLine> lines, CartExtras extras) {
    run.c.get(cartProvider).load(std::move(lines));
    run.c.get(cartExtrasProvider).set(std::move(extras));
  }
  // Uses a run of its own that ends with the call and never asks for the parked list, so the
  // test's own run is the first to read the text.
  void store(const QString& text) {
    AppRun run(path(), clock);
    awaitTask(run.db->writeSetting(kKey, text));
  }

  QTemporaryDir dir;
  // The 123 milliseconds make the restart test notice a time cut to whole seconds.
  std::shared_ptr<FakeClock> clock =
      std::make_shared<FakeClock>(QDateTime(QDate(2025, 6, 15), QTime(10, 15, 30, 123)).toMSecsSinceEpoch());
};

TEST_F(ParkedTicketsTest, ParkingAnEmptyCartChangesNothing) {
  AppRun run(path(), clock);
  awaitTask(run.loaded().park(QStringLiteral("Table 1")));
  EXPECT_TRUE(run.parked().value().empty());
  // No value at all, not even "[]": parking an empty cart returns before save.
  EXPECT_EQ(run.stored(), std::nullopt);
}

TEST_F(ParkedTicketsTest, ParkAndResumeAcrossARestart) {
  CartExtras extras;
  extras.customerId = QStringLiteral("c1");
  extras.customerName = QStringLiteral("Samira");
  extras.discountValue = 5000;
  extras.sellerName = QStringLiteral("Yassine");
  extras.note = QStringLiteral("à emporter");
  // Two units at 150000 make 300000, and 10% off leaves the 270000 expected as subtotal below.
  const std::vector<CartLine> first{line(QStringLiteral("P1"), 2000, 150000, 1000)};
  {
    // This block ends the first run before the next one opens the file, so the tickets checked
    // afterwards come from the store.
    AppRun run(path(), clock);
    fillCart(run, first, extras);
    awaitTask(run.loaded().park(QStringLiteral("  Table 4  ")));
    EXPECT_TRUE(run.c.get(cartProvider).value().empty());
    // Parking resets the customer, discount and note but keeps the seller, so these are the extras
    // expected afterwards.
    CartExtras sellerOnly;
    sellerOnly.sellerName = QStringLiteral("Yassine");
    EXPECT_EQ(run.c.get(cartExtrasProvider).value(), sellerOnly);
    clock->advanceMs(60'000);
    fillCart(run, {line(QStringLiteral("P2"), 1000, 500)}, CartExtras{});
    awaitTask(run.parked().park(QString()));
  }

  AppRun run(path(), clock);
  // A copy, since resume and remove below replace the controller's own list.
  const std::vector<ParkedTicket> tickets = run.loaded().value();
  ASSERT_EQ(tickets.size(), 2u);
  EXPECT_EQ(tickets[0].label, "Table 4");
  EXPECT_EQ(tickets[0].at, QDateTime(QDate(2025, 6, 15), QTime(10, 15, 30, 123)));
  EXPECT_EQ(tickets[0].lines, first);
  EXPECT_EQ(tickets[0].extras, extras);
  EXPECT_EQ(tickets[0].subtotal(), 270000);  // before the ticket discount of the extras
  EXPECT_EQ(tickets[1].label, "");

  // Resuming replaces the cart and leaves the other ticket stored.
  fillCart(run, {line(QStringLiteral("P9"), 1000, 1)}, CartExtras{});
  awaitTask(run.parked().resume(tickets[0]));
  EXPECT_EQ(run.c.get(cartProvider).value(), first);
  EXPECT_EQ(run.c.get(cartExtrasProvider).value(), extras);
  // Reads the setting again to show that the resumed ticket is gone from the store and not just
  // from memory.
  const std::optional<Json> stored = parseJson(*run.stored());
  ASSERT_TRUE(stored);
  ASSERT_EQ(stored->size(), 1u);
  EXPECT_EQ(QString::fromStdString((*stored)[0]["id"].get<std::string>()), tickets[1].id);

  awaitTask(run.parked().remove(QStringLiteral("none")));
  EXPECT_EQ(run.parked().value().size(), 1u);
  awaitTask(run.parked().remove(tickets[1].id));
  // Removing the last ticket writes an empty array; the setting itself stays.
  EXPECT_EQ(run.stored(), "[]");
}

TEST_F(ParkedTicketsTest, TheStoredForm) {
  ParkedTicket ticket;
  ticket.id = QStringLiteral("0190a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b");
  ticket.label = QStringLiteral("Table 2");
  ticket.at = QDateTime(QDate(2025, 3, 5), QTime(9, 7, 3, 40));
  ticket.lines = {line(QStringLiteral("P1"), 1000, 250)};
  // Comparing the whole text pins the order of the keys and the padding of the milliseconds, 40
  // being written as .040.
  EXPECT_EQ(writeJson(ticket.toJson()),
            "{\"id\":\"0190a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b\",\"label\":\"Table 2\",\"at\":\"2025-03-05T09:07:03.040\","
            "\"lines\":[" +
                writeJson(ticket.lines[0].toJson()) + "],\"extras\":" + writeJson(CartExtras{}.toJson()) + "}");
  // The clock stands in June and the ticket in March, so a time that wrongly fell back to loadedAt
  // would show.
  const QDateTime loadedAt = clock->now();
  EXPECT_EQ(ParkedTicket::fromJson(ticket.toJson(), loadedAt), ticket);

  const struct {
    const char* at;
    QDateTime read;
  } times[] = {
      {"2025-03-05T09:07:03", QDateTime(QDate(2025, 3, 5), QTime(9, 7, 3))},
      {"2025-03-05T09:07:03.040", QDateTime(QDate(2025, 3, 5), QTime(9, 7, 3, 40))},
      {"2025-03-05T08:07:03.040Z", QDateTime(QDate(2025, 3, 5), QTime(9, 7, 3, 40))},  // Paris is UTC+1 in March
      {"le 5 mars", loadedAt},
  };
  for (const auto& t : times) {
    Json json = ticket.toJson();
    json["at"] = t.at;
    EXPECT_EQ(ParkedTicket::fromJson(json, loadedAt)->at, t.read) << t.at;
  }
  // An id alone is enough for a ticket; the other fields take their defaults.
  Json bare = Json::object();
  bare["id"] = "x";
  const std::optional<ParkedTicket> defaults = ParkedTicket::fromJson(bare, loadedAt);
  ASSERT_TRUE(defaults);
  EXPECT_EQ(defaults->label, "");
  EXPECT_TRUE(defaults->lines.empty());
  EXPECT_EQ(defaults->extras, CartExtras{});
  EXPECT_EQ(defaults->at, loadedAt);
  // Each text has one fault: no id, a number as time, an object as lines, a line with nothing but
  // its key, a discount given as text.
  for (const char* wrong : {R"({"label":"x"})", R"({"id":"x","at":5})", R"({"id":"x","lines":{}})",
                            R"({"id":"x","lines":[{"key":"P"}]})", R"({"id":"x","extras":{"disc":"5"}})"})
    EXPECT_EQ(ParkedTicket::fromJson(*parseJson(std::string_view(wrong)), loadedAt), std::nullopt) << wrong;
}

TEST_F(ParkedTicketsTest, AStoredTextThatIsNoListReadsAsNone) {
  // The first text does not parse; the second is valid JSON but an object, which is refused as a
  // list.
  for (const char* text : {"not json", R"({"id":"x"})"}) {
    store(QString::fromUtf8(text));
    AppRun run(path(), clock);
    EXPECT_TRUE(run.loaded().value().empty()) << text;
    EXPECT_EQ(run.stored(), QString::fromUtf8(text));  // left as it was until the next change
    fillCart(run, {line(QStringLiteral("P1"), 1000, 100)}, CartExtras{});
    awaitTask(run.parked().park(QStringLiteral("A")));
    // The one element is the new ticket: the old text was not carried over, unlike an unreadable
    // element inside an array.
    EXPECT_EQ(parseJson(*run.stored())->size(), 1u);
  }
}

// One ticket that cannot be read neither hides the others nor is lost when the list is written.
TEST_F(ParkedTicketsTest, AnUnreadableTicketIsSkippedAloneAndKept) {
  ParkedTicket good;
  good.id = QStringLiteral("good");
  good.label = QStringLiteral("Bonne");
  good.at = QDateTime(QDate(2025, 3, 5), QTime(9, 0));
  good.lines = {line(QStringLiteral("P1"), 1000, 250)};
  const std::string broken = R"({"label":"sans id","lines":[]})";
  const std::string badLine = R"({"id":"bad","lines":[{"key":"P1","name":"Thé","qty":9007199254740993,"price":5}]})";
  // The good ticket stands between two unreadable ones, so reading must go on after a failure and
  // keep the positions.
  store(QString::fromStdString("[" + broken + "," + writeJsonUtf8(good.toJson()) + "," + badLine + "]"));

  AppRun run(path(), clock);
  ASSERT_EQ(run.loaded().value().size(), 1u);
  EXPECT_EQ(run.parked().value()[0], good);

  fillCart(run, {line(QStringLiteral("P2"), 1000, 100)}, CartExtras{});
  awaitTask(run.parked().park(QStringLiteral("Nouvelle")));
  awaitTask(run.parked().remove(QStringLiteral("good")));
  const std::optional<Json> stored = parseJson(*run.stored());
  ASSERT_TRUE(stored);
  // Three elements were stored, one is parked and one removed, which leaves three: the two
  // unreadable ones in their old order, then the new ticket.
  ASSERT_EQ(stored->size(), 3u);
  EXPECT_EQ((*stored)[0], *parseJson(std::string_view(broken)));
  EXPECT_EQ((*stored)[1], *parseJson(std::string_view(badLine)));
  EXPECT_EQ((*stored)[2]["label"], "Nouvelle");
}

}  // namespace
