/*
 * Drives AuthController against a real database in a temporary folder, with the clock, the sync
 * engine and the photo folder replaced by fakes. Each test scripts the cloud by assigning a
 * handler such as onLogin to the fake engine, runs an operation to its end with awaitTask, and
 * then checks the session, the stored rows and the calls the engine recorded. Work that the
 * controller leaves running in the background is waited for with processEventsUntil. The last
 * tests need no database and cover the random password, the photo provider and the language
 * question.
 */
#include "features/auth/application/auth_controller.h"

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>

#include "core/db/app_database.h"
#include "core/db/tables/core_tables.h"
#include "core/format/phone_number.h"
#include "features/auth/data/account_photos.h"
#include "features/auth/data/local_auth_repository.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_sync_engine.h"
#include "tests/support/event_loop.h"

namespace {

const QString kPassword = QStringLiteral("Right-pass-1");

template <class T>
AuthFailureCode failureOf(QCoro::Task<T> task) {
  // A task that raises nothing is reported through ADD_FAILURE, so a row that expects unknown
  // cannot pass by accident. Exceptions of other types go through to the test.
  try {
    awaitTask(std::move(task));
  } catch (const AuthException& e) {
    return e.code();
  }
  ADD_FAILURE() << "no account failure";
  return AuthFailureCode::unknown;
}

// The status is fixed at 400 because the controller decides by the error name alone.
CloudException cloud(const char* error) { return CloudException(QString::fromLatin1(error), 400); }

// Every message the code writes while it lives.
class Messages {
 public:
  // Starts from an empty list, because the lines are static and would otherwise carry over from an
  // earlier test.
  Messages() {
    lines().clear();
    // A Qt message handler is a plain function pointer, so the lambda cannot capture the object
    // and writes to the static list instead. Messages are collected and not passed on while it is
    // installed.
    previous_ =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) { lines() << text; });
  }
  // Puts the earlier handler back, so objects of this class must end in the reverse order of their
  // creation.
  ~Messages() { qInstallMessageHandler(previous_); }
  static QStringList& lines() {
    static QStringList all;
    return all;
  }

 private:
  QtMessageHandler previous_;
};

class RecordingPhotos final : public AccountPhotos {
 public:
  void deleteAll() const override { ++wholeFolder; }
  void deleteNamed(const QStringList& names) const override { named << names; }
  // Mutable because the overridden methods are const yet have to record their calls.
  mutable int wholeFolder = 0;
  mutable QStringList named;
};

class AuthControllerTest : public ::testing::Test {
 protected:
  AuthControllerTest() {
    // Country code 212 turns local numbers such as 0612345678 into +212612345678. It is shared
    // state, so it is set for every test.
    setPickedCountryCode(QStringLiteral("212"));
    controller = makeController(0);
    // Restores from an empty database, which ends the loading state: tests begin signed out, not
    // loading.
    awaitTask(controller->build());
  }

  std::unique_ptr<AuthController> makeController(int splashMs) {
    // The initialisers follow the order of the fields in Services. The photo lookup holds its own
    // copy of the pointer, so it does not depend on the fixture's member.
    AuthController::Services s{repo, db, sync, clock, [photos = photos] { return photos; }};
    return std::make_unique<AuthController>(splashMs, s);
  }

  // The password is always kPassword, so tests can sign in again or check that it was replaced.
  SignupData form(std::optional<QString> phone, std::optional<QString> email = std::nullopt) {
    return SignupData{QStringLiteral("Épicerie Nour"),
                      BusinessType::grocery,
                      {},
                      QStringLiteral("Karim Benali"),
                      std::move(phone),
                      std::move(email),
                      kPassword};
  }
  // A shop made on the device, signed out again.
  AuthUser localOwner(const QString& phone = QStringLiteral("0612345678")) {
    // Goes to the repository and not through the controller, so no link starts and sync->calls
    // stays empty for the test.
    const AuthUser owner = awaitTask(repo->signup(form(phone)));
    awaitTask(repo->logout());
    return owner;
  }
  // Sets the session in memory alone; the stored session.userId is not written.
  void signIn(const AuthUser& user) { controller->setSession(AuthSession{user}); }
  // The tenant and store that the cloud sign-in's synchronisation brings.
  void seedCloudTenant(const QString& tenantId) {
    const QDateTime at = clock->now();
    // The fake engine brings no data, so a test must add the tenant itself before it imports a
    // user of that tenant.
    awaitTask(db->transaction<void>([tenantId, at](Tx& tx) {
      tx.insert<TenantsTable>(TenantsCompanion::insert(tenantId, at, at, "Nour", "grocery", "Fès"));
      tx.insert<StoresTable>(StoresCompanion::insert("store-" + tenantId, at, at, tenantId, "Nour", "Fès"));
    }));
  }
  std::optional<QString> setting(const QString& key) { return awaitTask(db->readSetting(key)); }
  qint64 count(const QString& table) {
    // A table name cannot be bound as an SQL parameter, so it is joined to the text; the tests
    // pass fixed names.
    return awaitTask(db->run<qint64>([table](Db& d) {
      return d.selectOne(QStringLiteral("SELECT COUNT(*) AS n FROM ") + table)->integerOr(QStringLiteral("n"));
    }));
  }
  QStringList actions() {
    return awaitTask(db->run<QStringList>([](Db& d) {
      QStringList out;
      // Sorted by rowid, the actions come out in the order they were written.
      for (const AuditLog& a : d.selectAll<AuditLogsTable>(QStringLiteral("ORDER BY rowid"))) out << a.action;
      return out;
    }));
  }
  std::optional<AuthUser> user() const { return controller->currentUser(); }

  // The order of the members matters: the database opens a file in dir, and the repository takes
  // the database and the clock. Destruction runs backwards, so the controller goes first and the
  // folder last.
  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  // The time stands still, so a test can compute the exact stamp that was written.
  std::shared_ptr<FakeClock> clock =
      std::make_shared<FakeClock>(QDateTime(QDate(2024, 3, 30), QTime(9, 15, 20)).toMSecsSinceEpoch());
  std::shared_ptr<LocalAuthRepository> repo = std::make_shared<LocalAuthRepository>(db, PasswordHasher(1), clock);
  // Without a handler the fake acts as if there were no cloud: a link fails with network, me gives
  // no account and deleteAccount answers false.
  std::shared_ptr<FakeSyncEngine> sync = std::make_shared<FakeSyncEngine>();
  std::shared_ptr<RecordingPhotos> photos = std::make_shared<RecordingPhotos>();
  std::unique_ptr<AuthController> controller;
};

TEST_F(AuthControllerTest, TheFirstValueWaitsForTheSplashMinimumAndRestoresTheSession) {
  // The repository's sign-up also stores the session, which the second controller then finds.
  const AuthUser owner = awaitTask(repo->signup(form(QStringLiteral("0612345678"))));
  auto restoring = makeController(60);
  EXPECT_TRUE(restoring->loading());
  QElapsedTimer elapsed;
  elapsed.start();
  awaitTask(restoring->build());
  // Five below the minimum of 60, because Qt's default coarse timers may fire up to 5 per cent
  // early, here at 57 ms.
  EXPECT_GE(elapsed.elapsed(), 55);
  EXPECT_FALSE(restoring->loading());
  EXPECT_EQ(restoring->currentUser(), owner);

  // A stored session that cannot be read: the failure is kept, and the run is signed out.
  awaitTask(db->run<void>([](Db& d) { d.execute(QStringLiteral("UPDATE users SET role = 'boss'")); }));
  auto failing = makeController(0);
  awaitTask(failing->build());
  // No session was set here; loading ends because restoreError_ is filled.
  EXPECT_FALSE(failing->loading());
  EXPECT_FALSE(failing->signedIn());
  EXPECT_FALSE(failing->restoreError().isEmpty());
}

// Of value under AddressSanitizer only: a restore that reached the dropped controller would
// write into freed memory, which a plain build need not notice.
TEST_F(AuthControllerTest, AControllerDroppedDuringTheSplashIsNotRestoredLater) {
  {
    ServiceContainer container;
    container.override(appDatabaseProvider, db);
    // Even a minimum of 0 needs a turn of the event loop, so the restore is still waiting when the
    // block ends.
    container.override(splashMinDurationProvider, std::make_shared<int>(0));
    ASSERT_TRUE(container.read(authControllerProvider)->loading());
  }
  // Its restore waits on the splash timer, which fires after the container has gone.
  bool later = false;
  QTimer::singleShot(0, [&] { later = true; });
  // Runs the loop so that the older splash timer gets its turn and the waiting restore resumes
  // without its controller.
  EXPECT_TRUE(processEventsUntil([&] { return later; }));
}

TEST_F(AuthControllerTest, ALocalFailureGoesToTheCloudOnlyForAnIdentifierThatIsNotLocked) {
  localOwner();
  sync->onLogin = [](const QString&, const QString&) -> CloudLogin { throw cloud("bad_credentials"); };
  // Each of the five wrong tries is refused by the device and then by the cloud, which makes five
  // recorded calls. The fifth also locks the identifier.
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(failureOf(controller->login(QStringLiteral("0612345678"), QStringLiteral("wrong"))),
              AuthFailureCode::invalidCredentials);
  EXPECT_EQ(sync->calls.size(), 5);
  // The cloud gets the number in international form, not as it was typed.
  EXPECT_EQ(sync->calls.first(), "login(+212612345678, wrong)");
  // Even the right password fails now, and the count of calls below shows that the lock stops the
  // try before the cloud.
  EXPECT_EQ(failureOf(controller->login(QStringLiteral("0612345678"), kPassword)), AuthFailureCode::tooManyAttempts);
  // Neither an e-mail nor a phone number: never sent.
  EXPECT_EQ(failureOf(controller->login(QStringLiteral("karim"), kPassword)), AuthFailureCode::invalidCredentials);
  EXPECT_EQ(sync->calls.size(), 5);
  EXPECT_FALSE(controller->signedIn());

  struct Case {
    const char* error;
    AuthFailureCode code;
  } cases[] = {{"network", AuthFailureCode::offline},
               {"account_suspended", AuthFailureCode::accountSuspended},
               {"too_many", AuthFailureCode::codeTooMany},
               {"too_many_attempts", AuthFailureCode::invalidCredentials},
               {"no_account", AuthFailureCode::invalidCredentials}};
  // An identifier the device has never seen is used here, because the phone number above is locked
  // and would no longer reach the cloud.
  for (const Case& c : cases) {
    sync->onLogin = [&c](const QString&, const QString&) -> CloudLogin { throw cloud(c.error); };
    EXPECT_EQ(failureOf(controller->login(QStringLiteral("nobody@nour.ma"), kPassword)), c.code) << c.error;
  }
}

TEST_F(AuthControllerTest, TheCloudRoadImportsTheAccountWithANameItCanStore) {
  // Both accounts imported in this test belong to ct1, so it is added once, before the first
  // import.
  seedCloudTenant(QStringLiteral("ct1"));
  // The service knows no full name for this account.
  sync->onLogin = [](const QString&, const QString&) {
    return FakeSyncEngine::session(QStringLiteral("cu1"), QStringLiteral("ct1"),
                                   Json{{"phone", "+212699999999"}, {"phoneVerified", true}});
  };
  awaitTask(controller->login(QStringLiteral("06 99 99 99 99"), kPassword));
  ASSERT_TRUE(user().has_value());
  EXPECT_EQ(user()->id, "cu1");
  // The name falls back to the parsed identifier, so it holds the international form and not the
  // spaced number.
  EXPECT_EQ(user()->fullName, "+212699999999");
  // The reply sets no role of its own, and the user comes out as owner.
  EXPECT_EQ(user()->role, UserRole::owner);
  EXPECT_TRUE(user()->phoneVerified);
  EXPECT_EQ(setting(QStringLiteral("session.userId")), "cu1");
  // The order shows the road taken: the device refused first, then the cloud account was imported.
  EXPECT_EQ(actions(), QStringList({"auth.login_failed", "auth.cloudLogin"}));
  // The typed password now works on the device.
  EXPECT_TRUE(awaitTask(repo->verifyPassword(QStringLiteral("cu1"), kPassword)));

  // A name longer than the device keeps is cut, never inside a character.
  const QString longName = QString(119, u'a') + QString::fromUtf8("😀");
  sync->onVerifyCode = [&](const QString&, const QString&, const QString&, const std::optional<QString>&) {
    return CodeVerification{FakeSyncEngine::session(QStringLiteral("cu2"), QStringLiteral("ct1"),
                                                    Json{{"fullName", longName.toStdString()}, {"role", "cashier"}}),
                            std::nullopt};
  };
  awaitTask(controller->verifyCode(QStringLiteral("email"), QStringLiteral("123456"), QStringLiteral("s@nour.ma")));
  EXPECT_EQ(user()->id, "cu2");
  // The name has 119 letters and an emoji of two units, 121 in all. A cut at 120 would keep half
  // of the emoji, so it falls back to 119.
  EXPECT_EQ(user()->fullName, QString(119, u'a'));
  EXPECT_EQ(user()->role, UserRole::cashier);
}

TEST_F(AuthControllerTest, CodeFailuresBecomeAccountFailures) {
  struct Case {
    const char* error;
    AuthFailureCode code;
  } cases[] = {
      {"network", AuthFailureCode::offline},
      {"not_configured", AuthFailureCode::codeUnavailable},
      {"too_soon", AuthFailureCode::codeTooSoon},
      {"too_many", AuthFailureCode::codeTooMany},
      {"too_many_attempts", AuthFailureCode::codeTooMany},
      {"send_failed", AuthFailureCode::codeSendFailed},
      {"bad_code", AuthFailureCode::codeWrong},
      {"code_expired", AuthFailureCode::codeExpired},
      {"account_exists", AuthFailureCode::accountExists},
      {"account_suspended", AuthFailureCode::accountSuspended},
      {"no_account", AuthFailureCode::invalidCredentials},
      {"http_500", AuthFailureCode::unknown},
  };
  // A new handler for each row raises that row's error. The last row has a name outside the
  // controller's table and must become unknown.
  for (const Case& c : cases) {
    sync->onRequestCode = [&c](const QString&, const QString&, const QString&) -> bool { throw cloud(c.error); };
    EXPECT_EQ(failureOf(controller->requestCode(QStringLiteral("phone"), QStringLiteral("fr"),
                                                QStringLiteral("+212612345678"))),
              c.code)
        << c.error;
  }
  sync->onRequestCode = [](const QString&, const QString&, const QString&) { return true; };
  EXPECT_TRUE(awaitTask(
      controller->requestCode(QStringLiteral("phone"), QStringLiteral("fr"), QStringLiteral("+212612345678"))));
  // The recorded order is channel, target, language, although the controller was given the
  // language before the target.
  EXPECT_EQ(sync->calls.last(), "requestCode(phone, +212612345678, fr)");
  // One row is enough here, since verifyCode translates through the same codeError as requestCode.
  sync->onVerifyCode = [](const QString&, const QString&, const QString&,
                          const std::optional<QString>&) -> CodeVerification { throw cloud("bad_code"); };
  EXPECT_EQ(failureOf(controller->verifyCode(QStringLiteral("phone"), QStringLiteral("1"), QStringLiteral("+1"))),
            AuthFailureCode::codeWrong);
}

TEST_F(AuthControllerTest, ACodeForATargetWithoutAccountGivesAProofAndWithAnAccountSignsIn) {
  sync->onVerifyCode = [](const QString&, const QString&, const QString&, const std::optional<QString>&) {
    return CodeVerification{std::nullopt, QStringLiteral("PROOF-1")};
  };
  EXPECT_EQ(awaitTask(controller->verifyCode(QStringLiteral("email"), QStringLiteral("123456"),
                                             QStringLiteral("new@nour.ma"))),
            "PROOF-1");
  // A proof alone signs nobody in and writes no user; the account comes into being only with
  // signupWithProof.
  EXPECT_FALSE(controller->signedIn());
  EXPECT_EQ(count("users"), 0);

  // The channel counts as verified even where the service says otherwise; a new password is
  // the device's password from now on.
  seedCloudTenant(QStringLiteral("ct1"));
  // The service says false for the e-mail, while the code was sent to that very address.
  sync->onVerifyCode = [](const QString&, const QString&, const QString&, const std::optional<QString>&) {
    return CodeVerification{
        FakeSyncEngine::session(QStringLiteral("cu1"), QStringLiteral("ct1"),
                                Json{{"fullName", "Sara"}, {"email", "sara@nour.ma"}, {"emailVerified", false}}),
        std::nullopt};
  };
  EXPECT_EQ(awaitTask(controller->verifyCode(QStringLiteral("email"), QStringLiteral("123456"),
                                             QStringLiteral("sara@nour.ma"), QStringLiteral("Recovered-2"))),
            std::nullopt);
  EXPECT_EQ(sync->calls.last(), "verifyCode(email, sara@nour.ma, 123456, Recovered-2)");
  EXPECT_EQ(user()->id, "cu1");
  EXPECT_TRUE(user()->emailVerified);
  // Only the channel that was used gains a mark.
  EXPECT_FALSE(user()->phoneVerified);
  // The recovery password went to the service and into the import, so it already works on the
  // device.
  EXPECT_TRUE(awaitTask(repo->verifyPassword(QStringLiteral("cu1"), QStringLiteral("Recovered-2"))));
}

TEST_F(AuthControllerTest, AFailedLinkKeepsTheProofOfACodeSignUpAndNoSecretReachesALine) {
  // Created before the sign-up, so that no line of the background link is missed.
  Messages messages;
  awaitTask(controller->signupWithProof(form(std::nullopt, QStringLiteral("karim@nour.ma")), QStringLiteral("PROOF-9"),
                                        QStringLiteral("email")));
  ASSERT_TRUE(user().has_value());
  EXPECT_TRUE(user()->emailVerified);
  EXPECT_FALSE(user()->phoneVerified);
  // The sign-up returns before its link has failed, so the test waits until the proof turns up in
  // the settings.
  ASSERT_TRUE(processEventsUntil([&] { return setting(QStringLiteral("cloud.pendingProof")).has_value(); }));
  EXPECT_EQ(setting(QStringLiteral("cloud.pendingProof")),
            QString::number(clock->nowMs()) + QStringLiteral("|PROOF-9"));
  ASSERT_EQ(sync->calls.size(), 1);
  // The link got the random password that replaced the typed one.
  const QString random = sync->calls[0].section(u'(', 1).section(u',', 0, 0);
  // The password is cut out of the recorded call: the text between the opening bracket and the
  // first comma.
  EXPECT_EQ(random.size(), 32);
  // The two checks together show that the typed password was dropped and that the device and the
  // link hold the same random one.
  EXPECT_FALSE(awaitTask(repo->verifyPassword(user()->id, kPassword)));
  EXPECT_TRUE(awaitTask(repo->verifyPassword(user()->id, random)));
  EXPECT_TRUE(sync->calls[0].endsWith(QStringLiteral(", PROOF-9)")));

  // A sign-up by password keeps nothing for later.
  awaitTask(db->writeSetting(QStringLiteral("cloud.pendingProof"), std::nullopt));
  awaitTask(controller->signup(form(QStringLiteral("0612345678"))));
  // This sign-up writes no setting to wait for; its log line, the second in the list, is the sign
  // that the link has ended.
  ASSERT_TRUE(processEventsUntil([&] { return Messages::lines().size() == 2; }));
  EXPECT_EQ(setting(QStringLiteral("cloud.pendingProof")), std::nullopt);
  EXPECT_EQ(sync->calls[1].section(u'(', 1).section(u',', 0, 0), kPassword);

  // The error name alone is logged. The loop below makes sure that neither password nor the proof
  // slipped into a line.
  EXPECT_EQ(Messages::lines(), QStringList({"link after sign-up: network", "link after sign-up: network"}));
  for (const QString& line : Messages::lines()) {
    EXPECT_FALSE(line.contains(QStringLiteral("PROOF"))) << line.toStdString();
    EXPECT_FALSE(line.contains(random)) << line.toStdString();
    EXPECT_FALSE(line.contains(kPassword)) << line.toStdString();
  }

  // A link that goes through needs nothing more.
  sync->onLink = [](const QString&, const QString&, const QString&, const std::optional<QString>&) {};
  // onLink returns without throwing, so the link succeeds and neither the setting nor a third log
  // line may appear.
  awaitTask(controller->signupWithProof(form(QStringLiteral("0622222222")), QStringLiteral("PROOF-10"),
                                        QStringLiteral("phone")));
  EXPECT_TRUE(user()->phoneVerified);
  // The third recorded call shows that the link really ran; without this wait the two checks after
  // it could pass too early.
  ASSERT_TRUE(processEventsUntil([&] { return sync->calls.size() == 3; }));
  EXPECT_EQ(setting(QStringLiteral("cloud.pendingProof")), std::nullopt);
  EXPECT_EQ(Messages::lines().size(), 2);
}

TEST_F(AuthControllerTest, TheVerifiedMarksOfTheCloudAccountReachTheSessionInTheBackground) {
  const AuthUser owner = localOwner();
  signIn(owner);
  int changes = 0;
  QObject::connect(controller.get(), &AuthController::changed, [&] { ++changes; });

  // The values are, in order, the e-mail mark, whether there is a password, and the phone mark.
  sync->onMe = [] { return CloudAccount{false, true, true}; };
  awaitTask(controller->refreshVerified());
  EXPECT_TRUE(user()->phoneVerified);
  EXPECT_FALSE(user()->emailVerified);
  // One refresh that changes something emits once, although the marks are both written and put in
  // the session.
  EXPECT_EQ(changes, 1);
  awaitTask(controller->refreshVerified());  // the same marks: nothing to do
  EXPECT_EQ(changes, 1);

  // Signed out while the marks were being written: nobody is brought back.
  sync->onMe = [] { return CloudAccount{true, true, true}; };
  // The task runs up to its first real wait and returns, so the sign-out on the next line falls
  // into the middle of it.
  auto running = controller->refreshVerified();
  controller->setSession(AuthSession{});
  awaitTask(std::move(running));
  // The marks may have been written, but the id check finds no current user and leaves the session
  // alone.
  EXPECT_FALSE(controller->signedIn());

  Messages messages;
  signIn(owner);
  // The exception also carries the text x; the expected line holds only the code.
  sync->onMe = []() -> std::optional<CloudAccount> { throw CloudException(QStringLiteral("http_500"), 500, "x"); };
  awaitTask(controller->refreshVerified());
  EXPECT_EQ(Messages::lines(), QStringList({"refresh verified: http_500"}));
}

TEST_F(AuthControllerTest, APasswordChangeGoesToTheServiceBeforeTheDevice) {
  const AuthUser owner = localOwner();
  signIn(owner);
  EXPECT_EQ(failureOf(controller->changePassword(QStringLiteral("wrong"), QStringLiteral("Next-pass-2"))),
            AuthFailureCode::invalidCredentials);
  // The device refused the current password, so the service was never asked.
  EXPECT_TRUE(sync->calls.isEmpty());

  // A lost connection is told apart from a refusal, and any refusal counts as a wrong current
  // password.
  for (const auto& [error, code] : {std::pair{"network", AuthFailureCode::offline},
                                    std::pair{"bad_password", AuthFailureCode::invalidCredentials}}) {
    sync->onChangePassword = [error = error](const QString&, const QString&) -> bool { throw cloud(error); };
    EXPECT_EQ(failureOf(controller->changePassword(kPassword, QStringLiteral("Next-pass-2"))), code) << error;
    // The old password must still work after each failure, or the device and the service would
    // disagree.
    EXPECT_TRUE(awaitTask(repo->verifyPassword(owner.id, kPassword)));
  }
  sync->onChangePassword = [](const QString&, const QString&) { return true; };
  awaitTask(controller->changePassword(kPassword, QStringLiteral("Next-pass-2")));
  EXPECT_EQ(sync->calls.last(), QStringLiteral("changePassword(%1, Next-pass-2)").arg(kPassword));
  EXPECT_TRUE(awaitTask(repo->verifyPassword(owner.id, QStringLiteral("Next-pass-2"))));
  // A new password changes nothing in the user, so the session stays equal.
  EXPECT_EQ(user(), owner);
}

TEST_F(AuthControllerTest, ProfileChangesAndSignOutReplaceTheSession) {
  const AuthUser owner = localOwner();
  // The device knows this user, so the login ends without a cloud call; the empty list at the end
  // of the test confirms it.
  awaitTask(controller->login(QStringLiteral("0612345678"), kPassword));
  EXPECT_EQ(user(), owner);
  awaitTask(controller->updateProfile(ProfileInput{
      QStringLiteral("Nour 2"), QStringLiteral("Rabat"), QStringLiteral("Karim B"), QStringLiteral("0612345678"), {}}));
  EXPECT_EQ(user()->storeName, "Nour 2");
  EXPECT_EQ(user()->fullName, "Karim B");
  awaitTask(controller->logout());
  EXPECT_FALSE(controller->signedIn());
  // Signed out is a session without a user, which is not the same as loading.
  EXPECT_FALSE(controller->loading());
  EXPECT_EQ(setting(QStringLiteral("session.userId")), std::nullopt);
  // Without a user there is nothing to change.
  awaitTask(controller->updateProfile(ProfileInput{QStringLiteral("X"), {}, QStringLiteral("X"), {}, {}}));
  // None of the sign-in, the profile change, the sign-out or the change without a user reached the
  // sync engine.
  EXPECT_TRUE(sync->calls.isEmpty());
}

TEST_F(AuthControllerTest, OnlyTheOwnerDeletesAndOnlyWithTheRightProof) {
  AuthUser owner = localOwner();
  // The manager is a copy that exists in the session only; the role in the database stays owner.
  AuthUser manager = owner;
  manager.role = UserRole::manager;
  signIn(manager);
  awaitTask(controller->deleteAccount(kPassword));
  // The role is checked before anything else, so not even the service hears of the try.
  EXPECT_TRUE(sync->calls.isEmpty());
  EXPECT_TRUE(controller->signedIn());

  signIn(owner);
  // No cloud session: a code cannot be checked, a password is checked on the device.
  EXPECT_EQ(failureOf(controller->deleteAccount(kPassword, QStringLiteral("123456"))),
            AuthFailureCode::invalidCredentials);
  EXPECT_EQ(failureOf(controller->deleteAccount(QStringLiteral("wrong"))), AuthFailureCode::invalidCredentials);
  struct Case {
    const char* error;
    std::optional<QString> code;
    AuthFailureCode failure;
  } cases[] = {{"network", std::nullopt, AuthFailureCode::offline},
               {"network", QStringLiteral("123456"), AuthFailureCode::offline},
               {"bad_password", std::nullopt, AuthFailureCode::invalidCredentials},
               {"bad_code", std::nullopt, AuthFailureCode::invalidCredentials},
               {"bad_code", QStringLiteral("123456"), AuthFailureCode::codeWrong}};
  // Network means offline with or without a code. The bad_code rows differ only in whether a code
  // was passed: without one the failure is about the password, with one it is codeWrong.
  for (const Case& c : cases) {
    sync->onDeleteAccount = [&c](const QString&, const std::optional<QString>&) -> bool { throw cloud(c.error); };
    EXPECT_EQ(failureOf(controller->deleteAccount(kPassword, c.code)), c.failure) << c.error;
  }
  // None of the refused tries above may have erased or signed out anything.
  EXPECT_EQ(count("tenants"), 1);
  EXPECT_EQ(count("users"), 1);
  EXPECT_TRUE(controller->signedIn());
  EXPECT_EQ(photos->wholeFolder, 0);

  // Deleted by the service with a code: the only shop of the device, so everything goes.
  sync->onDeleteAccount = [](const QString&, const std::optional<QString>&) { return true; };
  // The password is empty because the code is the proof here; the service's answer of true skips
  // the password check on the device.
  awaitTask(controller->deleteAccount(QString(), QStringLiteral("123456")));
  EXPECT_EQ(sync->calls.last(), "deleteAccount(, 123456)");
  EXPECT_EQ(count("tenants"), 0);
  EXPECT_EQ(count("users"), 0);
  // The audit log goes as well, so no trace of the account's actions stays on the device.
  EXPECT_EQ(count("audit_logs"), 0);
  EXPECT_EQ(photos->wholeFolder, 1);
  EXPECT_FALSE(controller->signedIn());
}

TEST_F(AuthControllerTest, DeletingBesideAnotherShopErasesTheAccountAlone) {
  // A second shop on the device turns wholeDevice off, so only the rows of the deleted account may
  // go.
  const AuthUser other = localOwner(QStringLiteral("0611111111"));
  const AuthUser owner = localOwner();
  // A real login, not signIn, so that a stored session exists whose removal can be checked below.
  awaitTask(controller->login(QStringLiteral("0612345678"), kPassword));
  // No handler is set, so there is no cloud session and the password is checked on the device.
  awaitTask(controller->deleteAccount(kPassword));
  EXPECT_FALSE(controller->signedIn());
  EXPECT_EQ(count("tenants"), 1);
  EXPECT_EQ(count("users"), 1);
  EXPECT_EQ(photos->wholeFolder, 0);
  EXPECT_TRUE(photos->named.isEmpty());  // the account had no pictures
  EXPECT_EQ(setting(QStringLiteral("session.userId")), std::nullopt);
  // The other owner can still sign in and comes back unchanged.
  EXPECT_EQ(awaitTask(repo->login(QStringLiteral("0611111111"), kPassword)), other);
  EXPECT_NE(owner.tenantId, other.tenantId);
}

TEST_F(AuthControllerTest, DeletionNeedsACodeOnlyForACloudAccountWithoutPassword) {
  // Without a cloud account the password on the device is the proof, so no code is needed.
  EXPECT_FALSE(awaitTask(controller->deleteNeedsCode()));
  // Only the middle value, whether there is a password, differs between this account and the next.
  sync->onMe = [] { return CloudAccount{true, false, false}; };
  EXPECT_TRUE(awaitTask(controller->deleteNeedsCode()));
  sync->onMe = [] { return CloudAccount{true, true, false}; };
  EXPECT_FALSE(awaitTask(controller->deleteNeedsCode()));
  // A failed question counts as no code needed and is not passed on as an error.
  sync->onMe = []() -> std::optional<CloudAccount> { throw cloud("network"); };
  EXPECT_FALSE(awaitTask(controller->deleteNeedsCode()));
}

TEST(AuthControllerHelpersTest, RandomPasswordsUseTheWholeAlphabetWithoutLookAlikes) {
  // Written out again and not taken from the code, so that a change of the alphabet there shows up
  // here.
  const QString alphabet = QStringLiteral("abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789");
  ASSERT_EQ(alphabet.size(), 56);
  QSet<QChar> seen;
  // 200 passwords of 32 make 6400 draws, about 114 for each of the 56 characters, so one that
  // never appears points to a wrong range and not to chance.
  for (int i = 0; i < 200; ++i) {
    const QString password = AuthController::randomPassword();
    ASSERT_EQ(password.size(), 32);
    for (QChar c : password) {
      ASSERT_TRUE(alphabet.contains(c)) << password.toStdString();
      seen.insert(c);
    }
  }
  EXPECT_EQ(seen.size(), 56);
}

// Offers the two calls that accountPhotosOver makes on a photo store and records them.
struct FakeImages {
  void deleteAll() { ++all; }
  void delete_(const std::optional<QString>& name) { names << name.value_or(QString()); }
  int all = 0;
  QStringList names;
};

// Gives a null pointer, which stands for a photo store that is not there yet.
const Provider<FakeImages> fakeImagesProvider{"fakeImagesProvider",
                                              [](ServiceContainer&) { return std::shared_ptr<FakeImages>(); }};

TEST(AuthControllerHelpersTest, ThePhotoFolderFollowsThePhotoStore) {
  ServiceContainer c;
  c.overrideWith(accountPhotosProvider, accountPhotosOver(fakeImagesProvider));
  // No store yet, so no photo folder either: the null passes through instead of becoming an object
  // over nothing.
  EXPECT_EQ(c.read(accountPhotosProvider), nullptr);
  auto images = std::make_shared<FakeImages>();
  c.override(fakeImagesProvider, images);
  // The provider was already read as null above; replacing the store must make it answer anew and
  // not repeat the old null.
  ASSERT_NE(c.read(accountPhotosProvider), nullptr);
  c.get(accountPhotosProvider).deleteNamed({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
  c.get(accountPhotosProvider).deleteAll();
  // The list is passed on one name at a time and in the same order.
  EXPECT_EQ(images->names, QStringList({"a.jpg", "b.jpg"}));
  EXPECT_EQ(images->all, 1);
}

TEST(LanguageStepTest, SuggestedLanguageByDiallingCode) {
  struct Case {
    const char* code;
    const char* language;
  } cases[] = {{"212", "fr"}, {"33", "fr"}, {"971", "ar"}, {"20", "ar"}, {"34", "es"}, {"39", "it"}, {"49", "en"}};
  // The code 49 is in none of the lists and shows the fallback to English.
  for (const auto& c : cases) EXPECT_EQ(LanguageStep::suggestedLanguage(c.code), c.language) << c.code;
  LanguageStep step;
  int changes = 0;
  QObject::connect(&step, &LanguageStep::changed, [&] { ++changes; });
  EXPECT_EQ(step.ask("39"), "it");
  EXPECT_TRUE(step.pending());
  step.done();
  step.done();
  EXPECT_FALSE(step.pending());
  // ask and the first done emit once each; the second done finds no open question and adds
  // nothing.
  EXPECT_EQ(changes, 2);
}

}  // namespace
