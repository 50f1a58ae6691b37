#include <gtest/gtest.h>

#include "features/employees/application/current_employee.h"

namespace {

Employee employeeRow(const QString& id, const QString& role) {
  Employee e;
  e.id = id;
  e.tenantId = QStringLiteral("t1");
  e.name = id;
  e.role = role;
  e.isActive = true;
  return e;
}

// A cashier (without the settings permission) at the till of a signed-in shop.
class OpeningLoanTest : public ::testing::Test {
 protected:
  OpeningLoanTest() {
    c.override(authControllerProvider, auth);
    AuthUser user;
    user.id = QStringLiteral("u1");
    user.tenantId = QStringLiteral("t1");
    auth->setSession(AuthSession{user});
    current().set(employeeRow("cashier", "cashier"));
  }
  CurrentEmployee& current() { return c.get(currentEmployeeProvider); }
  AccessGrants& grants() { return c.get(accessGrantsProvider); }

  std::shared_ptr<AuthController> auth = std::make_shared<AuthController>(0);
  ServiceContainer c;
};

TEST_F(OpeningLoanTest, APinGivenToOpenAPageCoversThatPagesGateOnly) {
  struct Case {
    const char* lentFor;  // the location the screen opens once the PIN was given
    Permission gatePermission;
    const char* gatePath;
    bool allowed;
  } cases[] = {
      {"/settings/sellers", Permission::settings, "/settings/sellers", true},
      {"/settings/sellers/", Permission::settings, "/settings/sellers", true},
      {"/settings?from=more", Permission::settings, "/settings", true},
      {"/settings/sellers", Permission::settings, "/settings/tax", false},
      {"/settings/sellers", Permission::reports, "/settings/sellers", false},
      {"/nowhere", Permission::settings, "/nowhere", false},
      {"/settings/sellers", Permission::settings, "/settings/sellers", true},
  };
  for (const auto& k : cases) {
    lendToOpen(c, Permission::settings, QString::fromLatin1(k.lentFor));
    EXPECT_EQ(permissionGateAllows(c, k.gatePermission, QString::fromLatin1(k.gatePath)), k.allowed) << k.lentFor;
    // The loan opens no access wall and passes no check made inside the page.
    EXPECT_FALSE(grants().contains(Permission::settings));
    EXPECT_FALSE(currentCan(c, Permission::settings));
    // One opening: the same page opened again asks again.
    EXPECT_FALSE(permissionGateAllows(c, k.gatePermission, QString::fromLatin1(k.gatePath))) << k.lentFor;
  }
}

TEST_F(OpeningLoanTest, TheLoanWaitsForItsPageAndEndsWithTheEmployee) {
  // Another gate deciding first (a page below rebuilt) leaves the loan to its own page.
  lendToOpen(c, Permission::settings, QStringLiteral("/settings/sellers"));
  EXPECT_FALSE(permissionGateAllows(c, Permission::settings, QStringLiteral("/settings/registers")));
  EXPECT_TRUE(permissionGateAllows(c, Permission::settings, QStringLiteral("/settings/sellers")));

  // A newer loan replaces the older one.
  lendToOpen(c, Permission::settings, QStringLiteral("/settings/sellers"));
  lendToOpen(c, Permission::settings, QStringLiteral("/settings"));
  EXPECT_FALSE(permissionGateAllows(c, Permission::settings, QStringLiteral("/settings/sellers")));
  EXPECT_TRUE(permissionGateAllows(c, Permission::settings, QStringLiteral("/settings")));

  // Another employee at the till gets no loan made for the one before.
  lendToOpen(c, Permission::settings, QStringLiteral("/settings/sellers"));
  current().set(employeeRow("cashier2", "cashier"));
  EXPECT_FALSE(permissionGateAllows(c, Permission::settings, QStringLiteral("/settings/sellers")));

  // An employee who has the permission passes without a loan.
  current().set(employeeRow("owner", "owner"));
  EXPECT_TRUE(permissionGateAllows(c, Permission::settings, QStringLiteral("/settings/sellers")));
}

}  // namespace
