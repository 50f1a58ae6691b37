#include "features/auth/application/welcome_page_state.h"

#include "core/router/router.h"
#include "features/auth/application/login_page_state.h"
#include "features/auth/application/page_state_fixture.h"

namespace {

class SignedOutPagesTest : public PageStateTest {
 protected:
  SignedOutPagesTest() {
    QObject::connect(auth.get(), &AuthController::changed, &router, &Router::refresh);
    router.refresh();
  }
  QString topPage() const { return router.topPages().last().toMap().value(QStringLiteral("page")).toString(); }
  QVariantMap topArguments() const {
    return router.topPages().last().toMap().value(QStringLiteral("arguments")).toMap();
  }

  std::shared_ptr<LanguageStep> step = std::make_shared<LanguageStep>();
  Router router{[this] { return Router::SignInState{auth->loading(), auth->signedIn(), step->pending()}; }};
};

TEST_F(SignedOutPagesTest, ADeviceLeftAsACustomerDisplayGoesBackToIt) {
  EXPECT_EQ(router.location(), "/welcome");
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
  EXPECT_EQ(router.topPages().size(), 1);
}

TEST_F(SignedOutPagesTest, SigningOutShowsTheWelcomePageAndTheLoginPageSignsInAgain) {
  localOwner();
  router.push(QStringLiteral("/login"), QStringLiteral("Bon retour"));
  EXPECT_EQ(topPage(), "LoginPage");
  EXPECT_EQ(topArguments().value(QStringLiteral("notice")).toString(), "Bon retour");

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

}  // namespace
