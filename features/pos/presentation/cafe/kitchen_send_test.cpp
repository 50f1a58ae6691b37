/*
 * Follows kitchen lines from an order to paper: how they are grouped by station, how a ticket is
 * laid out, and what a send writes and prints. Routing and drawing are first tested alone. The
 * fixture then runs sendToKitchen in a container with a database in a temporary folder, a fake
 * clock and sync engine, and local listeners in place of printers. Settings are saved before a
 * send, and jobs arrive through the event loop, so the tests wait before they count them.
 */
#include "features/pos/application/cafe/kitchen_send.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>

#include "core/db/app_database.h"
#include "core/time/clock.h"
#include "features/auth/application/auth_controller.h"
#include "features/kds/application/kds_settings.h"
#include "features/pos/application/cafe/kitchen_ticket_view.h"
#include "features/stock/application/product_providers.h"
#include "shared/printing/printer_config.h"
#include "shared/printing/tcp_listener_test.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_sync_engine.h"
#include "tests/fakes/sales_world.h"
#include "tests/support/event_loop.h"

namespace {

using namespace SalesWorld;

// A null product gives a line without a product id, for which no category can be found. The name
// is built from the key, so key 2 prints as "Plat 2". The quantity counts thousandths, and a
// negative one is a cancelled line.
KitchenLine kline(const char* key, const char* product, qint64 qty = 1000) {
  return KitchenLine{QString::fromLatin1(key), QStringLiteral("Plat ") + QString::fromLatin1(key), std::nullopt,
                     product ? std::optional<QString>(QString::fromLatin1(product)) : std::nullopt, qty};
}

std::vector<QString> keysOf(const std::vector<KitchenLine>& lines) {
  std::vector<QString> out;
  for (const KitchenLine& l : lines) out.push_back(l.key);
  return out;
}

TEST(KitchenRoutingTest, LinesGoToTheirStationsPrinterElseTheMainOne) {
  const KitchenStation bar{QStringLiteral("bar"), QStringLiteral("Bar"), {QStringLiteral("drinks")}};
  const KitchenStation grill{QStringLiteral("grill"), QStringLiteral("Grill"), {QStringLiteral("food")}};
  // A station with no categories takes what the others do not list, including lines whose product
  // is unknown or absent.
  const KitchenStation rest{QStringLiteral("rest"), QStringLiteral("Cuisine"), {}};
  // p-tea is a drink, p-steak food, p-cake a dessert no station lists; p-gone is unknown.
  const auto categoryOf = [](const QString& id) -> std::optional<QString> {
    if (id == QStringLiteral("p-tea")) return QStringLiteral("drinks");
    if (id == QStringLiteral("p-steak")) return QStringLiteral("food");
    if (id == QStringLiteral("p-cake")) return QStringLiteral("dessert");
    return std::nullopt;
  };
  const std::vector<KitchenLine> lines{kline("1", "p-steak"), kline("2", "p-tea"), kline("3", "p-cake"),
                                       kline("4", "p-gone"),  kline("5", nullptr), kline("6", "p-tea")};
  struct Group {
    const char* station;  // nullptr: the main printer
    std::vector<QString> keys;
  };
  const struct Case {
    const char* what;
    std::vector<KitchenStation> stations;
    std::vector<const char*> printersSet;
    std::vector<Group> groups;
  } cases[] = {
      {"no station: all on the main printer", {}, {}, {{nullptr, {"1", "2", "3", "4", "5", "6"}}}},
      {"two stations with printers, the rest on the main one",
       {bar, grill},
       {"bar", "grill"},
       {{"grill", {"1"}}, {"bar", {"2", "6"}}, {nullptr, {"3", "4", "5"}}}},
      {"a catch-all station takes the unknown and the unlisted",
       {bar, grill, rest},
       {"bar", "grill", "rest"},
       {{"grill", {"1"}}, {"bar", {"2", "6"}}, {"rest", {"3", "4", "5"}}}},
      {"a station without a printer sends its lines to the main printer",
       {bar, grill},
       {"bar"},
       {{nullptr, {"1", "3", "4", "5"}}, {"bar", {"2", "6"}}}},
      {"no printer anywhere", {bar, rest}, {}, {{nullptr, {"1", "2", "3", "4", "5", "6"}}}},
  };
  for (const Case& c : cases) {
    const std::vector<KitchenPrintGroup> groups =
        routeKitchenLines(lines, c.stations, categoryOf, [&](const QString& id) {
          // Routing asks through this callback whether a station has a printer, so the test needs
          // no saved configuration.
          return std::any_of(c.printersSet.begin(), c.printersSet.end(),
                             [&](const char* s) { return id == QString::fromLatin1(s); });
        });
    // This must stop the test: the loop below uses the same index for both lists and would run
    // past the expected ones if there were more groups.
    ASSERT_EQ(groups.size(), c.groups.size()) << c.what;
    for (size_t i = 0; i < groups.size(); ++i) {
      const Group& expected = c.groups[i];
      EXPECT_EQ(groups[i].stationId,
                expected.station ? std::optional<QString>(QString::fromLatin1(expected.station)) : std::nullopt)
          << c.what << " group " << i;
      // The group of the main printer has neither a station id nor a station name.
      EXPECT_EQ(groups[i].stationName.has_value(), expected.station != nullptr) << c.what;
      EXPECT_EQ(keysOf(groups[i].lines), expected.keys) << c.what << " group " << i;
    }
  }
}

// The title comes first, then time, station and person on one line, each order line with its note
// below it, and the note of the whole order last. A cancelled line shows its quantity without the
// sign, behind the cancel word: −1500 becomes 1,5.
TEST(KitchenTicketViewTest, CancelledLinesAndTheWidthOfThePaper) {
  const QDateTime at(QDate(2025, 6, 15), QTime(9, 7));
  KitchenLine tea = kline("1", "p-tea", 2000);
  tea.note = QStringLiteral("sans sucre");
  const KitchenLine gone = kline("2", "p-cake", -1500);
  KitchenTicketView view(QStringLiteral("T4"), {tea, gone}, QStringLiteral("Sara"), QStringLiteral("vite"),
                         QStringLiteral("Bar"), at, QStringLiteral("ANNULÉ"), KitchenTicketView::widthFor(58));
  // These are layout units and not printer dots; the raster sent to a printer is wider, as the
  // last test shows.
  EXPECT_EQ(view.logicalWidth(), 288);
  EXPECT_EQ(KitchenTicketView::widthFor(80), 384);
  const std::vector<KitchenTicketText> texts = view.texts();
  ASSERT_EQ(texts.size(), 6u);
  EXPECT_EQ(texts[0], (KitchenTicketText{"T4", 34, 800, false, false}));
  EXPECT_EQ(texts[1].text, QStringLiteral("09:07  ·  Bar  ·  Sara"));
  EXPECT_EQ(texts[2], (KitchenTicketText{"2 × Plat 1", 24, 700, false, false}));
  // Of the two closing flags, the first is set for a note and the second for a cancelled line.
  EXPECT_EQ(texts[3], (KitchenTicketText{"» sans sucre", 20, 400, true, false}));
  EXPECT_EQ(texts[4], (KitchenTicketText{"ANNULÉ  1,5 × Plat 2", 24, 700, false, true}));
  EXPECT_EQ(texts[5].text, QStringLiteral("vite"));
  // At scale 1 the picture is as wide as the layout. The white corner shows that the background is
  // painted and not left transparent.
  const QImage picture = renderPrintable(view, 1);
  EXPECT_EQ(picture.width(), 288);
  EXPECT_EQ(picture.pixelColor(1, 1), QColor(Qt::white));
}

// A shop with drinks, food and desserts, printers on 127.0.0.1 and the kitchen display's
// settings as each case says.
class KitchenSendTest : public ::testing::Test {
 protected:
  // The products are written first and the overrides made before the first get, so that the
  // providers start on this database and these fakes. The waits come after the session is set;
  // without them a send could find the products or the printer settings not loaded yet.
  KitchenSendTest() {
    awaitTask(db->transaction<void>([](Tx& tx) {
      seed(tx);
      addProduct(tx, "tea", 1000, [](ProductsCompanion& p) { p.categoryId = QStringLiteral("drinks"); });
      addProduct(tx, "steak", 9000, [](ProductsCompanion& p) { p.categoryId = QStringLiteral("food"); });
      addProduct(tx, "cake", 3000, [](ProductsCompanion& p) { p.categoryId = QStringLiteral("dessert"); });
    }));
    c.override(appDatabaseProvider, db);
    c.override(clockProvider, std::static_pointer_cast<Clock>(clock));
    c.override(authControllerProvider, auth);
    engine->linked = CloudSession{QStringLiteral("tok"), 0, std::nullopt};
    c.override(syncEngineProvider, std::static_pointer_cast<SyncEngine>(engine));
    auth->setSession(AuthSession{userIn(kStore)});
    EXPECT_TRUE(processEventsUntil([&] { return c.get(allProductsProvider).value().size() >= 3; }));
    EXPECT_TRUE(processEventsUntil([&] { return c.get(printerConfigProvider).loaded(); }));
  }

  void kds(bool enabled, bool printToo) {
    awaitTask(c.get(kdsSettingsProvider).save(KdsSettings{enabled, printToo, {}}));
  }
  // The address is built from the port at the moment of the call, so the tests call listen()
  // before this.
  static PrinterConfig at(const TcpJobListener& listener, int paperMm = 80) {
    PrinterConfig config;
    config.kind = PrinterKind::network;
    config.address = QStringLiteral("127.0.0.1:%1").arg(listener.port());
    config.paperMm = paperMm;
    return config;
  }
  void mainPrinter(const PrinterConfig& config) { awaitTask(c.get(printerConfigProvider).save(config)); }
  // The value returned is the one add gave, before the category was set, so use it for its id. The
  // fake clock moves on by a millisecond so that stations made in a row do not share a time.
  KitchenStation station(const QString& name, const QString& category) {
    KitchenStationsController& stations = c.get(kitchenStationsProvider);
    const KitchenStation made = awaitTask(stations.add(name));
    if (!category.isEmpty()) awaitTask(stations.toggleCategory(made.id, category));
    clock->advanceMs(1);
    return made;
  }
  // Counts all the tickets in this test's database; what one send wrote is the difference between
  // two counts.
  qint64 tickets() {
    return awaitTask(db->run<qint64>([](Db& d) {
      return d.selectOne(QStringLiteral("SELECT count(*) AS n FROM kitchen_tickets"))->integerOr(QStringLiteral("n"));
    }));
  }
  // The note, order id and title are the same for each send; the test of the ticket row reads them
  // back.
  KitchenSendResult send(std::vector<KitchenLine> lines) {
    return awaitTask(sendToKitchen(c, KitchenSend{std::move(lines), QStringLiteral("vite"), QStringLiteral("o1"),
                                                  QStringLiteral("T2"), std::nullopt}),
                     20000);
  }

  // dir comes first because db opens its file there. Members are destroyed in reverse order, so
  // the container goes first and the folder last.
  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  std::shared_ptr<FakeClock> clock =
      std::make_shared<FakeClock>(QDateTime(QDate(2025, 6, 15), QTime(12, 0)).toMSecsSinceEpoch());
  std::shared_ptr<AuthController> auth = std::make_shared<AuthController>(0);
  std::shared_ptr<FakeSyncEngine> engine = std::make_shared<FakeSyncEngine>();
  ServiceContainer c;
};

// sent and undelivered answer different questions. With the display on and printing asked for but
// no printer set, the ticket is written, so no line is undelivered, yet sent is false because the
// printing did not happen. With the display off, printToo has no effect: the printer is used if
// there is one.
TEST_F(KitchenSendTest, TheKitchenDisplayAndThePrinterAsTheSettingsSay) {
  TcpJobListener printer;
  ASSERT_TRUE(printer.listen());
  const struct Case {
    const char* what;
    bool enabled;
    bool printToo;
    bool printerSet;
    bool signedIn;
    bool sent;
    qint64 ticketsWritten;
    size_t jobs;
    size_t undelivered;
  } cases[] = {
      {"display on, no printing", true, false, false, true, true, 1, 0, 0},
      {"display on, print too, no printer", true, true, false, true, false, 1, 0, 0},
      {"display on, print too, a printer", true, true, true, true, true, 1, 1, 0},
      {"display off, a printer", false, false, true, true, true, 0, 1, 0},
      {"display off, no printer", false, true, false, true, false, 0, 0, 2},
      // Nothing was written: nothing reached the kitchen, so it is not "sent".
      {"display on, nobody signed in", true, false, true, false, false, 0, 0, 2},
  };
  // The cases share one database, listener and engine, so each result is compared with counts
  // taken just before its send.
  for (const Case& k : cases) {
    kds(k.enabled, k.printToo);
    mainPrinter(k.printerSet ? at(printer) : PrinterConfig{});
    if (!k.signedIn) auth->setSession(AuthSession{});
    const qint64 ticketsBefore = tickets();
    const size_t jobsBefore = printer.jobs.size();
    const QStringList syncsBefore = engine->calls;
    // The cancelled steak goes the same way as the tea, so when nothing gets through both lines
    // are undelivered.
    const KitchenSendResult result = send({kline("1", "tea"), kline("2", "steak", -1000)});
    EXPECT_EQ(result.sent, k.sent) << k.what;
    EXPECT_EQ(result.undelivered.size(), k.undelivered) << k.what;
    EXPECT_EQ(tickets() - ticketsBefore, k.ticketsWritten) << k.what;
    // Waits for at least the expected jobs and then compares exactly, so a surplus job that has
    // already arrived fails too.
    EXPECT_TRUE(processEventsUntil([&] { return printer.jobs.size() - jobsBefore >= k.jobs; })) << k.what;
    EXPECT_EQ(printer.jobs.size() - jobsBefore, k.jobs) << k.what;
    // A written ticket must lead to a sync call, which may come after the send has returned, hence
    // the wait.
    if (k.ticketsWritten > 0) {
      EXPECT_TRUE(processEventsUntil([&] { return engine->calls.size() > syncsBefore.size(); })) << k.what;
    }
    // Signs the user back in, or the cases that follow would run without a session.
    if (!k.signedIn) auth->setSession(AuthSession{userIn(kStore)});
  }
  // Nothing to send: nothing happens and it counts as sent.
  EXPECT_TRUE(send({}).sent);
}

// The second product is not in the catalogue and the third line has none, so their "c" entry is
// left out and not written empty. Comparing the text fixes the order of the entries as well.
TEST_F(KitchenSendTest, TheTicketCarriesTheCategoriesOfKnownProducts) {
  kds(true, false);
  send({kline("1", "tea"), kline("2", "gone"), kline("3", nullptr)});
  // Each test has a database of its own, so the first ticket is the one just sent.
  const KitchenTicket row =
      *awaitTask(db->run<std::optional<KitchenTicket>>([](Db& d) { return d.selectFirst<KitchenTicketsTable>(); }));
  EXPECT_EQ(
      row.items,
      QStringLiteral(R"([{"n":"Plat 1","q":1000,"c":"drinks"},{"n":"Plat 2","q":1000},{"n":"Plat 3","q":1000}])"));
  EXPECT_EQ(row.title, QStringLiteral("T2"));
  EXPECT_EQ(row.note, QStringLiteral("vite"));
  EXPECT_EQ(row.orderId, QStringLiteral("o1"));
}

TEST_F(KitchenSendTest, TwoStationsPrintOnTheirOwnPrintersAndTheRestOnTheMainOne) {
  TcpJobListener barPrinter, grillPrinter, mainListener;
  ASSERT_TRUE(barPrinter.listen() && grillPrinter.listen() && mainListener.listen());
  const KitchenStation bar = station(QStringLiteral("Bar"), QStringLiteral("drinks"));
  const KitchenStation grill = station(QStringLiteral("Grill"), QStringLiteral("food"));
  // Printer settings are kept per station id. Only the bar gets 58 mm paper; the grill takes the
  // default of 80.
  awaitTask(c.get(stationPrinterProvider).of(bar.id)->save(at(barPrinter, 58)));
  awaitTask(c.get(stationPrinterProvider).of(grill.id)->save(at(grillPrinter)));

  // Without a main printer the dessert prints nowhere: the result says so, the others print.
  KitchenSendResult result = send({kline("1", "tea"), kline("2", "steak"), kline("3", "cake")});
  EXPECT_FALSE(result.sent);
  EXPECT_EQ(keysOf(result.undelivered), std::vector<QString>{"3"});
  // The first jobs must be in before the second send, so that jobs[1] below belongs to the second.
  ASSERT_TRUE(processEventsUntil([&] { return barPrinter.jobs.size() == 1 && grillPrinter.jobs.size() == 1; }));

  mainPrinter(at(mainListener));
  result = send({kline("1", "tea"), kline("2", "steak"), kline("3", "cake")});
  EXPECT_TRUE(result.sent);
  EXPECT_TRUE(result.undelivered.empty());
  ASSERT_TRUE(processEventsUntil(
      [&] { return barPrinter.jobs.size() == 2 && grillPrinter.jobs.size() == 2 && mainListener.jobs.size() == 1; }));
  // Laid out 288 wide for the 58 mm bar printer and 384 for the 80 mm ones, each filling its
  // paper: rasters of 384 dots (48 bytes) and 576 (72 bytes).
  EXPECT_TRUE(barPrinter.jobs[1].contains(QByteArray("\x1dv0\x00\x30\x00", 6)));
  // 0x48 is 72 bytes of 8 dots, or 576 across. The length of 6 is given because the bytes contain
  // zeros; without it QByteArray would stop at the first one.
  EXPECT_TRUE(grillPrinter.jobs[1].contains(QByteArray("\x1dv0\x00\x48\x00", 6)));
}

}  // namespace
