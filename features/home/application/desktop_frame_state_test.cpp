/*
 * Pins down the desktop frame from the inside out. Free functions come first: sidebar groups,
 * selected entry, function keys, version text. Then DesktopFrameState is driven through a
 * ServiceContainer holding the tests' own router, flags and auth controller, and its answers are
 * read back after moves on that router. One longer case carries new orders from a fake cloud to
 * the frame, the home shell and the More page at once.
 */
#include <gtest/gtest.h>

#include "core/container/service_scope.h"
#include "core/router/router.h"
#include "features/auth/application/auth_controller.h"
#include "features/auth/application/auth_router.h"
#include "features/catalogue/application/online_orders.h"
#include "features/employees/application/current_employee.h"
#include "features/home/application/app_version.h"
#include "features/home/application/desktop_frame_state.h"
#include "features/home/application/home_shell_state.h"
#include "features/home/application/settings/more_page_state.h"
#include "features/pos/application/pos_providers.h"
#include "tests/fakes/fake_cloud/catalogue_shop.h"

namespace {

QStringList routesOf(const SidebarGroup& group) {
  QStringList out;
  for (const auto& e : group.entries) out << QString::fromLatin1(e.route);
  return out;
}

TEST(Sidebar, SixGroupsWithTablesInCafeModeAndOnlineOrdersWhenTheyAreTaken) {
  const auto plain = sidebarGroups(false, false);
  ASSERT_EQ(plain.size(), 6u);
  EXPECT_EQ(routesOf(plain[0]), (QStringList{"/home", "/pos"}));
  EXPECT_EQ(routesOf(plain[1]), (QStringList{"/sales", "/invoices", "/pos/end-of-day"}));
  EXPECT_EQ(routesOf(plain[2]), (QStringList{"/stock", "/categories", "/options", "/depots"}));
  EXPECT_EQ(routesOf(plain[3]), (QStringList{"/customers", "/suppliers", "/settings/sellers"}));
  EXPECT_EQ(routesOf(plain[4]), (QStringList{"/reports", "/expenses"}));
  EXPECT_EQ(routesOf(plain[5]), (QStringList{"/settings", "/more"}));
  EXPECT_TRUE(plain[0].title.isEmpty());
  EXPECT_EQ(plain[1].title, l10n::MessageKey("navGroupSales"));
  EXPECT_TRUE(plain[5].title.isEmpty());

  // With both flags on, the extra entries land at fixed places: /tables closes the first group,
  // /online-orders goes between /sales and /invoices.
  const auto cafe = sidebarGroups(true, true);
  EXPECT_EQ(routesOf(cafe[0]), (QStringList{"/home", "/pos", "/tables"}));
  EXPECT_EQ(routesOf(cafe[1]), (QStringList{"/sales", "/online-orders", "/invoices", "/pos/end-of-day"}));
}

TEST(Sidebar, TheLongestMatchingRouteIsSelected) {
  const auto groups = sidebarGroups(false, false);
  // A route matches its own path and the paths below it, in whole segments. /pos/end-of-day falls
  // under both /pos and its own entry, and the longer one wins; /settings/printer has no entry and
  // falls back to /settings; /possible merely starts with the letters of /pos and selects nothing,
  // shown as an empty string.
  const std::pair<const char*, const char*> cases[] = {
      {"/pos/end-of-day", "/pos/end-of-day"}, {"/pos", "/pos"},    {"/settings/sellers", "/settings/sellers"},
      {"/settings/printer", "/settings"},     {"/product/p1", ""}, {"/possible", ""},
      {"/customers/c1", "/customers"},        {"/home", "/home"},
  };
  for (const auto& [path, selected] : cases)
    EXPECT_EQ(selectedSidebarRoute(groups, QString::fromLatin1(path)), QString::fromLatin1(selected)) << path;
}

TEST(FunctionKeyMap, SixKeysToTheirPagesAndNoOther) {
  const std::pair<int, const char*> mapped[] = {{Qt::Key_F2, "/pos"},     {Qt::Key_F3, "/sales"},
                                                {Qt::Key_F4, "/stock"},   {Qt::Key_F6, "/customers"},
                                                {Qt::Key_F8, "/reports"}, {Qt::Key_F9, "/settings"}};
  for (const auto& [key, route] : mapped) EXPECT_EQ(functionKeyRoute(key), QString::fromLatin1(route));
  for (int key : {Qt::Key_F1, Qt::Key_F5, Qt::Key_F7, Qt::Key_F10, Qt::Key_F11, Qt::Key_F12, Qt::Key_A, Qt::Key_Return})
    EXPECT_EQ(functionKeyRoute(key), std::nullopt) << key;
  // The label is the map read backwards, from route to key name, and is empty for a route without
  // a key.
  EXPECT_EQ(functionKeyLabel(QStringLiteral("/settings")), QStringLiteral("F9"));
  EXPECT_EQ(functionKeyLabel(QStringLiteral("/invoices")), QString());
}

TEST(FunctionKeyMap, TheTillHidesTheMenuOnItsOwnPathOnly) {
  EXPECT_TRUE(tillHidesMenu(true, QStringLiteral("/pos")));
  EXPECT_FALSE(tillHidesMenu(true, QStringLiteral("/pos/end-of-day")));
  EXPECT_FALSE(tillHidesMenu(false, QStringLiteral("/pos")));
  // Query and fragment come off before paths are compared, otherwise /pos?x=1#f would not count as
  // the till.
  EXPECT_EQ(locationPath(QStringLiteral("/pos?x=1#f")), QStringLiteral("/pos"));
}

TEST(AppVersion, VersionAndBuildFromTheBuild) {
  ServiceContainer c;
  const auto& info = c.get(appVersionInfoProvider);
  EXPECT_EQ(info.version, QStringLiteral(TALVORIN_VERSION));
  EXPECT_EQ(info.buildNumber, QStringLiteral(TALVORIN_BUILD_NUMBER));
  // The brackets belong to the build number: with an empty one the text is the bare version.
  EXPECT_EQ(updateVersionText({QStringLiteral("0.2.5"), QStringLiteral("3010")}), QStringLiteral("0.2.5 (3010)"));
  EXPECT_EQ(updateVersionText({QStringLiteral("0.2.5"), QString()}), QStringLiteral("0.2.5"));
}

// Members are destroyed in reverse order of declaration: state goes first, then the scope, then
// the container, so the state does not outlive the services it was given. Keep these three in this
// order.
class DesktopFrameStateTest : public ::testing::Test {
 protected:
  // The overrides come before setServices, so what the state resolves on attaching is the
  // fixture's own router, flags and auth controller. Width class 2 is the one with a sidebar.
  DesktopFrameStateTest() {
    c.override(routerProvider, router);
    c.override(posFullScreenProvider, fullScreen);
    c.override(cafeModeProvider, cafe);
    c.override(authControllerProvider, auth);
    state.setServices(&scope);
    state.setWidthClass(2);
  }
  void signIn() {
    AuthUser user;
    user.id = QStringLiteral("u1");
    user.tenantId = QStringLiteral("t1");
    // The name starts with a small é, which the initial at the foot has to turn into É.
    user.fullName = QStringLiteral("élodie Martin");
    user.storeName = QStringLiteral("Épicerie du coin");
    auth->setSession(AuthSession{user});
  }

  std::shared_ptr<Router> router = std::make_shared<Router>(
      [] {
        return Router::SignInState{false, true, false};
      },
      QStringLiteral("/home"));
  std::shared_ptr<SavedFlag> fullScreen = std::make_shared<SavedFlag>(nullptr, QStringLiteral("pos.fullScreen"), false);
  std::shared_ptr<SavedFlag> cafe = std::make_shared<SavedFlag>(nullptr, QStringLiteral("pos.cafeMode"), false);
  std::shared_ptr<AuthController> auth = std::make_shared<AuthController>(0);
  ServiceContainer c;
  ServiceScope scope{c};
  DesktopFrameState state;
};

TEST_F(DesktopFrameStateTest, TheSidebarStepsAsideForTheFullScreenTillOnly) {
  EXPECT_TRUE(state.showSidebar());
  // The fixture's state is already attached with the flag off, so a new flag needs a new state,
  // which hides the member of the same name from here on.
  c.override(posFullScreenProvider, std::make_shared<SavedFlag>(nullptr, QStringLiteral("pos.fullScreen"), true));
  DesktopFrameState state;
  state.setServices(&scope);
  state.setWidthClass(2);
  router->go(QStringLiteral("/pos"));
  EXPECT_FALSE(state.showSidebar());
  // The keys still work on the full-screen till.
  EXPECT_TRUE(state.functionKey(Qt::Key_F3));
  EXPECT_EQ(router->location(), QStringLiteral("/sales"));
  EXPECT_TRUE(state.showSidebar());
  state.open(QStringLiteral("/pos/end-of-day"));
  EXPECT_TRUE(state.showSidebar());
  EXPECT_EQ(state.selectedRoute(), QStringLiteral("/pos/end-of-day"));
  // The path is not the till's here, so it is the narrower width alone that takes the sidebar
  // away.
  state.setWidthClass(1);
  EXPECT_FALSE(state.showSidebar());
}

TEST_F(DesktopFrameStateTest, EntriesCarryKeyHintsAndTheOnlineOrdersBadge) {
  // The online orders entry exists once orders are taken; without this call the loop below would
  // find no such route and the badge would read 0.
  state.setTakesOrders(true);
  state.setNewOrders(5);
  // A route that is not found leaves its map empty, and an absent value reads as 0 or an empty
  // string. The F9 hint is what proves that /settings was found.
  QVariantMap orders, settings, invoices;
  for (const auto& g : state.groups())
    for (const auto& e : g.toMap().value(QStringLiteral("entries")).toList()) {
      const auto m = e.toMap();
      const QString route = m.value(QStringLiteral("route")).toString();
      if (route == QLatin1String("/online-orders")) orders = m;
      if (route == QLatin1String("/settings")) settings = m;
      if (route == QLatin1String("/invoices")) invoices = m;
    }
  EXPECT_EQ(orders.value(QStringLiteral("badge")).toInt(), 5);
  EXPECT_EQ(settings.value(QStringLiteral("badge")).toInt(), 0);
  EXPECT_EQ(settings.value(QStringLiteral("keyHint")).toString(), QStringLiteral("F9"));
  EXPECT_EQ(invoices.value(QStringLiteral("keyHint")).toString(), QString());
}

// The running program keeps the online orders: the frame's entry and the shell's "More" section
// follow the new orders of a catalogue that takes them.
TEST(OnlineOrdersBadgeTest, TheFrameAndTheShellFollowTheNewOrders) {
  CatalogueShop shop;
  // Placed in the cloud before the shop starts, so the first count is already 1 without a poll.
  shop.cloud.addOrder("t1", Json{{"name", "Amine"}, {"total", 4500}});
  ASSERT_TRUE(shop.start());
  ServiceContainer c;
  c.override(routerProvider, std::make_shared<Router>(
                                 [] {
                                   return Router::SignInState{false, true, false};
                                 },
                                 QStringLiteral("/home")));
  c.override(posFullScreenProvider, std::make_shared<SavedFlag>(nullptr, QStringLiteral("pos.fullScreen"), false));
  c.override(cafeModeProvider, std::make_shared<SavedFlag>(nullptr, QStringLiteral("pos.cafeMode"), false));
  c.override(appDatabaseProvider, shop.db);
  c.override(authControllerProvider, shop.auth);
  c.override(currentEmployeeProvider, shop.employee);
  c.override(catalogueProvider, shop.catalogue);
  c.override(onlineOrdersProvider, shop.orders);
  c.read(catalogueProvider);
  c.read(onlineOrdersProvider);
  ServiceScope scope(c);
  DesktopFrameState frame;
  frame.setServices(&scope);
  HomeShellState shell;
  shell.setServices(&scope);
  // Asks the frame for its groups again on each call, so it serves both before and after the poll.
  // The -1 keeps a missing entry apart from one whose count is 0.
  const auto badge = [&] {
    for (const auto& g : frame.groups())
      for (const auto& e : g.toMap().value(QStringLiteral("entries")).toList())
        if (e.toMap().value(QStringLiteral("route")) == QLatin1String("/online-orders"))
          return e.toMap().value(QStringLiteral("badge")).toInt();
    return -1;  // no entry: the catalogue takes no orders
  };
  // The More page's tile heads its management group.
  MorePageState more;
  more.attach(c);
  // Groups without tiles are passed over because first() must not be called on an empty list. Just
  // the head of each group is compared, so a tile further down would not be found.
  const auto moreTile = [&]() -> QVariantMap {
    for (const QVariant& e : more.entries()) {
      const QVariantList tiles = e.toMap().value(QStringLiteral("tiles")).toList();
      if (!tiles.isEmpty() && tiles.first().toMap().value(QStringLiteral("id")) == QLatin1String("onlineOrders"))
        return tiles.first().toMap();
    }
    return {};
  };
  EXPECT_EQ(badge(), 1);
  EXPECT_EQ(shell.badge(int(HomeSection::more)), QStringLiteral("1"));
  EXPECT_EQ(moreTile().value(QStringLiteral("badge")).toInt(), 1);
  shop.cloud.addOrder("t1", Json{{"name", "Nadia"}, {"total", 990}});
  // Until now the second order is in the cloud alone; the poll fetches it, and the three views
  // follow without a call on them.
  ASSERT_TRUE(shop.poll());
  EXPECT_EQ(badge(), 2);
  EXPECT_EQ(shell.badge(int(HomeSection::more)), QStringLiteral("2"));
  EXPECT_EQ(moreTile().value(QStringLiteral("badge")).toInt(), 2);
  QStringList went;
  // A lambda connected without a receiver object runs directly inside the emit, so went is filled
  // by the time open() returns. The comparison also rules out a second navigation.
  QObject::connect(&more, &MorePageState::navigate, [&](const QString& l) { went << l; });
  more.open(QStringLiteral("onlineOrders"));
  EXPECT_EQ(went, QStringList({"/online-orders"}));
}

TEST_F(DesktopFrameStateTest, TheFootShowsTheSignedInUserAndTheVersion) {
  EXPECT_FALSE(state.signedIn());
  signIn();
  EXPECT_TRUE(state.signedIn());
  EXPECT_EQ(state.userInitial(), QStringLiteral("É"));
  EXPECT_EQ(state.storeName(), QStringLiteral("Épicerie du coin"));
  EXPECT_EQ(state.versionLine(), QStringLiteral("TALVORIN " TALVORIN_VERSION " (" TALVORIN_BUILD_NUMBER ")"));
  // A default version info gives an empty line, not the name with empty brackets. The state was
  // attached before this override, so it has to look the version up when asked.
  c.override(appVersionInfoProvider, std::make_shared<AppVersionInfo>());
  EXPECT_EQ(state.versionLine(), QString());
}

TEST_F(DesktopFrameStateTest, TheCollapsedFlagIsOneForTheRunAndStartsOpen) {
  EXPECT_FALSE(state.collapsed());
  state.toggleCollapsed();
  EXPECT_TRUE(state.collapsed());
  // A second state on the same services starts collapsed, so the flag cannot be a plain member of
  // the state.
  DesktopFrameState other;
  other.setServices(&scope);
  EXPECT_TRUE(other.collapsed());
}

}  // namespace
