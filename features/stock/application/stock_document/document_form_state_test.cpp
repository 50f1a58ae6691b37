/*
 * Drives DocumentFormPageState against a real SQLite database in a temporary directory, with a
 * fixed clock, a signed-in user and a payment callback that only records. The fixture seeds one
 * store with two depots and two products, and page() opens a form and collects its signals into
 * the fixture's lists. A test then scans codes, submits, confirms where the form asks for it, and
 * calls settle() before reading the results. Outcomes are checked both on the page and in the
 * stored documents and stock. Quantities are integers in thousandths and amounts are integers in
 * hundredths.
 */
#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include <stdexcept>

#include "core/db/first_value.h"
#include "core/db/tables/core_tables.h"
#include "core/money/money.h"
#include "core/time/clock.h"
#include "features/stock/application/stock_document/document_form_state.h"
#include "features/stock/data/catalog_repository.h"
#include "features/stock/data/stock_queries.h"
#include "features/stock/data/stock_service.h"
#include "l10n/app_localizations.h"
#include "tests/fakes/fake_clock.h"
#include "tests/support/event_loop.h"

namespace {

// Creation and update time of the seeded rows, about eight days before the time the fake clock
// gives.
const QDateTime kSeeded = QDateTime::fromMSecsSinceEpoch(1'772'000'000'000);

// The tenant and store ids must match the rows the fixture inserts, because documents and stock
// are read back under "t1" and "s1".
AuthUser shopUser() {
  AuthUser user;
  user.id = QStringLiteral("u1");
  user.tenantId = QStringLiteral("t1");
  user.storeId = QStringLiteral("s1");
  return user;
}

// One call of the fake pay callback. The supplier is its id, and the note is expected to be the
// number of the validated document.
struct Payment {
  qint64 amount;
  QString method;
  QString supplier;
  QString note;
};

class DocumentFormStateTest : public ::testing::Test {
 protected:
  // The overrides come before the first read from the container, so the repositories work on this
  // database and clock. The document count is taken last because saving oil with stock already
  // writes a document, which documents() must leave out.
  DocumentFormStateTest() {
    c.override(appDatabaseProvider, db);
    c.override(clockProvider, std::static_pointer_cast<Clock>(clock));
    c.override(authControllerProvider, auth);
    awaitTask(db->transaction<void>([](Tx& tx) {
      tx.insert<TenantsTable>(TenantsCompanion::insert("t1", kSeeded, kSeeded, "Épicerie", "grocery", "Fès"));
      tx.insert<StoresTable>(StoresCompanion::insert("s1", kSeeded, kSeeded, "t1", "Nour", "Fès"));
      DepotsCompanion main = DepotsCompanion::insert("d1", kSeeded, kSeeded, "t1", "s1", "Magasin");
      main.isDefault = true;
      tx.insert<DepotsTable>(main);
      tx.insert<DepotsTable>(DepotsCompanion::insert("d2", kSeeded, kSeeded, "t1", "s1", "Réserve"));
    }));
    auth->setSession(AuthSession{shopUser()});
    oil = product("Huile", "6111", 2500, 3000, 5000);
    tea = product("Thé", "6112", 1000, 1500, 0);
    opening = documentCount();
  }

  // Prices are in hundredths and stock in thousandths: oil costs 25,00, sells at 30,00 and starts
  // with 5 pieces in d1. Tea starts with 0. Returns the id of the saved product.
  QString product(const char* name, const char* barcode, qint64 purchase, qint64 sale, qint64 stockInD1) {
    ProductInput in;
    in.nameFr = QString::fromUtf8(name);
    in.barcode = QString::fromLatin1(barcode);
    in.purchasePrice = purchase;
    in.salePrice = sale;
    in.trackStock = true;
    return awaitTask(c.read(catalogRepositoryProvider)->saveProduct(shopUser(), in, QStringLiteral("d1"), stockInD1));
  }

  FormServices services() {
    FormServices s;
    s.pay = [this](AuthUser, qint64 amount, FormPaymentMethod method, QString supplier,
                   QString note) -> QCoro::Task<void> {
      // Throws before recording, so a refused payment leaves no entry in payments. The flag is
      // read at the time of the call, so a test can set it before or after opening the page.
      if (payFails) throw std::runtime_error("refused");
      payments.push_back({amount, method.id, supplier, note});
      co_return;
    };
    s.paymentMethods = [] {
      // The credit method comes first on purpose: a purchase sheet that simply took the first
      // entry would pay with m-credit, while the tests expect m-cash.
      return std::vector<FormPaymentMethod>{{"m-credit", "Crédit", "credit"}, {"m-cash", "Espèces", "cash"}};
    };
    return s;
  }

  // Opens a form and returns it once it is usable. The language is set to English because the
  // tests compare English messages. Passing an empty type with a document id opens that document,
  // and its type then comes from the stored row.
  std::unique_ptr<DocumentFormPageState> page(const QString& type, const QString& documentId = {},
                                              const QString& productId = {}) {
    auto p = std::make_unique<DocumentFormPageState>(c, services(), type, documentId, productId);
    p->setLanguage(QStringLiteral("en"));
    // The signals are connected before start(), so whatever the page reports while it loads is
    // collected too.
    QObject::connect(p.get(), &DocumentFormPageState::problem, [this](const QString& m) { problems << m; });
    QObject::connect(p.get(), &DocumentFormPageState::leave, [this](const QString& route, const QString& problem) {
      // Both lists grow together, so an index in left and the same index in leftProblems belong to
      // one departure.
      left << route;
      leftProblems << problem;
    });
    QObject::connect(p.get(), &DocumentFormPageState::confirmRequested, [this] { ++confirmations; });
    p->start();
    // Waits for the depots as well as for loaded(), since submitting relies on a chosen depot.
    // EXPECT is used because the ASSERT macros return without a value and can't be used in a
    // function that returns one.
    EXPECT_TRUE(processEventsUntil([&] { return p->loaded() && !p->depots().isEmpty(); }));
    return p;
  }

  // Waits for the submission that was started to end.
  void settle(DocumentFormPageState& p) {
    // Call this only after a submission has started: a page that is not busy passes at once.
    EXPECT_TRUE(processEventsUntil([&] { return !p.busy(); }));
    // The condition never holds, so this just runs the event loop for a short while and lets
    // signals still queued after busy() fell arrive. The false result is expected and ignored.
    processEventsUntil([] { return false; }, 20);
  }

  // The documents written since the products' opening stock.
  int documents() { return documentCount() - opening; }

  int documentCount() {
    return int(awaitTask(firstValue(c.read(stockQueriesProvider)->watchDocuments("s1", std::nullopt))).size());
  }

  // Stock in thousandths, so 1000 is one piece. A product with no row for the depot counts as 0.
  qint64 stockOf(const QString& productId, const QString& depot) {
    ProductListFilter filter;
    filter.depotId = depot;
    const auto rows = awaitTask(firstValue(c.read(catalogRepositoryProvider)->watchProducts("t1", filter)));
    return depotStockMap(rows).value(productId, 0);
  }

  // Returns a copy of the row as it is now. Fetch it again after each change, and check
  // lineCount() first, because at() needs a valid index.
  QVariantMap row(DocumentFormPageState& p, int i) { return p.lines()->rows().at(i); }

  // Declaration order matters: members are destroyed in reverse, so the container goes before the
  // services it was given, and this fixture lets go of the database before the directory is
  // removed. Each test gets a new fixture and with it a new database file.
  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  // 5 March 2026, 11:00 UTC. The expiry date limits are derived from it.
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(1'772'708'400'000);
  std::shared_ptr<AuthController> auth = std::make_shared<AuthController>(0);
  ServiceContainer c;
  QString oil;
  QString tea;
  bool payFails = false;
  std::vector<Payment> payments;
  QStringList problems;
  QStringList left;
  QStringList leftProblems;
  int confirmations = 0;
  int opening = 0;
};

}  // namespace

TEST_F(DocumentFormStateTest, ThreeScansOfOneCodeGiveQuantityThree) {
  auto p = page("exit");
  for (int i = 0; i < 3; ++i) awaitTask(p->runCode(QStringLiteral("6111")));
  ASSERT_EQ(p->lineCount(), 1);
  EXPECT_EQ(row(*p, 0).value("qtyText").toString(), "3");
  // An unknown code is reported through problem and must leave the existing line as it was.
  awaitTask(p->runCode(QStringLiteral("999")));
  EXPECT_EQ(problems, QStringList({"No product with code 999."}));
  EXPECT_EQ(p->lineCount(), 1);
}

TEST_F(DocumentFormStateTest, AddressArgumentsOpenTheForm) {
  // An unknown type in the address falls back to an entry, with the reason an entry starts on.
  auto unknownType = page("bogus");
  EXPECT_EQ(unknownType->typeName(), "entry");
  EXPECT_EQ(unknownType->model().reason, StockReason::purchase);

  // A product id in the address adds that product with quantity 1. An exit carries no price, so
  // both the amount and its label stay empty.
  auto exit = page("exit", {}, oil);
  ASSERT_EQ(exit->lineCount(), 1);
  EXPECT_EQ(row(*exit, 0).value("qtyText").toString(), "1");
  EXPECT_TRUE(row(*exit, 0).value("amountText").toString().isEmpty());
  EXPECT_TRUE(exit->amountLabel().isEmpty());

  // An unknown product id still opens the form, just without a line.
  EXPECT_EQ(page("exit", {}, "nope")->lineCount(), 0);
}

TEST_F(DocumentFormStateTest, DepotsStartOnTheDefaultAndATransferNeedsItsTarget) {
  auto p = page("transfer");
  EXPECT_EQ(p->depotId(), "d1");
  ASSERT_EQ(p->depots().size(), 2);
  awaitTask(p->runCode("6111"));
  // The source depot is already filled with the default, so only the missing target is reported,
  // and the confirmation is not asked for.
  p->submit(true);
  EXPECT_EQ(p->targetDepotError(), "Choose a warehouse.");
  EXPECT_TRUE(p->depotError().isEmpty());
  EXPECT_EQ(confirmations, 0);
  p->setTargetDepotId("d2");
  p->submit(true);
  EXPECT_TRUE(p->targetDepotError().isEmpty());
  EXPECT_EQ(confirmations, 1);
  // submit(true) only asks for confirmation; this call does the booking. One piece moves, so d1
  // goes from 5000 to 4000 and d2 from 0 to 1000.
  p->confirmValidate();
  settle(*p);
  ASSERT_EQ(left.size(), 1);
  EXPECT_EQ(stockOf(oil, "d2"), 1000);
  EXPECT_EQ(stockOf(oil, "d1"), 4000);
}

TEST_F(DocumentFormStateTest, LinesShowTheStockOfTheSourceDepot) {
  auto p = page("delivery");
  awaitTask(p->runCode("6111"));
  awaitTask(p->runCode("6112"));
  // The stock arrives asynchronously after the line is added, so the text has to be waited for.
  // 5000 thousandths show as 5.
  EXPECT_TRUE(processEventsUntil([&] { return row(*p, 0).value("availableText").toString() == "Available: 5"; }));
  EXPECT_EQ(row(*p, 0).value("amountText").toString(), "30,00");
  // Never stocked: 0, and the line of one is short.
  EXPECT_EQ(row(*p, 1).value("availableText").toString(), "Available: 0");
  EXPECT_TRUE(row(*p, 1).value("short").toBool());
  EXPECT_FALSE(row(*p, 0).value("short").toBool());
  // Changing the source depot must reload the stock of the lines already there: d2 holds no oil,
  // so the line of one becomes short.
  p->setDepotId("d2");
  EXPECT_TRUE(processEventsUntil([&] { return row(*p, 0).value("availableText").toString() == "Available: 0"; }));
  EXPECT_TRUE(row(*p, 0).value("short").toBool());

  // An entry shows no stock.
  auto entry = page("entry");
  awaitTask(entry->runCode("6111"));
  EXPECT_TRUE(row(*entry, 0).value("availableText").toString().isEmpty());
  EXPECT_FALSE(row(*entry, 0).value("short").toBool());
}

TEST_F(DocumentFormStateTest, DeliveryChecksTheCustomerAndExitTheReason) {
  auto delivery = page("delivery");
  awaitTask(delivery->runCode("6111"));
  // Spaces alone count as no customer, and the name is required even for a draft, as submit(false)
  // shows.
  delivery->setPartyName("  ");
  delivery->submit(false);
  EXPECT_EQ(delivery->customerError(), "This field is required");
  EXPECT_EQ(documents(), 0);

  auto exit = page("exit");
  awaitTask(exit->runCode("6111"));
  exit->submit(true);
  EXPECT_EQ(exit->error(), "Choose a reason.");
  EXPECT_EQ(confirmations, 0);
  // The reason is needed only for validation, so the same form can still be saved as a draft.
  exit->submit(false);
  settle(*exit);
  EXPECT_EQ(documents(), 1);
  EXPECT_EQ(left.size(), 1);

  auto empty = page("exit");
  empty->submit(true);
  EXPECT_EQ(empty->error(), "Add at least one item.");
}

TEST_F(DocumentFormStateTest, ABadQuantityIsRefusedOnTheLine) {
  auto p = page("exit");
  awaitTask(p->runCode("6111"));
  p->chooseReason("loss");
  // Setters address a line by its key, not by its position in the list.
  const int key = row(*p, 0).value("key").toInt();
  // Decimals are refused for this product; the model tests accept the same text for one sold by
  // the kg.
  p->setLineQty(key, "1,5");
  p->submit(true);
  EXPECT_EQ(row(*p, 0).value("qtyError").toString(), "Invalid quantity");
  EXPECT_EQ(confirmations, 0);
  // The message stays while typing, until the next submission.
  p->setLineQty(key, "2");
  EXPECT_EQ(row(*p, 0).value("qtyError").toString(), "Invalid quantity");
  p->submit(true);
  EXPECT_TRUE(row(*p, 0).value("qtyError").toString().isEmpty());
  EXPECT_EQ(confirmations, 1);
}

TEST_F(DocumentFormStateTest, EditingADraftRewritesIt) {
  StockDocInput in;
  in.type = StockDocType::delivery;
  in.depotId = QStringLiteral("d1");
  in.partyName = QStringLiteral("Karim");
  in.deliveryAddress = QStringLiteral("Rue 5");
  // The price of 32,00 differs from the catalog's 30,00, so the amount checked below can only come
  // from the stored line.
  in.lines.push_back({oil, 2000, std::nullopt, 3200});
  const QString id = awaitTask(c.read(stockServiceProvider)->saveDraft(shopUser(), in));

  auto p = page("", id);
  EXPECT_EQ(p->typeName(), "delivery");
  EXPECT_EQ(p->partyName(), "Karim");
  EXPECT_EQ(p->deliveryAddress(), "Rue 5");
  ASSERT_EQ(p->lineCount(), 1);
  EXPECT_EQ(row(*p, 0).value("qtyText").toString(), "2");
  EXPECT_EQ(row(*p, 0).value("amountText").toString(), "32,00");
  p->setNote("Urgent");
  p->submit(false);
  settle(*p);
  EXPECT_EQ(left, QStringList({"/bon/" + id}));
  // Still one document: saving again rewrote the draft under its id instead of adding a second
  // one.
  EXPECT_EQ(documents(), 1);
}

TEST_F(DocumentFormStateTest, ADraftValidatedElsewhereIsNoLongerADraft) {
  StockDocInput in;
  in.type = StockDocType::entry;
  in.depotId = QStringLiteral("d1");
  in.reason = StockReason::opening;
  in.lines.push_back({oil, 1000, 2500});
  StockService& stock = *c.read(stockServiceProvider);
  const QString id = awaitTask(stock.saveDraft(shopUser(), in));
  auto p = page("", id);
  // Validates the slip behind the open page, which still holds it as a draft. Saving must then
  // fail, show the reason and keep the user on the form with busy() off again.
  awaitTask(stock.validate(shopUser(), id));
  p->submit(false);
  settle(*p);
  EXPECT_EQ(p->error(), "This slip is no longer a draft.");
  EXPECT_TRUE(left.isEmpty());
  EXPECT_FALSE(p->busy());
}

TEST_F(DocumentFormStateTest, APurchasePaidInPartRecordsThePaymentWithTheNumber) {
  auto p = page("entry");
  awaitTask(p->runCode("6111"));
  const int key = row(*p, 0).value("key").toInt();
  p->setLineQty(key, "4");  // 4 × 25,00 = 100,00
  p->linkSupplier(QVariantMap{{"id", "f1"}, {"name", "Atlas"}, {"phone", "0522"}});
  p->submit(true);
  ASSERT_NE(p->purchase(), nullptr);
  // The reference is used only until confirmPurchase(), which ends the sheet's part in the
  // submission.
  PurchaseSheetState& sheet = *p->purchase();
  EXPECT_EQ(sheet.supplierName(), "Atlas");
  ASSERT_EQ(sheet.methods().size(), 1);  // credit methods are not offered
  EXPECT_TRUE(sheet.methods()[0].toMap().value("selected").toBool());
  EXPECT_EQ(sheet.paidText(), "100,00");
  // 40,00 of 100,00 leaves a rest of 60,00, allowed here because a supplier is linked.
  sheet.setPaidText("40");
  EXPECT_TRUE(sheet.showsRest());
  p->confirmPurchase();
  settle(*p);
  ASSERT_EQ(payments.size(), 1u);
  EXPECT_EQ(payments[0].amount, 4000);
  EXPECT_EQ(payments[0].method, "m-cash");
  EXPECT_EQ(payments[0].supplier, "f1");
  ASSERT_EQ(left.size(), 1);
  // The route ends with the document's id, which is the only way the page hands it out here.
  const QString id = left[0].mid(QStringLiteral("/bon/").size());
  const auto doc = awaitTask(firstValue(c.read(stockQueriesProvider)->watchDocument("s1", "t1", id)));
  ASSERT_TRUE(doc.has_value());
  EXPECT_EQ(doc->item.document.status, "validated");
  // The note equals the number of the validated document, so the payment can only be made once
  // validation has returned that number.
  EXPECT_EQ(payments[0].note, doc->item.document.number.value_or(""));
  EXPECT_EQ(doc->item.document.supplierId, QString("f1"));
  EXPECT_EQ(doc->item.document.partyPhone, QString("0522"));
  // 5000 of opening stock plus the 4 pieces bought.
  EXPECT_EQ(stockOf(oil, "d1"), 9000);
}

TEST_F(DocumentFormStateTest, APurchaseOnCreditOrWithoutSupplierRecordsNoPayment) {
  auto credit = page("entry");
  awaitTask(credit->runCode("6111"));
  credit->linkSupplier(QVariantMap{{"id", "f1"}, {"name", "Atlas"}});
  credit->submit(true);
  ASSERT_NE(credit->purchase(), nullptr);
  // On credit nothing is paid now, so the rest equals the total and the pay callback is not called
  // even though a supplier is linked.
  credit->purchase()->chooseCredit();
  EXPECT_EQ(credit->purchase()->restText(), credit->purchase()->totalText());
  credit->confirmPurchase();
  settle(*credit);
  EXPECT_EQ(left.size(), 1);

  // Fully paid without a supplier: validated, nothing paid; a rest without one is refused.
  auto anonymous = page("entry");
  awaitTask(anonymous->runCode("6111"));
  anonymous->submit(true);
  ASSERT_NE(anonymous->purchase(), nullptr);
  // 10,00 of 25,00 leaves 15,00 owed to nobody, so the sheet asks for a supplier and confirming
  // keeps it open. At 25,00 there is no rest and the purchase goes through.
  anonymous->purchase()->setPaidText("10");
  EXPECT_TRUE(anonymous->purchase()->supplierRequired());
  anonymous->confirmPurchase();
  EXPECT_NE(anonymous->purchase(), nullptr);
  anonymous->purchase()->setPaidText("25");
  anonymous->confirmPurchase();
  settle(*anonymous);
  EXPECT_EQ(left.size(), 2);
  EXPECT_TRUE(payments.empty());
}

TEST_F(DocumentFormStateTest, AFailedPaymentIsToldOnTheDocumentsPage) {
  payFails = true;
  auto p = page("entry");
  awaitTask(p->runCode("6111"));
  p->linkSupplier(QVariantMap{{"id", "f1"}, {"name", "Atlas"}});
  p->submit(true);
  p->confirmPurchase();
  settle(*p);
  ASSERT_EQ(left.size(), 1);
  // The payment comes after validation, so its failure can't undo the document. The page still
  // leaves, and the message travels with the leave signal to the next page.
  EXPECT_EQ(leftProblems, QStringList({"Validated; the payment was not recorded."}));
  EXPECT_EQ(documents(), 1);
}

TEST_F(DocumentFormStateTest, ADismissedPurchaseSheetSavesNothing) {
  auto p = page("entry");
  awaitTask(p->runCode("6111"));
  p->submit(true);
  ASSERT_NE(p->purchase(), nullptr);
  p->dismissPurchase();
  EXPECT_EQ(p->purchase(), nullptr);
  // Gives a save started by mistake time to reach the database before the count is read.
  processEventsUntil([] { return false; }, 20);
  EXPECT_EQ(documents(), 0);
}

TEST_F(DocumentFormStateTest, TheSupplierFieldClearsAndTheReasonStaysChosen) {
  auto p = page("entry");
  p->linkSupplier(QVariantMap{{"id", "f1"}, {"name", "Atlas"}, {"phone", "0522"}});
  EXPECT_TRUE(p->hasSupplier());
  EXPECT_EQ(p->partyPhone(), "0522");
  p->clearSupplier();
  EXPECT_FALSE(p->hasSupplier());
  EXPECT_TRUE(p->partyName().isEmpty());
  EXPECT_TRUE(p->partyPhone().isEmpty());
  p->chooseReason("opening");
  // Choosing the selected reason again must not deselect it.
  p->chooseReason("opening");
  EXPECT_EQ(p->model().reason, StockReason::opening);
  EXPECT_EQ(p->reasons().size(), 4);
}

TEST(DepotStockMap, ALaterDuplicateReplacesAnEarlierOne) {
  std::vector<ProductWithStock> rows(3);
  rows[0].product.id = "a";
  rows[0].qtyMilli = 1000;
  rows[1].product.id = "b";
  rows[1].qtyMilli = 2500;
  rows[2].product.id = "a";
  rows[2].qtyMilli = 4000;
  const QHash<QString, qint64> map = depotStockMap(rows);
  EXPECT_EQ(map.size(), 2);
  // The last row wins: 4000, not the sum of 5000.
  EXPECT_EQ(map.value("a"), 4000);
  EXPECT_EQ(map.value("b"), 2500);
}

TEST_F(DocumentFormStateTest, ALotLineTakesItsNumberAndExpiry) {
  ProductInput in;
  in.nameFr = QStringLiteral("Yaourt");
  in.barcode = QStringLiteral("6113");
  in.trackStock = true;
  in.tracksLots = true;
  awaitTask(c.read(catalogRepositoryProvider)->saveProduct(shopUser(), in));
  auto p = page("entry");
  awaitTask(p->runCode("6113"));
  awaitTask(p->runCode("6111"));
  ASSERT_EQ(p->lineCount(), 2);
  EXPECT_TRUE(row(*p, 0).value("lotFields").toBool());
  EXPECT_FALSE(row(*p, 1).value("lotFields").toBool());
  const int key = row(*p, 0).value("key").toInt();
  // Taken from the same fake clock as the page, so the limits hold on whatever day the tests run.
  const QDate today = QDateTime::fromMSecsSinceEpoch(clock->nowMs()).date();
  // With no date set, the picker starts 180 days ahead, which is 1 September 2026 for a clock on 5
  // March. Once a date is chosen, it starts on that one.
  EXPECT_EQ(p->expiryStart(key), today.addDays(180));
  EXPECT_EQ(p->expiryFirst(), QDate(today.year() - 1, 1, 1));
  EXPECT_EQ(p->expiryLast(), QDate(today.year() + 10, 1, 1));
  p->setLineLot(key, "L-42");
  p->setLineExpiry(key, QDate(2027, 3, 5));
  EXPECT_EQ(row(*p, 0).value("expiryText").toString(), "05/03/2027");
  EXPECT_EQ(p->expiryStart(key), QDate(2027, 3, 5));
  const StockDocInput input = p->model().input("d1");
  EXPECT_EQ(input.lines[0].lotNumber, QString("L-42"));
  ASSERT_TRUE(input.lines[0].lotExpiresOn.has_value());
  EXPECT_EQ(input.lines[0].lotExpiresOn->date(), QDate(2027, 3, 5));
  // Oil does not track lots, so its line is handed over without a lot number.
  EXPECT_FALSE(input.lines[1].lotNumber.has_value());
}

// The amount fields of the form and of the purchase sheet end with the shop's currency in the
// interface language.
TEST_F(DocumentFormStateTest, TheAmountFieldsShowTheShopsCurrencyInTheInterfaceLanguage) {
  struct Case {
    const char* language;
    const char* setting;
    QString symbol;
  };
  // An empty setting takes the symbol of the interface language; a set one wins in both languages.
  const Case cases[] = {
      {"fr", "", QStringLiteral("DH")},
      {"ar", "", QStringLiteral("درهم")},
      {"fr", "€", QStringLiteral("€")},
      {"ar", "€", QStringLiteral("€")},
  };
  // The symbol is shared state outside the page, so the earlier value is kept to be put back after
  // the loop.
  const QString before = currentCurrencySymbol();
  for (const Case& k : cases) {
    setCurrentCurrencySymbol(QString::fromUtf8(k.setting));
    auto p = page("entry");
    // page() has already set English and loaded, so the symbol must follow a later change of
    // language.
    p->setLanguage(QString::fromLatin1(k.language));
    EXPECT_EQ(p->symbol(), k.symbol) << k.language << " " << k.setting;
    awaitTask(p->runCode("6111"));
    p->linkSupplier(QVariantMap{{"id", "f1"}, {"name", "Atlas"}});
    p->submit(true);
    ASSERT_NE(p->purchase(), nullptr);
    EXPECT_EQ(p->purchase()->symbol(), k.symbol) << k.language << " " << k.setting;
  }
  setCurrentCurrencySymbol(before);
}
