/*
 * Checks the supplier form's rules on plain values, then the editor state that turns them into a
 * map, then the picker against a SQLite database that holds two accounts. A picker test attaches a
 * picker to the fixture's container, connects recordPicks before the action it checks, and turns
 * the event loop until the live list or a pending write has come through. The picker reads the
 * session and the employee from that container, so a test changes what the picker may see or do by
 * changing those. Amounts are whole centimes: 4500 is 45,00.
 */
#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include "core/settings/preferences.h"
#include "core/time/clock.h"
#include "features/employees/application/current_employee.h"
#include "features/suppliers/application/supplier_editor_state.h"
#include "features/suppliers/application/supplier_form.h"
#include "features/suppliers/application/supplier_picker_state.h"
#include "features/suppliers/data/supplier_repository.h"
#include "l10n/app_localizations.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/sales_world.h"
#include "tests/support/event_loop.h"

using namespace SalesWorld;

namespace {

// Every supplier the picker hands back.
std::shared_ptr<std::vector<QVariantMap>> recordPicks(SupplierPickerState& picker) {
  // The lambda and the caller own the vector together, so it lasts as long as either needs it.
  // Picks sent before this call are not in it.
  auto out = std::make_shared<std::vector<QVariantMap>>();
  QObject::connect(&picker, &SupplierPickerState::picked, [out](const QVariantMap& m) { out->push_back(m); });
  return out;
}

// A stored supplier to edit, with its opening debt in centimes. Passing std::nullopt as the phone
// gives a supplier with no phone at all, which the form must read as empty.
Supplier storedSupplier(qint64 openingDebt, std::optional<QString> phone = QStringLiteral("0612")) {
  Supplier s;
  s.id = QStringLiteral("s1");
  s.name = QStringLiteral("Atlas");
  s.phone = std::move(phone);
  s.openingDebt = openingDebt;
  return s;
}

// A new supplier takes the initial name as it is, trailing space included, since trimming is left
// to the answer. A stored one ignores it and has its debt turned to text: 123450 centimes reads
// "1234,50".
TEST(SupplierForm, StartsFromTheSupplierOrTheInitialName) {
  EXPECT_EQ(supplierFormStart(std::nullopt, QStringLiteral("atl "), true),
            (SupplierFormValues{QStringLiteral("atl "), QString(), QString(), true}));
  EXPECT_EQ(supplierFormStart(storedSupplier(123'450), QStringLiteral("ignored"), false),
            (SupplierFormValues{QStringLiteral("Atlas"), QStringLiteral("0612"), QStringLiteral("1234,50"), false}));
  // No opening debt to show below 1 centime; no phone reads empty.
  EXPECT_EQ(supplierFormStart(storedSupplier(0, std::nullopt), QString(), true),
            (SupplierFormValues{QStringLiteral("Atlas"), QString(), QString(), true}));
  // A negative opening debt reads empty too, like 0.
  EXPECT_EQ(supplierFormStart(storedSupplier(-500), QString(), true).openingDebt, QString());
}

// An answer needs a confirmed form, a name that is not blank and, with the right to set debts, a
// readable amount. "12,5" is read as 12,50, so 1250 centimes, while three decimals, two separators
// or ten digits are refused.
TEST(SupplierForm, AnswersOnlyAConfirmedNamedInput) {
  const std::optional<Supplier> none;
  // The supplier being edited; rows with `none` make a new one. Without the right, a row with
  // `owed` must give back these 7000 whatever the amount text says.
  const std::optional<Supplier> owed = storedSupplier(7'000);
  const struct {
    const char* what;
    SupplierFormValues values;
    std::optional<Supplier> supplier;
    bool confirmed;
    std::optional<SupplierInput> answer;
  } cases[] = {
      {"cancelled", {"Atlas", "", "", true}, none, false, std::nullopt},
      {"blank name", {"   ", "0612", "10", true}, none, true, std::nullopt},
      {"trimmed name, phone as typed",
       {"  Atlas  ", " 06 12 ", "12,5", true},
       none,
       true,
       SupplierInput{"Atlas", " 06 12 ", 1250}},
      // A typo must not wipe what is owed: the form refuses it rather than saving 0.
      {"an unreadable amount is refused", {"Atlas", "", "12,345", true}, owed, true, std::nullopt},
      {"ten digits are refused", {"Atlas", "", "1234567890", true}, none, true, std::nullopt},
      {"two separators are refused", {"Atlas", "", "1.2,3", true}, none, true, std::nullopt},
      {"an empty amount is 0", {"Atlas", "", "  ", true}, owed, true, SupplierInput{"Atlas", "", 0}},
      {"without the right the text is not read",
       {"Atlas", "", "1.2,3", false},
       owed,
       true,
       SupplierInput{"Atlas", "", 7'000}},
      {"without the right a new one owes 0", {"Atlas", "", "500", false}, none, true, SupplierInput{"Atlas", "", 0}},
      {"without the right an edited one keeps its debt",
       {"Atlas B", "", "500", false},
       owed,
       true,
       SupplierInput{"Atlas B", "", 7'000}},
      {"with the right the typed debt", {"Atlas", "", "", true}, owed, true, SupplierInput{"Atlas", "", 0}},
  };
  // All rows share this line, so the row's name is printed to tell which one failed.
  for (const auto& k : cases) EXPECT_EQ(supplierFormResult(k.values, k.supplier, k.confirmed), k.answer) << k.what;
}

// The same editor is started three times, and each start replaces the values of the round before:
// a new supplier, a stored one without the right, then the stored one with it. finish gives a map
// with the keys createFromForm is given below, or an invalid QVariant when there is nothing to
// store.
TEST(SupplierForm, TheEditorStateAnswersAMap) {
  SupplierEditorState editor;
  editor.start(QVariant(), QStringLiteral("Zit"), true);
  EXPECT_TRUE(editor.isNew());
  EXPECT_EQ(editor.name(), "Zit");
  editor.setName(QStringLiteral("Zitoun "));
  editor.setPhone(QStringLiteral("0661"));
  editor.setOpeningDebt(QStringLiteral("25"));
  EXPECT_EQ(editor.finish(true).toMap(), (QVariantMap{{"name", "Zitoun"}, {"phone", "0661"}, {"openingDebt", 2500}}));
  EXPECT_FALSE(editor.finish(false).isValid());
  editor.start(supplierMap(storedSupplier(900)), QString(), false);
  EXPECT_FALSE(editor.isNew());
  EXPECT_FALSE(editor.canDebt());
  EXPECT_EQ(editor.openingDebt(), "9,00");
  editor.setOpeningDebt(QStringLiteral("1"));
  // Without the right the typed "1" is not used: the stored 900 comes back, not 100.
  EXPECT_EQ(editor.finish(true).toMap().value("openingDebt"), 900);
  EXPECT_TRUE(editor.openingDebtValid());
  // With the right, an unreadable amount keeps the form open with its error.
  editor.start(supplierMap(storedSupplier(900)), QString(), true);
  editor.setOpeningDebt(QStringLiteral("9,0,0"));
  EXPECT_FALSE(editor.openingDebtValid());
  EXPECT_FALSE(editor.finish(true).isValid());
  editor.setOpeningDebt(QString());
  EXPECT_TRUE(editor.openingDebtValid());
  // An emptied field is an answer, not an error: it takes the opening debt from 900 to 0.
  EXPECT_EQ(editor.finish(true).toMap().value("openingDebt"), 0);
}

// A database in a temporary folder and a container that uses the fixture's own database, clock and
// auth controller. The signed-in account owns three suppliers; the fourth belongs to another
// account and must not show up in a picker.
class SupplierPickerTest : public ::testing::Test {
 protected:
  SupplierPickerTest() {
    awaitTask(db->transaction<void>([](Tx& tx) { seed(tx); }));
    // The overrides come before the first c.get, so that the repository and the pickers work on
    // this database, clock and session.
    c.override(appDatabaseProvider, db);
    c.override(clockProvider, std::static_pointer_cast<Clock>(clock));
    c.override(authControllerProvider, auth);
    auth->setSession(AuthSession{userIn(kStore)});
    // The names are added out of order and in mixed case, so the list test can tell sorting by
    // name from insertion order and from byte order. Each supplier starts with an opening debt of
    // 100.
    for (const auto& [name, phone, tenant] :
         {std::tuple{"Zitoun", "0661345", kTenant}, std::tuple{"atlas", "", kTenant},
          std::tuple{"Bazar", "0522", kTenant}, std::tuple{"Étranger", "0661", kOtherTenant}})
      awaitTask(repository().create(tenant, SupplierInput{QString::fromUtf8(name), QString::fromUtf8(phone), 100}));
  }
  SupplierRepository& repository() { return c.get(supplierRepositoryProvider); }
  QStringList names(const SupplierPickerState& picker) {
    QStringList out;
    for (const QVariant& row : picker.rows()) out << row.toMap().value("name").toString();
    return out;
  }
  // Counts the exact name over all accounts, straight from the table, so a test can prove a write
  // that no signal told of.
  qint64 count(const QString& name) {
    return awaitTask(db->run<qint64>([name](Db& d) {
      return d.selectOne(QStringLiteral("SELECT COUNT(*) AS v FROM suppliers WHERE name = ?"), {name})
          ->integerOr(QStringLiteral("v"));
    }));
  }
  // Makes a cashier the current employee, who may not set an opening debt. Where no employee is
  // set, the picker has that right.
  void beCashier() {
    Employee cashier;
    cashier.id = QStringLiteral("e1");
    cashier.tenantId = kTenant;
    cashier.name = QStringLiteral("Salma");
    cashier.role = QStringLiteral("cashier");
    cashier.isActive = true;
    c.get(currentEmployeeProvider).set(cashier);
  }

  // Members are built in this order and destroyed in reverse: the folder must exist before the
  // database opens its file there, and the container goes first at the end.
  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  std::shared_ptr<FakeClock> clock =
      std::make_shared<FakeClock>(QDateTime(QDate(2025, 6, 1), QTime(10, 0)).toMSecsSinceEpoch());
  std::shared_ptr<AuthController> auth = std::make_shared<AuthController>(0);
  ServiceContainer c;
};

TEST_F(SupplierPickerTest, ListsTheAccountsSuppliersByNameAndFollowsTheSearch) {
  SupplierPickerState picker;
  picker.attach(c);
  ASSERT_TRUE(processEventsUntil([&] { return !picker.loading(); }));
  // Case does not count in the order: by bytes, "atlas" would come last.
  EXPECT_EQ(names(picker), (QStringList{"atlas", "Bazar", "Zitoun"}));
  const QVariantMap atlas = picker.rows()[0].toMap();
  EXPECT_EQ(atlas.keys(), (QStringList{"id", "name", "phone"}));
  EXPECT_EQ(atlas.value("phone"), "");
  EXPECT_EQ(picker.rows()[2].toMap().value("phone"), "0661345");
  // "66" is in no name; it matches the phone 0661345. The other account's 0661 would match as well
  // but must stay out.
  picker.setQuery(QStringLiteral("66"));
  EXPECT_EQ(picker.query(), "66");
  ASSERT_TRUE(processEventsUntil([&] { return names(picker) == QStringList{"Zitoun"}; }));
  // A search of spaces lists all three again, as an empty one would.
  picker.setQuery(QStringLiteral("  "));
  ASSERT_TRUE(processEventsUntil([&] { return picker.rows().size() == 3; }));
  // A new supplier shows up by itself.
  awaitTask(repository().create(kTenant, SupplierInput{QStringLiteral("Castel"), QString(), 0}));
  EXPECT_TRUE(processEventsUntil([&] { return names(picker) == QStringList{"atlas", "Bazar", "Castel", "Zitoun"}; }));
  // Nobody signed in: nothing.
  auth->setSession(AuthSession{});
  EXPECT_TRUE(processEventsUntil([&] { return picker.rows().isEmpty(); }));
}

// The list has to be loaded first, as select works on the listed suppliers. An unknown id sends no
// signal; a listed one sends the same map as its row.
TEST_F(SupplierPickerTest, ChoosingHandsTheSupplierBack) {
  SupplierPickerState picker;
  picker.attach(c);
  ASSERT_TRUE(processEventsUntil([&] { return picker.rows().size() == 3; }));
  const std::shared_ptr<std::vector<QVariantMap>> picked = recordPicks(picker);
  const QVariantMap bazar = picker.rows()[1].toMap();
  picker.select(QStringLiteral("unknown"));
  EXPECT_EQ(picked->size(), 0);
  picker.select(bazar.value("id").toString());
  ASSERT_EQ(picked->size(), 1);
  EXPECT_EQ(picked->at(0), bazar);
}

// createFromForm returns with busy already raised and the supplier not yet handed back. The signal
// comes while the event loop turns, so the test waits for the pick.
TEST_F(SupplierPickerTest, ANewSupplierIsMadeForTheAccountThenHandedBack) {
  SupplierPickerState picker;
  picker.attach(c);
  EXPECT_TRUE(picker.canDebt());
  const std::shared_ptr<std::vector<QVariantMap>> picked = recordPicks(picker);
  picker.createFromForm(QVariantMap{{"name", "Souk"}, {"phone", " 0700 "}, {"openingDebt", 4500}});
  EXPECT_TRUE(picker.busy());
  // Busy: a second answer makes nothing.
  picker.createFromForm(QVariantMap{{"name", "Souk"}, {"phone", ""}, {"openingDebt", 0}});
  ASSERT_TRUE(processEventsUntil([&] { return picked->size() == 1; }));
  EXPECT_FALSE(picker.busy());
  EXPECT_EQ(picker.error(), QString());
  const QVariantMap made = picked->at(0);
  EXPECT_EQ(made.value("name"), "Souk");
  // The answer held " 0700 "; the phone is handed back trimmed.
  EXPECT_EQ(made.value("phone"), "0700");
  // One row, not two: the answer given while busy was dropped, not kept for later.
  EXPECT_EQ(count(QStringLiteral("Souk")), 1);
  auto stored = repository().watchSupplier(kTenant, made.value("id").toString());
  ASSERT_TRUE(processEventsUntil([&] { return stored->loaded(); }));
  EXPECT_EQ((*stored->value())->supplier.openingDebt, 4500);
  // A null answer or a blank name makes nothing.
  picker.createFromForm(QVariant());
  picker.createFromForm(QVariantMap{{"name", "  "}});
  // A save raises busy at once, so reading it straight after the calls is enough.
  EXPECT_FALSE(picker.busy());
}

// The right is applied to the answer too, not just in the form: the map asks for 4500 and the
// stored supplier owes 0.
TEST_F(SupplierPickerTest, WithoutTheRightANewSupplierOwesNothing) {
  beCashier();
  SupplierPickerState picker;
  picker.attach(c);
  EXPECT_FALSE(picker.canDebt());
  const std::shared_ptr<std::vector<QVariantMap>> picked = recordPicks(picker);
  picker.createFromForm(QVariantMap{{"name", "Souk"}, {"phone", ""}, {"openingDebt", 4500}});
  ASSERT_TRUE(processEventsUntil([&] { return picked->size() == 1; }));
  auto stored = repository().watchSupplier(kTenant, picked->at(0).value("id").toString());
  ASSERT_TRUE(processEventsUntil([&] { return stored->loaded(); }));
  EXPECT_EQ((*stored->value())->supplier.openingDebt, 0);
}

// Leaving the screen stops the signal, not the write. busy must still fall back to false, which is
// what the test waits for.
TEST_F(SupplierPickerTest, APickerNoLongerShownHandsNothingBack) {
  SupplierPickerState picker;
  picker.attach(c);
  const std::shared_ptr<std::vector<QVariantMap>> picked = recordPicks(picker);
  picker.createFromForm(QVariantMap{{"name", "Souk"}, {"phone", ""}, {"openingDebt", 0}});
  picker.setOnScreen(false);
  ASSERT_TRUE(processEventsUntil([&] { return !picker.busy(); }));
  EXPECT_EQ(picked->size(), 0);
  // The supplier was stored all the same.
  EXPECT_EQ(count(QStringLiteral("Souk")), 1);
  // value(0) gives an invalid QVariant on an empty list instead of reading out of range. Whatever
  // the id, a picker off screen sends nothing.
  picker.select(picker.rows().value(0).toMap().value("id").toString());
  EXPECT_EQ(picked->size(), 0);

  // Gone altogether while the write runs.
  auto* gone = new SupplierPickerState;
  gone->attach(c);
  gone->createFromForm(QVariantMap{{"name", "Tanger"}, {"phone", ""}, {"openingDebt", 0}});
  delete gone;
  EXPECT_TRUE(processEventsUntil([&] { return count(QStringLiteral("Tanger")) == 1; }));
}

// A name of 121 characters gets past the answer but makes the save fail. The expected message is
// looked up in the language of the preferences.
TEST_F(SupplierPickerTest, AFailedSaveIsToldAndTheSheetStays) {
  SupplierPickerState picker;
  picker.attach(c);
  const std::shared_ptr<std::vector<QVariantMap>> picked = recordPicks(picker);
  picker.createFromForm(QVariantMap{{"name", QString(121, QLatin1Char('a'))}, {"phone", ""}, {"openingDebt", 0}});
  ASSERT_TRUE(processEventsUntil([&] { return !picker.busy(); }));
  EXPECT_EQ(picked->size(), 0);
  const auto l = lookupAppLocalizations(QLocale(c.get(preferencesProvider).locale()));
  EXPECT_EQ(picker.error(), l->errorUnknown());
  // The next try clears it.
  picker.createFromForm(QVariantMap{{"name", "Souk"}, {"phone", ""}, {"openingDebt", 0}});
  // Read before the event loop turns again: the error goes when the new try starts, not when it
  // ends.
  EXPECT_EQ(picker.error(), QString());
  ASSERT_TRUE(processEventsUntil([&] { return picked->size() == 1; }));
}

// The account comes from the session, not from the id. An existing id of the other account loads
// as an answer with no supplier and an empty ledger.
TEST_F(SupplierPickerTest, TheSupplierFamiliesReadTheSignedInAccountOnly) {
  const QString ours =
      awaitTask(repository().create(kTenant, SupplierInput{QStringLiteral("Souk"), QString(), 900})).id;
  const QString theirs =
      awaitTask(repository().create(kOtherTenant, SupplierInput{QStringLiteral("Loin"), QString(), 900})).id;
  const struct {
    QString id;
    bool found;
  } cases[] = {{ours, true}, {theirs, false}};
  for (const auto& k : cases) {
    auto one = supplierProvider(c, k.id);
    auto ledger = supplierHistoryProvider(c, k.id);
    // Both reads must have loaded before their values are looked into: the outer value is the
    // answer, the inner one the supplier, if there is one.
    ASSERT_TRUE(processEventsUntil([&] { return one->loaded() && ledger->loaded(); }));
    EXPECT_EQ(one->value()->has_value(), k.found);
    if (k.found) {
      EXPECT_EQ((*one->value())->debt, 900);
    }
    // The opening debt of 900 is the single ledger line here, and so the whole debt.
    EXPECT_EQ(ledger->value()->size(), k.found ? 1u : 0u);
  }
  // Nobody signed in: no supplier at all.
  auth->setSession(AuthSession{});
  auto one = supplierProvider(c, ours);
  // Signed out, the read must still load, with no supplier in it, rather than stay loading.
  ASSERT_TRUE(processEventsUntil([&] { return one->loaded(); }));
  EXPECT_FALSE(one->value()->has_value());
}

}  // namespace
