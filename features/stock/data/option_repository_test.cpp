/*
 * Runs the repository against a real database file in a temporary folder, with a clock the tests
 * move by hand. Products are seeded directly through the database, then changed through the
 * repository and read back as stored rows. Seeded rows carry an older time than the clock, so
 * updatedAt shows whether a product was written and by which call. Rows of a second account, t2,
 * appear in most scenarios to show that calls for t1 leave them alone. Tasks are awaited one by
 * one, while live lists need the event loop to run before they show a change.
 */
#include "features/stock/data/option_repository.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include "core/db/tables/stock_tables.h"
#include "features/stock/domain/stock_models.h"
#include "tests/fakes/fake_clock.h"
#include "tests/support/event_loop.h"

namespace {

// Must differ from the fake clock's start: 1,700,000,000 seconds here against 1,711,000,000 there.
// Were they equal, an unwanted write would go unnoticed.
const QDateTime kSeeded = QDateTime::fromSecsSinceEpoch(1'700'000'000);
constexpr qint64 kNowMs = 1'711'000'000'000;
const QString kT1 = QStringLiteral("t1");

class OptionRepositoryTest : public ::testing::Test {
 protected:
  // Takes the raw column text and bypasses the repository, so a test can store broken JSON,
  // repeated ids, archived products or rows of another account.
  void addProduct(const QString& id, std::optional<QString> groupIds, bool active = true, const QString& tenant = kT1) {
    awaitTask(db->transaction<void>([=](Tx& tx) {
      ProductsCompanion product = ProductsCompanion::insert(id, kSeeded, kSeeded, tenant, QStringLiteral("Produit"));
      product.optionGroupIds = groupIds;
      product.isActive = active;
      tx.insert<ProductsTable>(product);
    }));
  }
  // The result is dereferenced unchecked, so the id must belong to a product already added.
  Product product(const QString& id) {
    return *awaitTask(db->run<std::optional<Product>>(
        [id](Db& d) { return d.selectFirst<ProductsTable>(QStringLiteral("WHERE id = ?"), {id}); }));
  }
  std::vector<OptionGroup> groups() {
    return awaitTask(db->run<std::vector<OptionGroup>>(
        [](Db& d) { return d.selectAll<OptionGroupsTable>(QStringLiteral("ORDER BY rowid")); }));
  }
  // The default name is padded with spaces so that a plain save also exercises the trimming. The
  // option list is fixed, as the tests vary just the id, products, name and account.
  QString save(std::optional<QString> id, QSet<QString> products, const QString& name = QStringLiteral(" Sauces "),
               const QString& tenant = kT1) {
    return awaitTask(
        repo.save(tenant, std::move(id), false, name, {{QStringLiteral("Harissa"), 50}}, std::move(products)));
  }
  QSet<QString> productIdsOf(const QString& groupId) { return awaitTask(repo.productIdsOf(kT1, groupId)); }
  qint64 updatedSeconds(const QString& productId) { return product(productId).updatedAt.toSecsSinceEpoch(); }

  // Declaration order matters: the database needs the folder, and the repository needs the
  // database and the clock. Destruction runs backwards, so the folder is removed last.
  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(kNowMs);
  OptionRepository repo{db, clock};
};

TEST_F(OptionRepositoryTest, NewGroupIsStoredWithoutTouchingProducts) {
  addProduct(QStringLiteral("p1"), std::nullopt);
  const QString id = save(std::nullopt, {});
  const std::vector<OptionGroup> stored = groups();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].id, id);
  EXPECT_EQ(stored[0].tenantId, kT1);
  EXPECT_EQ(stored[0].name, QStringLiteral("Sauces"));
  EXPECT_FALSE(stored[0].multiple);
  EXPECT_EQ(stored[0].options, QStringLiteral("[{\"name\":\"Harissa\",\"price\":50}]"));
  EXPECT_EQ(stored[0].sortOrder, 0);
  EXPECT_TRUE(stored[0].isActive);
  EXPECT_EQ(stored[0].createdAt.toSecsSinceEpoch(), kNowMs / 1000);
  // p1 neither had the group nor was wanted, so link skipped it and the seeded time remains.
  EXPECT_EQ(updatedSeconds(QStringLiteral("p1")), kSeeded.toSecsSinceEpoch());
}

TEST_F(OptionRepositoryTest, SavingRelinksExactlyTheGivenProducts) {
  addProduct(QStringLiteral("a"), std::nullopt);
  addProduct(QStringLiteral("b"), std::nullopt);
  addProduct(QStringLiteral("c"), QStringLiteral(R"(["other"])"));
  addProduct(QStringLiteral("broken"), QStringLiteral("{oops"));
  addProduct(QStringLiteral("foreign"), std::nullopt, true, QStringLiteral("t2"));
  // "foreign" is asked for on purpose: link selects products by account, so it never meets that
  // row. "c" is left out and keeps its single other group for the second save.
  const QString id = save(std::nullopt, {"a", "b", "broken", "foreign"});
  EXPECT_EQ(product(QStringLiteral("a")).optionGroupIds, QStringLiteral("[\"%1\"]").arg(id));
  // Unreadable links count as none: linking replaces them.
  EXPECT_EQ(product(QStringLiteral("broken")).optionGroupIds, QStringLiteral("[\"%1\"]").arg(id));
  EXPECT_EQ(product(QStringLiteral("foreign")).optionGroupIds, std::nullopt);

  clock->advanceMs(60'000);
  // The same id with another set covers the three outcomes at once: "a" loses the group, "b" keeps
  // it and "c" gains it after "other".
  EXPECT_EQ(save(id, {"b", "c"}, QStringLiteral("Sauces maison")), id);
  EXPECT_EQ(product(QStringLiteral("a")).optionGroupIds, std::nullopt);  // NULL, never "[]"
  EXPECT_EQ(updatedSeconds(QStringLiteral("a")), kNowMs / 1000 + 60);
  EXPECT_EQ(product(QStringLiteral("b")).optionGroupIds, QStringLiteral("[\"%1\"]").arg(id));
  // Still the time of the first save, whereas "a" moved on by 60 seconds.
  EXPECT_EQ(updatedSeconds(QStringLiteral("b")), kNowMs / 1000);  // not written again
  EXPECT_EQ(product(QStringLiteral("c")).optionGroupIds, QStringLiteral("[\"other\",\"%1\"]").arg(id));
  EXPECT_EQ(groups()[0].name, QStringLiteral("Sauces maison"));
  // The rename must not reset the creation time, although the clock has advanced since.
  EXPECT_EQ(groups()[0].createdAt.toSecsSinceEpoch(), kNowMs / 1000);
  EXPECT_EQ(productIdsOf(id), (QSet<QString>{"b", "c"}));
}

TEST_F(OptionRepositoryTest, ArchivingUnlinksEveryProductOfTheAccount) {
  const QString id = save(std::nullopt, {});
  // The id is listed twice, at both ends of "y", so the test fails if just the first copy is
  // removed.
  addProduct(QStringLiteral("active"), QStringLiteral(R"(["x","%1","y","%1"])").arg(id));
  addProduct(QStringLiteral("archived"), QStringLiteral(R"(["%1"])").arg(id), false);
  addProduct(QStringLiteral("archived-other"), QStringLiteral(R"(["x"])"), false);
  // Another account's product holding the very same id shows that the removal is bound to the
  // account and not to the id alone.
  addProduct(QStringLiteral("foreign"), QStringLiteral(R"(["%1"])").arg(id), false, QStringLiteral("t2"));
  auto list = repo.watchGroups(kT1);
  // Waits for the first load with the group in it. Without this, the empty list at the end could
  // not be told from one that never loaded.
  ASSERT_TRUE(processEventsUntil([&] { return list->loaded() && list->value()->size() == 1; }));

  clock->advanceMs(60'000);
  awaitTask(repo.archive(kT1, id));
  EXPECT_EQ(product(QStringLiteral("active")).optionGroupIds, QStringLiteral(R"(["x","y"])"));
  EXPECT_EQ(product(QStringLiteral("archived")).optionGroupIds, std::nullopt);
  EXPECT_EQ(updatedSeconds(QStringLiteral("archived")), kNowMs / 1000 + 60);
  EXPECT_EQ(updatedSeconds(QStringLiteral("archived-other")), kSeeded.toSecsSinceEpoch());
  EXPECT_EQ(product(QStringLiteral("foreign")).optionGroupIds, QStringLiteral(R"(["%1"])").arg(id));
  EXPECT_FALSE(groups()[0].isActive);
  EXPECT_TRUE(processEventsUntil([&] { return list->value()->empty(); }));
}

TEST_F(OptionRepositoryTest, FailedWritesLeaveGroupsAndLinksAsTheyWere) {
  addProduct(QStringLiteral("p1"), std::nullopt);
  addProduct(QStringLiteral("p2"), std::nullopt, true, QStringLiteral("t2"));
  const QString id = save(std::nullopt, {"p1"});
  const QString foreign = save(std::nullopt, {}, QStringLiteral("Autre"), QStringLiteral("t2"));
  const std::vector<OptionGroup> groupsBefore = groups();
  const Product p1 = product(QStringLiteral("p1"));
  // With the clock moved, a write that slipped through would change updatedAt and break the
  // whole-row comparisons below.
  clock->advanceMs(60'000);

  // The table refuses a name of 81 characters. The empty product set matters too: had the save
  // gone through, p1 would have lost its link.
  EXPECT_THROW(save(id, {}, QString(81, QLatin1Char('n'))), InvalidDataException);
  EXPECT_THROW(save(QStringLiteral("nowhere"), {}), StockRowMissingError);
  // Another account's group is out of reach, and so are that account's products.
  EXPECT_THROW(save(foreign, {}), StockRowMissingError);
  EXPECT_THROW(awaitTask(repo.archive(kT1, foreign)), StockRowMissingError);
  EXPECT_THROW(awaitTask(repo.setProductGroups(kT1, QStringLiteral("p2"), {id})), StockRowMissingError);
  EXPECT_THROW(awaitTask(repo.setProductGroups(kT1, QStringLiteral("nowhere"), {id})), StockRowMissingError);

  // Comparing complete rows also covers columns the calls above were not meant to touch, such as
  // the update time.
  EXPECT_EQ(groups(), groupsBefore);
  EXPECT_EQ(product(QStringLiteral("p1")), p1);
  EXPECT_EQ(product(QStringLiteral("p2")).optionGroupIds, std::nullopt);
}

TEST_F(OptionRepositoryTest, ProductGroupsAreWrittenInOrderAndFoundByExactId) {
  addProduct(QStringLiteral("p1"), std::nullopt);
  // Ids holding the LIKE wildcards themselves, as the counterpart of the searches below.
  addProduct(QStringLiteral("p2"), QStringLiteral(R"(["g_1","a%b"])"));
  addProduct(QStringLiteral("old"), QStringLiteral(R"(["g1"])"), false);
  addProduct(QStringLiteral("foreign"), QStringLiteral(R"(["g1"])"), true, QStringLiteral("t2"));

  clock->advanceMs(60'000);
  awaitTask(repo.setProductGroups(kT1, QStringLiteral("p1"), {"g2", "g1"}));
  EXPECT_EQ(product(QStringLiteral("p1")).optionGroupIds, QStringLiteral(R"(["g2","g1"])"));
  EXPECT_EQ(updatedSeconds(QStringLiteral("p1")), kNowMs / 1000 + 60);

  // "old" and "foreign" list g1 as well, but one is archived and the other belongs to t2.
  EXPECT_EQ(productIdsOf(QStringLiteral("g1")), QSet<QString>{"p1"});
  EXPECT_EQ(productIdsOf(QStringLiteral("g2")), QSet<QString>{"p1"});
  EXPECT_EQ(productIdsOf(QStringLiteral("g_1")), QSet<QString>{"p2"});
  // Wildcard characters in an id are plain characters.
  EXPECT_EQ(productIdsOf(QStringLiteral("g%")), QSet<QString>{});
  // As a LIKE pattern, a_b would match the a%b of p2.
  EXPECT_EQ(productIdsOf(QStringLiteral("a_b")), QSet<QString>{});

  // Clearing goes through the same call: an empty list is stored as NULL.
  awaitTask(repo.setProductGroups(kT1, QStringLiteral("p1"), {}));
  EXPECT_EQ(product(QStringLiteral("p1")).optionGroupIds, std::nullopt);
}

TEST_F(OptionRepositoryTest, GroupListFollowsTheSignedInAccount) {
  save(std::nullopt, {}, QStringLiteral("Sauces"));
  save(std::nullopt, {}, QStringLiteral("Boissons"));
  save(std::nullopt, {}, QStringLiteral("Autre"), QStringLiteral("t2"));
  // By name alone Boissons would come first. The order -1 puts Sauces ahead of it, which proves
  // that sort order outranks name.
  awaitTask(db->run<void>(
      [](Db& d) { d.execute(QStringLiteral("UPDATE option_groups SET sort_order = -1 WHERE name = 'Sauces'")); }));

  // The overrides have to be in place before the list is first requested, since building it reads
  // the database, the clock and the auth controller.
  ServiceContainer c;
  c.override(appDatabaseProvider, db);
  c.override(clockProvider, std::static_pointer_cast<Clock>(clock));
  auto auth = std::make_shared<AuthController>(0);
  c.override(authControllerProvider, auth);
  auto& list = c.get(optionGroupsProvider);
  EXPECT_TRUE(list.value().empty());

  AuthUser user;
  user.id = QStringLiteral("u1");
  user.tenantId = kT1;
  auth->setSession(AuthSession{user});
  // Signing in starts a query that finishes through the event loop, so the names can be read only
  // after loading ends.
  ASSERT_TRUE(processEventsUntil([&] { return !list.loading(); }));
  QStringList names;
  for (const OptionGroup& g : list.value()) names << g.name;
  EXPECT_EQ(names, (QStringList{"Sauces", "Boissons"}));

  auth->setSession(AuthSession{});
  // No events are processed here: signing out has to empty the list at once.
  EXPECT_TRUE(list.value().empty());
}

}  // namespace
