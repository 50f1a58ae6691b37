/*
 * Holds the employee model to its stored text and its access rules, mostly through tables of cases
 * checked in a loop. The text tests take names out and back in, so a renamed or reordered
 * permission or a looser match shows up as a failure. The access tests build on them: role
 * defaults come first, then list parsing, then employeeCan, which combines a role text with an
 * optional list. The last two tests cover PIN format and name clipping. The tests share nothing
 * but one constant string, so they can run in any order.
 */
#include "features/employees/domain/employee_model.h"

#include <gtest/gtest.h>

namespace {

// Written out by hand rather than built from allPermissions(), so that a changed name or order
// fails here instead of changing both sides of the comparison together.
const QString kAllNames = QStringLiteral(
    "refund,cancelSale,closeDay,settings,products,stockDocuments,discount,creditSale,customerDebt,suppliers,reports,"
    "invoices,expenses,kitchen,catalogue,onlineOrders,stock,home");

TEST(EmployeeModelTest, NamesAndTextForms) {
  // The set keeps insertion order, so filling it from allPermissions() makes the encoded text show
  // the declaration order too.
  PermissionSet all;
  for (Permission p : allPermissions()) all.insert(p);
  EXPECT_EQ(encodePermissions(all), kAllNames);
  // A round trip through the stored name catches a permission whose two lookups disagree, as well
  // as two permissions sharing one name.
  for (Permission p : allPermissions()) EXPECT_EQ(permissionNamed(permissionName(p)), p);
  EXPECT_EQ(permissionNamed(u"CloseDay"), std::nullopt);

  EXPECT_EQ(toString(EmployeeRole::manager), "EmployeeRole.manager");
  EXPECT_EQ(toString(Permission::closeDay), "Permission.closeDay");
  EXPECT_EQ(toString(PinMode::afterSale), "PinMode.afterSale");
  EXPECT_EQ(toString(EmployeeErrorCode::invalidPin), "EmployeeErrorCode.invalidPin");
  const EmployeeException error(EmployeeErrorCode::ownerProtected);
  EXPECT_EQ(error.toString(), "EmployeeException(EmployeeErrorCode.ownerProtected)");
  EXPECT_EQ(error.code(), EmployeeErrorCode::ownerProtected);

  for (PinMode mode : {PinMode::never, PinMode::afterSale, PinMode::afterMinutes})
    EXPECT_EQ(pinModeNamed(pinModeName(mode)), mode);
  EXPECT_EQ(pinModeNamed(u"AfterSale"), std::nullopt);
}

// The near misses matter most here: wrong capitals or a leading space must fall to cashier, so a
// damaged role text cannot gain the owner's or manager's rights.
TEST(EmployeeModelTest, RolesAreReadByExactNameAndAnythingElseIsACashier) {
  struct Case {
    const char16_t* text;
    EmployeeRole role;
  } cases[] = {{u"owner", EmployeeRole::owner},     {u"manager", EmployeeRole::manager},
               {u"cashier", EmployeeRole::cashier}, {u"Owner", EmployeeRole::cashier},
               {u"MANAGER", EmployeeRole::cashier}, {u" owner", EmployeeRole::cashier},
               {u"boss", EmployeeRole::cashier},    {u"", EmployeeRole::cashier}};
  for (const auto& c : cases) EXPECT_EQ(parseEmployeeRole(c.text), c.role) << QString::fromUtf16(c.text).toStdString();
  for (EmployeeRole role : {EmployeeRole::owner, EmployeeRole::manager, EmployeeRole::cashier})
    EXPECT_EQ(parseEmployeeRole(employeeRoleName(role)), role);
}

TEST(EmployeeModelTest, RoleDefaultsInDeclarationOrderAndFresh) {
  EXPECT_EQ(encodePermissions(employeeRoleDefaults(EmployeeRole::owner)), kAllNames);
  // The manager's expected text is the full list with "settings," cut from the middle; taking its
  // comma along leaves the other seventeen names correctly joined.
  EXPECT_EQ(encodePermissions(employeeRoleDefaults(EmployeeRole::manager)),
            QString(kAllNames).replace(QStringLiteral("settings,"), QString()));
  EXPECT_EQ(encodePermissions(employeeRoleDefaults(EmployeeRole::cashier)), "kitchen,onlineOrders");
  // Adding refund to one returned set must leave the next call at two permissions, which would
  // fail if callers shared a single default set.
  PermissionSet mine = employeeRoleDefaults(EmployeeRole::cashier);
  mine.insert(Permission::refund);
  EXPECT_EQ(employeeRoleDefaults(EmployeeRole::cashier).size(), 2);
}

TEST(EmployeeModelTest, ParsingKeepsKnownNamesOnceInTheirFirstOrder) {
  EXPECT_EQ(parsePermissions(std::nullopt), std::nullopt);
  // A null QString inside the optional is still a present value, so it parses to an explicit empty
  // list and not to "no list".
  ASSERT_TRUE(parsePermissions(QString()).has_value());
  EXPECT_TRUE(parsePermissions(QString())->empty());

  // Tracing the pieces: " home " is trimmed and kept, "nope" and the empty piece are dropped,
  // refund and kitchen follow, the second home and last refund are repeats, and "Refund" fails on
  // its capital.
  const auto parsed = parsePermissions(QStringLiteral(" home , nope,,refund,\tkitchen ,home,Refund,refund"));
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(parsed->members(), (std::vector{Permission::home, Permission::refund, Permission::kitchen}));
  EXPECT_EQ(encodePermissions(*parsed), "home,refund,kitchen");
  EXPECT_EQ(encodePermissions(PermissionSet{}), "");

  // Set equality ignores the order; the stored text does not.
  EXPECT_EQ((PermissionSet{Permission::stock, Permission::home}), (PermissionSet{Permission::home, Permission::stock}));
}

TEST(EmployeeModelTest, EmployeeCan) {
  const std::optional<QString> none;
  // Even list("") yields an optional that holds a value, which keeps the explicit empty list
  // distinct from none in the table below.
  const auto list = [](const char* text) { return std::optional<QString>(QString::fromUtf8(text)); };
  struct Case {
    const char* role;
    std::optional<QString> permissions;
    Permission permission;
    bool allowed;
  } cases[] = {
      // The owner whatever the list says, even an explicit empty one.
      {"owner", list(""), Permission::settings, true},
      {"owner", list("kitchen"), Permission::refund, true},
      // No list: the role's defaults.
      {"cashier", none, Permission::refund, false},
      {"cashier", none, Permission::kitchen, true},
      {"cashier", none, Permission::onlineOrders, true},
      {"cashier", none, Permission::stock, false},
      {"manager", none, Permission::settings, false},
      // An empty text is an explicit empty list, not the defaults.
      {"cashier", list(""), Permission::kitchen, false},
      {"manager", list(""), Permission::refund, false},
      // An explicit list decides, with the two one-way implications.
      {"manager", list("settings"), Permission::settings, true},
      {"cashier", list("products"), Permission::stock, true},
      {"cashier", list("stockDocuments"), Permission::stock, true},
      {"cashier", list("reports"), Permission::home, true},
      {"cashier", list("stock"), Permission::products, false},
      {"cashier", list("stock"), Permission::stockDocuments, false},
      {"cashier", list("home"), Permission::reports, false},
      {"cashier", list("reports"), Permission::stock, false},
      // A role text that is no stored name is a cashier, never an owner.
      {"Owner", none, Permission::refund, false},
      {"", none, Permission::kitchen, true},
  };
  // The failure message prints NULL for a missing list, since an empty list would otherwise look
  // the same.
  for (const auto& c : cases)
    EXPECT_EQ(employeeCan(QString::fromUtf8(c.role), c.permissions, c.permission), c.allowed)
        << c.role << " / " << c.permissions.value_or(QStringLiteral("NULL")).toStdString() << " / "
        << toString(c.permission).toStdString();
  // Sweeps all permissions for a manager without a list, so a newly added permission must be a
  // manager default or this expectation has to change.
  for (Permission p : allPermissions())
    EXPECT_EQ(employeeCan(QStringLiteral("manager"), none, p), p != Permission::settings) << toString(p).toStdString();
}

// The last two rows are digits by Unicode's reckoning, so a check built on QChar::isDigit alone
// would wrongly accept them.
TEST(EmployeeModelTest, PinFormatIsFourAsciiDigits) {
  struct Case {
    const char16_t* pin;
    bool ok;
  } cases[] = {{u"0000", true},
               {u"4821", true},
               {u"482", false},
               {u"48210", false},
               {u"48 1", false},
               {u" 4821", false},
               {u"48a1", false},
               {u"", false},
               {u"\u0664\u0668\u0662\u0661", false},   // Arabic-Indic digits
               {u"\uFF14\uFF18\uFF12\uFF11", false}};  // full-width digits
  for (const auto& c : cases) EXPECT_EQ(isPinFormat(c.pin), c.ok) << QString::fromUtf16(c.pin).toStdString();
}

// With 78 letters the pair fills units 79 and 80 and survives while the "b" goes. With 79 letters
// a cut at 80 would keep half the pair, so the result drops to 79 units.
TEST(EmployeeModelTest, NamesAreClippedToEightyUnitsWithoutSplittingAPair) {
  const QString emoji = QStringLiteral("\U0001F600");  // two UTF-16 units
  struct Case {
    QString text;
    QString clipped;
  } cases[] = {
      {QString(80, u'a'), QString(80, u'a')},
      {QString(81, u'a'), QString(80, u'a')},
      {QString(78, u'a') + emoji + u'b', QString(78, u'a') + emoji},
      {QString(79, u'a') + emoji, QString(79, u'a')},
      {QString(79, u'a') + emoji + QString(40, u'c'), QString(79, u'a')},
      {QString(), QString()},
  };
  for (const auto& c : cases) EXPECT_EQ(clipEmployeeName(c.text), c.clipped) << c.text.size();
}

}  // namespace
