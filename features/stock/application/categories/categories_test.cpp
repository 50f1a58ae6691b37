/*
 * Runs the drag arithmetic, the categories page and the category sheet against a database file in
 * a temporary folder, with a fake clock and fake file dialogs. The fixture seeds a tenant, a store
 * and a depot, signs a user in, and gathers what its sheets emit in problems and closed. Tests
 * either wait for a coroutine with awaitTask or hold on to the unfinished task to act in the
 * middle of it. What reaches the page through its watches comes later, so it is waited for with
 * processEventsUntil.
 */
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>

#include "core/db/tables/core_tables.h"
#include "core/time/clock.h"
#include "features/employees/application/current_employee.h"
#include "features/stock/application/categories/categories_page_state.h"
#include "features/stock/application/categories/category_sheet_state.h"
#include "features/stock/data/catalog_repository.h"
#include "features/stock/data/product_images.h"
#include "l10n/app_localizations.h"
#include "shared/files/file_exchange.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_file_dialogs.h"
#include "tests/support/event_loop.h"

namespace {

// About eight days before the moment the fake clock starts at.
const QDateTime kSeeded = QDateTime::fromMSecsSinceEpoch(1'772'000'000'000);

// The tenant and store ids match the rows the fixture seeds, so what is written for this user
// belongs to a tenant that exists.
AuthUser shopUser() {
  AuthUser user;
  user.id = QStringLiteral("u1");
  user.tenantId = QStringLiteral("t1");
  user.storeId = QStringLiteral("s1");
  return user;
}

// Refuses every category picture, as a failing write would.
const QString kRefusePictures = QStringLiteral(
    "CREATE TRIGGER refuse_pictures BEFORE UPDATE OF image_path ON categories WHEN NEW.image_path IS NOT NULL "
    "BEGIN SELECT RAISE(ABORT, 'refused'); END");

class CategoriesTest : public ::testing::Test {
 protected:
  CategoriesTest() {
    // The overrides are all set before a test reads its first service from the container.
    c.override(appDatabaseProvider, db);
    c.override(clockProvider, std::static_pointer_cast<Clock>(clock));
    c.override(authControllerProvider, auth);
    c.override(fileExchangeProvider, std::make_shared<FileExchange>(dialogs));
    // storedPicture saves straight into this folder, and saving an image does not create a missing
    // folder.
    QDir().mkpath(photos());
    c.override(productImagesDirProvider, std::make_shared<QString>(photos()));
    awaitTask(db->transaction<void>([](Tx& tx) {
      tx.insert<TenantsTable>(TenantsCompanion::insert("t1", kSeeded, kSeeded, "Épicerie", "grocery", "Fès"));
      tx.insert<StoresTable>(StoresCompanion::insert("s1", kSeeded, kSeeded, "t1", "Nour", "Fès"));
      DepotsCompanion main = DepotsCompanion::insert("d1", kSeeded, kSeeded, "t1", "s1", "Magasin");
      main.isDefault = true;
      tx.insert<DepotsTable>(main);
    }));
    auth->setSession(AuthSession{shopUser()});
  }

  QString photos() const { return dir.filePath(QStringLiteral("product_images")); }
  // Sorted by name, so comparing with an expected list does not depend on the order of the file
  // system. The full list shows a leftover copy as well as a missing file.
  QStringList photoFiles() const { return QDir(photos()).entryList(QDir::Files, QDir::Name); }
  // Written beside the photo folder, not into it, so that photoFiles() lists only what was stored
  // there.
  QString picture(const QString& name, QSize size) const {
    const QString path = dir.filePath(name);
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    EXPECT_TRUE(image.save(path));
    return path;
  }
  // A file in the photo folder, as a stored picture.
  QString storedPicture(const QString& name) const {
    QImage image(QSize(20, 20), QImage::Format_RGB32);
    image.fill(Qt::blue);
    EXPECT_TRUE(image.save(QDir(photos()).filePath(name), "JPG"));
    return name;
  }

  // The picture takes a second call, since creating takes only the name. Just the file name is
  // recorded; a test that needs the file makes it with storedPicture first.
  QString category(const QString& name, std::optional<QString> image = std::nullopt) {
    CatalogRepository& catalog = *c.read(catalogRepositoryProvider);
    const QString id = awaitTask(catalog.createCategory(QStringLiteral("t1"), name));
    if (image) awaitTask(catalog.setCategoryImage(QStringLiteral("t1"), id, image));
    return id;
  }
  // Reads the table itself rather than the page's list, archived categories included, which the
  // deletion test relies on.
  std::vector<ProductCategory> categories() {
    return awaitTask(db->run<std::vector<ProductCategory>>(
        [](Db& d) { return d.selectAll<CategoriesTable>(QStringLiteral("ORDER BY sort_order, name_fr")); }));
  }
  ProductCategory row(const QString& id) {
    for (const ProductCategory& k : categories())
      if (k.id == id) return k;
    // An unknown id gives a default category, so a check on its fields fails instead of the
    // lookup.
    return {};
  }
  QString product(const QString& name, std::optional<QString> categoryId) {
    ProductInput in;
    in.nameFr = name;
    in.categoryId = categoryId;
    return awaitTask(c.read(catalogRepositoryProvider)->saveProduct(shopUser(), in));
  }
  void execute(const QString& sql) {
    awaitTask(db->run<void>([sql](Db& d) { d.execute(sql); }));
  }

  // The language is fixed so that the problem text can be compared with the English one. All
  // sheets of a test report into the same problems and closed, so a test with two sheets sees
  // their sum.
  std::unique_ptr<CategorySheetState> sheet(std::optional<ProductCategory> category) {
    auto s = std::make_unique<CategorySheetState>(c, std::move(category));
    s->setLanguage(QStringLiteral("en"));
    QObject::connect(s.get(), &CategorySheetState::problem, [this](const QString& m) { problems << m; });
    QObject::connect(s.get(), &CategorySheetState::finished, [this] { ++closed; });
    return s;
  }

  // Members are destroyed in reverse order: declared first, the folder is made before the database
  // file that lives in it and removed after it. The container goes before the database and the
  // fakes it was given.
  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(1'772'708'400'000);
  std::shared_ptr<AuthController> auth = std::make_shared<AuthController>(0);
  std::shared_ptr<FakeFileDialogs> dialogs = std::make_shared<FakeFileDialogs>();
  ServiceContainer c;
  QStringList problems;
  int closed = 0;
};

}  // namespace

// --- The page ---

TEST(CategoriesReorder, TheNewIndexCountsTheRowsBeforeTheRemoval) {
  // With three rows a target runs from 0 to 3, where 3 is the gap after the last row. The move
  // from 1 to 2 aims at the gap right under the row itself, so it is put back at 1 and nothing
  // changes.
  const QStringList ids{"a", "b", "c"};
  struct Case {
    int from, to;
    QStringList order;
  } cases[] = {
      {0, 3, {"b", "c", "a"}},                           // the first to the end
      {2, 0, {"c", "a", "b"}},                           // the last to the top
      {0, 2, {"b", "a", "c"}},                           // one down
      {1, 1, {"a", "b", "c"}},                           // dropped in place
      {1, 2, {"a", "b", "c"}}, {3, 0, {"a", "b", "c"}},  // out of range
      {0, 4, {"a", "b", "c"}},
  };
  // The indexes are printed on failure because all cases share this one check.
  for (const Case& k : cases) EXPECT_EQ(reorderedIds(ids, k.from, k.to), k.order) << k.from << " " << k.to;
}

TEST_F(CategoriesTest, ThePageListsTheCategoriesWithTheirCounts) {
  const QString drinks = category(QStringLiteral("Boissons"));
  const QString snacks = category(QStringLiteral("Snacks"));
  category(QStringLiteral("Vide"));
  product(QStringLiteral("Eau"), drinks);
  product(QStringLiteral("Jus"), drinks);
  product(QStringLiteral("Chips"), snacks);
  CategoriesPageState page(c);
  page.setLanguage(QStringLiteral("en"));
  // The list and the counts arrive separately, so three rows may first show with no counts.
  // Waiting for the first row's text to change makes sure that the counts are in.
  ASSERT_TRUE(processEventsUntil(
      [&] { return page.rows().size() == 3 && page.rows()[0].toMap()["countText"] != "No products"; }));
  QStringList shown;
  for (const QVariant& r : page.rows())
    shown << r.toMap()["name"].toString() + ": " + r.toMap()["countText"].toString();
  // The three rows cover the plural, the singular and the text for zero.
  EXPECT_EQ(shown, QStringList({"Boissons: 2 products", "Snacks: 1 product", "Vide: No products"}));
  // A session without a user signs out, and the page must drop the rows of the former account.
  auth->setSession(AuthSession{});
  EXPECT_TRUE(processEventsUntil([&] { return page.rows().isEmpty(); }));
}

TEST_F(CategoriesTest, DraggingStoresTheNewOrderAndThePageFollowsTheList) {
  const QString a = category(QStringLiteral("A"));
  const QString b = category(QStringLiteral("B"));
  const QString k = category(QStringLiteral("C"));
  // This query says yes at once, so neither an employee nor a view has to answer.
  CategoriesPageState page(c, [](Permission) -> QCoro::Task<bool> { co_return true; });
  ASSERT_TRUE(processEventsUntil([&] { return page.shownIds().size() == 3; }));
  // Index 3 is the gap after C, so A goes last: B, C, A.
  awaitTask(page.runReorder(0, 3));
  EXPECT_TRUE(processEventsUntil([&] { return page.shownIds() == QStringList({b, k, a}); }));
  // A now stands at 2, and moving it to 0 brings the first order back. This also shows that the
  // second drag counts from the new order.
  awaitTask(page.runReorder(2, 0));
  EXPECT_TRUE(processEventsUntil([&] { return page.shownIds() == QStringList({a, b, k}); }));
}

TEST_F(CategoriesTest, WithoutThePermissionNothingIsReorderedAndNoSheetOpens) {
  category(QStringLiteral("A"));
  category(QStringLiteral("B"));
  // Declared before the page because the query given to the page writes to it by reference.
  QList<Permission> asked;
  CategoriesPageState page(c, [&](Permission p) -> QCoro::Task<bool> {
    asked << p;
    co_return false;
  });
  ASSERT_TRUE(processEventsUntil([&] { return page.shownIds().size() == 2; }));
  const QStringList before = page.shownIds();
  QStringList sheets;
  QObject::connect(&page, &CategoriesPageState::sheetWanted, [&](const QString& id) { sheets << id; });
  // Moving A from 0 to 2 would give B, A, a real change, so only the refusal can keep the order as
  // it was.
  awaitTask(page.runReorder(0, 2));
  awaitTask(page.runEdit(before[0]));
  EXPECT_EQ(asked, QList<Permission>({Permission::products, Permission::products}));
  EXPECT_TRUE(sheets.isEmpty());
  // The condition never holds, so this just lets events run until the limit, giving an unwanted
  // write time to reach the page.
  processEventsUntil([] { return false; }, 100);
  EXPECT_EQ(page.shownIds(), before);
  // The stored order is checked too, in case a write had happened that the page did not show yet.
  for (const ProductCategory& k : categories()) EXPECT_EQ(k.sortOrder, 0);
}

TEST_F(CategoriesTest, ACashierAsksTheViewForAPinWhichDecides) {
  const QString a = category(QStringLiteral("A"));
  const QString b = category(QStringLiteral("B"));
  Employee cashier;
  cashier.id = QStringLiteral("e1");
  cashier.tenantId = QStringLiteral("t1");
  cashier.name = QStringLiteral("Youssef");
  cashier.role = QStringLiteral("cashier");
  cashier.isActive = true;
  // With a cashier as the current employee the permission is neither given nor refused outright,
  // which leads to the question for a PIN.
  c.get(currentEmployeeProvider).set(cashier);
  // Made without a query, so allowed() goes by the current employee. Held by pointer because the
  // test destroys the page while a question is open.
  auto page = std::make_unique<CategoriesPageState>(c);
  ASSERT_TRUE(processEventsUntil([&] { return page->shownIds().size() == 2; }));
  QStringList wanted, sheets;
  QObject::connect(page.get(), &CategoriesPageState::permissionWanted, [&](const QString& p) { wanted << p; });
  QObject::connect(page.get(), &CategoriesPageState::sheetWanted, [&](const QString& id) { sheets << id; });

  // The PIN dialog cancelled: the stored order stays.
  auto reordering = page->runReorder(0, 2);
  // The coroutine runs as soon as it is called, up to its first real wait, so the signal has
  // already gone out here.
  ASSERT_EQ(wanted, QStringList({"products"}));
  page->answerPermission(false);
  awaitTask(std::move(reordering));
  processEventsUntil([] { return false; }, 100);
  EXPECT_EQ(page->shownIds(), QStringList({a, b}));

  // A manager's PIN opens the sheet.
  auto editing = page->runEdit(b);
  // The first answer emptied asking_, so this second question could be put; had it not, runEdit
  // would have been refused at once.
  page->answerPermission(true);
  awaitTask(std::move(editing));
  EXPECT_EQ(sheets, QStringList({b}));

  // The page going away answers the open dialog with no.
  auto leaving = page->runEdit(a);
  // One question each for the drag, the first edit and this one.
  EXPECT_EQ(wanted.size(), 3);
  // The destructor finishes the promise with false. runEdit then finds its QPointer empty and
  // emits nothing, so sheets still holds only b.
  page.reset();
  awaitTask(std::move(leaving));
  EXPECT_EQ(sheets, QStringList({b}));
}

// --- The sheet ---

TEST_F(CategoriesTest, ABlankNameIsNeverSaved) {
  auto s = sheet(std::nullopt);
  s->setName(QStringLiteral("   "));
  // The three spaces are trimmed to an empty name, and runSave returns before it sets busy or
  // writes.
  awaitTask(s->runSave());
  EXPECT_TRUE(categories().empty());
  EXPECT_FALSE(s->busy());
  EXPECT_EQ(closed, 0);
}

TEST_F(CategoriesTest, ANewCategoryWithAPictureIsCreatedThenGetsItsPicture) {
  auto s = sheet(std::nullopt);
  EXPECT_TRUE(s->isNew());
  // Twice as wide as high: fitted into 600 by 600, the width is cut to a third and the height with
  // it, from 900 to 300.
  dialogs->answers.push_back(picture(QStringLiteral("big.png"), {1800, 900}));
  awaitTask(s->pickPicture());
  ASSERT_TRUE(s->pickedPath());
  // Shrunk into the sheet's own folder: the photo folder gets nothing before saving.
  EXPECT_EQ(QImage(*s->pickedPath()).size(), QSize(600, 300));
  EXPECT_TRUE(photoFiles().isEmpty());
  // Before a save, the picture shown is the picked one in the temporary folder.
  EXPECT_EQ(s->pictureUrl(), QUrl::fromLocalFile(*s->pickedPath()));
  s->setName(QStringLiteral("  Boissons "));
  awaitTask(s->runSave());
  const std::vector<ProductCategory> all = categories();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].nameFr, "Boissons");
  ASSERT_TRUE(all[0].imagePath);
  // The category stores the bare file name, and that file is the only one in the folder.
  EXPECT_EQ(photoFiles(), QStringList{*all[0].imagePath});
  EXPECT_FALSE(s->busy());
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(problems.isEmpty());
}

TEST_F(CategoriesTest, RemovingThePictureWritesNoneAndDeletesTheOldFile) {
  const QString old = storedPicture(QStringLiteral("p_1.jpg"));
  const QString id = category(QStringLiteral("Boissons"), old);
  auto s = sheet(row(id));
  EXPECT_TRUE(s->hasPicture());
  EXPECT_FALSE(s->pictureUrl().isEmpty());
  s->removePicture();
  EXPECT_FALSE(s->hasPicture());
  // Nothing is deleted before saving.
  EXPECT_EQ(photoFiles(), QStringList{old});
  // The draft has no picture left, so the update writes none, while category_ still names p_1.jpg
  // as the file to delete.
  awaitTask(s->runSave());
  EXPECT_EQ(row(id).imagePath, std::nullopt);
  EXPECT_TRUE(photoFiles().isEmpty());
  EXPECT_EQ(closed, 1);
}

TEST_F(CategoriesTest, ANewPictureReplacesTheOldFileAndADismissedSheetChangesNothing) {
  const QString old = storedPicture(QStringLiteral("p_1.jpg"));
  const QString id = category(QStringLiteral("Boissons"), old);
  {
    // This sheet lives in a block of its own, so it is already destroyed when the files are
    // checked.
    auto dismissed = sheet(row(id));
    dialogs->answers.push_back(picture(QStringLiteral("a.png"), {50, 50}));
    awaitTask(dismissed->pickPicture());
    // Only a save copies into the photo folder, so the picked picture goes away with the sheet.
    dismissed->dismiss();
  }
  EXPECT_EQ(photoFiles(), QStringList{old});
  EXPECT_EQ(row(id).imagePath, old);

  auto s = sheet(row(id));
  dialogs->answers.push_back(picture(QStringLiteral("b.png"), {50, 50}));
  awaitTask(s->pickPicture());
  s->setName(QStringLiteral("Boissons fraîches"));
  awaitTask(s->runSave());
  const ProductCategory saved = row(id);
  EXPECT_EQ(saved.nameFr, "Boissons fraîches");
  ASSERT_TRUE(saved.imagePath);
  // The copy gets a name of its own, so deleting the old file cannot hit the new one.
  EXPECT_NE(*saved.imagePath, old);
  EXPECT_EQ(photoFiles(), QStringList{*saved.imagePath});
}

TEST_F(CategoriesTest, AFailedUpdateClearsBusyTellsAndRemovesItsCopy) {
  const QString old = storedPicture(QStringLiteral("p_1.jpg"));
  const QString id = category(QStringLiteral("Boissons"), old);
  auto s = sheet(row(id));
  dialogs->answers.push_back(picture(QStringLiteral("b.png"), {50, 50}));
  awaitTask(s->pickPicture());
  // The refusal comes at the update of the row, when the copy is already in the photo folder and
  // has to be taken out again.
  execute(kRefusePictures);
  awaitTask(s->runSave());
  EXPECT_FALSE(s->busy());
  EXPECT_EQ(problems, QStringList({lookupAppLocalizations(QLocale("en"))->errorUnknown()}));
  EXPECT_EQ(closed, 0);
  // The old picture stays where the category points; the copy made for the save is gone.
  EXPECT_EQ(row(id).imagePath, old);
  EXPECT_EQ(photoFiles(), QStringList{old});
  // The picked picture is still there for another try.
  execute(QStringLiteral("DROP TRIGGER refuse_pictures"));
  // The second try makes a fresh copy. As the update now goes through, p_1.jpg is deleted and one
  // file is left.
  awaitTask(s->runSave());
  EXPECT_EQ(closed, 1);
  ASSERT_TRUE(row(id).imagePath);
  EXPECT_EQ(photoFiles(), QStringList{*row(id).imagePath});
}

TEST_F(CategoriesTest, AFailedPictureOfANewCategoryIsRetriedWithoutASecondCategory) {
  auto s = sheet(std::nullopt);
  dialogs->answers.push_back(picture(QStringLiteral("b.png"), {50, 50}));
  awaitTask(s->pickPicture());
  s->setName(QStringLiteral("Snacks"));
  // The trigger watches updates of the picture only, so the category itself is still inserted and
  // the failure comes one step later.
  execute(kRefusePictures);
  awaitTask(s->runSave());
  EXPECT_FALSE(s->busy());
  EXPECT_EQ(problems.size(), 1);
  EXPECT_EQ(closed, 0);
  EXPECT_TRUE(photoFiles().isEmpty());
  // The category stays although its picture failed: creating it and setting the picture are two
  // separate writes.
  ASSERT_EQ(categories().size(), 1u);
  EXPECT_EQ(categories()[0].imagePath, std::nullopt);

  execute(QStringLiteral("DROP TRIGGER refuse_pictures"));
  // createdId_ holds the id from the first try, so this save updates that category. Without it a
  // second Snacks would appear.
  awaitTask(s->runSave());
  const std::vector<ProductCategory> all = categories();
  ASSERT_EQ(all.size(), 1u);
  ASSERT_TRUE(all[0].imagePath);
  EXPECT_EQ(photoFiles(), QStringList{*all[0].imagePath});
  EXPECT_EQ(closed, 1);
}

TEST_F(CategoriesTest, ARefusedNameFailsWithoutAnyCategoryOrCopy) {
  auto s = sheet(std::nullopt);
  dialogs->answers.push_back(picture(QStringLiteral("b.png"), {50, 50}));
  awaitTask(s->pickPicture());
  // A name of 81 characters is refused when the category is created, after the picture was copied,
  // so the copy must be removed although no category exists.
  s->setName(QString(81, QLatin1Char('x')));
  awaitTask(s->runSave());
  EXPECT_FALSE(s->busy());
  EXPECT_EQ(problems.size(), 1);
  EXPECT_TRUE(categories().empty());
  EXPECT_TRUE(photoFiles().isEmpty());
}

TEST_F(CategoriesTest, DeletingArchivesTheCategoryAndKeepsItsProductsAndPicture) {
  const QString old = storedPicture(QStringLiteral("p_1.jpg"));
  const QString id = category(QStringLiteral("Boissons"), old);
  const QString water = product(QStringLiteral("Eau"), id);
  auto s = sheet(row(id));
  // Removing touches no picture file and leaves the row in the table, just no longer active.
  awaitTask(s->runRemove());
  EXPECT_FALSE(row(id).isActive);
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(s->busy());
  EXPECT_EQ(photoFiles(), QStringList{old});
  const std::optional<Product> kept = awaitTask(db->run<std::optional<Product>>(
      [water](Db& d) { return d.selectFirst<ProductsTable>(QStringLiteral("WHERE id = ?"), {water}); }));
  ASSERT_TRUE(kept);
  EXPECT_TRUE(kept->isActive);
  // The product stays active but no longer points at the archived category.
  EXPECT_EQ(kept->categoryId, std::nullopt);
}

TEST_F(CategoriesTest, AFailedDeletionClearsBusyAndTells) {
  ProductCategory foreign;
  // No category has this id, so archiving it fails.
  foreign.id = QStringLiteral("someone-else");
  foreign.nameFr = QStringLiteral("X");
  auto s = sheet(foreign);
  awaitTask(s->runRemove());
  EXPECT_FALSE(s->busy());
  EXPECT_EQ(problems.size(), 1);
  EXPECT_EQ(closed, 0);
}

TEST_F(CategoriesTest, AfterTheSheetWasDismissedASaveClosesAndTellsNothing) {
  const QString id = category(QStringLiteral("Boissons"));
  auto s = sheet(row(id));
  s->setName(QStringLiteral("Eaux"));
  // The save is started but not waited for, so the dismissal falls between the start of the write
  // and the signal at its end.
  auto saving = s->runSave();
  s->dismiss();
  awaitTask(std::move(saving));
  // dismiss only silences the signals; the write that was under way still goes through.
  EXPECT_EQ(row(id).nameFr, "Eaux");
  EXPECT_EQ(closed, 0);
  EXPECT_FALSE(s->busy());
}
