/*
 * Checks the home shell in two layers. The layout cases call the free functions with plain
 * numbers, where section 0 is home, 1 the till, 2 stock, 3 sales and 4 more. The fixture cases put
 * a HomeShellState over a Router and the current employee, act on either side and compare the
 * section, location and navigation that result. Router and full-screen flag come from overrides
 * made before a shell gets the scope.
 */
#include <gtest/gtest.h>

#include "core/container/service_scope.h"
#include "core/router/router.h"
#include "features/auth/application/auth_controller.h"
#include "features/auth/application/auth_router.h"
#include "features/employees/application/current_employee.h"
#include "features/home/application/home_shell_state.h"
#include "features/pos/application/pos_providers.h"

namespace {

// The permissions are left as a new Employee has them, so the role alone decides until a case sets
// them.
Employee employeeRow(const QString& role) {
  Employee e;
  e.id = QStringLiteral("e-") + role;
  e.tenantId = QStringLiteral("t1");
  e.name = role;
  e.role = role;
  e.isActive = true;
  return e;
}

TEST(HomeShellLayout, FollowsTheWidthClassAndTheTillsFullScreenOnlyOnTheTill) {
  struct Case {
    int widthClass;
    int section;
    bool fullScreen;
    ShellNavigation expected;
  };
  const Case cases[] = {
      {0, 0, false, ShellNavigation::bottomBar},
      {1, 0, false, ShellNavigation::rail},
      {2, 0, false, ShellNavigation::none},
      {0, 1, true, ShellNavigation::none},
      {1, 1, true, ShellNavigation::none},
      {1, 1, false, ShellNavigation::rail},
      // Full screen counts only on the till: any other section brings the bar or rail back.
      {0, 2, true, ShellNavigation::bottomBar},
      {1, 4, true, ShellNavigation::rail},
  };
  for (const auto& c : cases)
    EXPECT_EQ(shellNavigationFor(c.widthClass, c.section, c.fullScreen), c.expected)
        << c.widthClass << " " << c.section << " " << c.fullScreen;
}

TEST(HomeShellLayout, SectionsAreInBranchOrderWithCatalogueLabels) {
  const auto& s = homeSections();
  const char* routes[] = {"/home", "/pos", "/stock", "/sales", "/more"};
  const l10n::MessageKey labels[] = {"navHome", "navPos", "navStock", "navGroupSales", "moreActions"};
  for (size_t i = 0; i < s.size(); ++i) {
    EXPECT_EQ(int(s[i].section), int(i));
    // Compares the characters; EXPECT_EQ on two char pointers would compare addresses.
    EXPECT_STREQ(s[i].route, routes[i]);
    EXPECT_EQ(s[i].label, labels[i]);
  }
}

TEST(HomeShellLayout, OnlyTheMoreSectionShowsTheNewOrdersBadge) {
  for (int section = 0; section < 5; ++section) {
    EXPECT_EQ(sectionBadge(section, 0), QString());
    EXPECT_EQ(sectionBadge(section, 3), section == 4 ? QStringLiteral("3") : QString());
  }
}

TEST(HomeShellLayout, ACashierWithoutHomeIsMovedToTheTillFromTheDashboardOnly) {
  EXPECT_EQ(sectionAfterEmployeeChange(0, employeeRow("cashier")), std::optional<int>(1));
  EXPECT_EQ(sectionAfterEmployeeChange(0, employeeRow("owner")), std::nullopt);
  EXPECT_EQ(sectionAfterEmployeeChange(0, employeeRow("manager")), std::nullopt);
  EXPECT_EQ(sectionAfterEmployeeChange(1, employeeRow("cashier")), std::nullopt);
  EXPECT_EQ(sectionAfterEmployeeChange(0, std::nullopt), std::nullopt);
  Employee allowed = employeeRow("cashier");
  // A permission granted by name adds to the role: the cashier who was sent to 1 above now stays
  // on the dashboard.
  allowed.permissions = QStringLiteral("home");
  EXPECT_EQ(sectionAfterEmployeeChange(0, allowed), std::nullopt);
}

// The shell over a signed-in router.
class HomeShellStateTest : public ::testing::Test {
 protected:
  // The session is set before the shell attaches, so signing in is over by the time it listens for
  // employee changes.
  HomeShellStateTest() {
    c.override(routerProvider, router);
    c.override(posFullScreenProvider, fullScreen);
    c.override(authControllerProvider, auth);
    AuthUser user;
    user.id = QStringLiteral("u1");
    user.tenantId = QStringLiteral("t1");
    auth->setSession(AuthSession{user});
    state.setServices(&scope);
  }
  Router& r() { return *router; }
  // The till's full-screen flag on, for a shell made afterwards (the flag's toggle writes the
  // setting, which these tests have no database for).
  void fullScreenOn() {
    c.override(posFullScreenProvider, std::make_shared<SavedFlag>(nullptr, QStringLiteral("pos.fullScreen"), true));
  }

  std::shared_ptr<Router> router = std::make_shared<Router>(
      [] {
        return Router::SignInState{false, true, false};
      },
      QStringLiteral("/home"));
  std::shared_ptr<SavedFlag> fullScreen = std::make_shared<SavedFlag>(nullptr, QStringLiteral("pos.fullScreen"), false);
  std::shared_ptr<AuthController> auth = std::make_shared<AuthController>(0);
  ServiceContainer c;
  ServiceScope scope{c};
  HomeShellState state;
};

TEST_F(HomeShellStateTest, AnotherSectionKeepsItsPageAndTheCurrentOneAgainGoesBackToItsRoot) {
  // Reads the root entry of the stock section's stack, also while another section is in front, and
  // looks again on each call.
  const auto stockQuery = [&] { return r().sectionStack(2).front().query; };
  r().go(QStringLiteral("/stock?tab=alerts"));
  r().go(QStringLiteral("/pos"));
  ASSERT_EQ(state.current(), 1);

  // Coming from section 1 this goes through goSection, which shows stock as it was left, with
  // tab=alerts.
  state.select(2);
  EXPECT_EQ(state.current(), 2);
  EXPECT_EQ(stockQuery().value(QStringLiteral("tab")), QStringLiteral("alerts"));

  // Now stock is the current section, so select() goes to the plain root route and the query is
  // gone.
  state.select(2);
  EXPECT_EQ(state.current(), 2);
  EXPECT_EQ(r().location(), QStringLiteral("/stock"));
  EXPECT_TRUE(stockQuery().isEmpty());

  // From a page opened over the shell, the current section's root comes back.
  r().push(QStringLiteral("/customers"));
  state.select(2);
  EXPECT_EQ(r().location(), QStringLiteral("/stock"));
}

TEST_F(HomeShellStateTest, TheNavigationFollowsTheFlagWhileTheTillIsShown) {
  // The shell keeps the flag object it read on attaching, so the override has to come first, and
  // the fixture's state, attached with the old flag, would not see it.
  fullScreenOn();
  HomeShellState shell;
  shell.setServices(&scope);
  EXPECT_EQ(shell.navigationName(), QStringLiteral("bar"));
  r().go(QStringLiteral("/pos"));
  EXPECT_EQ(shell.navigationName(), QStringLiteral("none"));
  shell.setWidthClass(1);
  EXPECT_EQ(shell.navigationName(), QStringLiteral("none"));
  // Leaving the till brings navigation back with the flag still on; it is a rail because width
  // class 1 was set before.
  shell.select(3);
  EXPECT_EQ(shell.navigationName(), QStringLiteral("rail"));
  shell.setWidthClass(0);
  EXPECT_EQ(shell.navigationName(), QStringLiteral("bar"));
}

TEST_F(HomeShellStateTest, ChoosingACashierOnTheDashboardMovesToTheTill) {
  ASSERT_EQ(state.current(), 0);
  c.get(currentEmployeeProvider).set(employeeRow("owner"));
  EXPECT_EQ(state.current(), 0);
  c.get(currentEmployeeProvider).set(employeeRow("cashier"));
  EXPECT_EQ(state.current(), 1);
  // The same cashier chosen again on the till stays there.
  state.select(1);
  // Cleared first, so that the next choice is a real change. Clearing moves nobody, and on section
  // 1 the cashier is not moved either.
  c.get(currentEmployeeProvider).set(std::nullopt);
  c.get(currentEmployeeProvider).set(employeeRow("cashier"));
  EXPECT_EQ(state.current(), 1);
}

}  // namespace
