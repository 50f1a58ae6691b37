/*
 * Drives a product form page against a real database file in a temporary folder, with fakes for
 * the clock and the file dialogs. The fixture puts these into a service container, seeds one shop
 * with two depots and opens a session for it; form() then builds a page and waits for its lists.
 * Tests fill the page through its setters, await the submit with save(), and read rows and photo
 * files back. Failing steps are provoked by overriding a provider with a repository on another
 * database, so overrides must be in place before the call that uses them.
 */
#include "features/stock/application/product_form/product_form_state.h"

#include <gtest/gtest.h>

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>

#include <unistd.h>

#include "core/db/tables/core_tables.h"
#include "core/money/money.h"
#include "core/settings/tax_settings_controller.h"
#include "core/time/clock.h"
#include "features/stock/data/catalog_repository.h"
#include "features/stock/data/depot_repository.h"
#include "features/stock/data/option_repository.h"
#include "features/stock/data/product_images.h"
#include "features/stock/data/stock_service.h"
#include "l10n/app_localizations.h"
#include "shared/files/file_exchange.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_file_dialogs.h"
#include "tests/support/event_loop.h"

using ProductForm::VariantDraft;
using ProductForm::variantOf;

namespace {

// Passed for both timestamps of the seeded rows, so that they do not depend on the fake clock,
// which stands at a later date.
const QDateTime kSeeded = QDateTime::fromSecsSinceEpoch(1'700'000'000);

// The tenant and store ids must match the rows the fixture inserts, "t1" and "s1"; the queries and
// expectations of the tests rest on them.
AuthUser shopUser() {
  AuthUser user;
  user.id = QStringLiteral("u1");
  user.tenantId = QStringLiteral("t1");
  user.storeId = QStringLiteral("s1");
  return user;
}

// Each test gets a new fixture, hence its own folder, database, container and counters. Within one
// test they are shared, which lets a second form see what the first one saved.
class ProductFormStateTest : public ::testing::Test {
 protected:
  // The order matters: overrides first, then the seeded shop, and the session last, so that
  // whatever reacts to the session finds the tenant, the store and the depots already stored.
  ProductFormStateTest() {
    c.override(appDatabaseProvider, db);
    // 5 March 2026 at noon in Paris.
    c.override(clockProvider, std::static_pointer_cast<Clock>(clock));
    c.override(authControllerProvider, auth);
    c.override(fileExchangeProvider, std::make_shared<FileExchange>(dialogs));
    QDir().mkpath(photos());
    c.override(productImagesDirProvider, std::make_shared<QString>(photos()));
    awaitTask(db->transaction<void>([](Tx& tx) {
      tx.insert<TenantsTable>(TenantsCompanion::insert("t1", kSeeded, kSeeded, "Épicerie", "grocery", "Fès"));
      tx.insert<StoresTable>(StoresCompanion::insert("s1", kSeeded, kSeeded, "t1", "Nour", "Fès"));
      // The default depot is the one a new form preselects. The second depot gives the user a
      // choice, and so makes the depot picker appear.
      DepotsCompanion main = DepotsCompanion::insert("d1", kSeeded, kSeeded, "t1", "s1", "Dépôt principal");
      main.isDefault = true;
      tx.insert<DepotsTable>(main);
      tx.insert<DepotsTable>(DepotsCompanion::insert("d2", kSeeded, kSeeded, "t1", "s1", "Réserve"));
    }));
    auth->setSession(AuthSession{shopUser()});
  }

  QString photos() const { return dir.filePath(QStringLiteral("product_images")); }
  QStringList photoFiles() const { return QDir(photos()).entryList(QDir::Files, QDir::Name); }
  // The bytes are no real image: the tests that use this look at whether the file exists, not at
  // its content. A failed ASSERT in a void helper leaves the helper, not the test that called it.
  void writePhoto(const QString& name) {
    QFile file(photos() + QLatin1Char('/') + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("old picture");
  }
  // A picture the file dialog will answer.
  void offerPicture() {
    // Twice as wide as high and a valid PNG, so that it can be decoded and copied on save. Each
    // call rewrites the same file and queues one more answer.
    QImage image(1600, 800, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    const QString path = dir.filePath(QStringLiteral("picked.png"));
    ASSERT_TRUE(image.save(path));
    dialogs->answers.push_back(path);
  }

  // The query must return at least one row with an integer in its first column. COUNT(*) does so
  // on an empty table, whereas SUM over no rows gives NULL, which std::get<qint64> rejects with an
  // exception.
  qint64 count(const QString& sql) {
    return awaitTask(db->run<qint64>([=](Db& d) { return std::get<qint64>(d.selectOne(sql)->at(0)); }));
  }
  std::optional<Product> product(const QString& id) {
    return awaitTask(db->run<std::optional<Product>>(
        [=](Db& d) { return d.selectFirst<ProductsTable>(QStringLiteral("WHERE id = ?"), {id}); }));
  }
  // Looks at the French name, the one the form's name field writes. Names have to be unique within
  // a test, since the first match is returned; no match gives an empty optional.
  std::optional<Product> productNamed(const QString& name) {
    return awaitTask(db->run<std::optional<Product>>(
        [=](Db& d) { return d.selectFirst<ProductsTable>(QStringLiteral("WHERE name_fr = ?"), {name}); }));
  }
  // The row is built with its required columns, then changed by tweak before the insert. Without a
  // tweak the price stays 0. The call waits for the transaction, so a tweak may capture the
  // caller's locals by reference.
  void addProduct(const QString& id, const QString& name, std::function<void(ProductsCompanion&)> tweak = {}) {
    awaitTask(db->transaction<void>([=](Tx& tx) {
      ProductsCompanion row = ProductsCompanion::insert(id, kSeeded, kSeeded, "t1", name);
      // An empty std::function is the default, and calling it would throw.
      if (tweak) tweak(row);
      tx.insert<ProductsTable>(row);
    }));
  }

  // A form on screen, loaded, with the lists it shows.
  std::unique_ptr<ProductFormPageState> form(std::optional<QString> id = std::nullopt,
                                             std::optional<QString> code = std::nullopt) {
    // The signals are connected before start() so that none is lost, and all forms of a test raise
    // the same counters. A product that cannot be found would make the wait below time out; a test
    // for that case has to build its page by hand.
    auto f = std::make_unique<ProductFormPageState>(c, id, code);
    QObject::connect(f.get(), &ProductFormPageState::saved, [this] { ++saves; });
    QObject::connect(f.get(), &ProductFormPageState::invalid, [this] { ++refusals; });
    f->start();
    // Waiting for the form alone is not enough: depots, categories, option groups and tax settings
    // load separately, and a submit or a check made too early would see empty lists. EXPECT is
    // used because ASSERT cannot appear in a function that returns a value.
    EXPECT_TRUE(processEventsUntil([&] {
      return f->loaded() && !c.get(depotsProvider).loading() && !c.get(categoriesProvider).loading() &&
             !c.get(optionGroupsProvider).loading() && c.get(taxSettingsProvider).loaded();
    }));
    return f;
  }
  // Returns when the submit task has ended, whether it saved, refused or failed, so counters, rows
  // and files can be checked right after it.
  void save(ProductFormPageState& f) { awaitTask(f.submit()); }

  // Must stay the first member. The database path is built from it during initialization, and
  // members are destroyed in reverse order, so the folder is removed after the container and the
  // database have gone.
  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(1'772'708'400'000);
  std::shared_ptr<AuthController> auth = std::make_shared<AuthController>(0);
  std::shared_ptr<FakeFileDialogs> dialogs = std::make_shared<FakeFileDialogs>();
  // Declared after the services it hands out, so it is destroyed before the fixture lets go of
  // them.
  ServiceContainer c;
  // Adds up over all forms of the test: a second form that saves brings it to 2.
  int saves = 0;
  // Counts the invalid signal, sent when field checks stop a submit. A save that fails later, for
  // instance on a duplicate barcode, is told through the form's error texts instead.
  int refusals = 0;
};

// No event loop runs between start() and the checks: a new product has no row to fetch, so the
// form must count as loaded at once.
TEST_F(ProductFormStateTest, ANewProductIsReadyAtOnceWithItsInitialBarcode) {
  auto f = std::make_unique<ProductFormPageState>(c, std::nullopt, QStringLiteral("6111000000017"));
  f->start();
  EXPECT_TRUE(f->loaded());
  EXPECT_FALSE(f->isEdit());
  EXPECT_EQ(f->barcode(), "6111000000017");
  // A value that is no text is no code.
  ProductFormPageState fromQml;
  // The property takes a QVariant, so a number can arrive from QML. It is dropped rather than
  // turned into the code "42".
  fromQml.setInitialBarcode(QVariant(42));
  EXPECT_FALSE(fromQml.initialBarcode().isValid());
}

TEST_F(ProductFormStateTest, TheAmountFieldsShowTheShopsCurrencyInTheInterfaceLanguage) {
  ProductFormPageState form;
  EXPECT_EQ(form.symbol(), "DH");
  form.setLanguage(QStringLiteral("ar"));
  EXPECT_EQ(form.symbol(), QString::fromUtf8("درهم"));
  // The form is still in Arabic here, so this shows that a symbol set for the shop takes
  // precedence over the one that follows the language.
  setCurrentCurrencySymbol(QStringLiteral("€"));
  EXPECT_EQ(form.symbol(), QStringLiteral("€"));
  // The symbol is held neither by the form nor by the container and would outlive the fixture, so
  // it is cleared for the tests that run next in this process.
  setCurrentCurrencySymbol(QString());
}

// Prices are stored in hundredths and quantities in thousandths: "12,5" becomes 1250, "0,5"
// becomes 500 and "2,25" becomes 2250. The decimals in the quantities are accepted because the
// unit is the kilogram.
TEST_F(ProductFormStateTest, AKilogramProductIsSavedWithItsOpeningStockInTheDepotShown) {
  auto f = form();
  EXPECT_TRUE(f->showsDepotPicker());
  EXPECT_EQ(f->depotId(), "d1");
  f->setName(QStringLiteral("Olives noires"));
  f->setSalePrice(QStringLiteral("12,5"));
  f->setUnitName(QStringLiteral("kg"));
  f->setMinStock(QStringLiteral("0,5"));
  f->setOpeningStock(QStringLiteral("2,25"));
  // Replaces the preselected "d1". The opening stock must then go to "d2" alone, which the two
  // counts at the end check from both sides.
  f->setDepotId(QStringLiteral("d2"));
  save(*f);
  EXPECT_EQ(saves, 1);
  const std::optional<Product> saved = productNamed(QStringLiteral("Olives noires"));
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(saved->salePrice, 1250);
  EXPECT_EQ(saved->purchasePrice, 0);
  EXPECT_EQ(saved->minStockMilli, 500);
  EXPECT_EQ(saved->unit, "kg");
  EXPECT_EQ(count(QStringLiteral("SELECT qty_milli FROM stock_levels WHERE depot_id = 'd2'")), 2250);
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM stock_levels WHERE depot_id = 'd1'")), 0);
}

// Takes the same figures as the kilogram test but leaves the unit at its default. The price may
// keep its decimals; the quantities may not.
TEST_F(ProductFormStateTest, QuantitiesWithDecimalsOfAPieceProductAreRefusedOnTheDetailsTab) {
  auto f = form();
  // Starts away from the details tab, so that finding tab 0 after the refusal proves that the form
  // moved there.
  f->setCurrentTab(2);
  f->setName(QStringLiteral("Savon"));
  f->setSalePrice(QStringLiteral("12,5"));
  f->setMinStock(QStringLiteral("0,5"));
  f->setOpeningStock(QStringLiteral("2,25"));
  save(*f);
  EXPECT_EQ(refusals, 1);
  EXPECT_EQ(saves, 0);
  EXPECT_EQ(f->currentTab(), 0);
  // The error is worked out from the field's name and the text given, so the test passes the text
  // that the form holds.
  EXPECT_EQ(f->fieldError(QStringLiteral("minStock"), f->minStock()), QStringLiteral("Quantité invalide"));
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM products")), 0);
}

TEST_F(ProductFormStateTest, AnUnparsableLevelShowsTheAdvancedTab) {
  auto f = form();
  f->setName(QStringLiteral("Savon"));
  f->setSalePrice(QStringLiteral("5"));
  // Name and price are valid, which leaves the level text as the sole reason for the refusal and
  // for the jump to tab 1.
  f->setLevelsOn(true);
  f->setLevelText(4, QStringLiteral("abc"));
  save(*f);
  EXPECT_EQ(f->currentTab(), 1);
  EXPECT_EQ(refusals, 1);
  // A refused submit has to release the busy state, or the form could not be submitted again.
  EXPECT_FALSE(f->busy());
}

// Each field is valid by itself, so the refusal comes as a message for the whole page, on the
// pack's tab 2, instead of under a field.
TEST_F(ProductFormStateTest, APackWithoutComponentIsNotSaved) {
  auto f = form();
  f->setName(QStringLiteral("Coffret"));
  f->setSalePrice(QStringLiteral("50"));
  f->setIsPack(true);
  save(*f);
  EXPECT_EQ(f->pageError(), QStringLiteral("Ajoutez les produits du pack."));
  EXPECT_EQ(f->currentTab(), 2);
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM products")), 0);
  // Switching the pack off clears the message.
  f->setIsPack(false);
  EXPECT_EQ(f->pageError(), QString());
}

TEST_F(ProductFormStateTest, ThePackPickerOffersWhatMayJoinAndAddsItAtOne) {
  // Two of these products must not be offered: "box" is a pack itself, and "tee" has a variant
  // that is sold in its place. The others come sorted by name: "T-shirt - S", "Tasse", "Thé".
  addProduct("tea", "Thé");
  addProduct("box", "Boîte",
             [](ProductsCompanion& p) { p.packItems = QStringLiteral("[{\"p\":\"tea\",\"q\":1000}]"); });
  addProduct("tee", "T-shirt");
  addProduct("tee-s", "T-shirt - S", [](ProductsCompanion& p) {
    p.parentId = QStringLiteral("tee");
    p.variantLabel = QStringLiteral("S");
  });
  addProduct("cup", "Tasse");
  auto f = form();
  int ready = 0;
  QObject::connect(f.get(), &ProductFormPageState::packPickerReady, [&] { ++ready; });
  f->setIsPack(true);
  awaitTask(f->preparePackPicker());
  EXPECT_EQ(ready, 1);
  QStringList offered;
  for (const Product& p : f->packPicker()->shown()) offered << p.id;
  EXPECT_EQ(offered, (QStringList{"tee-s", "cup", "tea"}));
  f->choosePackComponent(QStringLiteral("cup"));
  // Guards the index below: an empty pack would otherwise be read out of bounds.
  ASSERT_EQ(f->data().pack.size(), 1u);
  EXPECT_EQ(f->data().pack[0].qty, "1");
  // The component is no longer offered.
  awaitTask(f->preparePackPicker());
  offered.clear();
  for (const Product& p : f->packPicker()->shown()) offered << p.id;
  EXPECT_EQ(offered, (QStringList{"tee-s", "tea"}));

  f->setName(QStringLiteral("Coffret"));
  f->setSalePrice(QStringLiteral("50"));
  // Pack quantities are stored in thousandths like stock, so "2" is written as 2000 in the JSON.
  f->setPackQty(0, QStringLiteral("2"));
  save(*f);
  EXPECT_EQ(productNamed(QStringLiteral("Coffret"))->packItems, QStringLiteral("[{\"p\":\"cup\",\"q\":2000}]"));
}

TEST_F(ProductFormStateTest, AnEditedProductLoadsAndKeepsItsArabicName) {
  // As the import leaves it: an Arabic name the form has no field for.
  addProduct("tea", "Thé vert", [](ProductsCompanion& p) {
    p.nameAr = QStringLiteral("شاي أخضر");
    p.salePrice = qint64(1500);
    p.barcode = QStringLiteral("6111000000017");
  });
  auto f = form(QStringLiteral("tea"));
  EXPECT_TRUE(f->isEdit());
  // Opening stock belongs to the creation of a product. Later stock changes are not made here, so
  // the depot picker that goes with it is hidden too.
  EXPECT_FALSE(f->showsOpeningStock());
  EXPECT_FALSE(f->showsDepotPicker());
  EXPECT_EQ(f->name(), "Thé vert");
  EXPECT_EQ(f->salePrice(), "15,00");
  // Changes one field and leaves the rest, so the Arabic name can survive only if the save keeps
  // columns that the form does not show.
  f->setSalePrice(QStringLiteral("16"));
  save(*f);
  EXPECT_EQ(saves, 1);
  const std::optional<Product> saved = product(QStringLiteral("tea"));
  EXPECT_EQ(saved->salePrice, 1600);
  EXPECT_EQ(saved->nameAr, QStringLiteral("شاي أخضر"));
}

// A product given away (price 0) is edited without retyping its price; a new one needs it.
TEST_F(ProductFormStateTest, AProductStoredAtPriceZeroSavesWithItsEmptyPriceField) {
  // No price is given, so the row holds 0. The form shows that as an empty field, and the same
  // empty text is then valid for this product.
  addProduct("bag", "Sac");
  auto f = form(QStringLiteral("bag"));
  EXPECT_EQ(f->salePrice(), "");
  EXPECT_EQ(f->fieldError(QStringLiteral("salePrice"), QString()), "");
  f->setName(QStringLiteral("Sac kraft"));
  save(*f);
  EXPECT_EQ(refusals, 0);
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(product(QStringLiteral("bag"))->nameFr, "Sac kraft");
  EXPECT_EQ(product(QStringLiteral("bag"))->salePrice, 0);

  // The counters carry on from the first form: saves stays at 1 because this second one is
  // refused.
  auto fresh = form();
  EXPECT_EQ(fresh->fieldError(QStringLiteral("salePrice"), QString()), "Ce champ est obligatoire");
  fresh->setName(QStringLiteral("Sac neuf"));
  save(*fresh);
  EXPECT_EQ(refusals, 1);
  EXPECT_EQ(saves, 1);
}

TEST_F(ProductFormStateTest, AProductThatIsNotThereLeavesTheFormLoading) {
  // Built without form(), whose wait for loaded() would never be met. Awaiting load() makes sure
  // that the lookup has ended before the checks.
  auto f = std::make_unique<ProductFormPageState>(c, QStringLiteral("nothing"), std::nullopt);
  f->start();
  awaitTask(f->load());
  EXPECT_FALSE(f->loaded());
  EXPECT_EQ(f->name(), "");
}

TEST_F(ProductFormStateTest, ADuplicateBarcodeShowsUnderTheBarcodeAndDeletesThePictureCopiedForTheSave) {
  addProduct("tea", "Thé", [](ProductsCompanion& p) { p.barcode = QStringLiteral("6111000000017"); });
  auto f = form();
  offerPicture();
  awaitTask(f->pickPicture());
  ASSERT_TRUE(f->hasPhoto());
  EXPECT_TRUE(f->photoUrl().isLocalFile());
  f->setName(QStringLiteral("Thé vert"));
  f->setSalePrice(QStringLiteral("15"));
  f->setBarcode(QStringLiteral("6111000000017"));
  // Leaves the details tab, so that the return to tab 0 after the clash can be seen.
  f->setCurrentTab(1);
  save(*f);
  EXPECT_EQ(saves, 0);
  EXPECT_EQ(f->barcodeError(), QStringLiteral("Ce code-barres est déjà utilisé par un autre produit."));
  EXPECT_EQ(f->currentTab(), 0);
  EXPECT_FALSE(f->busy());
  // The picture is copied into the photo folder before the product is written. When the write is
  // rejected no row refers to the copy, so it has to go or it would stay as an orphan.
  EXPECT_TRUE(photoFiles().isEmpty());
  // The picture stays picked: the next save copies it again.
  f->setBarcode(QString());
  save(*f);
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(photoFiles().size(), 1);
  // The column holds the bare file name, not a path, which is why it can be compared with an entry
  // of the folder listing.
  EXPECT_EQ(productNamed(QStringLiteral("Thé vert"))->imagePath, photoFiles().front());
}

// The product itself has no barcode; the clash comes from its variant M. The error text is the
// same property as for the main barcode, but the tab shown is the one that holds the variants.
TEST_F(ProductFormStateTest, ADuplicateVariantBarcodeShowsTheAdvancedTab) {
  addProduct("tea", "Thé", [](ProductsCompanion& p) { p.barcode = QStringLiteral("111"); });
  auto f = form();
  f->setName(QStringLiteral("T-shirt"));
  f->setSalePrice(QStringLiteral("80"));
  f->addGroup();
  // Groups are addressed by a key from the draft, not by their position, in the calls that follow.
  const int key = f->data().groups[0].key;
  // One input may hold several choices: "S, M" is split at the comma into two, and each gives a
  // variant that is addressed by its label.
  f->setChoiceInput(key, QStringLiteral("S, M"));
  f->addChoices(key);
  f->setVariantText(QStringLiteral("M"), QStringLiteral("barcode"), QStringLiteral("111"));
  save(*f);
  EXPECT_EQ(f->currentTab(), 1);
  EXPECT_FALSE(f->barcodeError().isEmpty());
}

TEST_F(ProductFormStateTest, ThePhotoSavedReplacesTheOldOne) {
  // The third case matters for the order of actions: a pick that follows a removal must win, so
  // the product ends with the new picture.
  struct Case {
    const char* what;
    bool remove, pick;
    bool stored;  // the product keeps a picture
  } cases[] = {
      {"removed", true, false, false}, {"replaced", false, true, true}, {"removed then picked", true, true, true}};
  int n = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // The cases share one database and one folder, so each uses its own id and file name. Pictures
    // from earlier cases remain, hence the checks with contains() instead of a count.
    const QString id = QStringLiteral("p%1").arg(++n);
    const QString old = QStringLiteral("p_%1.jpg").arg(n);
    writePhoto(old);
    addProduct(id, QStringLiteral("Produit %1").arg(n), [&](ProductsCompanion& p) {
      p.imagePath = old;
      p.salePrice = qint64(100);
    });
    auto f = form(id);
    EXPECT_TRUE(f->hasPhoto());
    if (k.remove) f->removePhoto();
    if (k.pick) {
      offerPicture();
      awaitTask(f->pickPicture());
    }
    save(*f);
    const std::optional<Product> saved = product(id);
    EXPECT_FALSE(photoFiles().contains(old));
    EXPECT_EQ(saved->imagePath.has_value(), k.stored);
    if (saved->imagePath) {
      EXPECT_TRUE(photoFiles().contains(*saved->imagePath));
    }
  }
}

// The old picture is deleted last, once the groups are linked: a save that fails before that
// keeps it, and the save that then succeeds deletes it.
TEST_F(ProductFormStateTest, TheReplacedPictureGoesOnceTheGroupsAreLinked) {
  writePhoto(QStringLiteral("p_old.jpg"));
  addProduct("p1", "Thé", [](ProductsCompanion& p) {
    p.imagePath = QStringLiteral("p_old.jpg");
    p.salePrice = qint64(100);
  });
  QTemporaryDir elsewhere;
  auto other = AppDatabase::open({elsewhere.filePath(QStringLiteral("other.sqlite")), {}});
  // The other database has no such product, so linking the groups fails after the product row has
  // been written to the real one.
  c.override(optionRepositoryProvider, std::make_shared<OptionRepository>(other, clock));
  auto f = form(QStringLiteral("p1"));
  offerPicture();
  awaitTask(f->pickPicture());
  save(*f);
  EXPECT_EQ(saves, 0);
  EXPECT_FALSE(f->pageError().isEmpty());
  // After the failed save the row already names the new picture, yet the old file is still there.
  // The new copy must stay as well, since the row now refers to it, unlike after a duplicate
  // barcode.
  const std::optional<QString> picture = product(QStringLiteral("p1"))->imagePath;
  ASSERT_TRUE(picture.has_value());
  EXPECT_NE(*picture, "p_old.jpg");
  EXPECT_TRUE(photoFiles().contains(QStringLiteral("p_old.jpg")));

  // The same form is kept. The override takes effect on its next save because the repository is
  // looked up again from the container.
  c.override(optionRepositoryProvider, std::make_shared<OptionRepository>(db, clock));
  save(*f);
  EXPECT_EQ(saves, 1);
  // One file is left: the old picture is deleted, and the retry used the copy from the first
  // attempt instead of making another.
  EXPECT_EQ(photoFiles(), QStringList{*picture});
}

// A file that cannot be removed, even by the superuser, until the guard goes.
class Undeletable {
 public:
  // File permissions do not stop the superuser, so root needs the immutable flag, which not every
  // file system or container allows. For other users the folder is made read-only, because
  // deleting a file needs write access to its folder and not to the file.
  explicit Undeletable(QString path) : path_(std::move(path)) {
    if (::geteuid() == 0)
      immutable_ = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path_}) == 0;
    else
      QFile::setPermissions(QFileInfo(path_).path(), QFile::ReadOwner | QFile::ExeOwner);
  }
  // Undoes whichever measure was taken. The guard is a local of the test, so this runs before the
  // fixture's temporary folder is removed, which would fail on a protected file.
  ~Undeletable() {
    if (immutable_)
      QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), path_});
    else
      QFile::setPermissions(QFileInfo(path_).path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  // For root the answer depends on whether chattr succeeded; for other users it is true.
  bool holds() const { return ::geteuid() != 0 || immutable_; }

 private:
  QString path_;
  // Set when chattr +i reported success; it also tells the destructor which of the two measures to
  // undo.
  bool immutable_ = false;
};

TEST_F(ProductFormStateTest, AnOldPictureThatCannotBeDeletedLeavesTheSaveWhole) {
  writePhoto(QStringLiteral("p_kept.jpg"));
  addProduct("p1", "Thé", [](ProductsCompanion& p) {
    p.imagePath = QStringLiteral("p_kept.jpg");
    p.salePrice = qint64(100);
  });
  auto f = form(QStringLiteral("p1"));
  f->removePhoto();
  // Placed after the form has loaded. The picture is removed and not replaced, so the save has no
  // copy to write into the folder, which may be read-only from here on.
  const Undeletable kept(photos() + QStringLiteral("/p_kept.jpg"));
  if (!kept.holds()) GTEST_SKIP() << "no way to make a file undeletable here";
  save(*f);
  // Deleting the old file is a last cleanup step. Its failure neither undoes the save nor shows an
  // error, and the product no longer names the picture.
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(f->pageError(), "");
  EXPECT_FALSE(product(QStringLiteral("p1"))->imagePath.has_value());
}

// Barcode generation and the pack picker tell a failure instead of doing nothing.
TEST_F(ProductFormStateTest, AFailedBarcodeOrPackListIsToldAsAProblem) {
  QStringList problems;
  // The form is loaded while the working repository is still in place; the broken one is set
  // afterwards, so that only the three actions below meet it.
  auto f = form();
  QObject::connect(f.get(), &ProductFormPageState::problem, [&](const QString& text) { problems << text; });
  f->addGroup();
  const int key = f->data().groups[0].key;
  f->setChoiceInput(key, QStringLiteral("S"));
  f->addChoices(key);
  f->setIsPack(true);
  // Every read of this database fails: its file is a folder.
  const QString folder = dir.filePath(QStringLiteral("not_a_file"));
  QDir().mkpath(folder);
  auto broken = AppDatabase::open({folder, {}});
  c.override(catalogRepositoryProvider,
             std::make_shared<CatalogRepository>(broken, std::make_shared<StockService>(broken, clock), clock));
  awaitTask(f->generateProductBarcode());
  awaitTask(f->generateVariantBarcodeFor(QStringLiteral("S")));
  awaitTask(f->preparePackPicker());
  const QString unknown = lookupAppLocalizations(QLocale(QStringLiteral("fr")))->errorUnknown();
  // One message for each of the three actions, in the order they were awaited. The barcode field
  // stays empty.
  EXPECT_EQ(problems, (QStringList{unknown, unknown, unknown}));
  EXPECT_EQ(f->barcode(), "");
}

TEST_F(ProductFormStateTest, AStoredPictureNameOutsideThePhotoFolderIsNeverRead) {
  QFile outside(dir.filePath(QStringLiteral("secret.jpg")));
  ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
  outside.write("not the shop's");
  outside.close();
  addProduct("p1", "Thé", [](ProductsCompanion& p) {
    // Seen from the photo folder, this name leads to the file just written one level up. The file
    // does exist, so an empty URL means that the name was refused, not that nothing was found.
    p.imagePath = QStringLiteral("../secret.jpg");
    p.salePrice = qint64(100);
  });
  auto f = form(QStringLiteral("p1"));
  EXPECT_TRUE(f->photoUrl().isEmpty());
  f->removePhoto();
  save(*f);
  // Removing the photo clears the column but must not follow the stored name when it deletes the
  // old file.
  EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("secret.jpg"))));
  EXPECT_FALSE(product(QStringLiteral("p1"))->imagePath.has_value());
}

TEST_F(ProductFormStateTest, WithoutAPhotoFolderTheSlotDoesNotReact) {
  c.override(productImagesDirProvider, std::make_shared<QString>());
  auto f = form();
  EXPECT_FALSE(f->photoStoreKnown());
  // A picture is ready to be answered, so hasPhoto() staying false comes from the unknown folder
  // and not from a cancelled dialog.
  offerPicture();
  awaitTask(f->pickPicture());
  EXPECT_FALSE(f->hasPhoto());
  EXPECT_EQ(dialogs->extensionLists.size(), 0);
}

TEST_F(ProductFormStateTest, TheChosenOptionGroupsThatAreStillOfferedAreLinked) {
  OptionRepository& options = c.get(optionRepositoryProvider);
  const QString sauces = awaitTask(options.save("t1", std::nullopt, true, QStringLiteral("Sauces"), {}, {}));
  const QString sizes = awaitTask(options.save("t1", std::nullopt, false, QStringLiteral("Tailles"), {}, {}));
  auto f = form();
  ASSERT_EQ(f->optionGroups().size(), 2);
  // The groups are toggled in another order than they are stored: the saved JSON lists sauces
  // first, then sizes, as the form offers them. The id "gone" belongs to no offered group and is
  // dropped at save.
  f->toggleOptionGroup(sizes);
  f->toggleOptionGroup(QStringLiteral("gone"));
  f->toggleOptionGroup(sauces);
  EXPECT_TRUE(f->advancedDot());
  f->setName(QStringLiteral("Panini"));
  f->setSalePrice(QStringLiteral("25"));
  save(*f);
  const QString expected = QStringLiteral("[\"%1\",\"%2\"]").arg(sauces, sizes);
  EXPECT_EQ(productNamed(QStringLiteral("Panini"))->optionGroupIds, expected);
}

// The product is written but the next step fails: saving again updates that product.
TEST_F(ProductFormStateTest, ASaveThatFailsAfterTheProductIsWrittenIsRetriedOnTheSameProduct) {
  // Group links that go to another database fail: the product is not there.
  QTemporaryDir elsewhere;
  auto other = AppDatabase::open({elsewhere.filePath(QStringLiteral("other.sqlite")), {}});
  c.override(optionRepositoryProvider, std::make_shared<OptionRepository>(other, clock));
  auto f = form();
  f->setName(QStringLiteral("Thé"));
  f->setSalePrice(QStringLiteral("15"));
  f->setOpeningStock(QStringLiteral("3"));
  save(*f);
  EXPECT_EQ(saves, 0);
  EXPECT_EQ(f->pageError(), QStringLiteral("Une erreur inattendue est survenue. Réessayez."));
  // The form takes over the id of the product it has written, although the save as a whole failed.
  // Without that, the second attempt would insert a second product.
  EXPECT_TRUE(f->isEdit());
  save(*f);
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM products")), 1);
  // The opening stock of 3 was booked with the first write; a retry that booked it again would
  // leave two documents.
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM stock_documents")), 1);
}

TEST_F(ProductFormStateTest, VariantsAreSavedAndLoadedBack) {
  auto f = form();
  f->setName(QStringLiteral("T-shirt"));
  f->setSalePrice(QStringLiteral("80"));
  f->addGroup();
  const int key = f->data().groups[0].key;
  f->setGroupName(key, QStringLiteral("Taille"));
  f->setChoiceInput(key, QStringLiteral("S, M"));
  f->addChoices(key);
  EXPECT_EQ(f->variantCount(), 2);
  EXPECT_EQ(f->data().groups[0].choiceInput, "");
  awaitTask(f->generateVariantBarcodeFor(QStringLiteral("S")));
  // The code for S is in the draft and not yet in the database, so the generator must be kept from
  // giving the same one to M.
  awaitTask(f->generateVariantBarcodeFor(QStringLiteral("M")));
  const QString s = variantOf(f->data().variants, "S")->barcode;
  const QString m = variantOf(f->data().variants, "M")->barcode;
  EXPECT_EQ(s.size(), 13);
  EXPECT_NE(s, m);
  // M gets its own price, stored as 9500. S has none and is stored with the product's 8000.
  f->setVariantText(QStringLiteral("M"), QStringLiteral("price"), QStringLiteral("95"));
  f->setVariantText(QStringLiteral("S"), QStringLiteral("opening"), QStringLiteral("4"));
  save(*f);
  ASSERT_EQ(saves, 1);
  const QString parent = productNamed(QStringLiteral("T-shirt"))->id;
  EXPECT_EQ(productNamed(QStringLiteral("T-shirt - M"))->salePrice, 9500);
  EXPECT_EQ(productNamed(QStringLiteral("T-shirt - S"))->salePrice, 8000);
  // Only S has an opening quantity, 4, so the sum over all levels is 4000: nothing may be booked
  // for M or for the parent.
  EXPECT_EQ(count(QStringLiteral("SELECT SUM(qty_milli) FROM stock_levels")), 4000);

  // A second form starts from the database alone, so what it shows has made the full round trip.
  auto edit = form(parent);
  ASSERT_EQ(edit->data().groups.size(), 1u);
  EXPECT_EQ(edit->data().groups[0].name, "Taille");
  const VariantDraft* loadedS = variantOf(edit->data().variants, "S");
  ASSERT_TRUE(loadedS);
  EXPECT_TRUE(loadedS->existing);
  EXPECT_EQ(loadedS->barcode, s);
  // S costs the same as its parent, so its field loads empty and goes on following the product's
  // price; M differs and shows "95,00".
  EXPECT_EQ(loadedS->price, "");
  EXPECT_EQ(variantOf(edit->data().variants, "M")->price, "95,00");
  // The variants editor's rows follow.
  EXPECT_EQ(static_cast<RowsModel*>(edit->variants())->count(), 2);
}

TEST_F(ProductFormStateTest, TheTaxControlsFollowTheSettings) {
  TaxSettings::Changes on;
  // The settings are saved before the form is made. The product's rate, 550, is none of the three
  // offered, so it is added as a fourth chip at index 3 and selected; otherwise the form could not
  // show the stored rate.
  on.enabled = true;
  on.rates = std::vector<qint64>{2000, 1000, 0};
  awaitTask(c.get(taxSettingsProvider).save(TaxSettings().copyWith(on)));
  addProduct("sugar", "Sucre", [](ProductsCompanion& p) {
    p.taxRateBp = qint64(550);
    p.salePrice = qint64(1200);
  });
  auto f = form(QStringLiteral("sugar"));
  EXPECT_TRUE(f->taxesEnabled());
  const QVariantList chips = f->rateChips();
  ASSERT_EQ(chips.size(), 4);
  EXPECT_EQ(chips[3].toMap().value("rate").toLongLong(), 550);
  EXPECT_TRUE(chips[3].toMap().value("selected").toBool());
  EXPECT_FALSE(chips[0].toMap().value("selected").toBool());
  EXPECT_FALSE(f->breakdown().isEmpty());
  f->chooseRate(1000);
  EXPECT_TRUE(f->rateChips()[1].toMap().value("selected").toBool());
  // With 1000 chosen, the product no longer uses 550, and the extra chip disappears.
  EXPECT_EQ(f->rateChips().size(), 3);
  // Without a price that can be read there is nothing to split, so the breakdown is empty.
  f->setSalePrice(QStringLiteral("x"));
  EXPECT_TRUE(f->breakdown().isEmpty());
}

TEST_F(ProductFormStateTest, ArchivingMakesTheProductAndItsVariantsInactive) {
  addProduct("tee", "T-shirt");
  addProduct("tee-s", "T-shirt - S", [](ProductsCompanion& p) {
    p.parentId = QStringLiteral("tee");
    p.variantLabel = QStringLiteral("S");
  });
  auto f = form(QStringLiteral("tee"));
  int archived = 0;
  QObject::connect(f.get(), &ProductFormPageState::archived, [&] { ++archived; });
  awaitTask(f->archiveProduct());
  EXPECT_EQ(archived, 1);
  // The database holds just the parent and its variant, so a count of 0 proves that both were made
  // inactive.
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM products WHERE is_active = 1")), 0);
}

TEST_F(ProductFormStateTest, ANewCategoryIsChosenOnceMade) {
  auto f = form();
  awaitTask(f->createCategoryNamed(QStringLiteral("  Boissons ")));
  ASSERT_FALSE(f->categoryIdText().isEmpty());
  // The new id is set on the form when the task ends, while the category list is refreshed through
  // the event loop and has to be waited for.
  ASSERT_TRUE(processEventsUntil([&] { return f->categories().size() == 1; }));
  EXPECT_EQ(f->categories()[0].toMap().value("name").toString(), "Boissons");
  const QString chosen = f->categoryIdText();
  // A name made of blanks counts as empty: no category is made and the earlier choice stays.
  awaitTask(f->createCategoryNamed(QStringLiteral("   ")));
  EXPECT_EQ(f->categoryIdText(), chosen);
}

TEST_F(ProductFormStateTest, MessagesFollowTheLanguage) {
  auto f = form();
  f->setIsPack(true);
  f->setName(QStringLiteral("Coffret"));
  f->setSalePrice(QStringLiteral("5"));
  save(*f);
  // No second save follows: the form keeps which message applies and puts it into words on
  // reading, so a change of language also reaches an error already shown.
  f->setLanguage(QStringLiteral("en"));
  EXPECT_EQ(f->pageError(), QStringLiteral("Add the pack's products."));
  EXPECT_EQ(f->fieldError(QStringLiteral("name"), QString()), QStringLiteral("This field is required"));
}

}  // namespace

namespace {

TEST_F(ProductFormStateTest, TheColourChoiceAndItsTile) {
  auto f = form();
  // No colour: the automatic one, the automatic chip, no swatch and an untinted custom chip.
  EXPECT_FALSE(f->color().isValid());
  EXPECT_EQ(f->swatches().size(), 10);
  for (const QVariant& s : f->swatches()) EXPECT_FALSE(s.toMap().value("selected").toBool());
  EXPECT_FALSE(f->customTinted());
  EXPECT_EQ(f->sampleInitials(), "?");

  // The initials come from the first letters of the first two words, in capitals: "cooking oil 1
  // L" gives "CO". Blanks around the name are ignored, and a name without letters falls back to
  // "?".
  struct Case {
    const char* name;
    const char* initials;
  } names[] = {{"cooking oil 1 L", "CO"}, {"  thé  ", "T"}, {"", "?"}, {"   ", "?"}};
  for (const Case& k : names) {
    f->setName(QString::fromUtf8(k.name));
    EXPECT_EQ(f->sampleInitials(), QString::fromUtf8(k.initials)) << k.name;
  }

  // A swatch's colour selects that swatch alone and leaves the custom chip untinted.
  f->setColor(QVariant(double(0xFF2E7D4F)));
  const QVariantList swatches = f->swatches();
  for (int i = 0; i < swatches.size(); ++i) EXPECT_EQ(swatches[i].toMap().value("selected").toBool(), i == 2);
  EXPECT_FALSE(f->customTinted());
  EXPECT_EQ(f->shownColor(), "#ff2e7d4f");
  // Any other colour tints the custom chip and selects no swatch.
  f->setColor(QVariant(double(0xFF123456)));
  for (const QVariant& s : f->swatches()) EXPECT_FALSE(s.toMap().value("selected").toBool());
  EXPECT_TRUE(f->customTinted());
  EXPECT_EQ(f->shownColor(), "#ff123456");
  f->setName(QStringLiteral("Thé"));
  f->setSalePrice(QStringLiteral("5"));
  save(*f);
  // Stored as a 64-bit integer with the alpha byte included; the value does not fit a signed
  // 32-bit one.
  EXPECT_EQ(productNamed(QStringLiteral("Thé"))->color, qint64(0xFF123456));
  // Automatic again.
  f->setColor(QVariant());
  EXPECT_FALSE(f->customTinted());
}

}  // namespace

namespace {

// What a shop does from the form: a product with variants and a photo, a pack of one of its
// variants, an edit that adds a choice, finding them by code and name, then archiving.
TEST_F(ProductFormStateTest, AShopCreatesEditsFindsAndArchivesProducts) {
  std::shared_ptr<CatalogRepository> catalog = c.read(catalogRepositoryProvider);
  auto byCode = [&](const QString& code) { return awaitTask(catalog->findByBarcode("t1", code)); };
  // Opens a watched list, waits for its first value and collects the names. The watch is a local,
  // so each call ends its own and sees the current state of the database.
  auto named = [&](const QString& query) {
    ProductListFilter filter;
    filter.query = query;
    QStringList names;
    auto watching = catalog->watchProducts("t1", filter);
    EXPECT_TRUE(processEventsUntil([&] { return watching->loaded(); }));
    for (const ProductWithStock& row : *watching->value()) names << row.product.nameFr;
    return names;
  };

  // A T-shirt in two sizes with a photo and an opening stock for S.
  auto shirt = form();
  shirt->setName(QStringLiteral("T-shirt coton"));
  shirt->setSalePrice(QStringLiteral("80"));
  offerPicture();
  awaitTask(shirt->pickPicture());
  shirt->addGroup();
  const int size = shirt->data().groups[0].key;
  shirt->setGroupName(size, QStringLiteral("Taille"));
  shirt->setChoiceInput(size, QStringLiteral("S, M"));
  shirt->addChoices(size);
  shirt->setVariantText(QStringLiteral("S"), QStringLiteral("barcode"), QStringLiteral("2000000000015"));
  shirt->setVariantText(QStringLiteral("S"), QStringLiteral("opening"), QStringLiteral("5"));
  save(*shirt);
  ASSERT_EQ(saves, 1);
  // Filled in on the draft by the save, which lets the test reopen this product without searching
  // for it by name.
  const QString shirtId = *shirt->data().productId;
  ASSERT_EQ(photoFiles().size(), 1);
  EXPECT_EQ(product(shirtId)->imagePath, photoFiles().front());
  const std::optional<Product> small = byCode(QStringLiteral("2000000000015"));
  ASSERT_TRUE(small.has_value());
  EXPECT_EQ(small->parentId, shirtId);
  EXPECT_EQ(small->variantLabel, QStringLiteral("S"));

  // A pack holding two of the small T-shirt.
  auto pack = form();
  pack->setName(QStringLiteral("Lot de deux T-shirts"));
  pack->setSalePrice(QStringLiteral("150"));
  pack->setIsPack(true);
  awaitTask(pack->preparePackPicker());
  pack->choosePackComponent(small->id);
  pack->setPackQty(0, QStringLiteral("2"));
  save(*pack);
  ASSERT_EQ(saves, 2);
  // The component is the variant's own id, not the parent's, with the quantity 2 written as 2000.
  EXPECT_EQ(product(*pack->data().productId)->packItems, QStringLiteral("[{\"p\":\"%1\",\"q\":2000}]").arg(small->id));

  // Editing the T-shirt adds a size; the stored ones stay with their codes.
  auto edit = form(shirtId);
  EXPECT_TRUE(edit->hasPhoto());
  // The key is read from this form's own draft, since the one held in size belongs to the form
  // that created the product.
  const int loaded = edit->data().groups[0].key;
  edit->setChoiceInput(loaded, QStringLiteral("L"));
  edit->addChoices(loaded);
  EXPECT_EQ(edit->variantCount(), 3);
  save(*edit);
  ASSERT_EQ(saves, 3);
  // The same id means that the stored variant was updated in place. Had it been made anew, the
  // pack would point to a product that is gone.
  EXPECT_EQ(byCode(QStringLiteral("2000000000015"))->id, small->id);
  EXPECT_TRUE(productNamed(QStringLiteral("T-shirt coton - L")).has_value());
  // The five are the product, its variants S, M and L, and the pack, whose name contains the text
  // in another case.
  EXPECT_EQ(named(QStringLiteral("t-shirt")).size(), 5);

  // Archived, it is found no more; its picture stays with its history.
  awaitTask(edit->archiveProduct());
  EXPECT_FALSE(byCode(QStringLiteral("2000000000015")).has_value());
  // Archiving reaches the product and its variants but not the pack that contains one of them.
  EXPECT_EQ(named(QStringLiteral("t-shirt")), QStringList{QStringLiteral("Lot de deux T-shirts")});
}

}  // namespace

namespace {

// A picture the camera wrote: shrunk into the form's own folder, the camera's file removed.
TEST_F(ProductFormStateTest, APictureTakenWithTheCameraIsShrunkAndSaved) {
  auto f = form();
  const QString folder = f->captureFolder();
  ASSERT_FALSE(folder.isEmpty());
  const QString taken = folder + QStringLiteral("/camera_1.jpg");
  // Larger than the form keeps: 3000 x 2000 is scaled by 0.3 to 900 x 600, so the longer side
  // becomes 900 and the proportions hold.
  QImage image(3000, 2000, QImage::Format_RGB32);
  image.fill(Qt::darkBlue);
  ASSERT_TRUE(image.save(taken));
  awaitTask(f->takeCapturedPicture(taken));
  EXPECT_FALSE(QFile::exists(taken));
  ASSERT_TRUE(f->hasPhoto());
  const QImage shown(f->photoUrl().toLocalFile());
  EXPECT_EQ(shown.size(), QSize(900, 600));
  f->setName(QStringLiteral("Thé"));
  f->setSalePrice(QStringLiteral("5"));
  save(*f);
  ASSERT_EQ(saves, 1);
  // value(0) gives a null string when the folder is empty, so the check fails instead of reading
  // out of range.
  EXPECT_EQ(productNamed(QStringLiteral("Thé"))->imagePath, photoFiles().value(0));
}

}  // namespace
