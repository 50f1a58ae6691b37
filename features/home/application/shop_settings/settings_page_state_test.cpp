/*
 * Drives SettingsPageState without a real session: Fixture fills its Services with lambdas over
 * FakeAccount, which records calls and can fail or hold them, and FakeMessenger, which keeps the
 * notices. A test that needs only the outcome awaits the coroutine form, such as saving(). A test
 * that looks at the page midway, or destroys it there, sets `hold`, starts the action through its
 * void method and later finishes the held promise while the event loop runs. Calls and notices are
 * mostly compared as whole lists, so an extra, absent or reordered one fails the test.
 */
#include "features/home/application/shop_settings/settings_page_state.h"

#include <gtest/gtest.h>

#include <QtCore/QFuture>
#include <QtCore/QObject>

#include <QCoro/QCoroFuture>

#include "features/auth/application/code_entry_state.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_timers.h"
#include "tests/support/event_loop.h"

namespace {

// What the notices would show: "done: …" or "problem: …".
class FakeMessenger : public QObject {
  Q_OBJECT
 public:
  // The page holds its messenger as a plain QObject, so this method can be reached only by name
  // through the meta-object. That needs Q_INVOKABLE, Q_OBJECT and the .moc include at the end of
  // the file.
  Q_INVOKABLE void done(const QString& text) { shown << "done: " + text; }
  Q_INVOKABLE void problem(const QString& text) { shown << "problem: " + text; }
  QStringList shown;
};

// Has a phone in international form and no e-mail, so by default the phone is the target of a code
// and the e-mail has no mark.
AuthUser owner() {
  AuthUser u;
  u.id = "user-1";
  u.tenantId = "tenant-1";
  u.storeId = "store-1";
  u.fullName = "Samira Alaoui";
  u.phone = "+212612345678";
  u.storeName = "Épicerie Atlas";
  u.storeCity = "Fès";
  return u;
}

// The session's side: each call is recorded, and fails with `failure` when one is set; a call
// can be held until the test lets it go.
struct FakeAccount {
  // Read anew each time the page asks for the user; resetting it plays a signed-out session.
  std::optional<AuthUser> user = owner();
  // Stays set after it is thrown, so a test must reset it before a call that should succeed.
  std::optional<AuthException> failure;
  bool needsCode = false;
  bool hold = false;
  // Null until a held call reaches answer(), which is how tests know the page is waiting. It
  // serves one held call at a time: a second would replace the promise of the first.
  std::shared_ptr<QPromise<void>> held;
  QStringList calls;

  // Waits first and looks at `failure` afterwards, so a held call can still be refused, even with
  // a failure set during the wait.
  QCoro::Task<void> answer() {
    if (hold) {
      held = std::make_shared<QPromise<void>>();
      held->start();
      auto waiting = held->future();
      co_await waiting;
    }
    if (failure) throw *failure;
  }
  // Recorded before the wait, so a held or refused call still counts. The '|' keeps blank fields
  // and stray spaces visible in the expected string.
  QCoro::Task<void> update(ProfileInput in) {
    calls << "update " + QStringList{in.storeName, in.city, in.fullName, in.phone, in.email}.join('|');
    auto a = answer();
    co_await a;
  }
  // Bypasses answer(), so neither `failure` nor `hold` touches it. In a deletion by code the first
  // call that can be held or refused is therefore requestCode.
  QCoro::Task<bool> deleteNeedsCode() {
    calls << "deleteNeedsCode";
    co_return needsCode;
  }
  QCoro::Task<bool> requestCode(QString channel, QString lang, QString target) {
    calls << "requestCode " + channel + ' ' + lang + ' ' + target;
    auto a = answer();
    co_await a;
    co_return false;
  }
  // "-" stands for no code. With a code the password is empty, which leaves two spaces in the
  // entry: "deleteAccount  123456".
  QCoro::Task<void> deleteAccount(QString password, std::optional<QString> code) {
    calls << "deleteAccount " + password + ' ' + code.value_or("-");
    auto a = answer();
    co_await a;
  }
  QCoro::Task<void> changePassword(QString current, QString next) {
    calls << "changePassword " + current + ' ' + next;
    auto a = answer();
    co_await a;
  }
};

// The lambdas point into this object, so it must not be copied or moved. `page` is declared last
// and is destroyed first, while the account and messenger it uses still exist; as a unique_ptr it
// can also be destroyed in the middle of a test.
struct Fixture {
  FakeAccount account;
  FakeMessenger messenger;
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(0);
  FakeTimers timers{clock};
  // The lambda reads this on every request, so a test may change the answer after the page is
  // attached.
  PermissionAnswer permission = PermissionAnswer::allowed;
  bool kiosk = false;
  bool kioskSwitches = true;
  QStringList kioskCalls;
  std::unique_ptr<SettingsPageState> page = std::make_unique<SettingsPageState>();

  // Autostart and the two till switches are left empty; the page's getters check for an empty
  // function and then report false.
  Fixture() {
    SettingsPageState::Services s;
    FakeAccount* a = &account;
    s.user = [a] { return a->user; };
    s.updateProfile = [a](ProfileInput in) { return a->update(std::move(in)); };
    s.changePassword = [a](QString c, QString n) { return a->changePassword(std::move(c), std::move(n)); };
    s.deleteNeedsCode = [a] { return a->deleteNeedsCode(); };
    s.requestCode = [a](QString c, QString l, QString t) {
      return a->requestCode(std::move(c), std::move(l), std::move(t));
    };
    s.deleteAccount = [a](QString p, std::optional<QString> c) { return a->deleteAccount(std::move(p), std::move(c)); };
    s.permission = [this](Permission) { return permission; };
    s.kiosk = [this] { return kiosk; };
    s.setKiosk = [this](bool on) { return setKiosk(on); };
    s.timers = timers.factory();
    page->attach(std::move(s));
    page->setMessenger(&messenger);
  }

  // With `kioskSwitches` false it plays a host that cannot switch: the call is recorded, `kiosk`
  // keeps its value and the result is false.
  QCoro::Task<bool> setKiosk(bool on) {
    kioskCalls << (on ? "on" : "off");
    if (kioskSwitches) kiosk = on;
    co_return kioskSwitches;
  }
};

// The stored +212612345678 appears as 06 12 34 56 78, and the save sends that text back. The
// spaces and capitals of the e-mail also reach the session untouched, so the page itself is
// expected not to normalise them.
TEST(SettingsPageStateTest, TheFieldsStartFromTheUserAndASaveSendsThemAsTyped) {
  Fixture f;
  EXPECT_EQ(f.page->storeName(), "Épicerie Atlas");
  EXPECT_EQ(f.page->city(), "Fès");
  EXPECT_EQ(f.page->phone(), "06 12 34 56 78");
  EXPECT_EQ(f.page->email(), "");
  f.page->setEmail(" Samira@Example.ma ");
  awaitTask(f.page->saving());
  EXPECT_EQ(f.account.calls, QStringList{"update Épicerie Atlas|Fès|Samira Alaoui|06 12 34 56 78| Samira@Example.ma "});
  EXPECT_EQ(f.messenger.shown, QStringList{"done: Paramètres enregistrés"});
  EXPECT_EQ(f.page->errorText(), "");
  EXPECT_FALSE(f.page->busy());
}

TEST(SettingsPageStateTest, ASaveThatFailsShowsTheBannerOfItsCode) {
  struct Case {
    std::optional<AuthFailureCode> code;  // none: a blank required field, no call
    const char* banner;
  } cases[] = {
      {std::nullopt, "Ce champ est obligatoire"},
      {AuthFailureCode::identifierRequired, "Indiquez au moins un téléphone ou un e-mail"},
      {AuthFailureCode::accountExists, "Un compte existe déjà avec ce téléphone ou cet e-mail sur cet appareil"},
      {AuthFailureCode::invalidCredentials, "Téléphone ou e-mail invalide."},
      {AuthFailureCode::unknown, "Téléphone ou e-mail invalide."},
  };
  // A new Fixture for each case keeps banners, calls and notices from leaking into the next one.
  for (const Case& c : cases) {
    Fixture f;
    if (c.code)
      f.account.failure = AuthException(*c.code);
    else
      f.page->setFullName("   ");
    awaitTask(f.page->saving());
    EXPECT_EQ(f.page->errorText(), c.banner);
    EXPECT_EQ(f.account.calls.size(), c.code ? 1 : 0) << c.banner;
    EXPECT_TRUE(f.messenger.shown.isEmpty());
    EXPECT_FALSE(f.page->busy());
    // The next save clears the banner when it starts.
    f.account.failure.reset();
    // Needed for the blank-name case: without a name the second save would stop at the field check
    // and never create `held`.
    f.page->setFullName("Samira");
    f.account.hold = true;
    // No events are processed before the checks below, so save() must clear the banner, set busy
    // and reach the held call before it returns.
    f.page->save();
    EXPECT_EQ(f.page->errorText(), "");
    EXPECT_TRUE(f.page->busy());
    f.account.held->finish();
    // Finishing the promise resumes the waiting coroutine through the event loop, so busy has to
    // be awaited.
    EXPECT_TRUE(processEventsUntil([&] { return !f.page->busy(); }));
  }
}

// One verified contact is enough to hide the help: after the change the phone is verified, the
// e-mail is not, and the help is gone.
TEST(SettingsPageStateTest, MarksFollowTheStoredUserAndTheHelpShowsWhenNothingIsVerified) {
  Fixture f;
  EXPECT_EQ(f.page->phoneMark(), "notVerified");
  EXPECT_EQ(f.page->emailMark(), "");
  EXPECT_TRUE(f.page->showNotVerifiedHelp());
  AuthUser u = owner();
  u.phoneVerified = true;
  u.email = "s@example.ma";
  u.role = UserRole::manager;
  f.account.user = u;
  f.page->userChanged();
  EXPECT_EQ(f.page->phoneMark(), "verified");
  EXPECT_EQ(f.page->emailMark(), "notVerified");
  EXPECT_FALSE(f.page->showNotVerifiedHelp());
  // The fields and the delete entry keep the user first read.
  EXPECT_EQ(f.page->email(), "");
  // The session's user is now a manager, yet the page still reports the owner it was first given.
  EXPECT_TRUE(f.page->isOwner());
  // Signed out after a deletion: the page keeps what it showed.
  f.account.user.reset();
  f.page->userChanged();
  EXPECT_EQ(f.page->phoneMark(), "verified");
}

// A refused password leaves the page ready for another try, without asking again whether a code is
// needed.
TEST(SettingsPageStateTest, DeletionWithoutCloudCodeAsksThePasswordThenDeletes) {
  Fixture f;
  int wanted = 0;
  QObject::connect(f.page.get(), &SettingsPageState::passwordDeletionWanted, [&] { ++wanted; });
  awaitTask(f.page->deleting());
  EXPECT_EQ(wanted, 1);
  // An empty password is no answer.
  f.page->confirmDeletion("");
  f.account.failure = AuthException(AuthFailureCode::invalidCredentials);
  awaitTask(f.page->confirmingDeletion("wrong", std::nullopt));
  f.account.failure.reset();
  awaitTask(f.page->confirmingDeletion("secret12", std::nullopt));
  // Exactly three calls: the empty password given to confirmDeletion() left no entry.
  EXPECT_EQ(f.account.calls, (QStringList{"deleteNeedsCode", "deleteAccount wrong -", "deleteAccount secret12 -"}));
  EXPECT_EQ(f.messenger.shown,
            (QStringList{"problem: Identifiant ou mot de passe incorrect", "done: Votre compte a été supprimé."}));
  EXPECT_FALSE(f.page->busy());
}

TEST(SettingsPageStateTest, DeletionByCodeSendsTheCodeToThePhoneElseTheEmailAndDeletesWithIt) {
  Fixture f;
  f.account.needsCode = true;
  QString channel, target;
  QObject::connect(f.page.get(), &SettingsPageState::codeDeletionWanted, [&](const QString& c, const QString& t) {
    channel = c;
    target = t;
  });
  // The interface language travels with the code request as "ar". It also changes the notice text,
  // so only the "done: " prefix is checked below.
  f.page->setInterfaceLanguage("ar");
  awaitTask(f.page->deleting());
  EXPECT_EQ(channel, "phone");
  EXPECT_EQ(target, "+212612345678");
  ASSERT_NE(f.page->codeEntry(), nullptr);
  awaitTask(f.page->confirmingDeletion(QString(), QString("123456")));
  EXPECT_EQ(f.account.calls,
            (QStringList{"deleteNeedsCode", "requestCode phone ar +212612345678", "deleteAccount  123456"}));
  ASSERT_EQ(f.messenger.shown.size(), 1);
  EXPECT_TRUE(f.messenger.shown[0].startsWith("done: "));
  AuthUser noPhone = owner();
  noPhone.phone.reset();
  noPhone.email = "s@example.ma";
  EXPECT_EQ(SettingsPageState::codeTarget(noPhone), std::make_pair(QString("email"), QString("s@example.ma")));
}

TEST(SettingsPageStateTest, ARefusedCodeRequestShowsItsMessageAndNoDialogEvenWhenThePageIsGone) {
  Fixture f;
  f.account.needsCode = true;
  f.account.failure = AuthException(AuthFailureCode::codeTooSoon);
  f.account.hold = true;
  int dialogs = 0;
  QObject::connect(f.page.get(), &SettingsPageState::codeDeletionWanted, [&] { ++dialogs; });
  f.page->deleteAccount();
  // The page asks deleteNeedsCode first, so the code request may not have started when
  // deleteAccount() returns.
  EXPECT_TRUE(processEventsUntil([&] { return f.account.held != nullptr; }));
  EXPECT_TRUE(f.page->busy());
  // Destroys the page while its coroutine waits; the refusal that follows must reach the messenger
  // without using the page.
  f.page.reset();
  f.account.held->finish();
  EXPECT_TRUE(processEventsUntil([&] { return !f.messenger.shown.isEmpty(); }));
  EXPECT_EQ(f.messenger.shown, QStringList{"problem: Attendez une minute avant de redemander un code."});
  EXPECT_EQ(dialogs, 0);
}

TEST(SettingsPageStateTest, TheDoneNoticeOfADeletionShowsAfterThePageWentAway) {
  Fixture f;
  f.account.hold = true;
  f.page->confirmDeletion("secret12");
  EXPECT_TRUE(processEventsUntil([&] { return f.account.held != nullptr; }));
  // Same situation on the success path: only the messenger is left to receive the result.
  f.page.reset();
  f.account.held->finish();
  EXPECT_TRUE(processEventsUntil([&] { return !f.messenger.shown.isEmpty(); }));
  EXPECT_EQ(f.messenger.shown, QStringList{"done: Votre compte a été supprimé."});
}

TEST(SettingsPageStateTest, PasswordChangeNoticesAndChecks) {
  Fixture f;
  EXPECT_EQ(f.page->newPasswordError(""), "Ce champ est obligatoire");
  // Compared with empty only, so the wording of the message may change; 6 characters are refused
  // and 9 pass.
  EXPECT_NE(f.page->newPasswordError("short1"), "");
  EXPECT_EQ(f.page->newPasswordError("longer123"), "");
  EXPECT_NE(f.page->confirmPasswordError("longer124", "longer123"), "");
  EXPECT_EQ(f.page->confirmPasswordError("longer123", "longer123"), "");
  f.account.failure = AuthException(AuthFailureCode::offline);
  awaitTask(f.page->changingPassword("old12345", "longer123"));
  f.account.failure.reset();
  awaitTask(f.page->changingPassword("old12345", "longer123"));
  ASSERT_EQ(f.messenger.shown.size(), 2);
  EXPECT_TRUE(f.messenger.shown[0].startsWith("problem: "));
  EXPECT_EQ(f.messenger.shown[1], "done: Mot de passe changé");
}

TEST(SettingsPageStateTest, TheKioskSwitchAsksThePermissionAndSaysWhenTheHostCouldNotSwitch) {
  Fixture f;
  // A manager's PIN refused: nothing moves.
  f.permission = PermissionAnswer::ask;
  QStringList asked;
  QObject::connect(f.page.get(), &SettingsPageState::permissionWanted, [&](const QString& p) { asked << p; });
  f.page->setKiosk(true);
  // Checked without running events: the question must be emitted before setKiosk() returns.
  EXPECT_EQ(asked, QStringList{"settings"});
  int shown = 0;
  // Connected after the question, so it counts only what the answer causes. A refusal must emit
  // switchesChanged too.
  QObject::connect(f.page.get(), &SettingsPageState::switchesChanged, [&] { ++shown; });
  f.page->answerPermission(false);
  EXPECT_TRUE(processEventsUntil([&] { return shown > 0; }));
  EXPECT_TRUE(f.kioskCalls.isEmpty());
  // Given: switched.
  f.page->setKiosk(true);
  f.page->answerPermission(true);
  // The answer resumes the waiting action through the event loop, so the call may come later than
  // answerPermission().
  EXPECT_TRUE(processEventsUntil([&] { return !f.kioskCalls.isEmpty(); }));
  EXPECT_TRUE(f.page->kioskOn());
  EXPECT_TRUE(f.messenger.shown.isEmpty());
  // The host could not: a problem notice, the switch stays.
  f.permission = PermissionAnswer::allowed;
  f.kioskSwitches = false;
  awaitTask(f.page->settingKiosk(false));
  EXPECT_TRUE(f.page->kioskOn());
  EXPECT_EQ(f.messenger.shown, QStringList{"problem: Le mode kiosque n'a pas pu être changé."});
  // The page goes while the PIN is asked: no call.
  f.permission = PermissionAnswer::ask;
  f.page->setKiosk(false);
  // The page owns the promise of the open question, so destroying the page ends the wait with no
  // answer given.
  f.page.reset();
  QCoreApplication::processEvents();
  // "off" comes from the earlier attempt that the host could not carry out; the abandoned question
  // added nothing.
  EXPECT_EQ(f.kioskCalls, (QStringList{"on", "off"}));
}

}  // namespace

#include "settings_page_state_test.moc"
