/*
 * Drives the page states of a signed-out device against a Router and checks where it ends up. The
 * router takes its sign-in state from a callback over the auth controller and the language step,
 * and both signal it to refresh when they change. The login and sign-up states are given no
 * router, so the moves after their submissions come through that callback, while the welcome page
 * calls the router itself.
 */
#include "features/auth/application/welcome_page_state.h"

#include "core/router/router.h"
#include "core/settings/preferences.h"
#include "features/auth/application/language_step_page_state.h"
#include "features/auth/application/login_page_state.h"
#include "features/auth/application/page_state_fixture.h"
#include "features/auth/application/signup_page_state.h"

namespace {

class SignedOutPagesTest : public PageStateTest {
 protected:
  SignedOutPagesTest() {
    // Connecting does not replay earlier changes, so the refresh below brings the router in line
    // with the state that already exists.
    QObject::connect(auth.get(), &AuthController::changed, &router, &Router::refresh);
    QObject::connect(step.get(), &LanguageStep::changed, &router, &Router::refresh);
    router.refresh();
  }
  QString topPage() const { return router.topPages().last().toMap().value(QStringLiteral("page")).toString(); }
  QVariantMap topArguments() const {
    return router.topPages().last().toMap().value(QStringLiteral("arguments")).toMap();
  }

  std::shared_ptr<LanguageStep> step = std::make_shared<LanguageStep>();
  // Declared after step, so the step its callback reads is built before the router and destroyed
  // after it.
  Router router{[this] { return Router::SignInState{auth->loading(), auth->signedIn(), step->pending()}; }};
};

TEST_F(SignedOutPagesTest, ADeviceLeftAsACustomerDisplayGoesBackToIt) {
  EXPECT_EQ(router.location(), "/welcome");
  // The setting is compared as text: "true" is as much a refusal as "0".
  for (const char* value : {"0", "true"}) {
    setSetting(QStringLiteral("display.on"), QString::fromLatin1(value));
    WelcomePageState welcome(db, &router);
    awaitTask(welcome.resumeDisplay());
    EXPECT_EQ(router.location(), "/welcome") << value;
  }
  setSetting(QStringLiteral("display.on"), QStringLiteral("1"));
  WelcomePageState welcome(db, &router);
  awaitTask(welcome.resumeDisplay());
  EXPECT_EQ(router.location(), "/display");
  // A single entry shows that the display replaced the welcome page instead of being stacked on
  // it, so there is nothing to go back to.
  EXPECT_EQ(router.topPages().size(), 1);
}

TEST_F(SignedOutPagesTest, SigningOutShowsTheWelcomePageAndTheLoginPageSignsInAgain) {
  localOwner();
  router.push(QStringLiteral("/login"), QStringLiteral("Bon retour"));
  EXPECT_EQ(topPage(), "LoginPage");
  EXPECT_EQ(topArguments().value(QStringLiteral("notice")).toString(), "Bon retour");

  // The first round logs in with the notice pushed above; the second uses a page pushed without
  // one, after a real logout, so state left over from the first session would show up here.
  for (int round = 0; round < 2; ++round) {
    LoginPageState login({auth, french(), timers.factory()}, topArguments().value(QStringLiteral("notice")).toString());
    login.setCodeMode(false);
    login.setPhone(QStringLiteral("0612345678"));
    login.setPassword(QStringLiteral("Right-pass-1"));
    awaitTask(login.submit());
    EXPECT_EQ(router.location(), "/home") << round;

    awaitTask(auth->logout());
    EXPECT_EQ(router.location(), "/welcome") << round;
    router.push(QStringLiteral("/login"));
    EXPECT_EQ(topPage(), "LoginPage") << round;
    EXPECT_TRUE(router.canPop());
  }
}

TEST_F(SignedOutPagesTest, AShopCreatedOfflineLeadsThroughTheLanguageStepToTheHomeShell) {
  router.push(QStringLiteral("/signup"));
  EXPECT_EQ(topPage(), "SignupPage");
  SignupPageState::Services s;
  s.auth = auth;
  s.languageStep = step;
  s.database = db;
  s.sync = sync;
  s.pinModeNever = []() -> QCoro::Task<void> { co_return; };
  s.language = french();
  s.timers = timers.factory();
  SignupPageState form(std::move(s));
  awaitTask(form.open());
  form.setShopName(QStringLiteral("Épicerie Amal"));
  form.setFullName(QStringLiteral("Amal Idrissi"));
  form.setPhone(QStringLiteral("0611223344"));
  form.setTermsAccepted(true);
  // No cloud service: the code cannot be sent, the password road opens.
  awaitTask(form.sendCode());
  ASSERT_TRUE(form.passwordRoad());
  form.setPassword(QStringLiteral("abc12345"));
  form.setConfirmation(QStringLiteral("abc12345"));
  // The submission is started but not awaited yet, because the test's clock has to advance by
  // kCreatingMs while it is under way. Awaiting it first would leave nobody to move the clock.
  auto creating = form.submit();
  timers.advance(SignupPageState::kCreatingMs);
  awaitTask(std::move(creating));
  // The shop's owner is signed in by now, but the pending language step holds the router here;
  // finishing that step below releases it to the home page.
  EXPECT_EQ(router.location(), "/language");

  auto preferences = std::make_shared<PreferencesController>(db, AppPreferences{});
  LanguageStepPageState language(step, preferences);
  language.shown();
  language.finish();
  EXPECT_EQ(router.location(), "/home");
}

}  // namespace
