/*
 * Runs the till page's state, PosPageState, against a real database file in a temporary folder,
 * with a fixed clock, a recording sound player and prompts answered from a script. Codes and
 * products go in through onCode, continuousAnswer and addProduct; what comes out is read from the
 * cart providers, the notice signal, the recorded sounds and the model behind the product grid.
 * Database changes reach the product lists only while events are processed, so tests that change
 * or read them wait with processEventsUntil before they check. The fixture builds its own
 * database, container and state for each test, so nothing carries over from one to the next.
 */
#include "features/pos/application/till/pos_page_state.h"
#include "features/pos/application/ticket/background_print.h"

#include <gtest/gtest.h>

#include <QtCore/QSemaphore>
#include <QtCore/QTemporaryDir>

#include <deque>

#include "core/db/app_database.h"
#include "core/money/money.h"
#include "core/time/clock.h"
#include "features/auth/application/auth_controller.h"
#include "features/employees/application/current_employee.h"
#include "features/pos/application/cart_sound.h"
#include "features/pos/application/display_link.h"
#include "features/pos/application/pos_providers.h"
#include "features/pos/application/till/free_amount_pad_state.h"
#include "features/pos/application/till_stock.h"
#include "features/registers/application/pos_products.h"
#include "features/stock/data/option_repository.h"
#include "l10n/app_localizations.h"
#include "shared/printing/printer_config.h"
#include "shared/printing/tcp_listener_test.h"
#include "tests/fakes/fake_cart_sound_player.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/sales_world.h"
#include "tests/support/event_loop.h"

namespace {

using namespace SalesWorld;

// Prompts that answer from a script and remember what they were asked.
class ScriptedPrompts final : public TillPrompts {
 public:
  QStringList asked;
  // In these three queues an entry without a value means the prompt was closed. An empty queue
  // gives the same result, so a prompt that a test didn't script counts as closed and can't hang.
  std::deque<std::optional<QString>> variants;  // the id of the variant picked, none: closed
  std::deque<std::optional<std::vector<OptionItem>>> options;
  std::deque<std::optional<SaleLineAnswer>> lines;
  // Stays at -1 until askSaleLine has run, so a price of 0 that was really proposed can be told
  // apart from no question.
  qint64 proposedPrice = -1;
  bool lastAskPrice = false;
  bool lastAskQty = false;

  // The scripted id is looked up among the variants offered. An id that isn't in the list ends
  // like a closed picker, so a test passing through here also proves that the variant was offered.
  QCoro::Task<std::optional<Product>> pickVariant(Product parent, std::vector<ProductWithStock> list) override {
    asked << QStringLiteral("variant ") + parent.id;
    std::optional<QString> id = take(variants);
    for (const ProductWithStock& v : list)
      if (id && v.product.id == *id) co_return v.product;
    co_return std::nullopt;
  }
  // Records how many groups arrive, not which ones; that is enough to see that an id without a
  // group was dropped before the prompt.
  QCoro::Task<std::optional<std::vector<OptionItem>>> pickOptions(Product product,
                                                                  std::vector<OptionGroup> groups) override {
    asked << QStringLiteral("options %1 %2").arg(product.id).arg(groups.size());
    co_return take(options);
  }
  // Keeps only the last question's price and flags; the asked list holds the order of all
  // questions.
  QCoro::Task<std::optional<SaleLineAnswer>> askSaleLine(Product product, bool askPrice, bool askQty,
                                                         qint64 unitPrice) override {
    asked << QStringLiteral("line ") + product.id;
    proposedPrice = unitPrice;
    lastAskPrice = askPrice;
    lastAskQty = askQty;
    co_return take(lines);
  }

 private:
  // T is an optional here, so T{} is "closed". The value is moved out before pop_front, which
  // destroys the element.
  template <class T>
  static T take(std::deque<T>& queue) {
    if (queue.empty()) return T{};
    T value = std::move(queue.front());
    queue.pop_front();
    return value;
  }
};

// Stored as the seeded customer's card_code and carried by no product, so a scan of it can only
// lead to the customer.
const QString kCard = QStringLiteral("2900000000017");

// Members are built in the order they are declared and destroyed in reverse: the folder exists
// before the database opens its file in it, and the state goes before the prompts and the
// container it was given.
class PosPageStateTest : public ::testing::Test {
 protected:
  PosPageStateTest() {
    CartSound::usePlayer(std::make_unique<FakeCartSoundPlayer>(sounds));
    // The overrides come before PosPageState is built from the container, so the state works with
    // the test's database, clock and session from the start.
    c.override(appDatabaseProvider, db);
    c.override(clockProvider, std::static_pointer_cast<Clock>(clock));
    c.override(authControllerProvider, auth);
    awaitTask(db->transaction<void>([](Tx& tx) {
      seed(tx);
      addProduct(tx, "cola", 500, [](ProductsCompanion& p) {
        p.nameFr = QStringLiteral("Coca-Cola 33 cl");
        p.barcode = QStringLiteral("6111000000017");
      });
      // Quantities are in thousandths: 10000 is ten units in the depot.
      setLevel(tx, "cola", kDepot, 10000, 2500);
      // The parent asks its price, while the variants below don't carry that flag. Tests use the
      // difference to tell a tap on the parent from a scan of a variant.
      addProduct(tx, "tee", 10000, [](ProductsCompanion& p) {
        p.nameFr = QStringLiteral("T-shirt");
        p.askPrice = true;
      });
      for (const char* id : {"tee-r", "tee-b"}) {
        addProduct(tx, id, 9000, [id](ProductsCompanion& p) {
          p.nameFr = QStringLiteral("T-shirt ") + id;
          p.parentId = QStringLiteral("tee");
          // The label is the last letter of the id, so "tee-r" gives "r".
          p.variantLabel = QString::fromLatin1(id).right(1);
          // Only one variant has a barcode. Wrapping both sides in QLatin1String compares the
          // text; comparing the bare pointers would not.
          if (QLatin1String(id) == QLatin1String("tee-r")) p.barcode = QStringLiteral("2000000000011");
        });
        setLevel(tx, id, kDepot, 5000, 0);
      }
      tx.insert<OptionGroupsTable>(OptionGroupsCompanion::insert("sauces", seededAt(), seededAt(), kTenant, "Sauces"));
      tx.update<OptionGroupsTable>(
          [] {
            OptionGroupsCompanion g;
            g.options = QStringLiteral(R"([{"name":"Harissa","price":200}])");
            return g;
          }(),
          "id = ?", {QStringLiteral("sauces")});
      addProduct(tx, "burger", 3000, [](ProductsCompanion& p) {
        p.nameFr = QStringLiteral("Burger");
        // The id "gone" has no group behind it, so this product also covers a reference to a
        // missing group.
        p.optionGroupIds = QStringLiteral(R"(["sauces","gone"])");
        p.askQty = true;
        // At price level 2 the burger costs 2500 instead of 3000.
        p.priceLevels = QStringLiteral(R"({"2":2500})");
      });
      setLevel(tx, "burger", kDepot, 50000, 0);
      addProduct(tx, "milk", 900, [](ProductsCompanion& p) {
        p.nameFr = QStringLiteral("Lait");
        p.barcode = QStringLiteral("6111000000024");
        // Two weeks before the fake clock's 15 June 2025, so this product has expired in every
        // test.
        p.expiresOn = QDateTime(QDate(2025, 6, 1), QTime(0, 0));
      });
      setLevel(tx, "milk", kDepot, 1000, 0);
      addCustomer(tx, "samira", QStringLiteral("Samira"));
      // The discount is in basis points: 500 is 5 %.
      tx.execute(QStringLiteral("UPDATE customers SET card_code = ?, discount_bp = 500, price_level = 2 WHERE id = ?"),
                 {kCard, QStringLiteral("samira")});
    }));
    auth->setSession(AuthSession{userIn(kStore)});
    state = std::make_unique<PosPageState>(c, prompts);
    // The catalogue arrives through the event loop. Without this wait product() could find nothing
    // and the grid would still be empty.
    EXPECT_TRUE(processEventsUntil([&] { return posProductsNow(c).has_value() && state->hasCatalog(); }));
    // Option groups load apart from the products; a burger added before they are there could skip
    // its options question.
    EXPECT_TRUE(processEventsUntil([&] { return !c.get(optionGroupsProvider).value().empty(); }));
    // Connected last, so that notices sent during the set-up don't count in a test that expects
    // none.
    QObject::connect(state.get(), &PosPageState::notice, [this](const QVariantMap& n) { notices << n; });
  }
  // The player is set through a static call and would outlive the fixture. This body runs before
  // the members are destroyed, so the player is taken away while the sounds list still exists.
  ~PosPageStateTest() override { CartSound::usePlayer(nullptr); }

  // Returns a copy of the product as the till's list holds it now. An unknown id marks the test as
  // failed but doesn't stop it: the caller goes on with an empty product.
  Product product(const QString& id) {
    const std::vector<ProductWithStock> list = posProductsNow(c).value_or(std::vector<ProductWithStock>{});
    for (const ProductWithStock& r : list)
      if (r.product.id == id) return r.product;
    ADD_FAILURE() << id.toStdString();
    return {};
  }
  const std::vector<CartLine>& lines() { return c.get(cartProvider).value(); }
  QString lastNotice() const { return notices.isEmpty() ? QString() : notices.back().value("text").toString(); }
  // Gives -2 when there was no notice at all, so a missing notice isn't read as a tone of 0.
  int lastTone() const { return notices.isEmpty() ? -2 : notices.back().value("tone").toInt(); }

  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  std::shared_ptr<FakeClock> clock =
      std::make_shared<FakeClock>(QDateTime(QDate(2025, 6, 15), QTime(10, 0)).toMSecsSinceEpoch());
  std::shared_ptr<AuthController> auth = std::make_shared<AuthController>(0);
  ServiceContainer c;
  QStringList sounds;
  std::shared_ptr<ScriptedPrompts> prompts = std::make_shared<ScriptedPrompts>();
  std::unique_ptr<PosPageState> state;
  QList<QVariantMap> notices;
};

// The widths 599 and 1000 lie on either side of the switch to the wide layout; the exact limit
// isn't fixed here. firstTab is an index into tabs(), so 1 means the products tab.
TEST_F(PosPageStateTest, LayoutAndTabsFollowTheWidthAndTheLanguage) {
  state->setWidth(599);
  EXPECT_FALSE(state->wide());
  state->setWidth(1000);
  EXPECT_TRUE(state->wide());
  EXPECT_DOUBLE_EQ(state->panelWidth(), 360);
  state->setRightToLeft(true);
  EXPECT_EQ(state->tabs(), (QStringList{"buttons", "products", "free"}));
  EXPECT_EQ(state->firstTab(), 1);
}

TEST_F(PosPageStateTest, TheTillKeepsTheCustomerDisplayLinkWhileShown) {
  // isBuilt is asked first, so that the get below can't be what built the link.
  EXPECT_TRUE(c.isBuilt(displayLinkProvider));
  EXPECT_FALSE(c.get(displayLinkProvider).active());  // off until turned on in the display settings
}

// A sale's receipt printed in the background fails after the till took the next sale: the till
// says so.
TEST_F(PosPageStateTest, AFailedBackgroundReceiptIsToldOnTheTill) {
  QVariantList told;
  QObject::connect(state.get(), &PosPageState::notice, [&](const QVariantMap& n) { told << n; });
  // The signal is raised by hand and nothing is printed. The notice must come during the emit
  // itself, as no events are processed before the check.
  emit c.get(backgroundPrintsProvider).printFailed();
  ASSERT_EQ(told.size(), 1);
  EXPECT_EQ(told[0].toMap().value(QStringLiteral("tone")).toInt(), int(TillTone::problem));
  EXPECT_FALSE(told[0].toMap().value(QStringLiteral("text")).toString().isEmpty());
}

TEST_F(PosPageStateTest, TheGridShowsTopLevelProductsAndFollowsTheSearch) {
  QStringList names;
  for (const ProductWithStock& r : state->shown().rows()) names << r.product.id;
  // The two variants have no tile of their own; they are reached through "tee".
  EXPECT_EQ(names, (QStringList{"burger", "cola", "milk", "tee"}));
  // This barcode belongs to the variant tee-r, yet the search shows its parent's tile.
  state->setSearch(QStringLiteral("2000000000011"));
  ASSERT_EQ(state->shown().count(), 1);
  EXPECT_EQ(state->shown().rows()[0].product.id, "tee");
  state->setSearch(QStringLiteral("nothing like it"));
  EXPECT_EQ(state->shown().count(), 0);
  EXPECT_TRUE(state->hasCatalog());  // the empty state tells a search without result
}

// A keystroke gives the shown rows new contents and takes or adds rows at the end only: the
// grid keeps its tiles instead of making them all again.
TEST_F(PosPageStateTest, ASearchReplacesTheShownRowsInPlace) {
  TillProductsModel* model = state->products();
  // The trailing underscore is needed because Qt defines "signals" as a macro.
  QStringList signals_;
  QObject::connect(model, &QAbstractItemModel::modelReset, [&] { signals_ << "reset"; });
  QObject::connect(model, &QAbstractItemModel::rowsRemoved, [&](const QModelIndex&, int first, int last) {
    signals_ << QStringLiteral("removed %1-%2").arg(first).arg(last);
  });
  QObject::connect(model, &QAbstractItemModel::rowsInserted, [&](const QModelIndex&, int first, int last) {
    signals_ << QStringLiteral("inserted %1-%2").arg(first).arg(last);
  });
  QObject::connect(model, &QAbstractItemModel::dataChanged, [&](const QModelIndex& from, const QModelIndex& to) {
    signals_ << QStringLiteral("changed %1-%2").arg(from.row()).arg(to.row());
  });
  int counts = 0;
  QObject::connect(model, &TillProductsModel::countChanged, [&] { ++counts; });
  auto ids = [&] {
    QStringList shown;
    for (int row = 0; row < model->rowCount(); ++row)
      shown << model->data(model->index(row), TillProductsModel::productId).toString();
    return shown;
  };
  state->setSearch(QStringLiteral("t-shirt"));
  EXPECT_EQ(ids(), QStringList{"tee"});
  EXPECT_EQ(model->data(model->index(0), TillProductsModel::price).toString(), MoneyFormatter("fr").format(10000));
  // From four rows to one: the last three go first, then row 0 changes from burger to tee. A reset
  // would appear in this list and fail the test.
  EXPECT_EQ(signals_, (QStringList{"removed 1-3", "changed 0-0"}));
  signals_.clear();
  state->setSearch(QString());
  EXPECT_EQ(ids(), (QStringList{"burger", "cola", "milk", "tee"}));
  EXPECT_EQ(model->data(model->index(3), TillProductsModel::price).toString(), MoneyFormatter("fr").format(10000));
  // The way back runs the other way round: the row that stays is changed first, then three are
  // added after it.
  EXPECT_EQ(signals_, (QStringList{"changed 0-0", "inserted 1-3"}));
  signals_.clear();
  state->setSearch(QStringLiteral("nothing like it"));
  EXPECT_EQ(signals_, QStringList{"removed 0-3"});
  // One signal for each search, as the count went from 4 to 1, to 4 and to 0.
  EXPECT_EQ(counts, 3);
  EXPECT_EQ(model->count(), 0);
}

TEST_F(PosPageStateTest, AProductCodeGoesStraightToTheCartWithTheClick) {
  awaitTask(state->onCode(QStringLiteral("6111000000017")));
  ASSERT_EQ(lines().size(), 1u);
  EXPECT_EQ(lines()[0].productId, "cola");
  EXPECT_EQ(lines()[0].qtyMilli, 1000);
  EXPECT_TRUE(prompts->asked.isEmpty());
  EXPECT_TRUE(notices.isEmpty());
  EXPECT_TRUE(sounds.contains("play sounds/click.wav 0.45"));
  // The grid's badge follows.
  ASSERT_TRUE(processEventsUntil([&] { return state->shown().inCartAt(1) == 1000; }));
}

TEST_F(PosPageStateTest, AVariantsCodeAsksOnlyWhatTheVariantItselfAsks) {
  // tee-r's parent asks its price, but a variant scanned directly is its own tapped product.
  awaitTask(state->onCode(QStringLiteral("2000000000011")));
  EXPECT_TRUE(prompts->asked.isEmpty());
  ASSERT_EQ(lines().size(), 1u);
  EXPECT_EQ(lines()[0].productId, "tee-r");
}

TEST_F(PosPageStateTest, ALoyaltyCardPutsTheCustomerOnTheTicket) {
  // The ticket starts with a typed discount of 300, to show that the card replaces both the value
  // and its kind: 500 basis points, marked as a percentage.
  CartExtras typed;
  typed.discountValue = 300;
  c.get(cartExtrasProvider).set(typed);
  awaitTask(state->onCode(kCard));
  const CartExtras& extras = c.get(cartExtrasProvider).value();
  EXPECT_EQ(extras.customerId, "samira");
  EXPECT_EQ(extras.customerPhone, "");
  EXPECT_EQ(extras.priceLevel, 2);
  EXPECT_EQ(extras.discountValue, 500);
  EXPECT_TRUE(extras.discountIsPercent);
  EXPECT_EQ(lastNotice(), "Client : Samira");
  EXPECT_EQ(lastTone(), int(TillTone::done));
  EXPECT_TRUE(lines().empty());
}

// A file without the unique index can hold two products with one code: a scan adds neither and
// says why, by keys and by the continuous scanner alike.
TEST_F(PosPageStateTest, ACodeCarriedByTwoProductsIsToldNotAdded) {
  awaitTask(db->transaction<void>([](Tx& tx) {
    // The index must go first, or inserting the second product with the same barcode would fail.
    tx.execute(QStringLiteral("DROP INDEX idx_products_barcode"));
    addProduct(tx, "cola2", 600, [](ProductsCompanion& p) { p.barcode = QStringLiteral("6111000000017"); });
  }));
  const QString told = lookupAppLocalizations(QLocale("fr"))->errorDuplicateBarcode();
  sounds.clear();
  awaitTask(state->onCode(QStringLiteral("6111000000017")));
  EXPECT_EQ(lastNotice(), told);
  EXPECT_EQ(lastTone(), int(TillTone::problem));
  EXPECT_TRUE(sounds.contains("play sounds/error.wav 0.6"));
  // The continuous scanner gets the same text as its return value, where onCode sends it as a
  // notice.
  EXPECT_EQ(awaitTask(state->continuousAnswer(QStringLiteral("6111000000017"))), told);
  EXPECT_TRUE(lines().empty());
}

TEST_F(PosPageStateTest, AnUnknownCodeSoundsTheErrorAndSaysSo) {
  // Two codes that nothing carries, one as long as the seeded barcodes and one short, must end in
  // the same notice and sound.
  for (const QString& code : {QStringLiteral("2999999999999"), QStringLiteral("12345")}) {
    sounds.clear();
    awaitTask(state->onCode(code));
    EXPECT_EQ(lastNotice(), QStringLiteral("Aucun produit avec le code ") + code + ".");
    EXPECT_EQ(lastTone(), int(TillTone::problem));
    EXPECT_TRUE(sounds.contains("play sounds/error.wav 0.6")) << code.toStdString();
  }
  EXPECT_TRUE(lines().empty());
}

TEST_F(PosPageStateTest, NothingIsAddedWithoutASignedInUserOrOnceThePageIsGone) {
  state->setOnScreen(false);
  awaitTask(state->onCode(QStringLiteral("6111000000017")));
  EXPECT_TRUE(lines().empty());
  // The page is put back on screen so that the second scan is stopped by the empty session alone.
  state->setOnScreen(true);
  auth->setSession(AuthSession{});
  awaitTask(state->onCode(QStringLiteral("6111000000017")));
  EXPECT_TRUE(lines().empty());
  EXPECT_TRUE(notices.isEmpty());
}

TEST_F(PosPageStateTest, AParentGoesThroughTheVariantPickerAndTheParentsPriceQuestion) {
  // The line question comes up for tee-b although only its parent asks for a price. The price
  // proposed is the variant's own 9000, not the parent's 10000, and the typed 7500 then replaces
  // it.
  prompts->variants = {QStringLiteral("tee-b")};
  prompts->lines = {SaleLineAnswer{7500, 1000}};
  awaitTask(state->addProduct(product("tee")));
  EXPECT_EQ(prompts->asked, (QStringList{"variant tee", "line tee-b"}));
  EXPECT_TRUE(prompts->lastAskPrice);
  EXPECT_FALSE(prompts->lastAskQty);
  EXPECT_EQ(prompts->proposedPrice, 9000);
  ASSERT_EQ(lines().size(), 1u);
  EXPECT_EQ(lines()[0].productId, "tee-b");
  EXPECT_EQ(lines()[0].unitPrice, 7500);
  EXPECT_EQ(lines()[0].priceLevel, 0);  // priced by hand
  // The parent's tile sums its variants.
  ASSERT_TRUE(processEventsUntil([&] { return state->shown().inCartAt(3) == 1000; }));
}

TEST_F(PosPageStateTest, OptionsAndQuantityReachTheLineAndTheProposedPriceUsesTheLevel) {
  CartExtras level2;
  level2.priceLevel = 2;
  c.get(cartExtrasProvider).set(level2);
  prompts->options = {std::vector<OptionItem>{{"Harissa", 200}}};
  // No price in the answer keeps the proposed one: 2500 at level 2 plus 200 for the option makes
  // 2700. The quantity of 2000 is two units.
  prompts->lines = {SaleLineAnswer{std::nullopt, 2000}};
  awaitTask(state->addProduct(product("burger")));
  EXPECT_EQ(prompts->asked, (QStringList{"options burger 1", "line burger"}));  // the missing group is skipped
  EXPECT_EQ(prompts->proposedPrice, 2700);
  ASSERT_EQ(lines().size(), 1u);
  EXPECT_EQ(lines()[0].qtyMilli, 2000);
  EXPECT_EQ(lines()[0].unitPrice, 2700);
  EXPECT_EQ(lines()[0].name, "Burger (Harissa)");
}

TEST_F(PosPageStateTest, ClosingAnyPromptAddsNothing) {
  const struct {
    const char* product;
    std::function<void(ScriptedPrompts&)> script;
  } cases[] = {
      {"tee", [](ScriptedPrompts& p) { p.variants = {std::nullopt}; }},
      {"tee", [](ScriptedPrompts& p) { p.variants = {QStringLiteral("tee-r")}; }},  // then the price is closed
      {"burger", [](ScriptedPrompts& p) { p.options = {std::nullopt}; }},
      {"burger", [](ScriptedPrompts& p) { p.options = {std::vector<OptionItem>{}}; }},
  };
  // Inside the loop c is the case and hides the fixture's container. The prompts are reset in
  // place because the state shares that same object.
  for (const auto& c : cases) {
    *prompts = ScriptedPrompts{};
    c.script(*prompts);
    awaitTask(state->addProduct(product(c.product)));
    EXPECT_TRUE(lines().empty()) << c.product;
  }
  EXPECT_TRUE(notices.isEmpty());
}

TEST_F(PosPageStateTest, AnExpiredProductIsAddedWithItsWarning) {
  awaitTask(state->onCode(QStringLiteral("6111000000024")));
  ASSERT_EQ(lines().size(), 1u);
  EXPECT_EQ(lastNotice(), "Lait est expiré");
  // The warning doesn't block the sale: the tone stays neutral and the danger flag carries the
  // alert.
  EXPECT_EQ(lastTone(), int(TillTone::none));
  EXPECT_TRUE(notices.back().value("danger").toBool());
}

TEST_F(PosPageStateTest, AShortStockAddsNothingAndTellsWhatIsLeft) {
  awaitTask(db->writeSetting(QStringLiteral("pos.allowNegativeStock"), QStringLiteral("0")));
  // The setting was written straight to the database, so the provider has to load it again to see
  // it.
  awaitTask(c.get(allowNegativeStockProvider).load());
  ASSERT_FALSE(c.get(allowNegativeStockProvider).value());
  // Takes the stock below zero, to -2 units; the notice must still say that 0 is left, not -2.
  awaitTask(db->transaction<void>([](Tx& tx) { setLevel(tx, "milk", kDepot, -2000, 0); }));
  ASSERT_TRUE(processEventsUntil([&] {
    const std::vector<ProductWithStock> list = posProductsNow(c).value_or(std::vector<ProductWithStock>{});
    for (const ProductWithStock& r : list)
      if (r.product.id == "milk") return r.qtyMilli == -2000;
    return false;
  }));
  // The till's stock comes from a provider of its own, which may be updated later than the product
  // list. Both must show the new level before the product is added. latest() can be null, so it is
  // checked first.
  ASSERT_TRUE(processEventsUntil([&] {
    const std::vector<ProductWithStock>* stock = c.get(tillStockProvider).latest();
    return stock && std::any_of(stock->begin(), stock->end(), [](const ProductWithStock& r) {
             return r.product.id == "milk" && r.qtyMilli == -2000;
           });
  }));
  awaitTask(state->addProduct(product("milk")));
  EXPECT_TRUE(lines().empty());
  EXPECT_EQ(lastNotice(), "Stock insuffisant : il reste 0");
}

TEST_F(PosPageStateTest, ContinuousScanningAsksNothingAndAnswersEachCode) {
  const struct {
    QString code;
    QString answer;
  } cases[] = {
      {"6111000000017", "Coca-Cola 33 cl ajouté"},
      {"0000", "Aucun produit avec le code 0000."},
      {kCard, "Client : Samira"},
  };
  for (const auto& k : cases) EXPECT_EQ(awaitTask(state->continuousAnswer(k.code)), k.answer);
  // A product with options goes in without them.
  awaitTask(db->transaction<void>([](Tx& tx) {
    // With ask_qty off, the options are the only question the burger has left.
    tx.execute(QStringLiteral("UPDATE products SET barcode = '77', ask_qty = 0 WHERE id = 'burger'"), {});
  }));
  EXPECT_EQ(awaitTask(state->continuousAnswer(QStringLiteral("77"))), "Burger ajouté");
  awaitTask(db->transaction<void>(
      [](Tx& tx) { tx.execute(QStringLiteral("UPDATE products SET barcode = '88' WHERE id = 'tee'"), {}); }));
  // Waits for the loaded product to carry the new barcode before it is scanned.
  ASSERT_TRUE(processEventsUntil([&] { return product("tee").barcode == "88"; }));
  // A parent can't be sold without choosing a variant, and this mode asks nothing, so the answer
  // sends the user to the till.
  EXPECT_EQ(awaitTask(state->continuousAnswer(QStringLiteral("88"))), "T-shirt : choisissez la variante à la caisse");
  EXPECT_TRUE(prompts->asked.isEmpty());
  ASSERT_EQ(lines().size(), 2u);
  // The plain name, without an option in brackets, shows that none was added.
  EXPECT_TRUE(lines()[1].name == "Burger");
}

// The till may go while a scanned code is being looked up: the answer that arrives then
// touches nothing of it and adds nothing.
TEST_F(PosPageStateTest, AContinuousAnswerArrivingAfterTheTillWentDoesNothing) {
  // An unknown code, a card and a product would each end differently if the till were still there,
  // so each one is tried.
  for (const QString& code : {QStringLiteral("0000"), kCard, QStringLiteral("6111000000017")}) {
    // The database's worker is held, so the lookup is surely still due when the till goes.
    auto gate = std::make_shared<QSemaphore>();
    // The job blocks the worker until the gate opens. It holds its own share of the semaphore,
    // which therefore lives as long as the job needs it.
    auto held = db->run<void>([gate](Db&) { gate->acquire(); });
    auto pending = state->continuousAnswer(code);
    // The state must go before the gate is released; the other way round, the lookup could finish
    // while the till still exists and the test would prove nothing.
    state.reset();
    gate->release();
    awaitTask(std::move(held));
    EXPECT_EQ(awaitTask(std::move(pending)), QString()) << code.toStdString();
    EXPECT_TRUE(lines().empty()) << code.toStdString();
    EXPECT_FALSE(c.get(cartExtrasProvider).value().hasCustomer()) << code.toStdString();
    // The next code needs a live state to start from.
    state = std::make_unique<PosPageState>(c, prompts);
  }
}

TEST_F(PosPageStateTest, FullScreenExitFollowsThePermissions) {
  EXPECT_TRUE(state->exitShowsHome());  // nobody identified
  Employee cashier;
  cashier.id = QStringLiteral("e1");
  cashier.tenantId = kTenant;
  cashier.name = QStringLiteral("Yassine");
  cashier.role = QStringLiteral("cashier");
  // Stock is the only permission given, so both the home page and the settings must be refused.
  cashier.permissions = encodePermissions(PermissionSet{Permission::stock});
  c.get(currentEmployeeProvider).set(cashier);
  EXPECT_FALSE(state->exitShowsHome());
  EXPECT_FALSE(state->canSettings());
  QStringList locations;
  for (const QVariant& page : state->exitPages()) locations << page.toMap().value("location").toString();
  EXPECT_EQ(locations, (QStringList{"/sales", "/customers", "/stock", "/more"}));
}

TEST_F(PosPageStateTest, TheButtonsTabFollowsTheTicket) {
  // Reads the entries anew at each call, since they change with the settings and the ticket.
  auto keys = [&] {
    QStringList k;
    for (const QVariant& e : state->saleEntries()) k << e.toMap().value("key").toString();
    return k;
  };
  EXPECT_EQ(keys(), (QStringList{"customer", "discount", "seller", "comment", "freeProduct", "quote"}));
  awaitTask(c.get(parkTicketsEnabledProvider).toggle());
  EXPECT_EQ(keys(),
            (QStringList{"customer", "discount", "seller", "comment", "park", "parked", "freeProduct", "quote"}));
  // Entry 5 is "parked" in the longer list, and no ticket has been parked yet.
  EXPECT_EQ(state->saleEntries()[5].toMap().value("value"), "0");

  c.get(cartProvider).addFree(QStringLiteral("Article libre"), 5000);
  CartExtras extras;
  extras.discountValue = 1000;
  // 1000 basis points are 10 %, so the 5000 line gives the 500 expected below.
  extras.discountIsPercent = true;
  c.get(cartExtrasProvider).set(extras);
  const QVariantMap discount = state->saleEntries()[1].toMap();
  EXPECT_TRUE(discount.value("active").toBool());
  EXPECT_EQ(discount.value("value"), QStringLiteral("-") + MoneyFormatter("fr").format(500));
  EXPECT_TRUE(state->canClear());
  state->clearCart();
  EXPECT_TRUE(lines().empty());
  EXPECT_FALSE(state->canClear());
}

TEST_F(PosPageStateTest, FreeAmountsFromTheKeypadAndTheSheet) {
  // The pad shares the cart through the container but sends notices through its own signal, so
  // they are collected apart from the fixture's.
  FreeAmountPadState pad(c);
  QList<QVariantMap> told;
  QObject::connect(&pad, &FreeAmountPadState::notice, [&](const QVariantMap& n) { told << n; });
  pad.add();
  EXPECT_TRUE(lines().empty());  // nothing at 0
  for (const char* key : {"1", "2", "5"}) pad.key(key);
  EXPECT_EQ(pad.amount(), 125);
  pad.add();
  // Adding sets the amount back to 0, so this key gives 9 and not 1259.
  pad.key("9");
  pad.add();
  ASSERT_EQ(lines().size(), 2u);
  EXPECT_EQ(lines()[0].name, "Article libre");
  EXPECT_EQ(lines()[0].unitPrice, 125);
  EXPECT_EQ(lines()[1].unitPrice, 9);
  EXPECT_EQ(pad.amount(), 0);
  ASSERT_EQ(told.size(), 2);
  EXPECT_EQ(told[0].value("text"), "Ajouté au ticket");
  EXPECT_EQ(told[0].value("durationMs"), 1000);

  // Refused are zero, an empty text, more than one comma and three decimals.
  for (const char* refused : {"0", "", "1,2,3", "12,505"}) EXPECT_FALSE(state->addFreeProduct(refused, "x", ""));
  // The sheet reads main units with a decimal comma, so "12,5" becomes 1250, whereas the pad's
  // digits are hundredths already. The name is trimmed, and an empty one falls back to the default
  // name.
  EXPECT_TRUE(state->addFreeProduct("12,5", "  Gravure ", ""));
  EXPECT_TRUE(state->addFreeProduct("3", "", "photo.jpg"));
  ASSERT_EQ(lines().size(), 4u);
  EXPECT_EQ(lines()[2].name, "Gravure");
  EXPECT_EQ(lines()[2].unitPrice, 1250);
  EXPECT_EQ(lines()[3].name, "Article libre");
  EXPECT_EQ(lines()[3].imagePath, "photo.jpg");
}

TEST_F(PosPageStateTest, TheDrawerNeedsAReceiptPrinterThatPulses) {
  PrinterConfig label;
  label.kind = PrinterKind::network;
  label.address = QStringLiteral("127.0.0.1:9");
  // The label language is what sets this printer apart from the receipt printer further down, and
  // the drawer is refused with a lasting notice that leads to the printer settings.
  label.language = PrinterLanguage::tspl;
  awaitTask(c.get(printerConfigProvider).save(label));
  awaitTask(state->drawer());
  EXPECT_EQ(lastNotice(), lookupAppLocalizations(QLocale("fr"))->drawerNeedsPrinter());
  EXPECT_EQ(notices.back().value("actionLocation"), "/settings/printer");
  EXPECT_TRUE(notices.back().value("persist").toBool());

  TcpJobListener printer;
  // The listener must be running before the configuration is made, because the address uses its
  // port.
  ASSERT_TRUE(printer.listen());
  PrinterConfig receipt;
  receipt.kind = PrinterKind::network;
  receipt.address = QStringLiteral("127.0.0.1:%1").arg(printer.port());
  receipt.language = PrinterLanguage::escpos;
  awaitTask(c.get(printerConfigProvider).save(receipt));
  awaitTask(state->drawer());
  EXPECT_EQ(lastNotice(), lookupAppLocalizations(QLocale("fr"))->drawerOpened());
  // The job is received through the event loop, so it may come in after drawer() has finished.
  ASSERT_TRUE(processEventsUntil([&] { return printer.jobs.size() == 1; }));
  EXPECT_TRUE(printer.jobs[0].contains("\x1b\x70")) << printer.jobs[0].toHex().toStdString();
  const auto rows = awaitTask(db->run<std::vector<AuditLog>>(
      [](Db& d) { return d.selectAll<AuditLogsTable>(QStringLiteral("WHERE action = 'drawer.open'"), {}); }));
  // The drawer was asked for twice but only the opening that worked left an audit row. The
  // employee is null because nobody was identified at the till.
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].details, R"({"employee":null})");
  EXPECT_EQ(rows[0].tenantId, kTenant);
}

}  // namespace
