/*
 * Checks the view-models behind the employees screens at two levels. The EmployeeDialogTest cases
 * drive a dialog state alone: start() fills it, the setters and toggle() change it, and submit()
 * turns it into a form. The EmployeesPageTest cases work on a database in a temporary directory,
 * with a fake clock and a signed-in session, and send forms through storeEmployee() or the
 * dialog's store(). Storing is asynchronous, so those cases run the event loop and wait for the
 * employee list to settle before they read it.
 */
#include "features/employees/application/employees_page_state.h"

#include <gtest/gtest.h>

#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>

#include "core/container/service_scope.h"
#include "core/db/app_database.h"
#include "core/security/password_hasher.h"
#include "features/auth/application/auth_controller.h"
#include "features/employees/application/current_employee.h"
#include "features/employees/application/employees_list.h"
#include "features/employees/application/pin_lock.h"
#include "features/employees/data/employee_repository.h"
#include "l10n/app_localizations.h"
#include "tests/fakes/fake_clock.h"
#include "tests/support/event_loop.h"

namespace {

Employee stored(const QString& role, std::optional<QString> permissions, bool withPin = false) {
  Employee e;
  e.id = QStringLiteral("e1");
  e.tenantId = QStringLiteral("t1");
  e.name = QStringLiteral("Youssef");
  e.phone = QStringLiteral("0611223344");
  e.role = role;
  e.isActive = true;
  e.permissions = std::move(permissions);
  // Only the presence of a hash matters to the dialog cases, which read it through hasPin(); no
  // PIN is checked against it.
  if (withPin) e.pinHash = QStringLiteral("pbkdf2-sha256$1$c2FsdA==$a2V5");
  return e;
}

// Joins in the set's own order, so the expectations also pin that order: permissions appear as
// they were added, and implied ones come after what was listed, as in "reports,refund,home".
QString names(const PermissionSet& set) {
  QStringList out;
  for (Permission p : set) out << permissionName(p);
  return out.join(QLatin1Char(','));
}

TEST(EmployeeDialogTest, ANewEmployeeStartsAsACashierWithTheCashiersDefaults) {
  EmployeeDialogState dialog;
  dialog.start(std::nullopt);
  EXPECT_TRUE(dialog.isNew());
  EXPECT_FALSE(dialog.hasPin());
  EXPECT_EQ(dialog.role(), EmployeeRole::cashier);
  EXPECT_EQ(names(dialog.permissionSet()), "kitchen,onlineOrders");
  EXPECT_EQ(dialog.name(), "");
  EXPECT_EQ(dialog.pin(), "");
}

TEST(EmployeeDialogTest, AStoredEmployeeOpensWithWhatItsListImplies) {
  struct Case {
    // Matched with its exact case: "Manager" is not a known role and opens as a cashier with the
    // cashier's defaults.
    const char* role;
    // Absent means the role's defaults. A present list replaces them and is widened by what it
    // implies: "products" opens as products and stock.
    std::optional<QString> permissions;
    EmployeeRole opensAs;
    const char* ticked;
  } cases[] = {
      {"cashier", std::nullopt, EmployeeRole::cashier, "kitchen,onlineOrders"},
      {"cashier", QString(""), EmployeeRole::cashier, ""},
      {"cashier", QString("products"), EmployeeRole::cashier, "products,stock"},
      {"manager", QString("reports,refund"), EmployeeRole::manager, "reports,refund,home"},
      {"Manager", std::nullopt, EmployeeRole::cashier, "kitchen,onlineOrders"},
  };
  for (const auto& k : cases) {
    EmployeeDialogState dialog;
    dialog.start(stored(QString::fromLatin1(k.role), k.permissions));
    EXPECT_FALSE(dialog.isNew());
    EXPECT_EQ(dialog.role(), k.opensAs) << k.role;
    EXPECT_EQ(names(dialog.permissionSet()), k.ticked) << k.role;
    EXPECT_EQ(dialog.name(), "Youssef");
    EXPECT_EQ(dialog.phone(), "0611223344");
    // The stored PIN is a hash and is never shown.
    EXPECT_EQ(dialog.pin(), "");
  }
  EmployeeDialogState withPin;
  withPin.start(stored("cashier", std::nullopt, true));
  EXPECT_TRUE(withPin.hasPin());
}

TEST(EmployeeDialogTest, ARoleTicksItsDefaultsAndTicksKeepWhatTheyImply) {
  EmployeeDialogState dialog;
  dialog.start(std::nullopt);
  dialog.setRole(EmployeeRole::manager);
  // The count alone would not tell which permission a manager lacks, so settings is also checked
  // by name.
  EXPECT_EQ(dialog.permissionSet().size(), 17);
  EXPECT_FALSE(dialog.permissionSet().contains(Permission::settings));
  // A change of role replaces the whole set instead of merging: none of the manager's 17 ticks
  // survive the way back to cashier.
  dialog.setRole(EmployeeRole::cashier);
  EXPECT_EQ(names(dialog.permissionSet()), "kitchen,onlineOrders");
  // No owner is made here.
  dialog.setRole(EmployeeRole::owner);
  EXPECT_EQ(dialog.role(), EmployeeRole::cashier);

  // The steps run on one dialog, each starting from the result of the one before. Ticking adds
  // what the permission needs (products brings stock); unticking also removes whatever needs it,
  // so dropping stock takes products and stockDocuments along, and dropping home takes reports.
  // Ticking refund twice leaves a single entry.
  struct Step {
    Permission permission;
    bool ticked;
    const char* after;
  } steps[] = {
      {Permission::products, true, "kitchen,onlineOrders,products,stock"},
      {Permission::stockDocuments, true, "kitchen,onlineOrders,products,stock,stockDocuments"},
      {Permission::stock, false, "kitchen,onlineOrders"},
      {Permission::reports, true, "kitchen,onlineOrders,reports,home"},
      {Permission::home, false, "kitchen,onlineOrders"},
      {Permission::stock, true, "kitchen,onlineOrders,stock"},
      {Permission::kitchen, false, "onlineOrders,stock"},
      {Permission::refund, true, "onlineOrders,stock,refund"},
      {Permission::refund, true, "onlineOrders,stock,refund"},
  };
  for (const auto& s : steps) {
    dialog.toggle(s.permission, s.ticked);
    EXPECT_EQ(names(dialog.permissionSet()), s.after) << permissionName(s.permission).toStdString();
  }
}

// Each permission's row names it with its own label, in every language: the label whose key is
// "perm" and the permission's name with a capital.
TEST(EmployeeDialogTest, EveryPermissionHasItsOwnLabelInEachLanguage) {
  // Never started: the label lookup depends on the permission's name alone, not on an employee.
  EmployeeDialogState dialog;
  for (const QLocale& locale : AppLocalizations::supportedLocales()) {
    const std::unique_ptr<AppLocalizations> l = lookupAppLocalizations(locale);
    // Equal texts collapse in the set, so its size reaches permissionCount only when no two
    // permissions share a label in that language.
    QSet<QString> labels;
    for (Permission p : allPermissions()) {
      const QString name = permissionName(p);
      SCOPED_TRACE(name.toStdString() + " " + l->localeCode().toStdString());
      const QString key = dialog.permissionLabelKey(name);
      EXPECT_EQ(key, permissionLabelKey(p).toString());
      // For example, onlineOrders must give permOnlineOrders.
      EXPECT_EQ(key, QStringLiteral("perm") + name.at(0).toUpper() + name.mid(1));
      const QString text = l->text(permissionLabelKey(p));
      EXPECT_FALSE(text.isEmpty());
      labels.insert(text);
    }
    EXPECT_EQ(labels.size(), permissionCount) << l->localeCode().toStdString();
  }
  // An unknown name yields an empty key, not one built from the name.
  EXPECT_EQ(dialog.permissionLabelKey(QStringLiteral("nothing")), QString());
}

TEST(EmployeeDialogTest, TheOwnerKeepsItsRoleAndTheFormCarriesWhatWasTyped) {
  EmployeeDialogState owner;
  owner.start(stored("owner", std::nullopt, true));
  EXPECT_TRUE(owner.isOwner());
  // The counterpart of refusing to make an owner: an existing owner cannot be turned into another
  // role either.
  owner.setRole(EmployeeRole::manager);
  EXPECT_EQ(owner.role(), EmployeeRole::owner);

  struct Case {
    const char* name;
    const char* phone;
    const char* pin;
    // Whether submit() yields a form. Only a blank name holds it back: the row with three spaces
    // gives none even though its PIN is filled in.
    bool closes;
    const char* formName;
    // Absent when the PIN field holds nothing but spaces. Otherwise the PIN is trimmed, " 12345 "
    // becoming "12345", but its length is not judged here: "123" passes submit() and is refused
    // only when it is stored.
    std::optional<QString> formPin;
  } cases[] = {
      {"", "", "", false, "", std::nullopt},
      {"   ", "0600", "1234", false, "", std::nullopt},
      {" Amina ", " 06 00 ", "  ", true, "Amina", std::nullopt},
      {"Amina", "", " 12345 ", true, "Amina", QString("12345")},
      {"Amina", "", "123", true, "Amina", QString("123")},
  };
  for (const auto& k : cases) {
    // The same dialog serves every row, so all three fields are set each time and nothing is left
    // over from the row before.
    owner.setName(QString::fromUtf8(k.name));
    owner.setPhone(QString::fromUtf8(k.phone));
    owner.setPin(QString::fromUtf8(k.pin));
    const std::optional<EmployeeForm> form = owner.submit();
    ASSERT_EQ(form.has_value(), k.closes) << k.name;
    if (!form) continue;
    EXPECT_EQ(form->name, QString::fromUtf8(k.formName));
    // Compared with the typed text itself: unlike the name and the PIN, the phone keeps its outer
    // spaces, so " 06 00 " comes back unchanged.
    EXPECT_EQ(form->phone, QString::fromUtf8(k.phone));
    EXPECT_EQ(form->pin, k.formPin);
    EXPECT_EQ(form->role, EmployeeRole::owner);
    EXPECT_FALSE(form->remove);
    // What QML hands back is the same form.
    EXPECT_EQ(employeeFormFromVariant(owner.form().toMap()), form);
  }
  EXPECT_TRUE(employeeFormFromVariant(owner.removeForm())->remove);
}

// The employees page of a signed-in shop whose owner employee exists.
class EmployeesPageTest : public ::testing::Test {
 protected:
  // The overrides and the session are in place before page.attach(c), so the page starts out with
  // this database, the fake clock and a signed-in user.
  EmployeesPageTest() {
    c.override(appDatabaseProvider, db);
    c.override(clockProvider, std::static_pointer_cast<Clock>(std::make_shared<FakeClock>(1'711'000'000'000)));
    c.override(pinHasherProvider, std::make_shared<PasswordHasher>(1));
    c.override(authControllerProvider, auth);
    user.id = QStringLiteral("u1");
    user.tenantId = QStringLiteral("t1");
    user.storeId = QStringLiteral("s1");
    user.fullName = QStringLiteral("Amina Benali");
    auth->setSession(AuthSession{user});
    page.attach(c);
    // The list must hold exactly one employee before a test body reads employee(0). EXPECT is used
    // because GoogleTest's fatal ASSERT macros cannot be used in a constructor.
    EXPECT_TRUE(settle(1));
  }

  // Waits until the list is loaded and has that many employees. The count tells a new list from an
  // old one only when a save adds or removes somebody; after a plain edit the old list already
  // satisfies it.
  bool settle(size_t count) {
    auto& list = c.get(employeesProvider);
    return processEventsUntil([&] { return !list.loading() && list.employees().size() == count; });
  }
  // Refers into the provider's current list, so tests copy the employee or its id before a save
  // that may replace the list.
  const Employee& employee(int i) { return c.get(employeesProvider).employees().at(size_t(i)); }
  // An empty MessageKey means the save was accepted. The last argument is the number of employees
  // expected afterwards, not a change in that number.
  void save(std::optional<QString> id, EmployeeForm form, size_t expect) {
    EXPECT_EQ(awaitTask(storeEmployee(&c, std::move(id), std::move(form))), l10n::MessageKey());
    EXPECT_TRUE(settle(expect));
  }
  // The dialog of that employee (none: a new one), as the page opens it.
  std::unique_ptr<EmployeeDialogState> dialog(const QString& id = {}) {
    auto d = std::make_unique<EmployeeDialogState>();
    d->setServices(&scope);
    d->setEmployeeId(id);
    // Every dialog made here raises the same counter, so its value adds up over a whole test.
    QObject::connect(d.get(), &EmployeeDialogState::stored, [this] { ++stored; });
    return d;
  }
  static EmployeeForm form(const QString& name, EmployeeRole role, std::optional<QString> pin) {
    EmployeeForm f;
    f.name = name;
    f.role = role;
    f.pin = std::move(pin);
    // Starts from exactly the role's defaults; a test that wants a list of its own overwrites this
    // field.
    f.permissions = employeeRoleDefaults(role);
    return f;
  }

  // Members are destroyed in reverse order, which matters here: the scope and the page go before
  // the container they use, and the database is released before its directory is removed.
  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  std::shared_ptr<AuthController> auth = std::make_shared<AuthController>(0);
  ServiceContainer c;
  AuthUser user;
  EmployeesPageState page;
  ServiceScope scope{c};
  // Within the fixture's tests this name hides the free function stored() above.
  int stored = 0;
};

TEST_F(EmployeesPageTest, AModeThatAsksForPinsWaitsForTheOwnersPin) {
  const QString owner = employee(0).id;
  // The owner has no PIN yet, so both modes that would ask for one are refused and the mode stays
  // "never"; choosing never itself needs no PIN.
  EXPECT_FALSE(page.setMode(PinMode::afterSale));
  EXPECT_FALSE(page.setMode(PinMode::afterMinutes));
  EXPECT_EQ(page.mode(), "never");
  EXPECT_TRUE(page.setMode(PinMode::never));
  EXPECT_FALSE(c.get(currentEmployeeProvider).value().has_value());

  save(owner, form(QStringLiteral("Amina Benali"), EmployeeRole::owner, QStringLiteral("1111")), 1);
  // The employee count stays at 1 across this save, so settle() could be satisfied by the earlier
  // list. Waiting for the hash itself makes sure the new one has been loaded.
  ASSERT_TRUE(processEventsUntil([&] { return employee(0).pinHash.has_value(); }));
  EXPECT_TRUE(page.setMode(PinMode::afterMinutes));
  EXPECT_EQ(page.mode(), "afterMinutes");
  // Nobody was current: the owner is now.
  ASSERT_TRUE(c.get(currentEmployeeProvider).value().has_value());
  EXPECT_EQ(c.get(currentEmployeeProvider).value()->id, owner);
  page.setMinutes(15);
  EXPECT_EQ(page.minutes(), 15);
  page.lockNow();
  EXPECT_TRUE(c.get(pinLockProvider).locked());
}

// A refused save keeps the dialog open with its reason and everything typed; the dialog closes
// once the repository has stored the employee.
TEST_F(EmployeesPageTest, ARefusedSaveStaysInTheDialogWithItsReason) {
  const QString owner = employee(0).id;
  // Youssef now holds PIN 2222, which the "pinTaken" rows run into.
  save(std::nullopt, form(QStringLiteral("Youssef"), EmployeeRole::cashier, QStringLiteral("2222")), 2);
  struct Case {
    const char* what;
    QString id;  // empty: a new employee
    QString name;
    const char* pin;
    const char* role;
    l10n::MessageKey problem;
  } cases[] = {
      {"a PIN already used", {}, QStringLiteral("Salma"), "2222", "cashier", "pinTaken"},
      {"a PIN too short", {}, QStringLiteral("Salma"), "123", "manager", "pinInvalid"},
      // A name the table refuses: nothing stored, and the user is told.
      {"a name too long", {}, QString(81, QLatin1Char('a')), "", "cashier", "errorUnknown"},
      {"the owner's PIN taken", owner, QStringLiteral("Amina Benali"), "2222", "owner", "pinTaken"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    auto d = dialog(k.id);
    d->setName(k.name);
    d->setPhone(QStringLiteral("0611"));
    d->setPin(QString::fromLatin1(k.pin));
    d->setRoleText(QString::fromLatin1(k.role));
    // Each row has a name that is not blank, so submit() yields a form and the refusal comes from
    // store().
    awaitTask(d->store(*d->submit()));
    EXPECT_EQ(d->problem(), k.problem);
    EXPECT_FALSE(d->busy());
    EXPECT_EQ(stored, 0);
    EXPECT_EQ(d->name(), k.name);
    EXPECT_EQ(d->phone(), "0611");
    EXPECT_EQ(d->pin(), QString::fromLatin1(k.pin));
    EXPECT_EQ(d->roleText(), QString::fromLatin1(k.role));
    // Still the owner and Youssef: a refusal leaves no employee behind.
    EXPECT_TRUE(settle(2));
  }

  // Corrected in the same dialog, the save goes through and the dialog closes.
  auto d = dialog();
  d->setName(QStringLiteral("Salma"));
  d->setPin(QStringLiteral("2222"));
  awaitTask(d->store(*d->submit()));
  EXPECT_EQ(d->problem(), l10n::MessageKey("pinTaken"));
  d->setPin(QStringLiteral("3333"));
  awaitTask(d->store(*d->submit()));
  EXPECT_EQ(d->problem(), l10n::MessageKey());
  // One signal for two attempts: the refused one did not count.
  EXPECT_EQ(stored, 1);
  EXPECT_TRUE(settle(3));

  // The owner cannot be removed; the others go without a second question.
  auto ownerDialog = dialog(owner);
  // A removal takes the same path as a save, as a form with its remove flag set, so its refusal
  // also shows up in problem().
  awaitTask(ownerDialog->store(*employeeFormFromVariant(ownerDialog->removeForm())));
  EXPECT_EQ(ownerDialog->problem(), l10n::MessageKey("ownerProtected"));
  EXPECT_EQ(stored, 1);
  // With Salma stored, Youssef has moved from index 1 to index 2.
  auto youssef = dialog(employee(2).id);
  awaitTask(youssef->store(*employeeFormFromVariant(youssef->removeForm())));
  EXPECT_EQ(youssef->problem(), l10n::MessageKey());
  // A removal that goes through emits the same signal as a save, which is what closes the dialog.
  EXPECT_EQ(stored, 2);
  EXPECT_TRUE(settle(2));
}

TEST_F(EmployeesPageTest, EditingTheCurrentEmployeeReplacesIt) {
  save(std::nullopt, form(QStringLiteral("Youssef"), EmployeeRole::cashier, QStringLiteral("2222")), 2);
  // A copy, because the PIN hash from before the edits is compared further down.
  const Employee youssef = employee(1);
  c.get(currentEmployeeProvider).set(youssef);

  // No PIN in the form means the stored one is kept, not cleared.
  EmployeeForm promoted = form(QStringLiteral("Youssef Amrani"), EmployeeRole::manager, std::nullopt);
  save(youssef.id, promoted, 2);
  Employee now = *c.get(currentEmployeeProvider).value();
  EXPECT_EQ(now.name, "Youssef Amrani");
  EXPECT_EQ(now.role, "manager");
  // Exactly the role's defaults: no list.
  EXPECT_EQ(now.permissions, std::nullopt);
  EXPECT_EQ(now.pinHash, youssef.pinHash);

  // Differs from the manager's defaults, so this time a list is stored, in the set's order:
  // "refund,kitchen".
  promoted.permissions = PermissionSet{Permission::refund, Permission::kitchen};
  save(youssef.id, promoted, 2);
  EXPECT_EQ(c.get(currentEmployeeProvider).value()->permissions, "refund,kitchen");

  // Another employee's edit leaves the current one alone.
  save(employee(0).id, form(QStringLiteral("Amina B."), EmployeeRole::owner, std::nullopt), 2);
  EXPECT_EQ(c.get(currentEmployeeProvider).value()->name, "Youssef Amrani");
}

}  // namespace
