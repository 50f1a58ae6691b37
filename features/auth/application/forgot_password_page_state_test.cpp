/*
 * Tests password recovery from the typed identifier to the signed-in account, with the sync
 * engine, timers and launcher replaced by fakes. Each test sets the engine's reply through a
 * callback, runs the page's coroutine to its end and then reads the page's state and the engine's
 * call log. page() builds an opened page, and readyToSave() brings it to the second step with a
 * valid code and password.
 */
#include "features/auth/application/forgot_password_page_state.h"

#include <QtCore/QUrlQuery>

#include "features/auth/application/page_state_fixture.h"

namespace {

class ForgotPasswordPageStateTest : public PageStateTest {
 protected:
  // The number becomes the support number, which helpAddress() needs. open() is awaited here, so
  // it is already loaded when a test gets the page.
  std::unique_ptr<ForgotPasswordPageState> page(QString number = QStringLiteral("212600000001")) {
    ForgotPasswordPageState::Services s;
    s.auth = auth;
    s.language = french();
    s.timers = timers.factory();
    s.launcher = launcher;
    s.supportNumber = [number]() -> QCoro::Task<QString> { co_return number; };
    s.helpMessage = [](const QString& login) { return QStringLiteral("Bonjour TALVORIN\nIdentifiant : ") + login; };
    auto state = std::make_unique<ForgotPasswordPageState>(std::move(s));
    awaitTask(state->open());
    return state;
  }
  // Sets whether the engine reports an account for the requested contact; false leads to
  // codeNoAccount.
  void codesFor(bool exists) {
    sync->onRequestCode = [exists](const QString&, const QString&, const QString&) { return exists; };
  }
  // On the second step with six digits typed and a good new password.
  void readyToSave(ForgotPasswordPageState& p) {
    p.setIdentifier(QStringLiteral("06 12 34 56 78"));
    // The second step exists only after a successful send(), so codesFor(true) has to be called
    // before this helper.
    awaitTask(p.send());
    ASSERT_TRUE(p.hasTarget());
    p.codeEntry()->type(QStringLiteral("123456"));
    p.setNewPassword(QStringLiteral("nouveau123"));
    p.setConfirmation(QStringLiteral("nouveau123"));
  }
};

TEST_F(ForgotPasswordPageStateTest, TheIdentifierIsCheckedBeforeAnythingIsSent) {
  auto p = page();
  struct Case {
    const char* text;
    l10n::MessageKey key;
  } cases[] = {
      {"", "errorRequired"}, {"   ", "errorRequired"}, {"abc", "errorIdentifier"}, {"nour@mail", "errorIdentifier"}};
  for (const Case& c : cases) {
    p->setIdentifier(QString::fromUtf8(c.text));
    awaitTask(p->send());
    EXPECT_EQ(p->identifierError(p->identifier()), c.key.toString()) << c.text;
    EXPECT_FALSE(p->hasTarget());
  }
  // Validation stops send() before request(), so no call of any kind reaches the engine.
  EXPECT_TRUE(sync->calls.isEmpty());
}

TEST_F(ForgotPasswordPageStateTest, TheCodeGoesToThePhoneOrTheEmailOfAnAccount) {
  codesFor(true);
  auto p = page();
  p->setIdentifier(QStringLiteral("06 12 34 56 78"));
  awaitTask(p->send());
  EXPECT_TRUE(p->hasTarget());
  EXPECT_TRUE(p->targetIsPhone());
  // The national form is stored in international form: the leading 0 gives way to +212 and the
  // blanks go.
  EXPECT_EQ(p->targetValue(), "+212612345678");
  EXPECT_EQ(sync->calls.last(), "requestCode(phone, +212612345678, fr)");

  EXPECT_TRUE(p->back());
  EXPECT_FALSE(p->hasTarget());
  EXPECT_EQ(p->identifier(), "06 12 34 56 78");
  // The first back() dropped the target, so this one is already on the first step and tells the
  // view to leave.
  EXPECT_FALSE(p->back());

  p->setIdentifier(QStringLiteral(" Nour@Mail.ma "));
  // Lets the first countdown fall to 40, so the 60 expected below can only come from a restart.
  timers.advance(20'000);
  awaitTask(p->send());
  EXPECT_FALSE(p->targetIsPhone());
  EXPECT_EQ(p->targetValue(), "nour@mail.ma");
  // A fresh code step: empty boxes, the countdown from 60.
  EXPECT_EQ(p->codeEntry()->text(), "");
  EXPECT_EQ(p->codeEntry()->secondsLeft(), 60);

  codesFor(false);
  EXPECT_TRUE(p->back());
  // The identifier is still the e-mail from before, because back() does not touch it.
  awaitTask(p->send());
  EXPECT_EQ(p->error().key, l10n::MessageKey("codeNoAccount"));
  EXPECT_FALSE(p->hasTarget());
}

TEST_F(ForgotPasswordPageStateTest, TheHelpButtonFollowsFailuresOfSending) {
  auto p = page();
  // Set once for all cases: a failed send() leaves the identifier in place and the page on its
  // first step.
  p->setIdentifier(QStringLiteral("0612345678"));
  struct Case {
    const char* error;
    l10n::MessageKey key;
    bool help;
  } cases[] = {{"send_failed", "errorCodeSendFailed", true},
               {"not_configured", "errorCodeUnavailable", true},
               {"too_soon", "errorCodeTooSoon", false},
               {"network", "errorLoginOffline", false},
               {"no_account", "errorInvalidCredentials", false}};
  for (const Case& c : cases) {
    sync->onRequestCode = [&c](const QString&, const QString&, const QString&) -> bool { throw cloudError(c.error); };
    awaitTask(p->send());
    EXPECT_EQ(p->error().key, c.key) << c.error;
    // The first two failures offer help and the next three do not, so the flag is also seen going
    // back to false.
    EXPECT_EQ(p->showHelp(), c.help) << c.error;
    EXPECT_FALSE(p->busy());
  }
}

TEST_F(ForgotPasswordPageStateTest, SavingNeedsSixDigitsAndAGoodNewPassword) {
  codesFor(true);
  auto p = page();
  p->setIdentifier(QStringLiteral("0612345678"));
  awaitTask(p->send());
  EXPECT_FALSE(p->canSave());
  p->codeEntry()->type(QStringLiteral("12345"));
  EXPECT_FALSE(p->canSave());
  // The sixth digit makes the entry report completion, which is what fills the page's code.
  p->codeEntry()->type(QStringLiteral("123456"));
  EXPECT_TRUE(p->canSave());
  // Taking a digit away withdraws the code.
  p->codeEntry()->type(QStringLiteral("12345"));
  EXPECT_FALSE(p->canSave());
  p->codeEntry()->type(QStringLiteral("123456"));

  struct Case {
    const char* password;
    const char* confirmation;
    l10n::MessageKey passwordKey;
    l10n::MessageKey confirmationKey;
  } cases[] = {{"", "", "errorRequired", "errorRequired"},
               {"abcdefgh", "abcdefgh", "errorPasswordShort", {}},
               {"abc12345", "abc12346", {}, "errorPasswordMismatch"}};
  // Eight letters alone are refused as errorPasswordShort, while "abc12345", of the same length,
  // passes. The last row differs only in its final character, so just the confirmation fails.
  for (const Case& c : cases) {
    p->setNewPassword(QString::fromLatin1(c.password));
    p->setConfirmation(QString::fromLatin1(c.confirmation));
    awaitTask(p->saveNow());
    EXPECT_EQ(p->newPasswordError(p->newPassword()), c.passwordKey.toString()) << c.password;
    EXPECT_EQ(p->confirmationError(p->confirmation()), c.confirmationKey.toString()) << c.confirmation;
  }
  // The code is complete in every case, so it is the password checks that keep saveNow() from
  // calling the engine.
  EXPECT_EQ(sync->names().count(QStringLiteral("verifyCode")), 0);
}

TEST_F(ForgotPasswordPageStateTest, AFailedCheckEmptiesTheCodeAndARightCodeWithoutAnAccountSaysSo) {
  codesFor(true);
  auto p = page();
  readyToSave(*p);
  struct Case {
    const char* error;
    l10n::MessageKey key;
  } cases[] = {{"bad_code", "errorCodeWrong"}, {"code_expired", "errorCodeExpired"}, {"no_account", "codeNoAccount"}};
  for (const Case& c : cases) {
    sync->onVerifyCode = [&c](const QString&, const QString&, const QString&,
                              const std::optional<QString>&) -> CodeVerification { throw cloudError(c.error); };
    // Typed again in each round because the failure before it emptied the entry. Starting from
    // empty, the same six digits count as a change and complete the code once more.
    p->codeEntry()->type(QStringLiteral("123456"));
    ASSERT_TRUE(p->canSave());
    awaitTask(p->saveNow());
    EXPECT_EQ(p->error().key, c.key) << c.error;
    EXPECT_FALSE(p->canSave());
    EXPECT_EQ(p->codeEntry()->text(), "");
    // Only the code has to be entered again after a failure; the new password survives.
    EXPECT_EQ(p->newPassword(), "nouveau123");
    EXPECT_FALSE(p->busy());
  }
  EXPECT_EQ(sync->calls.last(), "verifyCode(phone, +212612345678, 123456, nouveau123)");
}

TEST_F(ForgotPasswordPageStateTest, ARightCodeSignsInWithTheNewPasswordOnce) {
  const AuthUser owner = localOwner();
  codesFor(true);
  sync->onVerifyCode = [&owner](const QString&, const QString&, const QString&, const std::optional<QString>&) {
    return CodeVerification{FakeSyncEngine::session(owner.id, owner.tenantId), std::nullopt};
  };
  auto p = page();
  readyToSave(*p);
  // The first save is started but not awaited, so the second call finds the page busy and returns
  // without verifying.
  auto first = p->saveNow();
  awaitTask(p->saveNow());
  awaitTask(std::move(first));
  EXPECT_EQ(sync->names().count(QStringLiteral("verifyCode")), 1);
  EXPECT_TRUE(auth->signedIn());
  // The new password also has to work against the local repository, not just open a session.
  EXPECT_TRUE(awaitTask(repo->verifyPassword(owner.id, QStringLiteral("nouveau123"))));
}

TEST_F(ForgotPasswordPageStateTest, TheChatWithSupportNamesTheLogin) {
  // Written with a plus sign, a blank and a hyphen to show that the address keeps only the digits.
  auto p = page(QStringLiteral("+212 600-000001"));
  p->setIdentifier(QStringLiteral("  karim  "));
  std::optional<QUrl> address = p->helpAddress();
  ASSERT_TRUE(address.has_value());
  EXPECT_EQ(address->toString(QUrl::FullyEncoded),
            "https://wa.me/212600000001?text=Bonjour%20TALVORIN%0AIdentifiant%20%3A%20karim");
  p->setIdentifier(QStringLiteral("06 12 34 56 78"));
  // A phone is named in its international form, with its plus sign encoded as %2B.
  EXPECT_TRUE(p->helpAddress()->toString(QUrl::FullyEncoded).endsWith("%3A%20%2B212612345678"));

  int failures = 0;
  QObject::connect(p.get(), &ForgotPasswordPageState::launchFailed, [&failures] { ++failures; });
  p->contact();
  EXPECT_EQ(launcher->opened.size(), 1);
  EXPECT_EQ(failures, 0);
  // The fake launcher still records the address but reports failure, so opened grows to 2 along
  // with the first failure.
  launcher->answer = false;
  p->contact();
  EXPECT_EQ(failures, 1);
  // Without a usable support number nothing is opened.
  auto none = page(QString());
  // An empty number gives no address, so the launcher is not reached: opened stays at 2 while
  // failures rises to 2.
  QObject::connect(none.get(), &ForgotPasswordPageState::launchFailed, [&failures] { ++failures; });
  none->contact();
  EXPECT_EQ(launcher->opened.size(), 2);
  EXPECT_EQ(failures, 2);
}

}  // namespace
