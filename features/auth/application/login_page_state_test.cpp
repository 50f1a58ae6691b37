/*
 * Drives LoginPageState over the real controller and local repository, with a scripted sync engine
 * and a clock moved by hand. Tests type into the page, await its coroutines and then look at three
 * places: the page's error and mode, the calls the engine recorded, and whether the controller is
 * signed in. Password tests first make an account with localOwner(), which leaves it signed out.
 * Code tests script onRequestCode, and onVerifyCode where a code is checked, before the action
 * that uses them.
 */
#include "features/auth/application/login_page_state.h"

#include "features/auth/application/page_state_fixture.h"

namespace {

class LoginPageStateTest : public PageStateTest {
 protected:
  std::unique_ptr<LoginPageState> page(const QString& notice = {}) {
    return std::make_unique<LoginPageState>(LoginPageState::Services{auth, french(), timers.factory()}, notice);
  }
};

// The page opens with an empty phone, so sendCode() must ask the fields to show their checks once
// and stop before any request reaches the engine.
TEST_F(LoginPageStateTest, OpensInCodeModeOnThePhoneAndChecksTheFieldBeforeAnything) {
  auto login = page();
  EXPECT_TRUE(login->codeMode());
  EXPECT_FALSE(login->byEmail());
  EXPECT_TRUE(login->codeTarget().isEmpty());
  int checks = 0;
  QObject::connect(login.get(), &LoginPageState::checkFields, [&checks] { ++checks; });
  awaitTask(login->sendCode());
  EXPECT_EQ(checks, 1);
  EXPECT_EQ(login->phoneError(login->phone()), l10n::MessageKey("errorRequired").toString());
  EXPECT_TRUE(sync->calls.isEmpty());

  struct Case {
    bool byEmail;
    const char* text;
    l10n::MessageKey key;
  } cases[] = {{false, "  ", "errorRequired"}, {false, "12", "errorPhone"},       {false, "06 12 34 56 78", {}},
               {true, "", "errorRequired"},    {true, "nour@mail", "errorEmail"}, {true, " Nour@Mail.ma ", {}}};
  for (const Case& c : cases) {
    const QString text = QString::fromUtf8(c.text);
    EXPECT_EQ(c.byEmail ? login->emailError(text) : login->phoneError(text), c.key.toString()) << c.text;
  }
}

TEST_F(LoginPageStateTest, ACodeGoesOnlyToAnExistingAccountAndOpensTheCodeView) {
  // One number has an account and others do not, so the same script covers both answers.
  sync->onRequestCode = [](const QString&, const QString& target, const QString&) {
    return target == QLatin1String("+212612345678");
  };
  auto login = page();
  login->setPhone(QStringLiteral("06 99 99 99 99"));
  awaitTask(login->sendCode());
  EXPECT_EQ(login->error().key, l10n::MessageKey("codeNoAccount"));
  EXPECT_TRUE(login->codeTarget().isEmpty());

  // Typing a new number does not remove the banner; the next sendCode() clears it.
  login->setPhone(QStringLiteral("06 12 34 56 78"));
  awaitTask(login->sendCode());
  EXPECT_TRUE(login->error().isEmpty());
  EXPECT_EQ(login->codeTarget(), "+212612345678");
  EXPECT_EQ(sync->calls.last(), "requestCode(phone, +212612345678, fr)");
  EXPECT_FALSE(login->busy());

  // The e-mail reaches the engine trimmed and in lower case, whatever was typed.
  login->setByEmail(true);
  login->changeTarget();
  login->setEmail(QStringLiteral("  Nour@Mail.MA "));
  awaitTask(login->sendCode());
  EXPECT_EQ(sync->calls.last(), "requestCode(email, nour@mail.ma, fr)");
}

TEST_F(LoginPageStateTest, WithoutCodesThePageMovesToThePassword) {
  sync->onRequestCode = [](const QString&, const QString&, const QString&) -> bool {
    throw cloudError("not_configured");
  };
  auto login = page();
  login->setPhone(QStringLiteral("0612345678"));
  awaitTask(login->sendCode());
  EXPECT_EQ(login->error().key, l10n::MessageKey("errorCodeUnavailable"));
  EXPECT_FALSE(login->codeMode());
  // Any other failure keeps the mode.
  login->setCodeMode(true);
  sync->onRequestCode = [](const QString&, const QString&, const QString&) -> bool { throw cloudError("too_soon"); };
  awaitTask(login->sendCode());
  EXPECT_EQ(login->error().key, l10n::MessageKey("errorCodeTooSoon"));
  EXPECT_TRUE(login->codeMode());
}

TEST_F(LoginPageStateTest, AWrongCodeEmptiesTheBoxesAndChangingTheNumberKeepsIt) {
  sync->onRequestCode = [](const QString&, const QString&, const QString&) { return true; };
  sync->onVerifyCode = [](const QString&, const QString&, const QString&,
                          const std::optional<QString>&) -> CodeVerification { throw cloudError("bad_code"); };
  auto login = page();
  login->setPhone(QStringLiteral("0612345678"));
  awaitTask(login->sendCode());
  int focus = 0;
  // Connected after the code view has opened, so the count covers only what the wrong code causes.
  QObject::connect(login->codeEntry(), &CodeEntryState::focusRequested, [&focus] { ++focus; });
  // The sixth digit completes the entry, which starts verify() detached. There is no task to
  // await, so the test runs events until the error appears.
  login->codeEntry()->type(QStringLiteral("123456"));
  EXPECT_TRUE(processEventsUntil([&] { return !login->errorKey().isEmpty(); }));
  EXPECT_EQ(login->error().key, l10n::MessageKey("errorCodeWrong"));
  EXPECT_EQ(login->codeEntry()->text(), "");
  EXPECT_EQ(focus, 1);
  EXPECT_EQ(sync->calls.last(), "verifyCode(phone, +212612345678, 123456, -)");

  login->changeTarget();
  EXPECT_TRUE(login->codeTarget().isEmpty());
  EXPECT_TRUE(login->error().isEmpty());
  EXPECT_EQ(login->phone(), "0612345678");

  // A right code for a number without an account signs nobody in.
  sync->onVerifyCode = [](const QString&, const QString&, const QString&, const std::optional<QString>&) {
    return CodeVerification{std::nullopt, QStringLiteral("proof-1")};
  };
  // A new request is needed because changeTarget() emptied the target, and verify() returns early
  // without one.
  awaitTask(login->sendCode());
  awaitTask(login->verify(QStringLiteral("654321")));
  EXPECT_EQ(login->error().key, l10n::MessageKey("codeNoAccount"));
  EXPECT_FALSE(auth->signedIn());
}

TEST_F(LoginPageStateTest, ThePasswordSignsInAndTheLockOutShowsItsSeconds) {
  localOwner();
  auto login = page();
  login->setCodeMode(false);
  login->setPhone(QStringLiteral("06 12 34 56 78"));
  awaitTask(login->submit());
  EXPECT_EQ(login->passwordError(login->password()), l10n::MessageKey("errorRequired").toString());
  EXPECT_TRUE(sync->calls.isEmpty());

  login->setPassword(QStringLiteral("wrong"));
  // Five wrong passwords are answered with the ordinary message; the attempt after them meets the
  // lock.
  for (int i = 0; i < 5; ++i) {
    awaitTask(login->submit());
    EXPECT_EQ(login->error().key, l10n::MessageKey("errorLoginOffline")) << i;
  }
  // The clock stands still otherwise, so the lock runs from the fifth failure: 30'000 - 12'400
  // leaves 17'600 ms, shown as 17 with the fraction dropped.
  clock->advanceMs(12'400);
  awaitTask(login->submit());
  // The lock names its seconds, no plain message.
  EXPECT_EQ(login->error(), PageMessage::lock(17));
  EXPECT_TRUE(login->hasError());
  EXPECT_EQ(login->errorKey(), "");
  EXPECT_EQ(login->errorSeconds(), 17);
  EXPECT_FALSE(auth->signedIn());

  // Longer than the 17.6 s left, so the right password is accepted again.
  clock->advanceMs(30'000);
  login->setPassword(QStringLiteral("Right-pass-1"));
  awaitTask(login->submit());
  EXPECT_TRUE(login->error().isEmpty());
  EXPECT_TRUE(auth->signedIn());
}

TEST_F(LoginPageStateTest, ASecondPressWhileBusyDoesNothing) {
  localOwner();
  auto login = page();
  login->setCodeMode(false);
  login->setPhone(QStringLiteral("0612345678"));
  login->setPassword(QStringLiteral("Right-pass-1"));
  // A QCoro task runs at once up to its first wait, so busy is already set when submit() returns
  // here.
  auto first = login->submit();
  EXPECT_TRUE(login->busy());
  // The form is valid, so only the busy check can turn these two calls away.
  awaitTask(login->submit());
  awaitTask(login->sendCode());
  awaitTask(std::move(first));
  EXPECT_FALSE(login->busy());
  EXPECT_TRUE(auth->signedIn());
  EXPECT_TRUE(sync->calls.isEmpty());
}

TEST_F(LoginPageStateTest, TheNoticeShowsUntilAFailure) {
  auto login = page(QStringLiteral("Mot de passe changé"));
  EXPECT_TRUE(login->showsNotice());
  login->setPhone(QStringLiteral("0699999999"));
  awaitTask(login->sendCode());
  // The engine has no script for this request, and the page reports it as being offline.
  EXPECT_EQ(login->error().key, l10n::MessageKey("errorLoginOffline"));
  EXPECT_FALSE(login->showsNotice());
  // Switching the identifier clears the error, and the notice, hidden but never dropped, shows
  // again.
  login->setByEmail(true);
  EXPECT_TRUE(login->showsNotice());
  EXPECT_FALSE(page()->showsNotice());
}

TEST_F(LoginPageStateTest, APageGoneBeforeTheAnswerIsLeftAlone) {
  localOwner();
  auto login = page();
  login->setCodeMode(false);
  login->setPhone(QStringLiteral("0612345678"));
  login->setPassword(QStringLiteral("Right-pass-1"));
  auto running = login->submit();
  // Destroys the page while submit() is waiting. The coroutine then finds its pointer null and
  // leaves the page's fields alone, but its own copy of the services lets the sign-in finish.
  login.reset();
  awaitTask(std::move(running));
  EXPECT_TRUE(auth->signedIn());
}

}  // namespace
