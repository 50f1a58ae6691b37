/*
 * Runs the category operations against a real database in a temporary directory, with a clock that
 * moves only when a test advances it. Rows are seeded straight through a transaction, past the
 * repository, and stamped with an older time, so an updatedAt equal to the fake clock shows that
 * the repository wrote the row. Results are read back with plain queries on the same database. The
 * live queries deliver through the event loop, so tests pump it until the expected value has
 * arrived before comparing.
 */
#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include <functional>

#include "features/stock/data/catalog_repository.h"
#include "features/stock/data/stock_service.h"
#include "tests/fakes/fake_clock.h"
#include "tests/support/event_loop.h"

namespace {

const QString kTenant = QStringLiteral("t1");
// A whole number of seconds, so kNowMs / 1000 = 1,767,225,600 loses nothing, and later than
// kSeeded.
constexpr qint64 kNowMs = 1'767'225'600'000;
const QDateTime kSeeded = QDateTime::fromSecsSinceEpoch(1'700'000'000);

// Categories need no store: account t1 holds the rows, t2 is the other account on the device.
class CategoryRepositoryTest : public ::testing::Test {
 protected:
  void run(std::function<void(Tx&)> body) { awaitTask(db->transaction<void>(std::move(body))); }

  QString addCategory(const QString& id, const QString& name, qint64 sortOrder = 0, const QString& tenant = kTenant,
                      bool active = true) {
    run([=](Tx& tx) {
      CategoriesCompanion row = CategoriesCompanion::insert(id, kSeeded, kSeeded, tenant, name);
      row.sortOrder = sortOrder;
      row.isActive = active;
      tx.insert<CategoriesTable>(row);
    });
    return id;
  }
  // The tweak runs after the category is set and before the insert, so it can override what the
  // helper filled in.
  void addProduct(const QString& id, const QString& categoryId, std::function<void(ProductsCompanion&)> tweak = {},
                  const QString& tenant = kTenant) {
    run([=](Tx& tx) {
      ProductsCompanion row = ProductsCompanion::insert(id, kSeeded, kSeeded, tenant, id);
      row.categoryId = std::optional<QString>(categoryId);
      if (tweak) tweak(row);
      tx.insert<ProductsTable>(row);
    });
  }
  std::vector<ProductCategory> categories() {
    return awaitTask(db->run<std::vector<ProductCategory>>(
        [](Db& d) { return d.selectAll<CategoriesTable>(QStringLiteral("ORDER BY rowid")); }));
  }
  // The id has to exist, because the result is dereferenced without a check.
  ProductCategory category(const QString& id) {
    return *awaitTask(db->run<std::optional<ProductCategory>>(
        [id](Db& d) { return d.selectFirst<CategoriesTable>(QStringLiteral("WHERE id = ?"), {id}); }));
  }
  std::vector<Product> products() {
    return awaitTask(db->run<std::vector<Product>>(
        [](Db& d) { return d.selectAll<ProductsTable>(QStringLiteral("ORDER BY rowid")); }));
  }
  // Pumps events until the first result is in. The reference points into the query, which must
  // outlive it. The checks are EXPECT because gtest's ASSERT macros cannot be used in a function
  // that returns a value.
  template <class T>
  const T& loadedValue(LiveQuery<T>& query) {
    EXPECT_TRUE(processEventsUntil([&] { return query.loaded(); }));
    EXPECT_EQ(query.error(), QString());
    return *query.value();
  }
  static QStringList namesOf(const std::vector<ProductCategory>& list) {
    QStringList names;
    for (const ProductCategory& c : list) names << c.nameFr;
    return names;
  }

  // Declaration order matters: the directory exists before the database opens in it and, as
  // members are destroyed in reverse, is removed after the fixture has let go of the database. The
  // repository comes last since it is built from db and clock.
  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(kNowMs);
  CatalogRepository repo{db, std::make_shared<StockService>(db, clock), clock};
};

TEST_F(CategoryRepositoryTest, CreateAndUpdateStoreTheTrimmedName) {
  const QString id = awaitTask(repo.createCategory(kTenant, QStringLiteral("  Boissons \t")));
  ProductCategory created = category(id);
  EXPECT_EQ(created.nameFr, QStringLiteral("Boissons"));
  EXPECT_EQ(created.tenantId, kTenant);
  EXPECT_EQ(created.nameAr, std::nullopt);
  EXPECT_EQ(created.parentId, std::nullopt);
  EXPECT_EQ(created.imagePath, std::nullopt);
  EXPECT_EQ(created.sortOrder, 0);
  EXPECT_TRUE(created.isActive);
  EXPECT_EQ(created.createdAt.toSecsSinceEpoch(), kNowMs / 1000);
  EXPECT_EQ(created.updatedAt, created.createdAt);

  // Moves time on by one minute so that the writes below can be told from the creation: updatedAt
  // becomes 1,767,225,660 s while createdAt stays.
  clock->advanceMs(60'000);
  awaitTask(repo.setCategoryImage(kTenant, id, QStringLiteral("p_7.jpg")));
  EXPECT_EQ(category(id).imagePath, QStringLiteral("p_7.jpg"));
  // Passing nullopt has to remove p_7.jpg, not keep it.
  awaitTask(repo.updateCategory(kTenant, id, std::nullopt, QStringLiteral(" Jus ")));
  ProductCategory updated = category(id);
  EXPECT_EQ(updated.nameFr, QStringLiteral("Jus"));
  EXPECT_EQ(updated.imagePath, std::nullopt);
  EXPECT_EQ(updated.updatedAt.toSecsSinceEpoch(), kNowMs / 1000 + 60);
  EXPECT_EQ(updated.createdAt, created.createdAt);

  // Names the table refuses write nothing; its bounds pass.
  const QString tooLong(81, QLatin1Char('a'));
  // The first name is blank once trimmed; the second is one character past the 80 that the last
  // line of this test stores.
  for (const QString& name : {QStringLiteral(" \t "), tooLong}) {
    EXPECT_THROW(awaitTask(repo.createCategory(kTenant, name)), InvalidDataException);
    EXPECT_THROW(awaitTask(repo.updateCategory(kTenant, id, std::nullopt, name)), InvalidDataException);
  }
  // Still one row, equal to the earlier reading, so no refused call left anything behind.
  EXPECT_EQ(categories(), std::vector<ProductCategory>{updated});
  awaitTask(repo.createCategory(kTenant, QString(80, QLatin1Char('b'))));
}

TEST_F(CategoryRepositoryTest, ReorderingWritesEachPositionWithOneTime) {
  // The three listed categories start level at 5, so their new order can come only from the list.
  addCategory(QStringLiteral("a"), QStringLiteral("A"), 5);
  addCategory(QStringLiteral("b"), QStringLiteral("B"), 5);
  addCategory(QStringLiteral("c"), QStringLiteral("C"), 5);
  addCategory(QStringLiteral("left"), QStringLiteral("L"), 7);
  awaitTask(repo.reorderCategories(kTenant, {QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b")}));
  const std::pair<const char*, qint64> expected[] = {{"a", 1}, {"b", 2}, {"c", 0}};
  for (const auto& [id, position] : expected) {
    SCOPED_TRACE(id);
    EXPECT_EQ(category(QString::fromLatin1(id)).sortOrder, position);
    EXPECT_EQ(category(QString::fromLatin1(id)).updatedAt.toSecsSinceEpoch(), kNowMs / 1000);
  }
  EXPECT_EQ(category(QStringLiteral("left")).sortOrder, 7);
  EXPECT_EQ(category(QStringLiteral("left")).updatedAt, kSeeded);
}

TEST_F(CategoryRepositoryTest, WritesByIdReachOnlyTheAccountsCategories) {
  addCategory(QStringLiteral("mine"), QStringLiteral("Épices"));
  addCategory(QStringLiteral("theirs"), QStringLiteral("Fruits"), 3, QStringLiteral("t2"));
  addProduct(QStringLiteral("p-theirs"), QStringLiteral("theirs"), {}, QStringLiteral("t2"));
  const std::vector<ProductCategory> before = categories();
  const std::vector<Product> productsBefore = products();

  // Another account's id and an unknown id must fail alike.
  for (const QString& id : {QStringLiteral("theirs"), QStringLiteral("nowhere")}) {
    SCOPED_TRACE(id.toStdString());
    EXPECT_THROW(awaitTask(repo.updateCategory(kTenant, id, std::nullopt, QStringLiteral("Pris"))),
                 StockRowMissingError);
    EXPECT_THROW(awaitTask(repo.setCategoryImage(kTenant, id, QStringLiteral("x.jpg"))), StockRowMissingError);
    EXPECT_THROW(awaitTask(repo.archiveCategory(kTenant, id)), StockRowMissingError);
    // One stale id stops the whole reordering, the positions before it included.
    EXPECT_THROW(awaitTask(repo.reorderCategories(kTenant, {QStringLiteral("mine"), id})), StockRowMissingError);
  }
  // Position 0 is what mine already had, so a reordering that was not rolled back would show only
  // in its updatedAt.
  EXPECT_EQ(categories(), before);
  EXPECT_EQ(products(), productsBefore);
}

TEST_F(CategoryRepositoryTest, ArchivingLeavesItsProductsWithoutCategoryAndDropsItFromTheLists) {
  addCategory(QStringLiteral("c1"), QStringLiteral("Épices"));
  addCategory(QStringLiteral("c2"), QStringLiteral("Thés"), 1);
  addProduct(QStringLiteral("active"), QStringLiteral("c1"));
  addProduct(QStringLiteral("archived"), QStringLiteral("c1"), [](ProductsCompanion& p) { p.isActive = false; });
  addProduct(QStringLiteral("variant"), QStringLiteral("c1"),
             [](ProductsCompanion& p) { p.parentId = std::optional<QString>(QStringLiteral("active")); });
  addProduct(QStringLiteral("elsewhere"), QStringLiteral("c2"));
  // Opened before the archiving so that the same queries must pick up the change by themselves.
  auto list = repo.watchCategories(kTenant);
  auto counts = repo.watchCategoryCounts(kTenant);
  EXPECT_EQ(namesOf(loadedValue(*list)), (QStringList{"Épices", "Thés"}));
  // Of the three products in c1 only active counts: archived is inactive and variant has a parent.
  EXPECT_EQ(loadedValue(*counts), (QMap<QString, qint64>{{"c1", 1}, {"c2", 1}}));

  awaitTask(repo.archiveCategory(kTenant, QStringLiteral("c1")));
  const ProductCategory archived = category(QStringLiteral("c1"));
  EXPECT_FALSE(archived.isActive);
  EXPECT_EQ(archived.sortOrder, 0);
  // All three products of c1 lose their category and get the new time, the inactive one and the
  // variant included, while isActive stays as seeded.
  for (const Product& p : products()) {
    SCOPED_TRACE(p.id.toStdString());
    const bool moved = p.id != QStringLiteral("elsewhere");
    EXPECT_EQ(p.categoryId, moved ? std::nullopt : std::optional<QString>(QStringLiteral("c2")));
    EXPECT_EQ(p.isActive, p.id != QStringLiteral("archived"));
    EXPECT_EQ(p.updatedAt.toSecsSinceEpoch(), moved ? kNowMs / 1000 : kSeeded.toSecsSinceEpoch());
  }
  // The query is already loaded, so waiting on loaded() would return at once with the old list;
  // the size tells that the new result is in.
  EXPECT_TRUE(processEventsUntil([&] { return list->value()->size() == 1; }));
  EXPECT_EQ(namesOf(*list->value()), QStringList{"Thés"});
  EXPECT_TRUE(processEventsUntil([&] { return counts->value()->size() == 1; }));
  EXPECT_EQ(*counts->value(), (QMap<QString, qint64>{{"c2", 1}}));
}

TEST_F(CategoryRepositoryTest, ListsShowTheAccountsActiveCategoriesByPositionThenStoredName) {
  addCategory(QStringLiteral("k1"), QStringLiteral("banane"));
  addCategory(QStringLiteral("k2"), QStringLiteral("Élan"));
  addCategory(QStringLiteral("k3"), QStringLiteral("Zeste"));
  addCategory(QStringLiteral("k4"), QStringLiteral("Abricot"));
  // Agrume would follow Abricot by name; position 1 puts it last.
  addCategory(QStringLiteral("k5"), QStringLiteral("Agrume"), 1);
  // Aaa and Aab would sort first if the inactive row or the other account's row got through.
  addCategory(QStringLiteral("k6"), QStringLiteral("Aaa"), 0, kTenant, false);
  addCategory(QStringLiteral("k7"), QStringLiteral("Aab"), 0, QStringLiteral("t2"));
  auto list = repo.watchCategories(kTenant);
  // Capitals, then lower case, then letters beyond ASCII, as the stored bytes compare.
  EXPECT_EQ(namesOf(loadedValue(*list)), (QStringList{"Abricot", "Zeste", "banane", "Élan", "Agrume"}));
}

TEST_F(CategoryRepositoryTest, CountsTakeOnlyActiveTopLevelProductsOfTheAccount) {
  addCategory(QStringLiteral("c1"), QStringLiteral("Épices"));
  addCategory(QStringLiteral("c2"), QStringLiteral("Vide"));
  addProduct(QStringLiteral("p1"), QStringLiteral("c1"));
  addProduct(QStringLiteral("p2"), QStringLiteral("c1"));
  addProduct(QStringLiteral("gone"), QStringLiteral("c1"), [](ProductsCompanion& p) { p.isActive = false; });
  addProduct(QStringLiteral("variant"), QStringLiteral("c1"),
             [](ProductsCompanion& p) { p.parentId = std::optional<QString>(QStringLiteral("p1")); });
  // This product names a category of t1 but belongs to t2, so the count must filter on the
  // product's own account.
  addProduct(QStringLiteral("theirs"), QStringLiteral("c1"), {}, QStringLiteral("t2"));
  auto counts = repo.watchCategoryCounts(kTenant);
  EXPECT_EQ(loadedValue(*counts), (QMap<QString, qint64>{{"c1", 2}}));

  awaitTask(repo.setCategory(kTenant, {QStringLiteral("p2")}, QStringLiteral("c2")));
  // The move takes c1 from 2 to 1 and adds a key for c2, so the map's size signals the new result.
  EXPECT_TRUE(processEventsUntil([&] { return counts->value()->size() == 2; }));
  EXPECT_EQ(*counts->value(), (QMap<QString, qint64>{{"c1", 1}, {"c2", 1}}));
}

TEST_F(CategoryRepositoryTest, TheProviderFollowsTheSignedInAccount) {
  addCategory(QStringLiteral("c1"), QStringLiteral("Épices"));
  addCategory(QStringLiteral("c9"), QStringLiteral("Fruits"), 0, QStringLiteral("t2"));
  ServiceContainer c;
  // The overrides go in before the first get, so the repository the container builds works on this
  // fixture's database and clock.
  c.override(appDatabaseProvider, db);
  c.override(clockProvider, std::static_pointer_cast<Clock>(clock));
  auto auth = std::make_shared<AuthController>(0);
  c.override(authControllerProvider, auth);
  auto& list = c.get(categoriesProvider);
  EXPECT_TRUE(list.value().empty());
  EXPECT_FALSE(list.loading());

  AuthUser user;
  user.id = QStringLiteral("u1");
  user.tenantId = kTenant;
  user.storeId = QStringLiteral("s1");
  auth->setSession(AuthSession{user});
  ASSERT_TRUE(processEventsUntil([&] { return !list.loading(); }));
  EXPECT_EQ(namesOf(list.value()), QStringList{"Épices"});

  // Written through the container's own repository; the open list has to grow without being asked
  // again.
  awaitTask(c.get(catalogRepositoryProvider).createCategory(kTenant, QStringLiteral("Thés")));
  EXPECT_TRUE(processEventsUntil([&] { return list.value().size() == 2; }));

  user.tenantId = QStringLiteral("t2");
  auth->setSession(AuthSession{user});
  ASSERT_TRUE(processEventsUntil([&] { return !list.loading(); }));
  EXPECT_EQ(namesOf(list.value()), QStringList{"Fruits"});

  auth->setSession(AuthSession{});
  // No events are pumped here: signing out has to clear the list at once.
  EXPECT_TRUE(list.value().empty());
}

}  // namespace
