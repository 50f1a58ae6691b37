/*
 * Checks the depot rules as plain functions, then the page against a real database file in a
 * temporary folder, with a fake clock and a session set by hand. The page tests follow one path:
 * write through a repository, SQL or a page action, wait for that write with awaitTask, then
 * process events until the summaries query has brought the result to the page. The second wait is
 * needed because a finished write does not mean that the rows are already rebuilt.
 */
#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include <future>

#include "core/db/tables/core_tables.h"
#include "core/money/money.h"
#include "core/time/clock.h"
#include "features/stock/application/depots/depots_page_state.h"
#include "features/stock/data/catalog_repository.h"
#include "features/stock/data/depot_repository.h"
#include "l10n/app_localizations.h"
#include "tests/fakes/fake_clock.h"
#include "tests/support/event_loop.h"

namespace {

const QDateTime kSeeded = QDateTime::fromMSecsSinceEpoch(1'772'000'000'000);

// The tenant and store ids must match the rows seeded by the fixture, or the queries and writes
// made for this user would not meet the seeded depots.
AuthUser shopUser() {
  AuthUser user;
  user.id = QStringLiteral("u1");
  user.tenantId = QStringLiteral("t1");
  user.storeId = QStringLiteral("s1");
  return user;
}

// Keeps the order of the rows, so comparing the result checks the sorting as well as the names.
QStringList names(const QVariantList& rows) {
  QStringList out;
  for (const QVariant& row : rows) out << row.toMap().value(QStringLiteral("name")).toString();
  return out;
}

class DepotsPageStateTest : public ::testing::Test {
 protected:
  DepotsPageStateTest() {
    // The overrides come before the first read of a provider, so whatever the container builds
    // later uses this database, clock and session.
    c.override(appDatabaseProvider, db);
    c.override(clockProvider, std::static_pointer_cast<Clock>(clock));
    c.override(authControllerProvider, auth);
    awaitTask(db->transaction<void>([](Tx& tx) {
      tx.insert<TenantsTable>(TenantsCompanion::insert("t1", kSeeded, kSeeded, "Épicerie", "grocery", "Fès"));
      tx.insert<StoresTable>(StoresCompanion::insert("s1", kSeeded, kSeeded, "t1", "Nour", "Fès"));
      // The tests count on this start: d1 "Magasin" is the default, d2 "Réserve" is not, and
      // neither holds stock.
      DepotsCompanion main = DepotsCompanion::insert("d1", kSeeded, kSeeded, "t1", "s1", "Magasin");
      main.isDefault = true;
      tx.insert<DepotsTable>(main);
      tx.insert<DepotsTable>(DepotsCompanion::insert("d2", kSeeded, kSeeded, "t1", "s1", "Réserve"));
    }));
    // Signing in comes after the seeding, so the store's rows exist before anything can query them
    // for this user.
    auth->setSession(AuthSession{shopUser()});
  }

  // A product with that much stock (thousandths) in the depot, at 2.50 a piece.
  void stock(const QString& depotId, qint64 qtyMilli, const QString& name = QStringLiteral("Huile")) {
    ProductInput in;
    in.nameFr = name;
    in.trackStock = true;
    in.purchasePrice = 250;
    // Each call saves a new product. A quantity of 2000 is two pieces but still a single product
    // in the counts.
    awaitTask(c.read(catalogRepositoryProvider)->saveProduct(shopUser(), in, depotId, qtyMilli));
  }

  std::unique_ptr<DepotsPageState> page() {
    auto p = std::make_unique<DepotsPageState>(c);
    // The expected texts are English, while the page starts in French.
    p->setLanguage(QStringLiteral("en"));
    // Waits for the first answer of the query, so that a test starts from loaded rows. Tests that
    // change data afterwards need a wait of their own.
    EXPECT_TRUE(processEventsUntil([&] { return !c.get(depotSummariesProvider).loading(); }));
    return p;
  }

  QVariantMap row(DepotsPageState& p, const QString& id) {
    for (const QVariant& r : p.rows())
      if (r.toMap().value(QStringLiteral("id")) == id) return r.toMap();
    // An unknown id gives an empty map, so a missing row fails the comparison of its value instead
    // of crashing the test.
    return {};
  }

  // Members are destroyed in reverse order: the container goes first, then the services it was
  // given, and the folder last, because the database file lies in it.
  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(1'772'708'400'000);
  std::shared_ptr<AuthController> auth = std::make_shared<AuthController>(0);
  ServiceContainer c;
};

}  // namespace

TEST(DepotsPageRules, TheWideLayoutStartsAt760) {
  // 759 and 760 are the two sides of the limit, which itself counts as wide.
  EXPECT_FALSE(depotsWide(759));
  EXPECT_TRUE(depotsWide(760));
}

TEST(DepotsPageRules, TheMenuFollowsTheDefaultDepotAndTheOfferedActions) {
  struct Case {
    bool isDefault;
    bool signedIn;
    QStringList entries;
  } cases[] = {
      {true, true, {"rename"}},
      {true, false, {"rename"}},
      {false, true, {"rename", "setDefault", "remove"}},
      {false, false, {"rename"}},
  };
  // Both offers get the same flag here, as refresh() passes them. Being signed in changes the menu
  // only for a depot that is not the default.
  for (const Case& k : cases)
    EXPECT_EQ(depotMenuEntries(k.isDefault, k.signedIn, k.signedIn), k.entries) << k.isDefault << k.signedIn;
  // With different flags the two entries prove to be checked separately, a combination the page
  // itself does not produce.
  EXPECT_EQ(depotMenuEntries(false, true, false), QStringList({"rename", "setDefault"}));
}

TEST(DepotsPageRules, TheGuardTurnsOnlyStockRefusalsIntoNotices) {
  const auto en = lookupAppLocalizations(QLocale(QStringLiteral("en")));
  EXPECT_EQ(depotGuardNotice(std::make_exception_ptr(StockException(StockErrorCode::defaultDepot)), *en),
            en->errorDefaultDepot());
  EXPECT_EQ(depotGuardNotice(std::make_exception_ptr(StockException(StockErrorCode::depotNotEmpty)), *en),
            en->errorDepotNotEmpty());
  // A missing row is also a failure of the stock data layer, yet it is not a StockException and so
  // gives no notice.
  EXPECT_EQ(depotGuardNotice(std::make_exception_ptr(StockRowMissingError("depots", "x")), *en), std::nullopt);
  EXPECT_EQ(depotGuardNotice(std::make_exception_ptr(std::runtime_error("disk")), *en), std::nullopt);
  EXPECT_EQ(depotGuardNotice(nullptr, *en), std::nullopt);
}

TEST(DepotsPageRules, TheDialogGivesTheTrimmedNameOnlyWhenConfirmed) {
  EXPECT_EQ(depotDialogName(true, "  Dépôt 2 "), QString("Dépôt 2"));
  // The blank check follows the trimming, so three spaces count as no name even when confirmed.
  EXPECT_EQ(depotDialogName(true, "   "), std::nullopt);
  EXPECT_EQ(depotDialogName(false, "Dépôt 2"), std::nullopt);
}

TEST_F(DepotsPageStateTest, RowsTotalsAndCardsFollowTheSummaries) {
  stock(QStringLiteral("d1"), 2000);
  stock(QStringLiteral("d2"), 1000, QStringLiteral("Sucre"));
  auto p = page();
  // Two products, one in each depot. The quantities of two pieces and one piece do not enter this
  // total, which would otherwise be 3.
  EXPECT_TRUE(processEventsUntil([&] { return p->productsText() == "2"; }));
  EXPECT_EQ(names(p->rows()), QStringList({"Magasin", "Réserve"}));
  EXPECT_EQ(p->depotCount(), 2);
  const QVariantMap reserve = row(*p, QStringLiteral("d2"));
  EXPECT_EQ(reserve.value("countText").toString(), "1");
  EXPECT_EQ(reserve.value("productsText").toString(), "1 product in stock");
  // The amount is taken from the row itself, so this checks how the line is put together and not
  // the money format.
  EXPECT_EQ(reserve.value("cardLine").toString(), "1 product in stock  ·  " + reserve.value("valueText").toString());
  EXPECT_EQ(row(*p, QStringLiteral("d1")).value("menu").toStringList(), QStringList({"rename"}));
  EXPECT_EQ(reserve.value("menu").toStringList(), QStringList({"rename", "setDefault", "remove"}));
}

TEST_F(DepotsPageStateTest, AProductInTwoDepotsCountsTwice) {
  stock(QStringLiteral("d1"), 2000);
  // The same product moved partly to the second depot: a level in each.
  awaitTask(db->run<void>([](Db& d) {
    // Copies the only level there is, that of d1, to d2. The level of d1 is not lowered, since
    // only the number of levels matters here.
    d.execute(
        QStringLiteral("INSERT INTO stock_levels (product_id, depot_id, tenant_id, qty_milli, value_centimes, "
                       "updated_at) SELECT product_id, 'd2', tenant_id, 1000, 250, updated_at FROM stock_levels"));
  }));
  // Opened after the direct SQL write, so the page's first load already finds both levels.
  auto p = page();
  EXPECT_TRUE(processEventsUntil([&] { return p->productsText() == "2"; })) << p->productsText().toStdString();
  EXPECT_EQ(p->depotCount(), 2);
}

TEST_F(DepotsPageStateTest, SignedOutTheMenusOfferOnlyRenamingAndTheActionsWriteNothing) {
  auto p = page();
  // The checks below follow without processing events: the list has to be empty as soon as the
  // session is gone. With no rows left, the totals are zero.
  auth->setSession(AuthSession{});
  EXPECT_FALSE(p->signedIn());
  EXPECT_TRUE(p->rows().isEmpty());
  EXPECT_EQ(p->productsText(), "0");
  EXPECT_EQ(p->stockValueText(), MoneyFormatter(QStringLiteral("en")).format(Money(0)));
  awaitTask(p->runAdd(true, QStringLiteral("Cave")));
  awaitTask(p->runSetDefault(QStringLiteral("d2")));
  awaitTask(p->runRemove(QStringLiteral("d2")));
  // Asks the database, because the signed-out page lists nothing. Only d2 is active and not the
  // default, so the count is 1; an added depot alone would make it 2, a removal alone 0.
  const qint64 depots = awaitTask(db->run<qint64>([](Db& d) {
    return d.selectOne(QStringLiteral("SELECT COUNT(*) AS n FROM depots WHERE is_active = 1 AND is_default = 0"))
        ->integerOr(QStringLiteral("n"));
  }));
  EXPECT_EQ(depots, 1);
}

TEST_F(DepotsPageStateTest, AddingAndRenamingStoreTheTrimmedNameAndABlankNameNothing) {
  auto p = page();
  awaitTask(p->runAdd(true, QStringLiteral("  Cave  ")));
  awaitTask(p->runAdd(true, QStringLiteral("   ")));
  awaitTask(p->runAdd(false, QStringLiteral("Grenier")));
  // Of the three calls only the first stores a depot: two seeded ones and "Cave" make 3.
  EXPECT_TRUE(processEventsUntil([&] { return p->depotCount() == 3; }));
  // "Magasin" leads as the default; the others follow by name, so the new depot comes before
  // "Réserve".
  EXPECT_EQ(names(p->rows()), QStringList({"Magasin", "Cave", "Réserve"}));
  awaitTask(p->runRename(QStringLiteral("d2"), true, QStringLiteral(" Arrière-boutique ")));
  EXPECT_TRUE(processEventsUntil([&] { return row(*p, "d2").value("name") == "Arrière-boutique"; }));
  EXPECT_EQ(p->depotCount(), 3);
  EXPECT_EQ(p->nameDialogTitle(QString()), "Add a warehouse");
  EXPECT_EQ(p->nameDialogTitle(QStringLiteral("Magasin")), "Rename");
}

TEST_F(DepotsPageStateTest, SettingAnotherDefaultMovesTheStarAndListsItFirst) {
  auto p = page();
  awaitTask(p->runSetDefault(QStringLiteral("d2")));
  // By name "Réserve" would come after "Magasin", so finding it in front shows that the new
  // default has arrived.
  EXPECT_TRUE(processEventsUntil([&] { return names(p->rows()).front() == "Réserve"; }));
  EXPECT_TRUE(row(*p, "d2").value("isDefault").toBool());
  EXPECT_FALSE(row(*p, "d1").value("isDefault").toBool());
  EXPECT_EQ(row(*p, "d2").value("menu").toStringList(), QStringList({"rename"}));
}

TEST_F(DepotsPageStateTest, DeletingThroughTheGuard) {
  stock(QStringLiteral("d2"), 1000);
  auto p = page();
  QStringList problems;
  QObject::connect(p.get(), &DepotsPageState::problem, [&](const QString& m) { problems << m; });
  const auto en = lookupAppLocalizations(QLocale(QStringLiteral("en")));
  // The default depot and one that holds stock stay, each with its notice.
  awaitTask(p->runRemove(QStringLiteral("d1")));
  awaitTask(p->runRemove(QStringLiteral("d2")));
  // No event processing is needed: runRemove() emits the problem before its task ends, so both
  // messages are there once the awaits return.
  EXPECT_EQ(problems, QStringList({en->errorDefaultDepot(), en->errorDepotNotEmpty()}));
  EXPECT_EQ(p->depotCount(), 2);
  // Any other failure is no notice and goes on to the caller.
  EXPECT_THROW(awaitTask(p->runRemove(QStringLiteral("nope"))), StockRowMissingError);
  // Still the two earlier refusals: the missing row was thrown and not announced.
  EXPECT_EQ(problems.size(), 2);
  // An empty depot goes, without confirmation.
  awaitTask(p->runAdd(true, QStringLiteral("Cave")));
  EXPECT_TRUE(processEventsUntil([&] { return p->depotCount() == 3; }));
  // Stops the test if the order is different, because the next step deletes whatever stands at
  // index 1.
  ASSERT_EQ(names(p->rows())[1], "Cave");
  // The id was made when the depot was created, so it has to be read from the row.
  awaitTask(p->runRemove(p->rows()[1].toMap().value("id").toString()));
  EXPECT_TRUE(processEventsUntil([&] { return p->depotCount() == 2; }));
  EXPECT_EQ(problems.size(), 2);
}

TEST_F(DepotsPageStateTest, ARefusalAfterThePageClosedShowsNothing) {
  auto p = page();
  QStringList problems;
  QObject::connect(p.get(), &DepotsPageState::problem, [&](const QString& m) { problems << m; });
  // The worker is held until the page has closed: an answer may otherwise come back before
  // the removal awaits it, while the page is still open.
  std::promise<void> open;
  // Queued before the removal, this job keeps the worker busy until the promise is set.
  auto held = db->run<void>([closed = open.get_future().share()](Db&) { closed.wait(); });
  // The coroutine runs at once up to its first wait, so it has read the user and the repository
  // from the page before the page is destroyed.
  auto removing = p->runRemove(QStringLiteral("d1"));
  p.reset();
  // Must come before the awaits below, since the held job cannot finish until the promise is set.
  open.set_value();
  awaitTask(std::move(held));
  // The default depot is refused as usual. Awaiting must not throw either: with the page gone the
  // refusal is swallowed, not passed on.
  awaitTask(std::move(removing));
  EXPECT_TRUE(problems.isEmpty());
}
