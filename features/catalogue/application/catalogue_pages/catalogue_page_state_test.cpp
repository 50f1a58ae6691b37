// The catalogue page's state over the real controller and the fake service: which view it
// shows, the name's rules and availability check, the fields kept across refreshes, the save's
// round trip and its failures, the link card, and the catalogue permission.

#include "features/catalogue/application/catalogue_pages/catalogue_page_state.h"

#include <gtest/gtest.h>

#include <QtCore/QUrl>

#include "features/auth/application/url_launcher.h"
#include "tests/fakes/fake_cloud/catalogue_shop.h"
#include "tests/fakes/fake_tv_timers.h"

namespace {

struct RecordingLauncher final : UrlLauncher {
  bool open(const QUrl& url) override {
    opened << url.toString();
    return true;
  }
  QStringList opened;
};

class CataloguePageStateTest : public ::testing::Test {
 protected:
  // The fixture goes after the test body, so a problem the fake service listed at any point in the
  // test fails it, even when its own expectations held.
  ~CataloguePageStateTest() override {
    EXPECT_TRUE(shop.cloud.problems().isEmpty()) << shop.cloud.problems().join('\n').toStdString();
  }

  // The controller signed in, then the page over it, once it shows more than its spinner.
  std::unique_ptr<CataloguePageState> open(AuthUser user = CatalogueShop::owner()) {
    // Built by the first call only. A test that opens a second page keeps the same controller and
    // session, so the user argument of a later call has no effect.
    if (!shop.catalogue) {
      CatalogueController::Services c;
      c.api = shop.api;
      c.engine = shop.engine;
      c.database = shop.db;
      c.actor = shop.actor();
      shop.catalogue = std::make_shared<CatalogueController>(std::move(c));
      shop.auth->setSession(AuthSession{user});
    }
    auto page = std::make_unique<CataloguePageState>();
    CataloguePageState::Services s;
    s.catalogue = shop.catalogue;
    // The page's callbacks read the fixture through this. That holds because a test keeps its page
    // in a local, which is destroyed before the fixture.
    s.user = [this] { return signedInUser(*shop.auth); };
    // The answer is read when the page asks, not when it opens, so a test can change it after
    // open(). Each question is logged by its name.
    s.permission = [this](Permission p) {
      asked << permissionName(p);
      return answer;
    };
    s.launcher = launcher;
    s.copyText = [this](const QString& text) { copied << text; };
    s.timers = timers.factory();
    page->attach(std::move(s));
    // Kept as "tone: text", for instance "done: Lien copié", so one comparison covers both the
    // wording and the tone.
    QObject::connect(page.get(), &CataloguePageState::notice, [this](const QVariantMap& n) {
      notices << n.value("tone").toString() + ": " + n.value("text").toString();
    });
    // The first read is asynchronous. An expectation and not an assertion, since the function has
    // to return a page even when the wait runs out.
    EXPECT_TRUE(processEventsUntil([&] { return page->view() != "loading"; }));
    return page;
  }
  // Requests are matched by the start of their path, so the name checks under /v1/catalogue/slug/
  // would be counted too; only the exact path is a read of the catalogue.
  std::size_t catalogueReads() const {
    std::size_t n = 0;
    for (const FakeCloudRequest& r : shop.cloud.requestsTo("GET /v1/catalogue"))
      if (r.path() == "/v1/catalogue") ++n;
    return n;
  }
  std::size_t slugChecks() const { return shop.cloud.requestsTo("GET /v1/catalogue/slug/").size(); }
  std::size_t saves() const { return shop.cloud.requestsTo("POST /v1/catalogue").size(); }
  // Lets the 450 ms pass and the service answer.
  void checked(CataloguePageState& page) {
    // Counted before the clock moves, so an earlier check cannot satisfy the first wait. The
    // second wait is for the answer, which comes after the request is logged; it needs an
    // availability that was empty when the check began. A failed assertion here leaves this helper
    // only, not the test that called it.
    const std::size_t before = slugChecks();
    timers.advance(CataloguePageState::kCheckDelayMs);
    ASSERT_TRUE(processEventsUntil([&] { return slugChecks() > before; }));
    ASSERT_TRUE(processEventsUntil([&] { return !page.availability().isEmpty(); }));
  }
  // The count is a total and not an increase: a test that already holds notices clears them first.
  // The parameter hides the member of the same name, hence this->notices. Waiting for busy() to
  // end as well keeps the next steps from running inside the save.
  void saved(CataloguePageState& page, int notices) {
    page.save();
    ASSERT_TRUE(processEventsUntil([&] { return int(this->notices.size()) >= notices && !page.busy(); }));
  }
  // The owner with a store name and phone of the test's choice, the two values the create view
  // fills its fields from.
  static AuthUser named(const QString& store) {
    AuthUser u = CatalogueShop::owner();
    u.storeName = store;
    u.phone = QStringLiteral("+212612345678");
    return u;
  }

  CatalogueShop shop;
  FakeTvTimers timers;
  std::shared_ptr<RecordingLauncher> launcher = std::make_shared<RecordingLauncher>();
  PermissionAnswer answer = PermissionAnswer::allowed;
  QStringList asked;
  QStringList copied;
  QStringList notices;
};

TEST_F(CataloguePageStateTest, WithoutACloudLinkThePageAsksForOne) {
  // Unlinked before the page opens, so that needsCloud is the first view it settles on.
  shop.engine->linked.reset();
  auto page = open();
  EXPECT_EQ(page->view(), "needsCloud");
  EXPECT_FALSE(page->showsBottomBar());
  EXPECT_EQ(page->settingsLocation(), "/settings");
}

TEST_F(CataloguePageStateTest, AFailedFirstReadShowsTheOfflineBlockUntilARetry) {
  // The controller's read and the page's own.
  shop.cloud.fail("GET /v1/catalogue", 502, "<html>", 2);
  auto page = open();
  // open() may return after the first failure alone. Both scripted failures have to be used up
  // before the retry, which would otherwise meet the second one.
  ASSERT_TRUE(processEventsUntil([&] { return catalogueReads() == 2; }));
  EXPECT_EQ(page->view(), "offline");
  EXPECT_FALSE(page->showsBottomBar());
  // "Try again" reads once more.
  page->refresh();
  ASSERT_TRUE(processEventsUntil([&] { return page->view() == "manage"; }));
  EXPECT_EQ(page->slugText(), "atlas");
  EXPECT_EQ(page->linkText(), "talvorin.ma/c/atlas");
  EXPECT_TRUE(page->linkOn());
  EXPECT_FALSE(page->showsBottomBar());
}

TEST_F(CataloguePageStateTest, AnUncreatedCatalogueSuggestsTheStoreNameAndChecksItAtOnce) {
  // A catalogue with a base address but no slug counts as not created yet.
  shop.cloud.setCatalogue("t1", Json{{"base", "https://talvorin.ma/c/"}});
  // The suggestion folds accents and capitals, and the run " & " between two words becomes a
  // single hyphen: "Café Été & Co" gives cafe-ete-co.
  auto page = open(named(QStringLiteral("Caf\u00e9 \u00c9t\u00e9 & Co")));
  EXPECT_EQ(page->view(), "create");
  EXPECT_EQ(page->slugText(), "cafe-ete-co");
  EXPECT_EQ(page->phoneText(), "+212612345678");
  EXPECT_TRUE(page->enabled());
  EXPECT_TRUE(page->showsBottomBar());
  // Nothing was typed: the suggested name starts its own check, which is still waiting because the
  // fake clock has not moved.
  EXPECT_TRUE(page->checkPending());
  EXPECT_EQ(page->addressPreview(), "talvorin.ma/c/cafe-ete-co");
  checked(*page);
  EXPECT_EQ(shop.cloud.requestsTo("GET /v1/catalogue/slug/").back().path(), "/v1/catalogue/slug/cafe-ete-co");
  EXPECT_EQ(page->availability(), "free");
  EXPECT_EQ(page->nameStatusKey(), "catalogueNameFree");
  EXPECT_EQ(page->nameStatusTone(), "success");

  // Created: the service keeps it, the page shows the management view with nothing to save.
  saved(*page, 1);
  EXPECT_EQ(notices, QStringList{"done: Catalogue enregistré"});
  EXPECT_EQ(shop.cloud.catalogue("t1").value("slug", ""), "cafe-ete-co");
  EXPECT_EQ(shop.cloud.catalogue("t1").value("phone", ""), "+212612345678");
  EXPECT_EQ(shop.cloud.catalogue("t1").value("enabled", false), true);
  EXPECT_EQ(page->view(), "manage");
  EXPECT_FALSE(page->showsBottomBar());
}

TEST_F(CataloguePageStateTest, TheNameFollowsItsInputRulesAndIsCheckedOnceAfterTheLastKeystroke) {
  auto page = open();
  // Spaces become hyphens and capitals become small letters. An accented letter is dropped here,
  // not folded as in the store name's suggestion: "café*2" keeps caf2. The last row is cut at the
  // maximum length, so its X goes.
  const struct {
    const char* typed;
    const char* kept;
  } rules[] = {
      {"Mon Shop", "mon-shop"},
      {"ABC", "abc"},
      {"caf\u00e9*2", "caf2"},
      {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaX", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
  };
  for (const auto& r : rules) {
    page->setSlugText(QString::fromUtf8(r.typed));
    EXPECT_EQ(page->slugText(), QString::fromUtf8(r.kept)) << r.typed;
  }

  // Refused names: the muted hint, no check.
  for (const char* name : {"ab", "a--b", "-abc"}) {
    page->setSlugText(QString::fromLatin1(name));
    EXPECT_FALSE(page->checkPending()) << name;
    EXPECT_EQ(page->nameStatusKey(), "catalogueNameHint") << name;
    EXPECT_EQ(page->nameStatusTone(), "muted") << name;
  }
  // A timer still running from the names above would fire here, and not in the middle of the next
  // part.
  timers.advance(1000);

  // Typed on: one check, 450 ms after the last keystroke, for the last text.
  const std::size_t before = slugChecks();
  // The three edits span 900 ms, twice the delay, but no gap reaches 450 ms. The check stays
  // unsent only if each edit starts the wait again.
  for (const char* name : {"sou", "souk", "souk-2"}) {
    page->setSlugText(QString::fromLatin1(name));
    timers.advance(300);
  }
  // The condition is never met, so this simply runs the event loop for 50 ms and gives an unwanted
  // request the time to appear.
  processEventsUntil([] { return false; }, 50);
  EXPECT_EQ(slugChecks(), before);
  checked(*page);
  EXPECT_EQ(slugChecks(), before + 1);
  EXPECT_EQ(shop.cloud.requestsTo("GET /v1/catalogue/slug/").back().path(), "/v1/catalogue/slug/souk-2");
  // A free new name warns that the old link stops working.
  EXPECT_EQ(page->availability(), "free");
  // The same "free" answer reads catalogueNameFree when no catalogue exists yet; here the saved
  // name atlas would be given up.
  EXPECT_EQ(page->nameStatusKey(), "catalogueNameChange");
  EXPECT_EQ(page->nameStatusTone(), "danger");
  EXPECT_TRUE(page->showsBottomBar());

  // A taken name: in the danger colour, and the save button is off.
  shop.cloud.takeSlug("medina");
  page->setSlugText("medina");
  checked(*page);
  EXPECT_EQ(page->availability(), "taken");
  EXPECT_EQ(page->nameStatusKey(), "catalogueNameTaken");
  EXPECT_FALSE(page->canSave());

  // The saved name again: nothing to check, nothing to save.
  page->setSlugText("atlas");
  EXPECT_FALSE(page->checkPending());
  // The "taken" left by medina is cleared too, not carried over to the saved name.
  EXPECT_EQ(page->availability(), "");
  EXPECT_FALSE(page->showsBottomBar());
  // canSave() does not depend on there being something to save: it is true here while the bar that
  // holds the button is hidden.
  EXPECT_TRUE(page->canSave());
}

TEST_F(CataloguePageStateTest, AnAnswerForAnOlderNameIsDropped) {
  auto page = open();
  shop.cloud.takeSlug("medina");
  page->setSlugText("medina");
  // The wait for medina ends and its check starts, but no events have run yet, so its answer
  // cannot have been taken in before the next edit.
  timers.advance(CataloguePageState::kCheckDelayMs);
  // Typed on before the service answered "taken" for the former text.
  page->setSlugText("souk-2");
  ASSERT_TRUE(processEventsUntil([&] { return slugChecks() == 1; }));
  // Time for the late "taken" to arrive. Without it the empty availability below would prove
  // nothing.
  processEventsUntil([] { return false; }, 200);
  EXPECT_EQ(page->availability(), "");
  // The check for souk-2 is still waiting: the fake clock has not moved since it was typed.
  EXPECT_TRUE(page->checkPending());
  checked(*page);
  EXPECT_EQ(page->availability(), "free");
}

TEST_F(CataloguePageStateTest, DeliveryIsShownAndUsableOnlyWhileOrdersAreTaken) {
  shop.cloud.setCatalogue(
      "t1", Json{{"base", "https://talvorin.ma/c/"}, {"slug", "atlas"}, {"enabled", true}, {"delivery", true}});
  auto page = open();
  // The JSON above gives no orders value, and delivery still shows: orders count as taken until
  // they are switched off.
  EXPECT_TRUE(page->deliveryShown());
  page->setOrders(false);
  EXPECT_FALSE(page->deliveryShown());
  // Ignored while orders are off, so the stored choice survives and returns with them.
  page->setDelivery(false);
  EXPECT_TRUE(page->delivery());
  // Sent unchanged.
  saved(*page, 1);
  // Each default passed to value() is the opposite of what is expected, so a field missing from
  // the stored catalogue fails the test as well.
  EXPECT_EQ(shop.cloud.catalogue("t1").value("orders", true), false);
  EXPECT_EQ(shop.cloud.catalogue("t1").value("delivery", false), true);
  page->setOrders(true);
  EXPECT_TRUE(page->deliveryShown());
}

TEST_F(CataloguePageStateTest, ARefreshNeverOverwritesWhatWasTyped) {
  auto page = open();
  page->setIntroText(QStringLiteral("Bienvenue"));
  shop.cloud.setCatalogue("t1", Json{{"base", "https://talvorin.ma/c/"}, {"slug", "atlas"}, {"intro", "Autre"}});
  page->refresh();
  // The wait is on the controller, since the page itself must not change. Checking the intro
  // sooner would pass before the refresh had brought anything.
  ASSERT_TRUE(processEventsUntil([&] { return shop.catalogue->state().settings->intro == "Autre"; }));
  EXPECT_EQ(page->introText(), "Bienvenue");

  // Typed back to what the fields were filled from: nothing unsaved, the fields follow the
  // service again.
  page->setIntroText(QString());
  EXPECT_FALSE(page->showsBottomBar());
  shop.cloud.setCatalogue("t1", Json{{"base", "https://talvorin.ma/c/"}, {"slug", "atlas"}, {"intro", "Salam"}});
  page->refresh();
  ASSERT_TRUE(processEventsUntil([&] { return page->introText() == "Salam"; }));
  EXPECT_FALSE(page->showsBottomBar());
}

TEST_F(CataloguePageStateTest, ASaveSendsTheTrimmedFieldsAndTheNormalisedPhone) {
  auto page = open();
  page->setIntroText(QStringLiteral("  Livraison gratuite d\u00e8s 200 DH  "));
  // The local form is accepted as typed; the save turns 06 12 34 56 78 into +212612345678, both in
  // what is sent and in the field.
  page->setPhoneText(QStringLiteral("06 12 34 56 78"));
  page->setEnabled(false);
  EXPECT_TRUE(page->showsBottomBar());
  // busy() is false again by the time saved() returns, so it is caught from the changed signal
  // while the save runs.
  bool sawBusy = false;
  QObject::connect(page.get(), &CataloguePageState::changed, [&] { sawBusy = sawBusy || page->busy(); });
  saved(*page, 1);
  EXPECT_TRUE(sawBusy);
  EXPECT_EQ(notices, QStringList{"done: Catalogue enregistré"});
  const Json stored = shop.cloud.catalogue("t1");
  EXPECT_EQ(stored.value("intro", ""), "Livraison gratuite d\u00e8s 200 DH");
  EXPECT_EQ(stored.value("phone", ""), "+212612345678");
  EXPECT_EQ(stored.value("enabled", true), false);
  EXPECT_EQ(page->phoneText(), "+212612345678");
  EXPECT_FALSE(page->linkOn());
  EXPECT_FALSE(page->showsBottomBar());
  // One save asks for the permission exactly once.
  EXPECT_EQ(asked, QStringList{"catalogue"});
}

TEST_F(CataloguePageStateTest, SaveFailuresAreToldAndLeaveTheFields) {
  auto page = open();
  // Only the "taken" answer marks the name itself. The other two failures give a notice and leave
  // the availability empty, and a 502 whose body is not JSON is told as a lost connection.
  const struct {
    const char* name;
    int status;
    const char* body;
    const char* notice;
    const char* availability;
  } cases[] = {
      {"a name taken meanwhile", 409, R"({"error":"taken"})", "problem: Ce nom est déjà pris", "taken"},
      {"a name the service refuses", 400, R"({"error":"slug"})",
       "problem: 3 à 40 lettres sans accent, chiffres ou tirets", ""},
      {"no connection", 502, "<html>", "problem: Pas de connexion. Vérifiez Internet et réessayez.", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    notices.clear();
    // Going through the saved name clears the availability of the case before, so the first case's
    // "taken" cannot reach the second.
    page->setSlugText("atlas");
    page->setSlugText("souk");
    // Put back in its local form for each case, since the save before it left the normalised
    // number in the field.
    page->setPhoneText(QStringLiteral("0612345678"));
    shop.cloud.fail("POST /v1/catalogue", c.status, c.body);
    saved(*page, 1);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices.front(), QString::fromUtf8(c.notice));
    EXPECT_EQ(page->availability(), QString::fromLatin1(c.availability));
    EXPECT_EQ(page->slugText(), "souk");
    // Normalised before the save, kept after it.
    EXPECT_EQ(page->phoneText(), "+212612345678");
    EXPECT_TRUE(page->showsBottomBar());
  }
  EXPECT_EQ(shop.cloud.catalogue("t1").value("slug", ""), "atlas");

  // A name that breaks the rule is not sent.
  const std::size_t before = saves();
  notices.clear();
  page->setSlugText("ab");
  // The wording is that of the 400 above, but the page gives it from its own rule, before any
  // request.
  saved(*page, 1);
  EXPECT_EQ(notices, QStringList{"problem: 3 à 40 lettres sans accent, chiffres ou tirets"});
  EXPECT_EQ(saves(), before);
}

TEST_F(CataloguePageStateTest, ASaveWaitsForTheCataloguePermission) {
  auto page = open();
  // With this answer the page emits permissionWanted and holds the save until answerPermission()
  // is called.
  answer = PermissionAnswer::ask;
  int wanted = 0;
  QObject::connect(page.get(), &CataloguePageState::permissionWanted, [&](const QString& p) {
    EXPECT_EQ(p, "catalogue");
    ++wanted;
  });
  page->setIntroText("Salam");
  page->save();
  ASSERT_TRUE(processEventsUntil([&] { return wanted == 1; }));
  page->answerPermission(false);
  processEventsUntil([] { return false; }, 50);
  EXPECT_EQ(saves(), 0u);
  EXPECT_FALSE(page->busy());

  // The page goes while the PIN is asked: nothing is sent.
  page->save();
  ASSERT_TRUE(processEventsUntil([&] { return wanted == 2; }));
  // The save is still waiting for its answer when the page is destroyed, and it must end there
  // without sending.
  page.reset();
  processEventsUntil([] { return false; }, 50);
  EXPECT_EQ(saves(), 0u);

  answer = PermissionAnswer::refused;
  // A new page over the same controller; the refusal set above applies because it is read when the
  // save asks.
  page = open();
  page->setIntroText("Salam");
  page->save();
  processEventsUntil([] { return false; }, 50);
  EXPECT_EQ(saves(), 0u);
  // Covers the whole test: a declined PIN, a page that went and a refusal all end without a
  // notice.
  EXPECT_TRUE(notices.isEmpty());
}

TEST_F(CataloguePageStateTest, ThePageGoingDuringASaveStopsQuietly) {
  auto page = open();
  page->setIntroText("Salam");
  shop.cloud.stall("POST /v1/catalogue");
  page->save();
  // The page has to go while the request is under way, so the test first waits for the service to
  // have received it.
  ASSERT_TRUE(processEventsUntil([&] { return saves() == 1; }));
  EXPECT_TRUE(page->busy());
  page.reset();
  shop.cloud.clearScripts();
  processEventsUntil([] { return false; }, 100);
  EXPECT_TRUE(notices.isEmpty());
}

TEST_F(CataloguePageStateTest, TheLinkIsSharedCopiedAndOpenedOnlyOverHttps) {
  auto page = open(named(QStringLiteral("\u00c9picerie Atlas")));
  page->share();
  page->copyLink();
  page->viewLink();
  // Sharing copies a message with the store name and the link on its own line; copying the link
  // gives the address alone.
  EXPECT_EQ(copied, (QStringList{QStringLiteral("D\u00e9couvrez \u00c9picerie Atlas et commandez en ligne :\n"
                                                "https://talvorin.ma/c/atlas"),
                                 "https://talvorin.ma/c/atlas"}));
  EXPECT_EQ(notices,
            (QStringList{"done: Texte copié : collez-le dans un message pour le partager", "done: Lien copié"}));
  EXPECT_EQ(launcher->opened, QStringList{"https://talvorin.ma/c/atlas"});

  // An address of another kind from the service never reaches the browser.
  for (const char* base : {"http://talvorin.ma/c/", "javascript:alert(1)//", "https://u:p@talvorin.ma/c/"}) {
    SCOPED_TRACE(base);
    EXPECT_FALSE(CataloguePageState::openable(QString::fromLatin1(base) + "atlas"));
  }
  shop.cloud.setCatalogue("t1", Json{{"base", "http://talvorin.ma/c/"}, {"slug", "atlas"}, {"enabled", true}});
  page->refresh();
  // The page still shows the http link; only opening it is refused.
  ASSERT_TRUE(processEventsUntil([&] { return page->linkUrl().startsWith("http:"); }));
  page->viewLink();
  // Still the one address opened over https before the refresh.
  EXPECT_EQ(launcher->opened.size(), 1);
}

}  // namespace
