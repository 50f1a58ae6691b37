/*
 * Runs DepotRepository against a real database file in a temporary folder, with a fake clock, and
 * checks the rows, live lists, errors and audit log. The fixture seeds three stores without going
 * through the repository, so the audit log starts empty and its rows come from the calls under
 * test. Helpers wait for tasks, read rows back directly and turn a stock exception into its code.
 * Refusals are checked twice over: for the error and for what must stay unwritten. The last test
 * reaches the lists through the providers while the session changes.
 */
#include "features/stock/data/depot_repository.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include "core/db/tables/core_tables.h"
#include "features/stock/domain/stock_models.h"
#include "tests/fakes/fake_clock.h"
#include "tests/support/event_loop.h"

namespace {

// Earlier than the clock's start, so a row whose updatedAt has moved can be told from a seeded
// one. This time is given in seconds, kNowMs in milliseconds.
const QDateTime kSeeded = QDateTime::fromSecsSinceEpoch(1'700'000'000);
constexpr qint64 kNowMs = 1'711'000'000'000;

// The id depends on the store alone: s1 gives "user-s1", the id the audit checks expect, whatever
// the tenant.
AuthUser userOf(const QString& tenantId, const QString& storeId) {
  AuthUser user;
  user.id = QStringLiteral("user-") + storeId;
  user.tenantId = tenantId;
  user.storeId = storeId;
  user.fullName = QStringLiteral("Karim Benali");
  return user;
}

QStringList namesOf(const std::vector<Depot>& depots) {
  QStringList names;
  for (const Depot& d : depots) names << d.name;
  return names;
}

// Tenant t1 with stores s1 and s2, tenant t2 with store s9; each store has its default depot
// "Dépôt principal" (id main-<store>).
class DepotRepositoryTest : public ::testing::Test {
 protected:
  // The members declared below are initialized before this body runs, so db is already open.
  // Tenants go in first, then stores, then depots, so that a row follows the ones it refers to.
  DepotRepositoryTest() {
    awaitTask(db->transaction<void>([](Tx& tx) {
      for (const char* tenant : {"t1", "t2"})
        tx.insert<TenantsTable>(TenantsCompanion::insert(tenant, kSeeded, kSeeded, "Épicerie", "grocery", "Fès"));
      const std::pair<const char*, const char*> stores[] = {{"s1", "t1"}, {"s2", "t1"}, {"s9", "t2"}};
      for (const auto& [store, tenant] : stores) {
        tx.insert<StoresTable>(StoresCompanion::insert(store, kSeeded, kSeeded, tenant, "Nour", "Fès"));
        DepotsCompanion depot = DepotsCompanion::insert(QStringLiteral("main-") + store, kSeeded, kSeeded, tenant,
                                                        store, QStringLiteral("Dépôt principal"));
        depot.isDefault = true;
        tx.insert<DepotsTable>(depot);
      }
    }));
  }

  // Writes the row directly, which allows inactive depots and leaves no audit row. The tenant is
  // fixed to t1, so store has to be s1 or s2.
  void addDepot(const QString& id, const QString& name, const QString& store = QStringLiteral("s1"),
                bool active = true) {
    awaitTask(db->transaction<void>([=](Tx& tx) {
      DepotsCompanion depot = DepotsCompanion::insert(id, kSeeded, kSeeded, QStringLiteral("t1"), store, name);
      depot.isActive = active;
      tx.insert<DepotsTable>(depot);
    }));
  }
  // Sets the level to these figures instead of adding to it: a second call for the same product
  // and depot replaces the first. The product is inserted only when missing, since one product may
  // have levels in several depots.
  void setLevel(const QString& productId, const QString& depotId, qint64 qty, qint64 value) {
    awaitTask(db->transaction<void>([=](Tx& tx) {
      ProductsCompanion product =
          ProductsCompanion::insert(productId, kSeeded, kSeeded, QStringLiteral("t1"), QStringLiteral("Produit"));
      if (!tx.selectOne(QStringLiteral("SELECT 1 FROM products WHERE id = ?"), {productId}))
        tx.insert<ProductsTable>(product);
      StockLevelsCompanion level = StockLevelsCompanion::insert(productId, depotId, QStringLiteral("t1"), kSeeded);
      level.qtyMilli = qty;
      level.valueCentimes = value;
      tx.insertOrUpdate<StockLevelsTable>(level);
    }));
  }
  // Rows of all stores, inactive ones included, in a fixed order, so that two readings can be
  // compared whole.
  std::vector<Depot> depots() {
    return awaitTask(
        db->run<std::vector<Depot>>([](Db& d) { return d.selectAll<DepotsTable>(QStringLiteral("ORDER BY rowid")); }));
  }
  // The optional is dereferenced unchecked: the id must exist.
  Depot depot(const QString& id) {
    return *awaitTask(db->run<std::optional<Depot>>(
        [id](Db& d) { return d.selectFirst<DepotsTable>(QStringLiteral("WHERE id = ?"), {id}); }));
  }
  std::vector<AuditLog> audits() {
    return awaitTask(db->run<std::vector<AuditLog>>(
        [](Db& d) { return d.selectAll<AuditLogsTable>(QStringLiteral("ORDER BY rowid")); }));
  }
  // Runs the event loop until the first result is in. The answer refers to the query's own value,
  // so the query has to outlive it.
  template <class T>
  const T& loadedValue(LiveQuery<T>& query) {
    EXPECT_TRUE(processEventsUntil([&] { return query.loaded(); }));
    EXPECT_EQ(query.error(), QString());
    return *query.value();
  }
  // Takes over the task and answers the code of its StockException; other exceptions pass through
  // and fail the test. The code returned at the end only satisfies the signature, as ADD_FAILURE
  // has failed the test by then.
  StockErrorCode stockFailure(QCoro::Task<void> task) {
    try {
      awaitTask(std::move(task));
    } catch (const StockException& e) {
      return e.code();
    }
    ADD_FAILURE() << "no stock failure";
    return StockErrorCode::notDraft;
  }

  // Declaration order matters: db needs the folder, and repo needs db and clock. Destruction runs
  // the other way, so the folder is removed after the members that use it.
  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(kNowMs);
  DepotRepository repo{db, clock};
  AuthUser user = userOf(QStringLiteral("t1"), QStringLiteral("s1"));
};

TEST_F(DepotRepositoryTest, ListsShowActiveDepotsOfTheStoreInTwoOrders) {
  // The seeded default is renamed Annexe; atelier and Boutique beside it.
  awaitTask(db->run<void>(
      [](Db& d) { d.execute(QStringLiteral("UPDATE depots SET name = 'Annexe' WHERE id = 'main-s1'")); }));
  // In character-code order B (66) comes before a (97), so Boutique precedes atelier in the plain
  // list and follows it in the summaries, which ignore case.
  addDepot(QStringLiteral("d-atelier"), QStringLiteral("atelier"));
  addDepot(QStringLiteral("d-boutique"), QStringLiteral("Boutique"));
  // Neither this depot nor the next may be listed: one is inactive, the other belongs to s2.
  addDepot(QStringLiteral("d-closed"), QStringLiteral("Ancien"), QStringLiteral("s1"), false);
  addDepot(QStringLiteral("d-other"), QStringLiteral("Cave"), QStringLiteral("s2"));

  auto plain = repo.watchDepots(QStringLiteral("s1"));
  EXPECT_EQ(namesOf(loadedValue(*plain)), (QStringList{"Annexe", "Boutique", "atelier"}));

  auto summaries = repo.watchSummaries(QStringLiteral("s1"));
  QStringList summaryNames;
  for (const DepotSummary& s : loadedValue(*summaries)) summaryNames << s.depot.name;
  EXPECT_EQ(summaryNames, (QStringList{"Annexe", "atelier", "Boutique"}));
  // Compares the whole row: a depot read through the join must equal the one read from the table
  // itself.
  EXPECT_EQ(summaries->value()->front().depot, depot(QStringLiteral("main-s1")));
}

TEST_F(DepotRepositoryTest, SummariesCountStockedProductsAndAddAllValuesAsLevelsChange) {
  addDepot(QStringLiteral("d-empty"), QStringLiteral("Vide"));
  // Only one quantity is above zero, so one product counts; the values add up to 100 + 40 - 30 =
  // 110.
  setLevel(QStringLiteral("p-one"), QStringLiteral("main-s1"), 1, 100);
  setLevel(QStringLiteral("p-zero"), QStringLiteral("main-s1"), 0, 40);
  setLevel(QStringLiteral("p-owed"), QStringLiteral("main-s1"), -500, -30);

  auto summaries = repo.watchSummaries(QStringLiteral("s1"));
  const auto& first = loadedValue(*summaries);
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0].productCount, 1);
  EXPECT_EQ(first[0].stockValue, 110);
  // A depot without any level still gets its line, with zeros.
  EXPECT_EQ(first[1].depot.id, QStringLiteral("d-empty"));
  EXPECT_EQ(first[1].productCount, 0);
  EXPECT_EQ(first[1].stockValue, 0);

  // The product exists already, so only stock_levels is written and the query has to follow that
  // table. Two products are now above zero, and the values give 100 + 500 - 30 = 570.
  setLevel(QStringLiteral("p-zero"), QStringLiteral("main-s1"), 2000, 500);
  EXPECT_TRUE(processEventsUntil([&] { return summaries->value()->at(0).productCount == 2; }));
  EXPECT_EQ(summaries->value()->at(0).stockValue, 570);
}

TEST_F(DepotRepositoryTest, CreateAndRenameTrimTheNameAndAuditIt) {
  const QString spaced = QStringLiteral("  Réserve \t");
  const QString id = awaitTask(repo.create(user, spaced));
  Depot created = depot(id);
  EXPECT_EQ(created.name, QStringLiteral("Réserve"));
  EXPECT_EQ(created.storeId, QStringLiteral("s1"));
  EXPECT_EQ(created.tenantId, QStringLiteral("t1"));
  EXPECT_FALSE(created.isDefault);
  EXPECT_TRUE(created.isActive);
  EXPECT_EQ(created.createdAt.toSecsSinceEpoch(), kNowMs / 1000);

  // These 60'000 ms are the 60 s expected below. The new name trims to the one already stored, so
  // updatedAt and the audit row are what prove that the rename ran.
  clock->advanceMs(60'000);
  awaitTask(repo.rename(user, id, spaced));
  EXPECT_EQ(depot(id).name, QStringLiteral("Réserve"));
  EXPECT_EQ(depot(id).updatedAt.toSecsSinceEpoch(), kNowMs / 1000 + 60);

  const std::vector<AuditLog> log = audits();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].action, QStringLiteral("depot.create"));
  // Compared as text, so an extra key or another key order would fail as well.
  EXPECT_EQ(log[0].details, QStringLiteral("{\"depotId\":\"%1\",\"name\":\"Réserve\"}").arg(id));
  EXPECT_EQ(log[0].tenantId, QStringLiteral("t1"));
  EXPECT_EQ(log[0].userId, QStringLiteral("user-s1"));
  EXPECT_EQ(log[1].action, QStringLiteral("depot.rename"));
  // The audit keeps the name as it was typed.
  EXPECT_EQ(log[1].details, QStringLiteral("{\"depotId\":\"%1\",\"name\":\"  Réserve \\t\"}").arg(id));
  EXPECT_EQ(log[1].occurredAt.toSecsSinceEpoch(), kNowMs / 1000 + 60);
}

TEST_F(DepotRepositoryTest, RefusedNamesWriteNothing) {
  const QString tooLong(81, QLatin1Char('a'));
  // The first name trims to nothing, the second is one character over the limit of 80.
  for (const QString& name : {QStringLiteral(" \t "), tooLong}) {
    EXPECT_THROW(awaitTask(repo.create(user, name)), InvalidDataException);
    EXPECT_THROW(awaitTask(repo.rename(user, QStringLiteral("main-s1"), name)), InvalidDataException);
  }
  // Just the three seeded depots.
  EXPECT_EQ(depots().size(), 3u);
  EXPECT_EQ(depot(QStringLiteral("main-s1")).name, QStringLiteral("Dépôt principal"));
  EXPECT_TRUE(audits().empty());
  // The bounds themselves pass.
  awaitTask(repo.create(user, QString(80, QLatin1Char('b'))));
  // Trims to a single character, the lower bound.
  awaitTask(repo.create(user, QStringLiteral(" c ")));
}

TEST_F(DepotRepositoryTest, WritesByIdReachOnlyDepotsOfTheUsersStore) {
  addDepot(QStringLiteral("d-closed"), QStringLiteral("Ancien"), QStringLiteral("s1"), false);
  // The snapshot includes updatedAt, so even a write that stored the same name or flag again would
  // show.
  const std::vector<Depot> before = depots();
  struct Case {
    const char* what;
    QString depotId;
    AuthUser user;
  } cases[] = {
      {"no such depot", QStringLiteral("nowhere"), user},
      {"another store of the tenant", QStringLiteral("main-s2"), user},
      {"another tenant", QStringLiteral("main-s9"), user},
      {"right id, user of another tenant", QStringLiteral("main-s1"),
       userOf(QStringLiteral("t2"), QStringLiteral("s1"))},
  };
  // The cases with an existing depot differ in store alone, in tenant and store, and in tenant
  // alone: without either condition in the query, one of them would get through.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    EXPECT_THROW(awaitTask(repo.rename(k.user, k.depotId, QStringLiteral("Pris"))), StockRowMissingError);
    EXPECT_THROW(awaitTask(repo.setDefault(k.user, k.depotId)), StockRowMissingError);
    // main-s2 and main-s9 are defaults, yet the answer is the missing row: ownership is settled
    // before the default flag is looked at.
    EXPECT_THROW(awaitTask(repo.deactivate(k.user, k.depotId)), StockRowMissingError);
  }
  // An inactive depot cannot become the default: the store keeps the one it has.
  EXPECT_THROW(awaitTask(repo.setDefault(user, QStringLiteral("d-closed"))), StockRowMissingError);
  EXPECT_EQ(depots(), before);
  EXPECT_TRUE(audits().empty());
}

TEST_F(DepotRepositoryTest, SetDefaultLeavesExactlyTheChosenDepotDefault) {
  addDepot(QStringLiteral("d-b"), QStringLiteral("Boutique"));
  addDepot(QStringLiteral("d-closed"), QStringLiteral("Ancien"), QStringLiteral("s1"), false);
  const Depot previous = depot(QStringLiteral("main-s1"));
  awaitTask(repo.setDefault(user, QStringLiteral("d-b")));

  for (const Depot& d : depots()) {
    SCOPED_TRACE(d.id.toStdString());
    // In s1 only d-b may hold the flag, while main-s2 and main-s9 keep theirs: clearing stays
    // within one store.
    EXPECT_EQ(d.isDefault, d.id == QStringLiteral("d-b") || d.storeId != QStringLiteral("s1"));
  }
  // The former default may differ in its flag and updatedAt, and in nothing else.
  Depot expected = previous;
  expected.isDefault = false;
  expected.updatedAt = QDateTime::fromSecsSinceEpoch(kNowMs / 1000);
  EXPECT_EQ(depot(QStringLiteral("main-s1")), expected);
  EXPECT_EQ(awaitTask(repo.defaultDepot(QStringLiteral("s1"))).id, QStringLiteral("d-b"));

  const std::vector<AuditLog> log = audits();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].action, QStringLiteral("depot.set_default"));
  EXPECT_EQ(log[0].details, QStringLiteral("{\"depotId\":\"d-b\"}"));
}

TEST_F(DepotRepositoryTest, DeactivateRefusesTheDefaultAndDepotsHoldingStock) {
  addDepot(QStringLiteral("d-owed"), QStringLiteral("Dette"));
  addDepot(QStringLiteral("d-sold"), QStringLiteral("Vendu"));
  // p1 has a level in both depots: -500 blocks d-owed, 0 leaves d-sold free. p2 adds a value of
  // 120 at quantity 0, which must not block either.
  setLevel(QStringLiteral("p1"), QStringLiteral("d-owed"), -500, 0);
  setLevel(QStringLiteral("p1"), QStringLiteral("d-sold"), 0, 0);
  setLevel(QStringLiteral("p2"), QStringLiteral("d-sold"), 0, 120);

  // main-s1 has no levels here, so the flag alone refuses it.
  EXPECT_EQ(stockFailure(repo.deactivate(user, QStringLiteral("main-s1"))), StockErrorCode::defaultDepot);
  EXPECT_EQ(stockFailure(repo.deactivate(user, QStringLiteral("d-owed"))), StockErrorCode::depotNotEmpty);
  EXPECT_TRUE(depot(QStringLiteral("d-owed")).isActive);
  EXPECT_TRUE(audits().empty());

  awaitTask(repo.deactivate(user, QStringLiteral("d-sold")));
  EXPECT_FALSE(depot(QStringLiteral("d-sold")).isActive);
  auto list = repo.watchDepots(QStringLiteral("s1"));
  // By name Dette would precede Dépôt, as e comes before é in character-code order, so this also
  // shows the default going first.
  EXPECT_EQ(namesOf(loadedValue(*list)), (QStringList{"Dépôt principal", "Dette"}));
  const std::vector<AuditLog> log = audits();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].action, QStringLiteral("depot.deactivate"));
  EXPECT_EQ(log[0].details, QStringLiteral("{\"depotId\":\"d-sold\"}"));
}

TEST_F(DepotRepositoryTest, DefaultDepotNeedsExactlyOneActiveDefault) {
  addDepot(QStringLiteral("d-b"), QStringLiteral("Boutique"));
  EXPECT_EQ(awaitTask(repo.defaultDepot(QStringLiteral("s1"))), depot(QStringLiteral("main-s1")));
  // Plain SQL, because setDefault and deactivate do not lead to these states. Both statements run
  // on the same database: the second also sets is_active, since the first switched main-s1 off,
  // and leaves s1 with two defaults, main-s1 and d-b.
  const char* broken[] = {
      "UPDATE depots SET is_active = 0 WHERE id = 'main-s1'",  // none active
      "UPDATE depots SET is_default = 1, is_active = 1",       // several
  };
  for (const char* sql : broken) {
    SCOPED_TRACE(sql);
    awaitTask(db->run<void>([sql](Db& d) { d.execute(QString::fromLatin1(sql)); }));
    EXPECT_THROW(awaitTask(repo.defaultDepot(QStringLiteral("s1"))), DefaultDepotLookupError);
  }
}

TEST(DefaultDepotOfTest, PrefersTheFirstDefaultElseTheFirst) {
  auto depotNamed = [](const char* name, bool isDefault) {
    Depot d;
    d.id = QString::fromLatin1(name);
    d.isDefault = isDefault;
    return d;
  };
  const Depot a = depotNamed("A", false), b = depotNamed("B", true), c = depotNamed("C", false);
  // B wins from second place; without a default in the list, the first entry is the answer.
  EXPECT_EQ(defaultDepotOf(std::vector<Depot>{a, b, c}), b);
  EXPECT_EQ(defaultDepotOf(std::vector<Depot>{a, c}), a);
  EXPECT_EQ(defaultDepotOf(std::vector<Depot>{}), std::nullopt);
  EXPECT_EQ(defaultDepotOf(std::nullopt), std::nullopt);
}

TEST_F(DepotRepositoryTest, ProvidersFollowTheSignedInUsersStore) {
  ServiceContainer c;
  c.override(appDatabaseProvider, db);
  c.override(clockProvider, std::static_pointer_cast<Clock>(clock));
  auto auth = std::make_shared<AuthController>(0);
  c.override(authControllerProvider, auth);
  addDepot(QStringLiteral("d-b"), QStringLiteral("Boutique"));

  auto& list = c.get(depotsProvider);
  auto& summaries = c.get(depotSummariesProvider);
  EXPECT_FALSE(list.loading());
  EXPECT_TRUE(list.value().empty());
  // Signing in may emit the signal too, so the count is later compared with a settled reading, not
  // with zero.
  int changes = 0;
  QObject::connect(&list, &SignedInQueryBase::changed, [&] { ++changes; });

  auth->setSession(AuthSession{user});
  ASSERT_TRUE(processEventsUntil([&] { return !list.loading() && !summaries.loading(); }));
  // Boutique would come first by name; the flag puts the default ahead of it.
  EXPECT_EQ(namesOf(list.value()), (QStringList{"Dépôt principal", "Boutique"}));
  EXPECT_EQ(summaries.value().size(), 2u);

  // A change elsewhere in the table leaves this store's list as it was: no signal.
  const int settled = changes;
  awaitTask(repo.rename(userOf(QStringLiteral("t1"), QStringLiteral("s2")), QStringLiteral("main-s2"),
                        QStringLiteral("Cave")));
  // This change must show in the list. Waiting for it gives a signal wrongly caused by the first
  // rename the chance to be counted: the total may rise by one, not two.
  awaitTask(repo.rename(user, QStringLiteral("d-b"), QStringLiteral("Boutique 2")));
  ASSERT_TRUE(processEventsUntil([&] { return list.value().size() == 2 && list.value()[1].name == "Boutique 2"; }));
  EXPECT_EQ(changes, settled + 1);

  auth->setSession(AuthSession{userOf(QStringLiteral("t1"), QStringLiteral("s2"))});
  ASSERT_TRUE(processEventsUntil([&] { return !list.loading(); }));
  // The only depot of s2 is main-s2, renamed above.
  EXPECT_EQ(namesOf(list.value()), QStringList{"Cave"});

  // No event loop run follows: both lists must be empty as soon as the session ends.
  auth->setSession(AuthSession{});
  EXPECT_FALSE(list.loading());
  EXPECT_TRUE(list.value().empty());
  EXPECT_TRUE(summaries.value().empty());
}

}  // namespace
