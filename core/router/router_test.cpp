/*
 * The checks climb in layers: first the redirect rule as a plain function, then the route table
 * through matchRoute, then the path builders read back through that table, and last a whole
 * Router. Case tables drive much of it, and they print the failing location. The router tests hand
 * the Router a callback that returns the fixture's state, so a test sets state first and then
 * navigates or calls refresh() to make the router act on it.
 */
#include "core/router/router.h"

#include <gtest/gtest.h>

#include "core/router/auth_redirect.h"
#include "core/router/routes.h"

namespace {

// Earlier rules beat later ones. Loading sends even a signed-in /home to /splash; after that
// /display stays put whether signed out or waiting on the language step. The signed-out rule and
// the language step come next, and only a signed-in user with nothing pending is moved from the
// entry pages to /home.
TEST(AuthRedirectTest, RulesApplyInTheirOrder) {
  struct Case {
    // Same order as the parameters of authRedirect, which is the reverse of Router::SignInState
    // (loading, signedIn, languageStepPending). {true, true, false} here reads as step pending,
    // signed in, not loading.
    bool pending, signedIn, loading;
    const char* location;
    const char* target;  // nullptr: stays
  } cases[] = {
      {false, false, true, "/splash", nullptr},     {false, false, true, "/display", "/splash"},  // loading comes first
      {false, true, true, "/home", "/splash"},      {false, false, false, "/display", nullptr},
      {true, true, false, "/display", nullptr},     {false, false, false, "/kitchen", "/welcome"},
      {false, false, false, "/splash", "/welcome"}, {false, false, false, "/language", "/welcome"},
      {false, false, false, "/login", nullptr},     {false, false, false, "/forgot-password", nullptr},
      {false, false, false, "/home", "/welcome"},   {true, true, false, "/pos", "/language"},
      {true, true, false, "/language", nullptr},    {true, true, false, "/login", "/language"},
      {false, true, false, "/splash", "/home"},     {false, true, false, "/language", "/home"},
      {false, true, false, "/welcome", "/home"},    {false, true, false, "/signup", "/home"},
      {false, true, false, "/sale/abc", nullptr},   {false, true, false, "/kitchen", nullptr},
  };
  for (const auto& c : cases) {
    const auto target = authRedirect(c.pending, c.signedIn, c.loading, QString::fromLatin1(c.location));
    // A stay is nullopt, not an empty string. QString::fromLatin1(nullptr) would give an empty
    // string, which never equals nullopt, so the two outcomes need separate comparisons.
    if (c.target)
      EXPECT_EQ(target, QString::fromLatin1(c.target)) << c.location;
    else
      EXPECT_EQ(target, std::nullopt) << c.location;
  }
}

// Literal segments win over ids: /bon/new opens the form, not a document called "new". Unknown
// values are tamed rather than passed on: the kind "weekly" becomes daily and the type "bogus"
// becomes empty. An escaped slash stays within its segment, so a%2Fb arrives as the single id a/b,
// and a fragment reaches neither the id nor the query value.
TEST(RouteTableTest, LocationsFindTheirPagesArgumentsAndGates) {
  struct Case {
    const char* location;
    const char* page;
    const char* argument;  // "name=value" expected among the arguments, or nullptr
    GateKind gate;
    const char* permission;
  } cases[] = {
      {"/", "SplashPage", nullptr, GateKind::none, ""},
      {"/sale/abc?done=1", "SaleDetailPage", "done=true", GateKind::none, ""},
      {"/sale/abc", "SaleDetailPage", "done=false", GateKind::none, ""},
      {"/reports/weekly", "ReportPage", "kind=daily", GateKind::permission, "reports"},
      {"/reports/profit", "ReportPage", "kind=profit", GateKind::permission, "reports"},
      {"/bon/new?type=transfer&product=P1", "DocumentFormPage", "type=transfer", GateKind::permission,
       "stockDocuments"},
      {"/bon/new?type=bogus", "DocumentFormPage", "type=", GateKind::permission, "stockDocuments"},
      {"/bon/D1", "DocumentDetailPage", "documentId=D1", GateKind::accessWall, "stock"},
      {"/bon/D1/edit", "DocumentFormPage", "documentId=D1", GateKind::permission, "stockDocuments"},
      {"/product/new", "ProductFormPage", nullptr, GateKind::permission, "products"},
      {"/product/P9", "ProductDetailPage", "productId=P9", GateKind::accessWall, "stock"},
      {"/product/P9/edit", "ProductFormPage", "productId=P9", GateKind::permission, "products"},
      {"/settings/restaurant/station/S1/printer", "PrinterSettingsPage", "stationId=S1", GateKind::none, ""},
      {"/settings/label-printer", "PrinterSettingsPage", "label=true", GateKind::none, ""},
      {"/settings/sellers", "EmployeesPage", nullptr, GateKind::permission, "settings"},
      {"/pos", "PosPage", nullptr, GateKind::register_, ""},
      {"/home", "DashboardPage", nullptr, GateKind::accessWall, "home"},
      {"/online-orders/a%2Fb", "OnlineOrderPage", "orderId=a/b", GateKind::permission, "onlineOrders"},
      {"/sale/abc#top", "SaleDetailPage", "saleId=abc", GateKind::none, ""},
      {"/sale/abc?done=1#top", "SaleDetailPage", "done=true", GateKind::none, ""},
  };
  for (const auto& c : cases) {
    const auto m = matchRoute(QString::fromLatin1(c.location));
    // Stops the test here, because the lines below dereference the optional.
    ASSERT_TRUE(m.has_value()) << c.location;
    EXPECT_EQ(m->route->page, QString::fromLatin1(c.page)) << c.location;
    EXPECT_EQ(m->route->gate.kind, c.gate) << c.location;
    EXPECT_EQ(m->route->gate.permission, QString::fromLatin1(c.permission)) << c.location;
    if (c.argument) {
      // The split keeps empty parts, so "type=" gives {"type", ""} and kv[1] exists. Since a
      // missing argument also reads as an empty string, that case accepts both an absent and an
      // empty type. Booleans compare as the texts "true" and "false".
      const QStringList kv = QString::fromLatin1(c.argument).split(QLatin1Char('='));
      EXPECT_EQ(m->arguments.value(kv[0]).toString(), kv[1]) << c.location;
    }
  }
  EXPECT_EQ(matchRoute("/bon/new?type=transfer&product=P1")->arguments.value("productId").toString(), "P1");
  EXPECT_FALSE(matchRoute("/nowhere").has_value());
  // A path with a segment too many has no match at all; it does not fall back to the shorter
  // /product/P9/edit.
  EXPECT_FALSE(matchRoute("/product/P9/edit/more").has_value());
  // The home shell's sections are shown without transition, the frame's pages with the theme's.
  EXPECT_EQ(matchRoute("/stock")->route->transition, RouteTransition::none);
  EXPECT_TRUE(matchRoute("/stock")->route->gate.withdrawnWhileHidden);
  EXPECT_FALSE(matchRoute("/depots")->route->gate.withdrawnWhileHidden);
  // The sign-in page shows a text handed along as its success notice.
  const QString notice = QStringLiteral("Password changed, sign in again.");
  EXPECT_EQ(matchRoute("/login", notice)->arguments, (QVariantMap{{"notice", notice}}));
  // Only a text becomes a notice: the number 42 is dropped, not converted to "42".
  EXPECT_FALSE(matchRoute("/login", 42)->arguments.value("notice").isValid());
}

// A settings page sits behind the settings permission where its own rules put it, and where
// it changes what the shop's devices share (payment methods, taxes, the shop and account,
// the documents' identity, the employees), like the hub that lists them. The other pages
// follow their own rules: the till sends a cashier to the printer settings when the drawer
// has no printer, and the tables setup and the café switches ask for the permission at the
// change that needs it. A manager's PIN given to open a gated page covers its gate: one
// prompt, never two (the access grants keep that loan for the gate).
TEST(RouteTableTest, SettingsPagesAreGatedWhereTheyChangeSharedShopData) {
  struct Case {
    const char* location;
    bool gated;  // behind the settings permission, else open
  } cases[] = {
      {"/settings", true},
      {"/settings/sellers", true},
      {"/settings/shop", true},
      {"/settings/payment-methods", true},
      {"/settings/tax", true},
      {"/settings/documents", true},
      {"/settings/registers", true},
      {"/settings/display", true},
      {"/settings/restaurant/kds", true},
      {"/settings/printer", false},
      {"/settings/label-printer", false},
      {"/settings/sheet-printer", false},
      {"/settings/restaurant/station/S1/printer", false},
      {"/settings/ticket", false},
      {"/settings/restaurant", false},
      {"/settings/restaurant/station/S1", false},
      {"/tables/setup", false},
      {"/settings/appearance", false},
  };
  for (const auto& c : cases) {
    const auto m = matchRoute(QString::fromLatin1(c.location));
    ASSERT_TRUE(m.has_value()) << c.location;
    EXPECT_EQ(m->route->gate.kind, c.gated ? GateKind::permission : GateKind::none) << c.location;
    // An open page must also carry no permission name, so a gate switched to none with "settings"
    // left behind fails here.
    EXPECT_EQ(m->route->gate.permission, c.gated ? QStringLiteral("settings") : QString()) << c.location;
  }
}

TEST(RouteTableTest, EveryRouteIsReachedByItsOwnPath) {
  // Adding or removing a route means updating this total.
  EXPECT_EQ(routeTable().size(), 61u);  // 8 outside the frame, 48 inside it, 5 home sections
  // Held by reference because the address is compared below; a copy would never equal the route
  // that matchRoute points to.
  for (const RouteDef& route : routeTable()) {
    QString location = route.pattern;
    // Placeholders are filled to make a concrete location, so a pattern ending in /:id is tried as
    // /x1. A report kind gets the value "tax" instead.
    location.replace(QStringLiteral(":id"), QStringLiteral("x1"))
        .replace(QStringLiteral(":kind"), QStringLiteral("tax"));
    const auto m = matchRoute(location);
    ASSERT_TRUE(m.has_value()) << location.toStdString();
    // Comparing addresses proves that no other route catches this path first, which a comparison
    // of page names could miss where two routes share a page, as PrinterSettingsPage does.
    EXPECT_EQ(m->route, &route) << location.toStdString();
    for (const QString& key : m->params.keys()) EXPECT_EQ(m->params.value(key), key == "kind" ? "tax" : "x1");
  }
}

TEST(RoutesTest, BuildersEncodeWhatTheyInsertAndMatchingGivesItBack) {
  EXPECT_EQ(Routes::documentNew("entry"), "/bon/new?type=entry");
  EXPECT_EQ(Routes::documentNew("transfer", QString("P1")), "/bon/new?type=transfer&product=P1");
  EXPECT_EQ(Routes::stationPrinter("k1"), "/settings/restaurant/station/k1/printer");
  EXPECT_EQ(Routes::productEdit("p1"), "/product/p1/edit");
  struct Case {
    QString path;
    QString argument;
  } cases[] = {
      {Routes::onlineOrder("../settings?x=1#y"), "orderId"},
      {Routes::saleDetail("a b/c"), "saleId"},
      {Routes::invoice("ü&1"), "invoiceId"},
      {Routes::documentEdit("d/1"), "documentId"},
      {Routes::customerDetail("c 1?x"), "customerId"},
      {Routes::zReport("z/../1"), "closingId"},
      {Routes::saleDone("s#1"), "saleId"},
  };
  // Pairs with cases by index, so both lists must keep the same order and length. "a b/c" travels
  // as /sale/a%20b%2Fc, still a single segment, and comes back unchanged.
  const QString ids[] = {"../settings?x=1#y", "a b/c", "ü&1", "d/1", "c 1?x", "z/../1", "s#1"};
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto m = matchRoute(cases[i].path);
    ASSERT_TRUE(m.has_value()) << cases[i].path.toStdString();
    EXPECT_EQ(m->arguments.value(cases[i].argument).toString(), ids[i]);
  }
  // The product becomes x%26type%3Dexit in the path, so its ampersand cannot start a second type
  // parameter and the type stays "entry".
  const auto m = matchRoute(Routes::documentNew("entry", QString("x&type=exit")));
  EXPECT_EQ(m->arguments.value("type").toString(), "entry");
  EXPECT_EQ(m->arguments.value("productId").toString(), "x&type=exit");
  EXPECT_TRUE(matchRoute(Routes::saleDone("s1"))->arguments.value("done").toBool());
}

class RouterTest : public ::testing::Test {
 protected:
  // Loaded, signed in, no language step pending. It is declared before router because members are
  // initialized in this order and the callback reads it.
  Router::SignInState state{false, true, false};
  Router router{[this] { return state; }};
};

TEST_F(RouterTest, StartsOnTheSplashWhileLoadingThenFollowsTheSignInState) {
  state = {true, false, false};
  // A router of its own, since the fixture's was already built with a signed-in state.
  Router r([this] { return state; });
  EXPECT_EQ(r.location(), "/splash");
  r.go("/display");
  EXPECT_EQ(r.location(), "/splash");
  state = {false, false, false};
  // Changing state moves nothing by itself; refresh() is what applies the redirect to the page now
  // shown.
  r.refresh();
  EXPECT_EQ(r.location(), "/welcome");
  state = {false, true, true};
  r.refresh();
  EXPECT_EQ(r.location(), "/language");
  // push passes the redirect as well, so the pending step holds the user on /language.
  r.push("/sales");
  EXPECT_EQ(r.location(), "/language");
  state = {false, true, false};
  r.refresh();
  EXPECT_EQ(r.location(), "/home");
  EXPECT_TRUE(r.inFrame());
  // Signing out leaves the customer display alone and sends the rest to the welcome page.
  r.go("/display");
  state = {false, false, false};
  r.refresh();
  EXPECT_EQ(r.location(), "/display");
  r.go("/sale/x");
  EXPECT_EQ(r.location(), "/welcome");
}

TEST_F(RouterTest, FramePagesStackOverTheShellAndSectionsKeepTheirHistory) {
  router.go("/home");
  router.push("/sale/s1?done=1");
  EXPECT_EQ(router.location(), "/sale/s1");
  // The home shell is the first page of the frame and the sale the second. That is why one pop
  // returns to /home and a further one is refused.
  ASSERT_EQ(router.frameStack().size(), 2u);
  EXPECT_TRUE(router.frameStack().back().arguments.value("done").toBool());
  EXPECT_TRUE(router.canPop());
  router.pop();
  EXPECT_EQ(router.location(), "/home");
  EXPECT_FALSE(router.canPop());

  router.goSection(int(HomeSection::stock));
  EXPECT_EQ(router.location(), "/stock");
  router.goSection(int(HomeSection::home));
  EXPECT_EQ(router.location(), "/home");
  EXPECT_EQ(router.sectionStack(int(HomeSection::stock)).size(), 1u);

  // A top-level page pushed from the frame lies over it; popping shows the frame again.
  router.push("/kitchen");
  EXPECT_FALSE(router.inFrame());
  router.pop();
  EXPECT_TRUE(router.inFrame());
  EXPECT_EQ(router.location(), "/home");

  router.go("/nowhere/at/all");
  // An unknown location still opens a page, and that page receives the requested path as an
  // argument.
  EXPECT_EQ(router.topStack().back().match.route->page, "NotFoundPage");
  EXPECT_EQ(router.topStack().back().match.arguments.value("path").toString(), "/nowhere/at/all");
}

TEST_F(RouterTest, AFramePageOpenedOverATopPageHasAFrameOfItsOwn) {
  router.go("/home");
  router.push("/sale/s1");
  router.push("/kitchen");
  router.push(Routes::onlineOrder("o1"));
  EXPECT_EQ(router.location(), "/online-orders/o1");
  // From the bottom: the frame with the shell and the sale, the kitchen, then a second frame
  // holding just the order. frameStack() reads the uppermost frame, hence its size of 1.
  ASSERT_EQ(router.topStack().size(), 3u);
  EXPECT_EQ(router.frameStack().size(), 1u);
  // The order is the only page of its frame, so the pop takes the frame away with it and uncovers
  // the kitchen.
  router.pop();
  EXPECT_EQ(router.location(), "/kitchen");
  router.pop();
  // The frame below the kitchen still holds what it held.
  EXPECT_EQ(router.location(), "/sale/s1");
  ASSERT_EQ(router.frameStack().size(), 2u);
  EXPECT_TRUE(isHomeShell(router.frameStack().front()));
  const QVariantMap frame = router.topPages().value(0).toMap();
  EXPECT_EQ(frame.value("pages").toList().size(), 2);
  router.pop();
  EXPECT_EQ(router.location(), "/home");
  EXPECT_FALSE(router.canPop());
}

// The redirect has to see the normalized path. %61 is "a", so /spl%61sh is /splash and a signed-in
// user goes on to /home; compared as raw text it would slip past the rule. A trailing slash,
// fragment or query is likewise gone from the resulting location.
TEST_F(RouterTest, TheRedirectJudgesThePathThatMatched) {
  struct Case {
    Router::SignInState state;
    const char* requested;
    const char* location;
  } cases[] = {
      {{false, true, false}, "/splash/", "/home"},       {{false, true, false}, "/spl%61sh", "/home"},
      {{false, true, false}, "/login#again", "/home"},   {{false, false, false}, "/login/", "/login"},
      {{false, false, false}, "/%64isplay", "/display"}, {{false, false, false}, "/display?board=1", "/display"},
  };
  for (const auto& c : cases) {
    state = c.state;
    router.go(QString::fromLatin1(c.requested));
    EXPECT_EQ(router.location(), QString::fromLatin1(c.location)) << c.requested;
  }
}

}  // namespace
