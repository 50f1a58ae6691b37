/*
 * Runs the supplier screens' states against a real SQLite file, with the clock, the phone opener
 * and the signed-in session replaced by test doubles. The first tests check the pure text and
 * "tel:" helpers from tables of cases. The others attach a state to the fixture's container, act
 * on it, then pump the event loop until the repository's live reads bring the expected state. A
 * write and its effect on a page are therefore joined only through the database, and a check made
 * before the wait sees the state from before the read answered.
 */
#include "features/suppliers/application/supplier_screens.h"

#include <gtest/gtest.h>

#include <QtCore/QLocale>
#include <QtCore/QTemporaryDir>

#include "core/time/clock.h"
#include "features/auth/application/auth_controller.h"
#include "features/auth/application/url_launcher.h"
#include "features/employees/application/current_employee.h"
#include "features/pos/application/sale_providers.h"
#include "features/suppliers/application/supplier_form.h"
#include "features/suppliers/data/supplier_repository.h"
#include "l10n/app_localizations.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/sales_world.h"
#include "tests/support/event_loop.h"

using namespace SalesWorld;

namespace {

// Keeps the addresses in the order they were opened and reports success, so a test can check a
// call without starting a program on the desktop.
class RecordingLauncher final : public UrlLauncher {
 public:
  bool open(const QUrl& url) override {
    opened.push_back(url.toString());
    return true;
  }
  QStringList opened;
};

// Sets the fields that decide a line's text and amount, and leaves the time and note at their
// defaults.
SupplierEntry entry(qint64 debit, qint64 credit, std::optional<QString> ref, std::optional<QString> label,
                    std::optional<QString> method, bool adj) {
  SupplierEntry e;
  e.debit = debit;
  e.credit = credit;
  e.ref = std::move(ref);
  e.label = std::move(label);
  e.method = std::move(method);
  e.adj = adj;
  return e;
}

// The adjustment flag wins over the rest: both adjusted lines carry a method that is set but null,
// yet read as neither a payment nor an opening debt. Without the flag, a line with a document
// number is a purchase, a credit is a payment even with no method (the text then ends after the
// separator), and a bare debit is the opening debt.
TEST(SupplierTexts, LedgerLinesReadAsTheirKind) {
  const std::unique_ptr<AppLocalizations> fr = lookupAppLocalizations(QLocale(QStringLiteral("fr")));
  const MoneyFormatter money(QStringLiteral("fr"));
  const struct {
    SupplierEntry e;
    QString label;
    bool plus;
  } cases[] = {
      {entry(0, 500, std::nullopt, std::nullopt, QString(), true), "Dette réduite (sans paiement)", false},
      {entry(500, 0, std::nullopt, std::nullopt, QString(), true), "Dette ajoutée (sans vente)", true},
      {entry(1'000, 0, std::nullopt, std::nullopt, std::nullopt, false), "Ancienne dette", true},
      {entry(0, 300, std::nullopt, std::nullopt, QStringLiteral("Espèces"), false), "Paiement · Espèces", false},
      {entry(0, 300, std::nullopt, std::nullopt, std::nullopt, false), "Paiement · ", false},
      {entry(2'000, 0, QStringLiteral("d1"), QStringLiteral("BE-2025-0001"), std::nullopt, false),
       "Achat · BE-2025-0001", true},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(supplierEntryLabel(*fr, k.e), k.label);
    const QString amount = supplierEntryAmount(money, k.e);
    EXPECT_EQ(amount.front(), k.plus ? u'+' : u'-') << k.label.toStdString();
    // With the sign cut off, the rest has to match the plain formatted amount of the side that is
    // not zero.
    EXPECT_EQ(amount.mid(1), money.format(k.plus ? k.e.debit : k.e.credit));
  }
}

// Digits are gathered from the whole text, not just up to the first odd character: "0612?x=1#frag"
// gives 0612, then the 1 of "x=1", so "tel:06121". A lone "+" has no digit and gives no address.
TEST(SupplierTexts, ACallKeepsThePlusAndTheDigitsOnly) {
  const struct {
    QString phone;
    std::optional<QString> url;
  } cases[] = {
      {"06 12 34 56 78", "tel:0612345678"}, {"+212 6-12", "tel:+212612"}, {"0612?x=1#frag", "tel:06121"},
      {"javascript:alert(1)", "tel:1"},     {"  ", std::nullopt},         {"+", std::nullopt},
  };
  for (const auto& k : cases) {
    const std::optional<QUrl> url = supplierCallUrl(k.phone);
    EXPECT_EQ(url ? std::optional<QString>(url->toString()) : std::nullopt, k.url) << k.phone.toStdString();
    if (url) {
      EXPECT_EQ(url->scheme(), "tel");
    }
  }
}

// Member order matters here: the directory exists before the database opens a file in it, and
// since destruction runs backwards, the container goes first and the directory last, once the
// fixture has let go of the database.
class SupplierScreensTest : public ::testing::Test {
 protected:
  // Adds one credit and one cash method, so the payment sheet has something to leave out and
  // something to offer. The doubles are in place before a test reads a provider, and the session
  // comes last.
  SupplierScreensTest() {
    awaitTask(db->transaction<void>([](Tx& tx) {
      seed(tx);
      addMethod(tx, QStringLiteral("m-credit"), QStringLiteral("Crédit"), QStringLiteral("credit"));
      addMethod(tx, QStringLiteral("m-cash"), QStringLiteral("Espèces"), QStringLiteral("cash"));
    }));
    c.override(appDatabaseProvider, db);
    c.override(clockProvider, std::static_pointer_cast<Clock>(clock));
    c.override(authControllerProvider, auth);
    c.override(phoneLauncherProvider, std::static_pointer_cast<UrlLauncher>(launcher));
    auth->setSession(AuthSession{userIn(kStore)});
  }
  SupplierRepository& repository() { return c.get(supplierRepositoryProvider); }
  // Creates the supplier through the repository and waits for the write to finish, so the returned
  // id can be used at once.
  QString supplier(const QString& name, qint64 openingDebt, QString phone = {}) {
    return awaitTask(repository().create(kTenant, SupplierInput{name, std::move(phone), openingDebt})).id;
  }
  // Picks one key out of each row as text, in row order; a key that a row lacks gives an empty
  // string.
  static QStringList column(const QVariantList& rows, const char* key) {
    QStringList out;
    for (const QVariant& row : rows) out << row.toMap().value(QString::fromLatin1(key)).toString();
    return out;
  }

  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  std::shared_ptr<FakeClock> clock =
      std::make_shared<FakeClock>(QDateTime(QDate(2025, 6, 1), QTime(10, 0)).toMSecsSinceEpoch());
  std::shared_ptr<AuthController> auth = std::make_shared<AuthController>(0);
  std::shared_ptr<RecordingLauncher> launcher = std::make_shared<RecordingLauncher>();
  ServiceContainer c;
};

// The expected total is 10,000 - 700 + 2,500 = 11,800: a negative debt lowers the sum instead of
// counting as zero. It stays the same when the owed-only filter hides Belle.
TEST_F(SupplierScreensTest, TheListFiltersTheOwedButTotalsTheWholeSearch) {
  supplier(QStringLiteral("Atlas"), 10'000);
  const QString belle = supplier(QStringLiteral("Belle"), 0);
  supplier(QStringLiteral("Castel"), 2'500);
  // Belle was paid more than owed (a row that came by sync): a negative debt.
  awaitTask(db->transaction<void>([belle](Tx& tx) {
    tx.execute(QStringLiteral("UPDATE suppliers SET opening_debt = -700 WHERE id = ?"), {belle});
  }));
  SuppliersPageState page;
  page.attach(c);
  ASSERT_TRUE(processEventsUntil([&] { return !page.loading() && page.rows().size() == 3; }));
  EXPECT_EQ(column(page.rows(), "name"), (QStringList{"Atlas", "Belle", "Castel"}));
  EXPECT_EQ(column(page.rows(), "debtText")[1], "Aucune dette");
  const MoneyFormatter money(QStringLiteral("fr"));
  EXPECT_EQ(page.totalText(), money.format(10'000 - 700 + 2'500));
  EXPECT_TRUE(page.showTotal());
  // No wait is needed after this: the filter works on the suppliers already read.
  page.setOwedOnly(true);
  EXPECT_EQ(column(page.rows(), "name"), (QStringList{"Atlas", "Castel"}));
  EXPECT_EQ(page.totalText(), money.format(11'800));
  page.setQuery(QStringLiteral("Bel"));
  // Waiting for -700, the debt of Belle alone, makes sure the rows of the new search are checked
  // and not those of the former one.
  ASSERT_TRUE(processEventsUntil([&] { return !page.loading() && page.total() == -700; }));
  EXPECT_TRUE(page.rows().isEmpty());
  EXPECT_FALSE(page.showTotal());
}

// Until the first read answers, a supplier is neither found nor missing, so the page can tell
// waiting from absence.
TEST_F(SupplierScreensTest, AnUnknownSupplierIsNotFoundRatherThanLoading) {
  SupplierDetailState detail;
  detail.attach(c);
  detail.setSupplierId(QStringLiteral("nobody"));
  EXPECT_FALSE(detail.missing());
  ASSERT_TRUE(processEventsUntil([&] { return detail.missing(); }));
  EXPECT_FALSE(detail.found());
  // A supplier that exists is found, never missing.
  detail.setSupplierId(supplier(QStringLiteral("Atlas"), 0));
  // Changing the id has to drop the former answer at once, or the new supplier would briefly be
  // shown as missing.
  EXPECT_FALSE(detail.missing());
  ASSERT_TRUE(processEventsUntil([&] { return detail.found(); }));
  EXPECT_FALSE(detail.missing());
}

// The page and the sheet are separate objects that never call each other: the payment reaches the
// page through its live reads alone.
TEST_F(SupplierScreensTest, PayingTheWholeDebtSettlesThePage) {
  const QString id = supplier(QStringLiteral("Atlas"), 123'450, QStringLiteral("+212 612"));
  SupplierDetailState detail;
  detail.attach(c);
  detail.setSupplierId(id);
  // The supplier and its history are two separate reads that may answer at different moments, so
  // both are awaited.
  ASSERT_TRUE(processEventsUntil([&] { return detail.found() && detail.history().size() == 1; }));
  EXPECT_TRUE(detail.canPay());
  EXPECT_FALSE(detail.settled());
  EXPECT_EQ(detail.history()[0].toMap().value("label"), "Ancienne dette");
  EXPECT_EQ(detail.history()[0].toMap().value("route"), "");
  detail.call();
  EXPECT_EQ(launcher->opened, (QStringList{"tel:+212612"}));

  SupplierPaySheetState sheet;
  sheet.attach(c);
  sheet.setSupplierId(id);
  sheet.setDebt(qint64(detail.debt()));
  // The debt of 123,450 centimes becomes the text of the amount field, with the decimal comma that
  // the sheet also reads back.
  EXPECT_EQ(sheet.amount(), "1234,50");
  ASSERT_TRUE(processEventsUntil([&] { return sheet.methods().size() == 1; }));
  // Credit is no way to pay a supplier.
  EXPECT_EQ(column(sheet.methods(), "name"), (QStringList{"Espèces"}));
  QStringList notices;
  QObject::connect(&sheet, &SupplierPaySheetState::paid, [&](const QString& n) { notices << n; });
  // An empty text, a zero, and one centime above the debt (123,451 against 123,450) are refused
  // with the same message.
  for (const QString& bad : {QString(), QStringLiteral("0"), QStringLiteral("1234,51")}) {
    sheet.setAmount(bad);
    sheet.save();
    ASSERT_TRUE(processEventsUntil([&] { return !sheet.busy() && !sheet.error().isEmpty(); }));
    EXPECT_EQ(sheet.error(), "Montant invalide") << bad.toStdString();
    // The refused text stays in the field, so it can be corrected rather than typed again.
    EXPECT_EQ(sheet.amount(), bad);
  }
  sheet.setAmount(QStringLiteral("1234,50"));
  sheet.save();
  ASSERT_TRUE(processEventsUntil([&] { return !notices.isEmpty(); }));
  EXPECT_EQ(notices, (QStringList{"Paiement enregistré"}));
  EXPECT_EQ(sheet.error(), "");
  ASSERT_TRUE(processEventsUntil([&] { return detail.settled() && detail.history().size() == 2; }));
  EXPECT_FALSE(detail.canPay());
  // The payment stands above the opening debt even if both fall in the same second, because the
  // larger credit then goes first: 123,450 against 0.
  const QVariantMap payment = detail.history()[0].toMap();
  EXPECT_EQ(payment.value("label"), "Paiement · Espèces");
  EXPECT_TRUE(payment.value("amount").toString().startsWith(u'-'));
  EXPECT_FALSE(payment.value("debit").toBool());
}

// Every method of another kind is switched off, which leaves only credit.
TEST_F(SupplierScreensTest, OnlyACreditMethodLeavesNothingToPayWith) {
  awaitTask(db->transaction<void>(
      [](Tx& tx) { tx.execute(QStringLiteral("UPDATE payment_methods SET is_active = 0 WHERE kind <> 'credit'")); }));
  SupplierPaySheetState sheet;
  sheet.attach(c);
  sheet.setDebt(5'000);
  // Waiting for the methods to load shows that the empty list comes from leaving out credit and
  // not from a read still under way.
  EXPECT_TRUE(processEventsUntil([&] { return !c.get(paymentMethodsProvider).loading(); }));
  EXPECT_TRUE(sheet.methods().isEmpty());
  EXPECT_FALSE(sheet.canSave());
}

// With 1,000 owed, -1,001 would leave -1 and is refused, while -1,000 leaves exactly 0 and is
// accepted. The two history lines at the end, the opening debt and one adjustment, show that the
// refused change left no row.
TEST_F(SupplierScreensTest, AnAdjustmentTooLargeIsToldAndNothingIsWritten) {
  const QString id = supplier(QStringLiteral("Atlas"), 1'000);
  SupplierDetailState detail;
  detail.attach(c);
  detail.setSupplierId(id);
  ASSERT_TRUE(processEventsUntil([&] { return detail.found(); }));
  QStringList done, problems;
  QObject::connect(&detail, &SupplierDetailState::done, [&](const QString& n) { done << n; });
  QObject::connect(&detail, &SupplierDetailState::problem, [&](const QString& n) { problems << n; });
  detail.adjustDebt(-1'001, QStringLiteral("erreur"));
  ASSERT_TRUE(processEventsUntil([&] { return !problems.isEmpty(); }));
  EXPECT_EQ(problems, (QStringList{"Le montant dépasse la dette."}));
  detail.adjustDebt(-1'000, QStringLiteral("erreur"));
  ASSERT_TRUE(processEventsUntil([&] { return !done.isEmpty(); }));
  EXPECT_EQ(done, (QStringList{"Dette mise à jour"}));
  ASSERT_TRUE(processEventsUntil([&] { return detail.settled() && detail.history().size() == 2; }));
  EXPECT_EQ(detail.history()[0].toMap().value("label"), "Dette réduite (sans paiement)");
}

// A cashier may rename the supplier but not touch its debt, whatever opening debt the form's
// answer carries.
TEST_F(SupplierScreensTest, EditingWithoutTheRightKeepsTheOpeningDebt) {
  const QString id = supplier(QStringLiteral("Atlas"), 7'000);
  Employee cashier;
  cashier.id = QStringLiteral("e1");
  cashier.tenantId = kTenant;
  cashier.name = QStringLiteral("Salma");
  cashier.role = QStringLiteral("cashier");
  cashier.isActive = true;
  c.get(currentEmployeeProvider).set(cashier);
  SupplierDetailState detail;
  detail.attach(c);
  detail.setSupplierId(id);
  ASSERT_TRUE(processEventsUntil([&] { return detail.found(); }));
  EXPECT_FALSE(detail.canDebt());
  // The 0 given here would wipe the 7,000 owed if the state handed it on to the repository
  // unchanged.
  detail.update(supplierInputMap(SupplierInput{QStringLiteral("Atlas B"), QString(), 0}));
  ASSERT_TRUE(processEventsUntil([&] { return detail.name() == "Atlas B"; }));
  EXPECT_EQ(detail.debt(), 7'000);
}

}  // namespace
