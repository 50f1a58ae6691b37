/*
 * Runs the sign-up page against a real database object, a fake cloud service and hand-driven
 * timers. A typical test prepares settings and service answers, builds the page, fills the form,
 * then awaits a task or advances the timers and pumps the event loop. Results are read from the
 * page, the recorded service calls and the stored settings. Answers needed on opening must be in
 * place before page() is called, because it runs open() to its end.
 */
#include "features/auth/application/signup_page_state.h"

#include <QtCore/QSet>

#include "core/db/tables/core_tables.h"
#include "core/money/currencies.h"
#include "core/money/money.h"
#include "features/auth/application/page_state_fixture.h"
#include "l10n/app_localizations.h"

namespace {

// The currency symbol is global to the process, so it is emptied before and after each test;
// otherwise one test's currency would leak into the next.
class SignupPageStateTest : public PageStateTest {
 protected:
  SignupPageStateTest() { setCurrentCurrencySymbol(QString()); }
  ~SignupPageStateTest() override { setCurrentCurrencySymbol(QString()); }

  // Returns once open() has finished, so a stored invitation has already been loaded and checked.
  // Settings written later are not picked up by the form.
  std::unique_ptr<SignupPageState> page() {
    SignupPageState::Services s;
    s.auth = auth;
    s.languageStep = step;
    s.database = db;
    s.sync = sync;
    s.pinModeNever = [this]() -> QCoro::Task<void> {
      // What the PIN settings would store, with what had happened by then.
      pinSetWhileSignedIn << auth->signedIn();
      auto write = db->writeSetting(QStringLiteral("pin.mode"), QStringLiteral("never"));
      co_await write;
    };
    // This is why the recorded code requests end in "fr".
    s.language = french();
    s.timers = timers.factory();
    s.launcher = launcher;
    s.site = QStringLiteral("talvorin.ma");
    auto state = std::make_unique<SignupPageState>(std::move(s));
    awaitTask(state->open());
    return state;
  }
  // A form that passes every check, on the code road.
  void fill(SignupPageState& form, const QString& phone = QStringLiteral("0611223344")) {
    // Leaves the e-mail and both passwords empty, so a test that switches contact or road has to
    // fill those itself.
    form.setShopName(QStringLiteral("Épicerie Amal"));
    form.setFullName(QStringLiteral("Amal Idrissi"));
    form.setPhone(phone);
    form.setTermsAccepted(true);
  }
  // The creation view's 2.4 s, then what follows it.
  void finishCreating(SignupPageState& form) {
    // The creation must already be waiting on its timer. Advancing only fires it; the coroutine
    // resumes through the event loop, hence the pumping until busy is cleared.
    timers.advance(SignupPageState::kCreatingMs);
    ASSERT_TRUE(processEventsUntil([&] { return !form.busy(); }));
  }
  void noCodes() {
    // The page sees this refusal as codeUnavailable, which opens the password road.
    sync->onRequestCode = [](const QString&, const QString&, const QString&) -> bool {
      throw cloudError("not_configured");
    };
  }
  // Counts the accounts on the device, to show whether a failed sign-up left one behind.
  qint64 users() {
    return awaitTask(db->run<qint64>([](Db& d) {
      return d.selectOne(QStringLiteral("SELECT COUNT(*) AS n FROM users"))->integerOr(QStringLiteral("n"));
    }));
  }

  std::shared_ptr<LanguageStep> step = std::make_shared<LanguageStep>();
  QList<bool> pinSetWhileSignedIn;
};

TEST_F(SignupPageStateTest, TheFieldChecks) {
  auto form = page();
  // The confirmation rows compare with this stored password, so it has to be set before they run.
  form->setPassword(QStringLiteral("abc12345"));
  enum Field { shop, name, phone, email, password, confirmation };
  // An empty key means the text passes. A password needs more than length: "abcdefgh" has eight
  // characters but no digit and gets the same key as the seven-character "abc1234", while
  // "1234567a" passes.
  struct Case {
    Field field;
    const char* text;
    l10n::MessageKey key;
  } cases[] = {
      {shop, " ", "errorRequired"},
      {shop, "Amal", {}},
      {name, "", "errorRequired"},
      {phone, "  ", "errorRequired"},
      {phone, "06 12", "errorPhone"},
      {phone, "+33 6 12 34 56 78", {}},
      {email, "", "errorRequired"},
      {email, "amal@", "errorEmail"},
      {email, "Amal@Mail.ma", {}},
      {password, "", "errorRequired"},
      {password, "abcdefgh", "errorPasswordShort"},
      {password, "1234567a", {}},
      {password, "abc1234", "errorPasswordShort"},
      {confirmation, "", "errorRequired"},
      {confirmation, "abc12346", "errorPasswordMismatch"},
      {confirmation, "abc12345", {}},
  };
  for (const Case& c : cases) {
    const QString text = QString::fromUtf8(c.text);
    QString key;
    switch (c.field) {
      case shop:
        key = form->shopNameError(text);
        break;
      case name:
        key = form->fullNameError(text);
        break;
      case phone:
        key = form->phoneError(text);
        break;
      case email:
        key = form->emailError(text);
        break;
      case password:
        key = form->passwordError(text);
        break;
      case confirmation:
        key = form->confirmationError(text);
        break;
    }
    // The field number and the text are printed because the rows share this one line.
    EXPECT_EQ(key, c.key.toString()) << int(c.field) << " " << c.text;
  }
}

// The kinds of shop are named in every language, each by its own label; the last is "other".
TEST_F(SignupPageStateTest, EveryKindOfShopHasItsLabel) {
  auto form = page();
  const QVariantList kinds = form->businessTypes();
  ASSERT_EQ(kinds.size(), 9);
  EXPECT_EQ(kinds.last().toMap().value("key").toString(), l10n::MessageKey("expenseOther").toString());
  for (const QLocale& locale : AppLocalizations::supportedLocales()) {
    const std::unique_ptr<AppLocalizations> l = lookupAppLocalizations(locale);
    // A set drops duplicates, so two kinds with the same label in one language make it smaller
    // than the list and fail the test.
    QSet<QString> labels;
    for (const QVariant& kind : kinds) {
      const std::optional<QString> label = l->plainByKey(kind.toMap().value("key").toString());
      ASSERT_TRUE(label.has_value()) << kind.toMap().value("key").toString().toStdString();
      labels.insert(*label);
    }
    EXPECT_EQ(labels.size(), kinds.size()) << l->localeCode().toStdString();
  }
}

TEST_F(SignupPageStateTest, NothingIsSentWithoutTheTermsOrWithAnInvalidForm) {
  auto form = page();
  fill(*form);
  // The form is otherwise valid, so the terms alone stop the request.
  form->setTermsAccepted(false);
  int checks = 0;
  QObject::connect(form.get(), &SignupPageState::checkFields, [&checks] { ++checks; });
  awaitTask(form->sendCode());
  // The view is told to show its field errors even though no field is wrong.
  EXPECT_EQ(checks, 1);
  EXPECT_TRUE(form->termsError());
  EXPECT_TRUE(sync->calls.isEmpty());
  form->setTermsAccepted(true);
  EXPECT_FALSE(form->termsError());

  form->setShopName(QString());
  awaitTask(form->sendCode());
  form->setShopName(QStringLiteral("Amal"));
  // The phone is still valid, but the e-mail is now the contact and it is empty.
  form->setByEmail(true);
  awaitTask(form->sendCode());
  EXPECT_TRUE(sync->calls.isEmpty());
}

TEST_F(SignupPageStateTest, TheCodeGoesToTheNumberInTheFormOfThePickedCountry) {
  // False says that the contact has no cloud account yet.
  sync->onRequestCode = [](const QString&, const QString&, const QString&) { return false; };
  auto form = page();
  fill(*form, QStringLiteral("06 12 34 56 78"));
  // Chosen after the number was typed: the text stays national and is read against the country at
  // sending time, so 06 12 34 56 78 loses its leading zero and gains +33.
  form->setCountry(QStringLiteral("33"));
  awaitTask(form->sendCode());
  EXPECT_EQ(sync->calls, QStringList{"requestCode(phone, +33612345678, fr)"});
  EXPECT_EQ(form->step(), 1);
  EXPECT_EQ(form->codeTarget(), "+33612345678");
  EXPECT_FALSE(form->codeAccountExists());
  // Opening the code step restarts the countdown for the next code.
  EXPECT_EQ(form->codeEntry()->secondsLeft(), 60);
  // setCountry saves in a detached task, which needs the event loop to finish before the setting
  // can be read.
  settle();
  EXPECT_EQ(setting(QStringLiteral("phone.country.picked")), "33");

  // Back to the form: everything typed and chosen is still there.
  EXPECT_TRUE(form->back());
  EXPECT_EQ(form->step(), 0);
  EXPECT_EQ(form->phone(), "06 12 34 56 78");
  EXPECT_TRUE(form->termsAccepted());
  // On the form there is no step to go back to, so the caller is told to leave the page.
  EXPECT_FALSE(form->back());
}

TEST_F(SignupPageStateTest, ThePasswordRoadCreatesTheShopOnTheDevice) {
  noCodes();
  auto form = page();
  fill(*form);
  // The refused request is what turns the page to passwords; it stays on the form step.
  awaitTask(form->sendCode());
  EXPECT_EQ(form->error().key, l10n::MessageKey("errorCodeUnavailable"));
  EXPECT_TRUE(form->passwordRoad());
  EXPECT_EQ(form->step(), 0);

  // The password fields now belong to the form.
  awaitTask(form->submit());
  EXPECT_FALSE(form->creating());
  form->setPassword(QStringLiteral("abc12345"));
  form->setConfirmation(QStringLiteral("abc12345"));
  // Position 6 in the list of kinds is the café, checked below in the tenant's row.
  form->setBusinessType(6);
  // The task runs at once up to its pause, so the creation view can be seen before the timers
  // move.
  auto creating = form->submit();
  EXPECT_TRUE(form->creating());
  EXPECT_TRUE(form->busy());
  EXPECT_TRUE(form->error().isEmpty());
  // One millisecond short of the pause: the account must not exist yet.
  timers.advance(SignupPageState::kCreatingMs - 1);
  settle();
  EXPECT_FALSE(auth->signedIn());

  finishCreating(*form);
  awaitTask(std::move(creating));
  ASSERT_TRUE(auth->signedIn());
  EXPECT_EQ(auth->currentUser()->storeName, "Épicerie Amal");
  EXPECT_EQ(auth->currentUser()->phone, "+212611223344");
  EXPECT_TRUE(step->pending());
  // The language question receives the country chosen on the form.
  EXPECT_EQ(step->dialCode(), "212");
  EXPECT_EQ(pinSetWhileSignedIn, QList<bool>{true});
  EXPECT_EQ(setting(QStringLiteral("pin.mode")), "never");
  const QString kind = awaitTask(db->run<QString>([](Db& d) {
    return d.selectOne(QStringLiteral("SELECT business_type FROM tenants"))->textOr(QStringLiteral("business_type"));
  }));
  EXPECT_EQ(kind, "cafe");
  // No code was asked for on this road.
  EXPECT_EQ(sync->names().count(QStringLiteral("requestCode")), 1);
}

TEST_F(SignupPageStateTest, AFailedCreationChangesNoSettingButTheCurrency) {
  // An owner with this number already exists, which makes the sign-up below fail.
  localOwner(QStringLiteral("0611223344"));
  setSetting(QStringLiteral("pin.mode"), QStringLiteral("afterSale"));
  setSetting(QStringLiteral("invite.code"), QStringLiteral("OLD1"));
  noCodes();
  auto form = page();
  // The owner's number, written in its international form.
  fill(*form, QStringLiteral("+212 611223344"));
  // A number with its own prefix is not affected by the picked country, so it still collides with
  // the owner's. The country then only decides the currency.
  form->setCountry(QStringLiteral("213"));
  // The launch address's code is taken off the form.
  form->setInvite(QString());
  form->setPassword(QStringLiteral("abc12345"));
  form->setConfirmation(QStringLiteral("abc12345"));
  awaitTask(form->sendCode());
  ASSERT_TRUE(form->passwordRoad());
  auto creating = form->submit();
  finishCreating(*form);
  awaitTask(std::move(creating));

  EXPECT_FALSE(form->creating());
  EXPECT_EQ(form->error().key, l10n::MessageKey("errorAccountExists"));
  // The question asked just before the account action was withdrawn.
  EXPECT_FALSE(step->pending());
  EXPECT_TRUE(pinSetWhileSignedIn.isEmpty());
  EXPECT_EQ(setting(QStringLiteral("pin.mode")), "afterSale");
  EXPECT_EQ(setting(QStringLiteral("invite.code")), "OLD1");
  // The currency was unset and 213 gives DZD; it stays although no shop was made.
  EXPECT_EQ(setting(QStringLiteral("currency.code")), "DZD");
  // The stored symbol and the one the formatter uses must agree, since they are set separately.
  EXPECT_EQ(setting(QStringLiteral("currency.symbol")), currentCurrencySymbol());
  EXPECT_FALSE(currentCurrencySymbol().isEmpty());
  EXPECT_EQ(users(), 1);
}

TEST_F(SignupPageStateTest, TheFirstCurrencyFollowsTheCountry) {
  // stored is null when no currency has been chosen, and symbol tells whether one should be
  // written. The 212 row stores MAD without a symbol; the last row keeps TND although 213 alone
  // would give DZD.
  struct Case {
    const char* stored;
    const char* dialCode;
    const char* language;
    const char* code;
    bool symbol;
  } cases[] = {
      {nullptr, "213", "fr", "DZD", true}, {nullptr, "213", "ar", "DZD", true}, {nullptr, "212", "fr", "MAD", false},
      {nullptr, "49", "fr", "EUR", true},  {"TND", "213", "fr", "TND", false},
  };
  for (const Case& c : cases) {
    // The three values are reset for each row, because a currency left by the previous one would
    // stop the function at its first test.
    setSetting(QStringLiteral("currency.code"), c.stored ? std::optional(QString::fromLatin1(c.stored)) : std::nullopt);
    setSetting(QStringLiteral("currency.symbol"), std::nullopt);
    setCurrentCurrencySymbol(QString());
    awaitTask(currencyFromCountry(db, QString::fromLatin1(c.dialCode), QString::fromLatin1(c.language)));
    EXPECT_EQ(setting(QStringLiteral("currency.code")), QString::fromLatin1(c.code)) << c.dialCode;
    const std::optional<Currency> record = Currencies::byCode(QString::fromLatin1(c.code));
    // The expected symbol comes from the currency record, so the test checks the choice of
    // language and not a fixed spelling.
    const QString symbol = QLatin1String(c.language) == QLatin1String("ar") ? record->symbolAr : record->symbolFr;
    EXPECT_EQ(setting(QStringLiteral("currency.symbol")), c.symbol ? std::optional(symbol) : std::nullopt)
        << c.dialCode << c.language;
    EXPECT_EQ(currentCurrencySymbol(), c.symbol ? symbol : QString()) << c.dialCode;
  }
}

TEST_F(SignupPageStateTest, AWrongCodeEmptiesTheBoxesOnTheCodeStep) {
  sync->onRequestCode = [](const QString&, const QString&, const QString&) { return false; };
  sync->onVerifyCode = [](const QString&, const QString&, const QString&,
                          const std::optional<QString>&) -> CodeVerification { throw cloudError("code_expired"); };
  auto form = page();
  fill(*form);
  awaitTask(form->sendCode());
  // Six digits complete the entry, which starts verify detached. There is no task to await, so the
  // test pumps events until the message appears.
  form->codeEntry()->type(QStringLiteral("123456"));
  ASSERT_TRUE(processEventsUntil([&] { return !form->errorKey().isEmpty(); }));
  EXPECT_EQ(form->error().key, l10n::MessageKey("errorCodeExpired"));
  EXPECT_EQ(form->codeEntry()->text(), "");
  // The page stays on the code step, free for another attempt.
  EXPECT_EQ(form->step(), 1);
  EXPECT_FALSE(form->busy());
  EXPECT_FALSE(form->creating());
}

TEST_F(SignupPageStateTest, ACodeForAnExistingCloudAccountSignsInWithoutCreatingAShop) {
  const QDateTime at = clock->now();
  // The session returned below names tenant ct1, so its tenant and store are put in the database
  // first.
  awaitTask(db->transaction<void>([at](Tx& tx) {
    tx.insert<TenantsTable>(TenantsCompanion::insert("ct1", at, at, "Nour", "grocery", "Fès"));
    tx.insert<StoresTable>(StoresCompanion::insert("cs1", at, at, "ct1", "Nour", "Fès"));
  }));
  sync->onRequestCode = [](const QString&, const QString&, const QString&) { return true; };
  sync->onVerifyCode = [](const QString&, const QString&, const QString&, const std::optional<QString>&) {
    // A session without a proof: the contact is signed in directly, and verify ends before it
    // reaches the creation.
    return CodeVerification{FakeSyncEngine::session(QStringLiteral("cu1"), QStringLiteral("ct1")), std::nullopt};
  };
  auto form = page();
  fill(*form);
  awaitTask(form->sendCode());
  EXPECT_TRUE(form->codeAccountExists());
  // Called directly instead of through the boxes, so that the test can await its end.
  awaitTask(form->verify(QStringLiteral("123456")));
  EXPECT_TRUE(auth->signedIn());
  EXPECT_FALSE(form->creating());
  EXPECT_FALSE(form->busy());
  // A question or a PIN change here would mean that the creation had run.
  EXPECT_FALSE(step->pending());
  EXPECT_TRUE(pinSetWhileSignedIn.isEmpty());
}

TEST_F(SignupPageStateTest, ARightCodeWithoutAnAccountCreatesTheShopWithTheContactVerified) {
  sync->onRequestCode = [](const QString&, const QString&, const QString&) { return false; };
  sync->onVerifyCode = [](const QString&, const QString&, const QString&, const std::optional<QString>&) {
    // The reverse answer, a proof without a session, is what sends verify on to create the shop.
    return CodeVerification{std::nullopt, QStringLiteral("proof-7")};
  };
  auto form = page();
  fill(*form);
  form->setByEmail(true);
  // The space and the capitals are there to show that the service receives the trimmed, lower-case
  // address.
  form->setEmail(QStringLiteral(" Amal@Mail.ma"));
  awaitTask(form->sendCode());
  EXPECT_EQ(sync->calls.last(), "requestCode(email, amal@mail.ma, fr)");
  form->codeEntry()->type(QStringLiteral("246810"));
  // The creation begins only after the detached check has answered, so its view is the sign that
  // the code was accepted.
  ASSERT_TRUE(processEventsUntil([&] { return form->creating(); }));
  // A second complete code while the first is checked changes nothing.
  awaitTask(form->verify(QStringLiteral("111111")));
  finishCreating(*form);
  ASSERT_TRUE(auth->signedIn());
  EXPECT_TRUE(auth->currentUser()->emailVerified);
  // fill() typed a phone number too, but only the contact in use goes into the account.
  EXPECT_EQ(auth->currentUser()->phone, std::nullopt);
  EXPECT_EQ(sync->names().count(QStringLiteral("verifyCode")), 1);
  EXPECT_EQ(setting(QStringLiteral("pin.mode")), "never");
}

TEST_F(SignupPageStateTest, TheInvitationIsCheckedAfterHalfASecondOfQuiet) {
  // Three kinds of answer: a discount, a known code worth 0, and an unknown code.
  sync->onCheckInvite = [](const QString& code) -> std::optional<qint64> {
    if (code == QLatin1String("AB12")) return 10;
    if (code == QLatin1String("FREE")) return 0;
    return std::nullopt;
  };
  auto form = page();
  EXPECT_FALSE(form->inviteShown());
  form->showInvite();
  form->setInvite(QStringLiteral("ab 12"));
  // One millisecond before the quiet time ends, nothing may have been sent.
  timers.advance(499);
  settle();
  EXPECT_TRUE(sync->calls.isEmpty());
  timers.advance(1);
  ASSERT_TRUE(processEventsUntil([&] { return !sync->calls.isEmpty(); }));
  // The typed "ab 12" is sent in its cleaned form, without the space and in capitals.
  EXPECT_EQ(sync->calls, QStringList{"checkInvite(AB12)"});
  EXPECT_EQ(form->inviteDiscount(), 10);
  EXPECT_FALSE(form->inviteChecking());

  // Too short to be a code: refused without asking.
  form->setInvite(QStringLiteral("ab1"));
  // The discount of the earlier code disappears with the edit itself, before the new text is
  // checked.
  EXPECT_EQ(form->inviteDiscount(), -1);
  timers.advance(500);
  settle();
  EXPECT_TRUE(form->inviteRejected());
  EXPECT_EQ(form->inviteError(), l10n::MessageKey("inviteUnknown").toString());
  // Still the single call for AB12, so the short text was refused locally.
  EXPECT_EQ(sync->calls.size(), 1);

  // A code the service does not know blocks both roads until the field is cleared.
  fill(*form);
  form->setInvite(QStringLiteral("ZZZZ"));
  timers.advance(500);
  ASSERT_TRUE(processEventsUntil([&] { return form->inviteRejected(); }));
  awaitTask(form->sendCode());
  awaitTask(form->submit());
  // Two invitation checks and nothing else: neither road got past the refused code.
  EXPECT_EQ(sync->names(), QStringList({"checkInvite", "checkInvite"}));
  // Blank text counts as no invitation, so the error goes at once and the timer's check ends
  // without a call.
  form->setInvite(QStringLiteral(" "));
  EXPECT_EQ(form->inviteError(), QString());
  timers.advance(500);
  settle();
  EXPECT_EQ(sync->calls.size(), 2);
}

TEST_F(SignupPageStateTest, AStoredInvitationIsShownAndCheckedAtOnce) {
  setSetting(QStringLiteral("invite.code"), QStringLiteral("FREE"));
  // Set before the page is built, because opening it sends the check straight away.
  sync->onCheckInvite = [](const QString&) -> std::optional<qint64> { return 0; };
  auto form = page();
  EXPECT_TRUE(form->inviteShown());
  EXPECT_EQ(form->invite(), "FREE");
  EXPECT_EQ(sync->calls, QStringList{"checkInvite(FREE)"});
  // 0 is a real answer; a missing one would show as -1.
  EXPECT_EQ(form->inviteDiscount(), 0);

  // Unreachable service: no answer, nothing said, the form may pass.
  sync->onCheckInvite = nullptr;
  form->setInvite(QStringLiteral("NOPE1"));
  timers.advance(500);
  // The call is recorded before its outcome reaches the page, so settle() follows to let the check
  // finish.
  ASSERT_TRUE(processEventsUntil([&] { return sync->calls.size() == 2; }));
  settle();
  EXPECT_FALSE(form->inviteRejected());
  EXPECT_EQ(form->inviteDiscount(), -1);
  // Only a definite refusal blocks the form; a well-formed code without an answer does not.
  EXPECT_TRUE(form->inviteOk());
}

TEST_F(SignupPageStateTest, TheTermsOpenOnTheWebSite) {
  auto form = page();
  form->openTerms();
  ASSERT_EQ(launcher->opened.size(), 1);
  // The site is given as a bare host, so the scheme and the path of the terms page come from the
  // page's own call.
  EXPECT_EQ(launcher->opened.first().toString(), "https://talvorin.ma/conditions-utilisation/");
}

}  // namespace
