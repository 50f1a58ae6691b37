/*
 * Drives the customers page, the editor, the collect sheet, the account detail and the debt
 * adjustment sheet, and checks the rows, texts and signals they give. The fixture opens a database
 * in a temporary directory, seeds it, puts its own database, clock, sign-in and launcher into the
 * container and signs a user in; a test then adds its customers and attaches a state to that
 * container. Answers arrive through the event loop, so tests pump it until a condition holds. A
 * condition that stays false makes a plain wait, used where nothing is expected to happen.
 */
#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include "core/time/clock.h"
#include "features/auth/application/url_launcher.h"
#include "features/pos/application/customers/customer_detail_state.h"
#include "features/pos/application/customers/customers_page_state.h"
#include "features/pos/data/customer_repository.h"
#include "l10n/app_localizations.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/sales_world.h"
#include "tests/support/event_loop.h"

using namespace SalesWorld;

namespace {

// Takes the place of the desktop's opener: it keeps each address in order and reports success, so
// no browser opens.
class RecordingLauncher final : public UrlLauncher {
 public:
  bool open(const QUrl& url) override {
    // The fully encoded form keeps escapes such as %20 as they are; the default form of toString
    // would decode some of them and the reminder test could not compare them.
    opened << url.toString(QUrl::FullyEncoded);
    return true;
  }
  QStringList opened;
};

class CustomerStatesTest : public ::testing::Test {
 protected:
  // The members declared below are already built when this body runs, so the database is open and
  // can be seeded before the container learns of it.
  CustomerStatesTest() {
    awaitTask(db->transaction<void>([](Tx& tx) {
      seed(tx);
      const QDateTime t = seededAt();
      int order = 0;
      // Credit gets sort order 1, between cash (0) and card (2), so a sheet that leaves credit out
      // must close a gap in the middle and not just drop the last row.
      for (const auto& [id, name, kind] : {std::tuple{"m1", "Espèces", "cash"}, std::tuple{"m2", "Crédit", "credit"},
                                           std::tuple{"m3", "Carte", "card"}}) {
        PaymentMethodsCompanion row = PaymentMethodsCompanion::insert(QString::fromUtf8(id), t, t, kTenant,
                                                                      QString::fromUtf8(name), QString::fromUtf8(kind));
        row.sortOrder = order++;
        tx.insert<PaymentMethodsTable>(row);
      }
    }));
    c.override(appDatabaseProvider, db);
    c.override(clockProvider, std::static_pointer_cast<Clock>(clock));
    c.override(authControllerProvider, auth);
    c.override(chatLauncherProvider, std::static_pointer_cast<UrlLauncher>(launcher));
    auth->setSession(AuthSession{userIn(kStore)});
  }

  // Ids are padded to four digits, so c0002 sorts before c0010 as text; the names are not padded.
  // Everything goes in as one transaction.
  void addCustomers(int n, qint64 openingDebt = 0) {
    awaitTask(db->transaction<void>([n, openingDebt](Tx& tx) {
      for (int i = 0; i < n; ++i)
        addCustomer(tx, QStringLiteral("c%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("Client %1").arg(i),
                    openingDebt);
    }));
  }

  // Declared before the database because its path is needed to open it. Members are destroyed in
  // reverse order, so the fixture lets go of the container and the database before the directory
  // is removed.
  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  std::shared_ptr<FakeClock> clock =
      std::make_shared<FakeClock>(QDateTime(QDate(2025, 6, 1), QTime(10, 0)).toMSecsSinceEpoch());
  std::shared_ptr<AuthController> auth = std::make_shared<AuthController>(0);
  std::shared_ptr<RecordingLauncher> launcher = std::make_shared<RecordingLauncher>();
  ServiceContainer c;
};

TEST_F(CustomerStatesTest, TheListGrowsBy200NearItsEndAndEveryChangeStartsAgain) {
  addCustomers(200);
  CustomersPageState page;
  page.attach(c);
  ASSERT_TRUE(processEventsUntil([&] { return page.count() == 200; }));
  // Far from the end, and sideways: nothing.
  page.onScroll(true, 5000, 1000);
  page.onScroll(false, 5000, 4900);
  EXPECT_EQ(page.limit(), 200);
  // Exactly 200 customers: the limit still grows once, then stops.
  EXPECT_FALSE(page.onScroll(true, 5000, 4500));
  // Position 4500 of 5000 is near enough to the end to widen the window by one step of 200, even
  // though the call itself returns false.
  EXPECT_EQ(page.limit(), 400);
  ASSERT_TRUE(processEventsUntil([&] { return !page.rows().isEmpty(); }));
  // The condition above can already hold with the old rows, so this extra wait lets the wider
  // query answer. It finds 200 rows under a limit of 400, which tells the page there is no more to
  // load.
  processEventsUntil([] { return false; }, 50);
  page.onScroll(true, 5000, 5000);
  EXPECT_EQ(page.limit(), 400);
  for (const auto& change : std::vector<std::function<void()>>{[&] { page.setQuery(QStringLiteral("Client 1")); },
                                                               [&] { page.setFilter(QStringLiteral("all")); },
                                                               [&] { page.setByDebt(true); }}) {
    page.onScroll(true, 5000, 4999);
    change();
    // Read straight after the change with no events pumped between: the limit must fall back at
    // once, not when the new query answers.
    EXPECT_EQ(page.limit(), 200);
  }
}

// A list that grows, or whose debts change, keeps the rows on screen (a reset would take the
// view back to its top); the total shown stays while a wider window or a new search loads.
TEST_F(CustomerStatesTest, APageAddedKeepsTheRowsShownAndTheTotal) {
  // Each customer owes 1000 centimes, so there is a total to show, and 250 of them fill one window
  // of 200 and part of a second.
  addCustomers(250, 1000);
  CustomersPageState page;
  page.attach(c);
  ASSERT_TRUE(processEventsUntil([&] { return page.count() == 200 && page.totalVisible(); }));
  RowsModel* rows = page.rowsModel();
  int resets = 0;
  std::vector<std::pair<int, int>> inserted;
  QObject::connect(rows, &QAbstractItemModel::modelReset, [&] { ++resets; });
  QObject::connect(rows, &QAbstractItemModel::rowsInserted,
                   [&](const QModelIndex&, int first, int last) { inserted.emplace_back(first, last); });
  page.onScroll(true, 5000, 4500);
  EXPECT_TRUE(page.totalVisible());
  ASSERT_TRUE(processEventsUntil([&] { return page.count() == 250; }));
  EXPECT_EQ(resets, 0);
  // One insertion, rows 200 to 249: the 50 customers past the first window are appended, and the
  // 200 before them are not announced again.
  EXPECT_EQ(inserted, (std::vector<std::pair<int, int>>{{200, 249}}));
  EXPECT_EQ(rows->rowCount(), 250);
  // Checks the last added row, where a model and a list that had drifted apart would differ.
  EXPECT_EQ(rows->data(rows->index(249), Qt::UserRole).toString(), page.rows()[249].value("customerId").toString());

  // A debt collected re-reads the list: the row changes where it stands.
  std::vector<int> changed;
  QObject::connect(rows, &QAbstractItemModel::dataChanged,
                   [&](const QModelIndex& from, const QModelIndex&) { changed.push_back(from.row()); });
  awaitTask(db->transaction<void>(
      [](Tx& tx) { tx.execute(QStringLiteral("UPDATE customers SET opening_debt = 0 WHERE id = 'c0000'")); }));
  ASSERT_TRUE(processEventsUntil([&] { return !changed.empty(); }));
  // Only row 0 may be announced. A refresh that signalled unchanged rows as well would add their
  // numbers here.
  EXPECT_EQ(changed, std::vector<int>{0});
  EXPECT_EQ(resets, 0);
  EXPECT_FALSE(page.rows()[0].value("owes").toBool());

  // Names that start with this text are Client 1, 10 to 19 and 100 to 199, so 111 of the 250.
  page.setQuery(QStringLiteral("Client 1"));
  EXPECT_TRUE(page.totalVisible());
  ASSERT_TRUE(processEventsUntil([&] { return page.count() < 250; }));
  // The customer whose debt was cleared is Client 0, outside this search, so those found still owe
  // money and the new total stays visible too.
  EXPECT_TRUE(page.totalVisible());
}

TEST_F(CustomerStatesTest, RowsTotalAndTheNoDebtFilter) {
  awaitTask(db->transaction<void>([](Tx& tx) {
    addCustomer(tx, QStringLiteral("a"), QStringLiteral("Amina"), 5000);
    // No opening debt is given, which makes Bilal the one row left under the noDebt filter.
    addCustomer(tx, QStringLiteral("b"), QStringLiteral("Bilal"));
  }));
  CustomersPageState page;
  page.attach(c);
  ASSERT_TRUE(processEventsUntil([&] { return page.count() == 2 && page.totalVisible(); }));
  const QVariantMap amina = page.rows()[0];
  EXPECT_TRUE(amina.value("owes").toBool());
  EXPECT_FALSE(page.rows()[1].value("owes").toBool());
  page.setFilter(QStringLiteral("noDebt"));
  // The total shown stays until the new one has answered: nobody without a debt owes anything.
  EXPECT_TRUE(processEventsUntil([&] { return page.count() == 1 && !page.totalVisible(); }));
}

// A row opens its customer by a route whose id is encoded (ids can come from the cloud).
TEST_F(CustomerStatesTest, ARowOpensItsCustomerByItsEncodedRoute) {
  awaitTask(db->transaction<void>([](Tx& tx) { addCustomer(tx, QStringLiteral("c/1 x"), QStringLiteral("Amina")); }));
  CustomersPageState page;
  page.attach(c);
  ASSERT_TRUE(processEventsUntil([&] { return page.count() == 1; }));
  // Left as it is, the slash in the id would split the route into one more segment; encoded as %2F
  // it stays within the id, and the space becomes %20.
  EXPECT_EQ(page.rows()[0].value("route").toString(), "/customers/c%2F1%20x");
}

TEST_F(CustomerStatesTest, CreatingTellsTheNameWhenStillShown) {
  CustomersPageState page;
  page.attach(c);
  QStringList done;
  QObject::connect(&page, &CustomersPageState::done, [&done](const QString& t) { done << t; });
  CustomerEditorState editor;
  // A null customer means a new one, started from the name given here, with both rights granted.
  editor.start(QVariant(), QStringLiteral("Sara"), true, true);
  editor.setPhone(QStringLiteral("0600000001"));
  page.create(editor.finish(true));
  ASSERT_TRUE(processEventsUntil([&] { return done.size() == 1; }));
  // Only the end is compared, since the words before the name come from the translations.
  EXPECT_TRUE(done[0].endsWith(QStringLiteral(" : Sara")));
  // The new row arrives through the page's live query; the test asks for no reload.
  ASSERT_TRUE(processEventsUntil([&] { return page.count() == 1; }));
}

TEST_F(CustomerStatesTest, EditorWithoutTheDiscountRightKeepsTheLevel) {
  Customer stored;
  stored.id = QStringLiteral("x");
  stored.name = QStringLiteral("Karim");
  stored.discountBp = 500;
  stored.priceLevel = 3;
  CustomerEditorState editor;
  // The last two arguments withhold both rights, so the two setters that follow must have no
  // effect on the result.
  editor.start(customerMap(stored), QString(), false, false);
  editor.setPriceLevel(5);
  editor.setDiscount(QStringLiteral("50"));
  EXPECT_EQ(editor.priceLevel(), 3);
  const QVariantMap input = editor.finish(true).toMap();
  // The typed 50 would read as 5000 hundredths of a percent; without the right the stored 500,
  // that is 5 %, is handed back.
  EXPECT_EQ(input.value("discountBp").toLongLong(), 500);
  // The level is left out rather than repeated, as customerFormResult fills it in only with the
  // discount right.
  EXPECT_TRUE(input.value("priceLevel").isNull());
  // An unconfirmed form gives null even though its name is valid.
  EXPECT_TRUE(editor.finish(false).isNull());
}

TEST_F(CustomerStatesTest, CollectSheetOffersNoCreditStartsOnTheWholeDebtAndRefusesMore) {
  awaitTask(
      db->transaction<void>([](Tx& tx) { addCustomer(tx, QStringLiteral("k"), QStringLiteral("Karim"), 15000); }));
  CollectSheetState sheet;
  sheet.attach(c);
  sheet.setCustomerId(QStringLiteral("k"));
  // 15000 centimes fill the amount field as 150,00 at once, before the payment methods have
  // loaded.
  sheet.setDebt(15000);
  EXPECT_EQ(sheet.amount(), "150,00");
  ASSERT_TRUE(processEventsUntil([&] { return sheet.methods().size() == 2; }));
  EXPECT_EQ(sheet.methods()[0].toMap().value("name").toString(), "Espèces");
  // Nothing has been picked yet, so the first method offered counts as chosen.
  EXPECT_TRUE(sheet.methods()[0].toMap().value("chosen").toBool());
  EXPECT_EQ(sheet.methods()[1].toMap().value("name").toString(), "Carte");
  sheet.choose(QStringLiteral("m3"));
  EXPECT_TRUE(sheet.methods()[1].toMap().value("chosen").toBool());

  // One centime above the debt, the smallest amount that must be refused.
  sheet.setAmount(QStringLiteral("150,01"));
  sheet.save();
  ASSERT_TRUE(processEventsUntil([&] { return !sheet.busy(); }));
  const auto l = lookupAppLocalizations(QLocale(QStringLiteral("fr")));
  EXPECT_EQ(sheet.error(), l->errorAmount());
  // The refused text stays in the field so that it can be corrected.
  EXPECT_EQ(sheet.amount(), "150,01");

  QStringList collected;
  QObject::connect(&sheet, &CollectSheetState::collected, [&collected](const QString& t) { collected << t; });
  sheet.setAmount(QStringLiteral("150"));
  EXPECT_EQ(sheet.error(), l->errorAmount());  // typing does not clear it
  sheet.save();
  ASSERT_TRUE(processEventsUntil([&] { return collected.size() == 1; }));
  EXPECT_EQ(collected[0], l->paymentRecorded());

  CustomerDetailState detail;
  detail.attach(c);
  detail.setCustomerId(QStringLiteral("k"));
  // The two entries are the opening debt of 15000 and the payment of 15000, which leave 0 owed.
  ASSERT_TRUE(processEventsUntil([&] { return detail.found() && detail.history().size() == 2; }));
  EXPECT_TRUE(detail.settled());
  EXPECT_FALSE(detail.canCollect());
  EXPECT_FALSE(detail.canRemind());
}

TEST_F(CustomerStatesTest, OnlyTheCreditMethodLeavesNothingToCollectWith) {
  awaitTask(db->transaction<void>([](Tx& tx) {
    tx.execute(QStringLiteral("UPDATE payment_methods SET is_active = 0 WHERE kind <> 'credit'"), {});
  }));
  CollectSheetState sheet;
  sheet.attach(c);
  sheet.setDebt(100);
  // An empty list is also what a sheet shows before its methods load, so the query gets time to
  // answer before the checks.
  processEventsUntil([] { return false; }, 100);
  EXPECT_TRUE(sheet.methods().isEmpty());
  EXPECT_FALSE(sheet.canSave());
}

TEST_F(CustomerStatesTest, DetailActionsAndTheReminderAddress) {
  awaitTask(db->transaction<void>([](Tx& tx) {
    addCustomer(tx, QStringLiteral("k"), QStringLiteral("Karim"), 12000);
    // Spaces and a dash in the number show that the address is built from its digits alone.
    tx.execute(QStringLiteral("UPDATE customers SET phone = '06 12-34 56 78' WHERE id = 'k'"), {});
    addCustomer(tx, QStringLiteral("n"), QStringLiteral("Nadia"), 12000);
  }));
  CustomerDetailState nophone;
  nophone.attach(c);
  nophone.setCustomerId(QStringLiteral("n"));
  ASSERT_TRUE(processEventsUntil([&] { return nophone.found(); }));
  EXPECT_TRUE(nophone.canCollect());
  // Nadia owes as much as Karim, so the missing phone is what closes the reminder.
  EXPECT_FALSE(nophone.canRemind());

  CustomerDetailState detail;
  detail.attach(c);
  detail.setCustomerId(QStringLiteral("k"));
  ASSERT_TRUE(processEventsUntil([&] { return detail.found(); }));
  EXPECT_TRUE(detail.canRemind());
  detail.remind();
  ASSERT_TRUE(processEventsUntil([&] { return launcher->opened.size() == 1; }));
  EXPECT_TRUE(launcher->opened[0].startsWith(
      QStringLiteral("https://wa.me/212612345678?text=Bonjour%20Karim%2C%20il%20reste%20")))
      << launcher->opened[0].toStdString();
  // The start and the end are compared apart, which leaves the formatted amount between them out
  // of the test.
  EXPECT_TRUE(
      launcher->opened[0].endsWith(QStringLiteral("%20%C3%A0%20r%C3%A9gler%20chez%20%C3%89picerie%20s1.%20Merci.")))
      << launcher->opened[0].toStdString();

  // A base address that is not https opens nothing.
  awaitTask(db->writeSetting(QString::fromLatin1(kChatBaseSetting), QStringLiteral("javascript:alert(1)")));
  detail.remind();
  // The first address is still recorded, so the count must stay at 1 through the whole wait.
  processEventsUntil([] { return false; }, 100);
  EXPECT_EQ(launcher->opened.size(), 1);
}

TEST_F(CustomerStatesTest, AdjustingTheDebtTellsDoneOrTooMuch) {
  awaitTask(db->transaction<void>([](Tx& tx) { addCustomer(tx, QStringLiteral("k"), QStringLiteral("Karim"), 1000); }));
  CustomerDetailState detail;
  detail.attach(c);
  detail.setCustomerId(QStringLiteral("k"));
  ASSERT_TRUE(processEventsUntil([&] { return detail.found(); }));
  QStringList done;
  QObject::connect(&detail, &CustomerDetailState::done, [&done](const QString& t) { done << t; });
  QStringList problem;
  QObject::connect(&detail, &CustomerDetailState::problem, [&problem](const QString& t) { problem << t; });
  const auto l = lookupAppLocalizations(QLocale(QStringLiteral("fr")));
  // Takes off 2000 from a debt of 1000, which would leave it below zero.
  detail.adjustDebt(-2000, QString());
  ASSERT_TRUE(processEventsUntil([&] { return problem.size() == 1; }));
  EXPECT_EQ(problem[0], l->debtAdjustTooMuch());
  detail.adjustDebt(-1000, QStringLiteral(" geste "));
  // The signal and the debt read by the live query come separately, so both are awaited.
  ASSERT_TRUE(processEventsUntil([&] { return done.size() == 1 && detail.debt() == 0; }));
  EXPECT_EQ(done[0], l->debtAdjustDone());
  // The opening debt and the accepted adjustment; the refused one left no entry. The newest comes
  // first.
  ASSERT_TRUE(processEventsUntil([&] { return detail.history().size() == 2; }));
  EXPECT_EQ(detail.history()[0].toMap().value("label").toString(), l->debtAdjustReduced());
  EXPECT_EQ(detail.history()[0].toMap().value("note").toString(), "geste");
  // Neither an opening debt nor an adjustment counts as a purchase.
  EXPECT_TRUE(detail.purchases().isEmpty());
}

// Uses no fixture: this state needs neither the database nor the container, and every answer comes
// at once.
TEST(DebtAdjustSheetStateTest, ChecksPreviewAndTheReasonLimit) {
  DebtAdjustSheetState sheet;
  sheet.setPartyName(QStringLiteral("Karim"));
  sheet.setDebt(15000);
  sheet.setAdd(false);
  // Reducing 15000 by 15001 would leave -1, so there is no preview and closing is refused.
  sheet.setAmount(QStringLiteral("150,01"));
  EXPECT_FALSE(sheet.previewVisible());
  EXPECT_TRUE(sheet.done().isNull());
  const auto l = lookupAppLocalizations(QLocale(QStringLiteral("fr")));
  EXPECT_EQ(sheet.error(), l->debtAdjustTooMuch());
  sheet.setAmount(QStringLiteral("150,00"));
  // A new amount clears the refusal here, unlike in the collect sheet, where it stays while
  // typing.
  EXPECT_TRUE(sheet.error().isEmpty());
  EXPECT_TRUE(sheet.previewVisible());
  // Reducing by the exact debt is allowed and leaves 0, which is drawn as settled.
  EXPECT_TRUE(sheet.previewSettled());
  sheet.setReason(QString(130, u'x'));
  EXPECT_EQ(sheet.reason().size(), 120);
  const QVariantMap result = sheet.done().toMap();
  // The amount is typed without a sign; reducing is what makes the delta negative.
  EXPECT_EQ(result.value("delta").toLongLong(), -15000);
  sheet.setAmount(QString());
  EXPECT_TRUE(sheet.done().isNull());
  EXPECT_EQ(sheet.error(), l->errorAmount());
}

}  // namespace
