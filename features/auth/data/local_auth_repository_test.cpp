/*
 * Runs the account repository against a real database file in a temporary directory, with a clock
 * that moves when a test advances it. Each test gets its own fixture, and the helpers drive a
 * coroutine to its end and hand back its value or its AuthException. The checks go past the
 * returned values to the stored rows, the session setting and the audit trail, read directly from
 * the database. Because the clock stands still between steps, stored times and remaining lock
 * times can be compared exactly.
 */
#include "features/auth/data/local_auth_repository.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include "core/db/tables/core_tables.h"
#include "core/db/tables/stock_tables.h"
#include "core/format/phone_number.h"
#include "tests/fakes/fake_clock.h"
#include "tests/support/event_loop.h"

namespace {

// The password that form gives to each signed-up user; cloudUser brings one of its own.
const QString kPassword = QStringLiteral("Right-pass-1");
const QString kWrong = QStringLiteral("wrong-pass");

// Runs a task that should fail and returns its AuthException. A task that succeeds marks the test
// as failed and yields the code unknown, so the caller's comparison fails as well. An error of
// another type is not caught here.
template <class T>
AuthException authFailure(QCoro::Task<T> task) {
  try {
    awaitTask(std::move(task));
  } catch (const AuthException& e) {
    return e;
  }
  ADD_FAILURE() << "no account failure";
  return AuthException(AuthFailureCode::unknown);
}

class LocalAuthRepositoryTest : public ::testing::Test {
 protected:
  // Makes local numbers readable: 0612345678 becomes +212612345678. It has to be set before a test
  // signs up or signs in with such a number.
  LocalAuthRepositoryTest() { setPickedCountryCode(QStringLiteral("212")); }

  // One iteration: these tests look at the logic around the hashes, not at their cost.
  std::shared_ptr<LocalAuthRepository> makeRepository() {
    // Tests call this again to play a restart: the database is shared with the earlier repository,
    // while its counts and locks are not.
    return std::make_shared<LocalAuthRepository>(db, PasswordHasher(1), clock);
  }

  // The spaces around the texts let the sign-up test see that they are trimmed before storing.
  SignupData form(std::optional<QString> phone, std::optional<QString> email = std::nullopt) {
    return SignupData{QStringLiteral(" Épicerie Nour "),
                      BusinessType::grocery,
                      QStringLiteral(" Fès "),
                      QStringLiteral("  Karim Benali "),
                      std::move(phone),
                      std::move(email),
                      kPassword};
  }
  // Also moves the session to the new user, so after two calls the second user is the one signed
  // in.
  AuthUser signUp(std::optional<QString> phone, std::optional<QString> email = std::nullopt) {
    return awaitTask(repo->signup(form(std::move(phone), std::move(email))));
  }
  // The password is wrong unless one is given. A sign-in that succeeds is reported as a test
  // failure by authFailure.
  AuthFailureCode loginFailure(const QString& identifier, const QString& password = kWrong) {
    return authFailure(repo->login(identifier, password)).code();
  }

  std::vector<User> users() {
    return awaitTask(
        db->run<std::vector<User>>([](Db& d) { return d.selectAll<UsersTable>(QStringLiteral("ORDER BY rowid")); }));
  }
  // Finds inactive users too, unlike the repository's own loading. The result is dereferenced
  // unchecked, so the id must exist.
  User user(const QString& id) {
    return *awaitTask(db->run<std::optional<User>>(
        [id](Db& d) { return d.selectFirst<UsersTable>(QStringLiteral("WHERE id = ?"), {id}); }));
  }
  // Ordered by rowid, so that the list follows the order of writing and can be compared by
  // position.
  std::vector<AuditLog> audits() {
    return awaitTask(db->run<std::vector<AuditLog>>(
        [](Db& d) { return d.selectAll<AuditLogsTable>(QStringLiteral("ORDER BY rowid")); }));
  }
  QStringList actions() {
    QStringList out;
    for (const AuditLog& a : audits()) out << a.action;
    return out;
  }
  // The table name is joined into the SQL text, so pass fixed names only.
  qint64 count(const QString& table) {
    return awaitTask(db->run<qint64>([table](Db& d) {
      return d.selectOne(QStringLiteral("SELECT COUNT(*) AS n FROM ") + table)->integerOr(QStringLiteral("n"));
    }));
  }
  // Changes rows behind the repository's back, to reach states it offers no method for, such as a
  // deactivated user or a damaged hash.
  void sql(const QString& statement, SqlParams params = {}) {
    awaitTask(db->run<void>([statement, params](Db& d) { d.execute(statement, params); }));
  }
  std::optional<QString> session() { return awaitTask(db->readSetting(QStringLiteral("session.userId"))); }
  // A tenant with one store, for users that arrive from the cloud service.
  void seedTenant(const QString& tenantId) {
    // importCloudUser writes only the user, and loading that user needs a store of its tenant.
    const QDateTime at = clock->now();
    awaitTask(db->transaction<void>([tenantId, at](Tx& tx) {
      tx.insert<TenantsTable>(TenantsCompanion::insert(tenantId, at, at, "Nour", "grocery", "Fès"));
      // The store's id is derived from the tenant's: "t9" gets "store-t9", which the import test
      // expects back.
      tx.insert<StoresTable>(StoresCompanion::insert("store-" + tenantId, at, at, tenantId, "Nour", "Fès"));
    }));
  }
  // Phone and e-mail are the same at each call, so importing a second id needs other identifiers
  // or it ends in accountExists. emailVerified keeps its default, which the import test expects to
  // be false.
  CloudUserData cloudUser(const QString& id, const QString& tenantId) {
    CloudUserData u;
    u.id = id;
    u.tenantId = tenantId;
    u.fullName = QStringLiteral("Sara Idrissi");
    u.role = QStringLiteral("manager");
    u.phone = QStringLiteral("+212611111111");
    u.email = QStringLiteral("sara@nour.ma");
    u.phoneVerified = true;
    u.password = QStringLiteral("cloud-pass-9");
    return u;
  }

  // The order of these members matters: the database file lies in dir, and repo is built from db
  // and clock. Destruction runs the other way, so the directory goes last.
  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  std::shared_ptr<FakeClock> clock =
      std::make_shared<FakeClock>(QDateTime(QDate(2024, 3, 30), QTime(9, 15, 20)).toMSecsSinceEpoch());
  std::shared_ptr<LocalAuthRepository> repo = makeRepository();
};

TEST_F(LocalAuthRepositoryTest, SignUpCreatesTheWholeShopAndSignsTheOwnerIn) {
  const QDateTime now = clock->now();
  // Covers two normalisations at once: the spaced local number becomes international, and an
  // e-mail of blanks only counts as none.
  const AuthUser owner = signUp(QStringLiteral("06 12 34 56 78"), QStringLiteral("  "));
  EXPECT_EQ(owner.fullName, "Karim Benali");
  EXPECT_EQ(owner.phone, "+212612345678");
  EXPECT_EQ(owner.email, std::nullopt);
  EXPECT_EQ(owner.role, UserRole::owner);
  EXPECT_EQ(owner.storeName, "Épicerie Nour");
  EXPECT_EQ(owner.storeCity, "Fès");
  EXPECT_FALSE(owner.phoneVerified);

  // One row in each table shows that the sign-up made a single shop and nothing twice.
  EXPECT_EQ(count("tenants"), 1);
  EXPECT_EQ(count("stores"), 1);
  EXPECT_EQ(count("users"), 1);
  const auto depots = awaitTask(db->run<std::vector<Depot>>([](Db& d) { return d.selectAll<DepotsTable>(); }));
  ASSERT_EQ(depots.size(), 1u);
  EXPECT_EQ(depots[0].name, "Dépôt principal");
  EXPECT_TRUE(depots[0].isDefault);
  EXPECT_TRUE(depots[0].isActive);
  EXPECT_EQ(depots[0].storeId, owner.storeId);
  EXPECT_EQ(depots[0].tenantId, owner.tenantId);
  const auto tenant = awaitTask(db->run<std::optional<Tenant>>([](Db& d) { return d.selectFirst<TenantsTable>(); }));
  EXPECT_EQ(tenant->name, "Épicerie Nour");
  EXPECT_EQ(tenant->businessType, "grocery");

  const User row = user(owner.id);
  EXPECT_EQ(row.role, "owner");
  // The clock has not moved, so the creation and the first sign-in carry the very same time.
  EXPECT_EQ(row.lastLoginAt, now);
  EXPECT_EQ(row.createdAt, now);
  EXPECT_TRUE(awaitTask(PasswordHasher(1).verify(kPassword, row.passwordHash)));
  // Signing up is signing in: no login call was needed for this setting.
  EXPECT_EQ(session(), owner.id);
  const auto log = audits();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].action, "auth.signup");
  EXPECT_EQ(log[0].userId, owner.id);
  EXPECT_EQ(log[0].tenantId, owner.tenantId);
  EXPECT_EQ(log[0].details, "{}");
  // The e-mail road: lower case.
  sql(QStringLiteral("DELETE FROM app_settings"));
  // A second shop in the same database, with no phone: the address comes back trimmed and in lower
  // case.
  EXPECT_EQ(signUp(std::nullopt, QStringLiteral(" Sara@Nour.MA ")).email, "sara@nour.ma");
}

TEST_F(LocalAuthRepositoryTest, SignUpRefusesBadOrTakenIdentifiersAndWritesNothing) {
  const AuthUser first = signUp(QStringLiteral("0612345678"), QStringLiteral("karim@nour.ma"));
  // A deactivated user still holds its e-mail.
  sql(QStringLiteral("UPDATE users SET is_active = 0"));
  struct Case {
    const char* phone;  // nullptr: absent
    const char* email;
    AuthFailureCode code;
  } cases[] = {
      {"12", nullptr, AuthFailureCode::invalidCredentials},
      {nullptr, "karim@localhost", AuthFailureCode::invalidCredentials},
      {" ", " ", AuthFailureCode::identifierRequired},
      {nullptr, nullptr, AuthFailureCode::identifierRequired},
      {nullptr, "KARIM@nour.ma", AuthFailureCode::accountExists},
      {"+212 6 12 34 56 78", "new@nour.ma", AuthFailureCode::accountExists},
  };
  for (const Case& c : cases) {
    // Keeps an absent value apart from a blank one: nullptr becomes nullopt, while " " stays a
    // text.
    auto opt = [](const char* t) { return t ? std::optional<QString>(QString::fromUtf8(t)) : std::nullopt; };
    EXPECT_EQ(authFailure(repo->signup(form(opt(c.phone), opt(c.email)))).code(), c.code)
        << (c.phone ? c.phone : "-") << " " << (c.email ? c.email : "-");
  }
  // These are the counts left by the first sign-up alone, so no refused case wrote a row or moved
  // the session.
  EXPECT_EQ(count("tenants"), 1);
  EXPECT_EQ(count("stores"), 1);
  EXPECT_EQ(count("depots"), 1);
  EXPECT_EQ(count("users"), 1);
  EXPECT_EQ(count("audit_logs"), 1);
  EXPECT_EQ(session(), first.id);
}

TEST_F(LocalAuthRepositoryTest, FiveFailuresLockTheIdentifierForThirtySeconds) {
  const AuthUser owner = signUp(QStringLiteral("0612345678"));
  // Two spellings of one number count against one key.
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(loginFailure(i % 2 ? QStringLiteral("06 12 34 56 78") : QStringLiteral("+212612345678")),
              AuthFailureCode::invalidCredentials)
        << i;
  // The fifth failure set a lock of 30,000 ms and the clock has not moved since, so 400 ms remain
  // after this step.
  clock->advanceMs(29'600);
  // Locked: the right password is not even checked, and nothing is written.
  const AuthException locked = authFailure(repo->login(QStringLiteral("0612345678"), kPassword));
  EXPECT_EQ(locked.code(), AuthFailureCode::tooManyAttempts);
  EXPECT_EQ(locked.retryAfterMs(), 400);
  // One sign-up and five failures: the refused sixth attempt adds no row.
  QStringList expected{QStringLiteral("auth.signup")};
  for (int i = 0; i < 5; ++i) expected << QStringLiteral("auth.login_failed");
  EXPECT_EQ(actions(), expected);
  for (const AuditLog& a : audits())
    if (a.action == QLatin1String("auth.login_failed")) {
      EXPECT_EQ(a.userId, owner.id);
      EXPECT_EQ(a.tenantId, owner.tenantId);
    }

  // At the end of the lock the count starts again: four failures leave it open.
  clock->advanceMs(400);
  // The clock now stands exactly at the end of the lock, which already counts as ended.
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(loginFailure(QStringLiteral("0612345678")), AuthFailureCode::invalidCredentials);
  // Four failures are below maxAttempts, so a fifth attempt is admitted and the right password
  // succeeds.
  EXPECT_EQ(awaitTask(repo->login(QStringLiteral("0612345678"), kPassword)).id, owner.id);
}

TEST_F(LocalAuthRepositoryTest, AttemptsInFlightCountAgainstTheLockOut) {
  const AuthUser owner = signUp(QStringLiteral("0612345678"), QStringLiteral("karim@nour.ma"));
  // Started together, before any of them has been answered; the lock screen's password
  // counts against the same keys as the sign-in page.
  struct Case {
    const char* name;
    int signIns;
    int lockScreen;
  } cases[] = {{"sign-in", 7, 0}, {"lock screen", 0, 7}, {"both", 3, 4}};
  // A stored hash that takes a while to check keeps the attempts in flight together.
  const QString slow = awaitTask(PasswordHasher(5'000).hash(kPassword));
  // The cost of a check comes from the stored hash, so this slows the checks although the
  // repository's own hasher is set to one iteration.
  sql(QStringLiteral("UPDATE users SET password_hash = ?"), {slow});
  for (const Case& k : cases) {
    // The tasks are collected first and awaited later; awaiting each in turn would answer it
    // before the next one starts.
    std::vector<QCoro::Task<AuthUser>> signIns;
    std::vector<QCoro::Task<bool>> checks;
    // A QCoro task runs up to its first wait when it is called, so each sign-in is admitted or
    // refused in this loop, before any is awaited. Of seven, five are admitted.
    for (int i = 0; i < k.signIns; ++i) signIns.push_back(repo->login(QStringLiteral("0612345678"), kWrong));
    // These read the owner before they are admitted, so they are counted a little later. In the
    // mixed case the three sign-ins leave room for two of the four checks.
    for (int i = 0; i < k.lockScreen; ++i) checks.push_back(repo->verifyOwnerPassword(owner.id, kWrong));
    int wrong = 0;
    int refused = 0;
    for (auto& task : signIns) {
      const AuthException e = authFailure(std::move(task));
      if (e.code() == AuthFailureCode::invalidCredentials) ++wrong;
      if (e.code() == AuthFailureCode::tooManyAttempts) {
        ++refused;
        // The wait is 30,000 ms whether the key is only full or already locked, since the clock
        // stands still.
        EXPECT_EQ(e.retryAfterMs(), LocalAuthRepository::lockoutMs) << k.name;
      }
    }
    for (auto& task : checks) {
      // A checked wrong password answers false, while a refused attempt throws, so the two
      // outcomes are counted in different branches.
      try {
        EXPECT_FALSE(awaitTask(std::move(task)));
        ++wrong;
      } catch (const AuthException& e) {
        EXPECT_EQ(e.code(), AuthFailureCode::tooManyAttempts) << k.name;
        ++refused;
      }
    }
    // In each case seven attempts give five checked and two refused, however they are split
    // between the two entrances.
    EXPECT_EQ(wrong, LocalAuthRepository::maxAttempts) << k.name;
    EXPECT_EQ(refused, k.signIns + k.lockScreen - LocalAuthRepository::maxAttempts) << k.name;
    // The five answered ones lock the phone.
    EXPECT_EQ(loginFailure(QStringLiteral("0612345678"), kPassword), AuthFailureCode::tooManyAttempts) << k.name;
    // Ends the lock, so that the next case begins with no failures held against the phone.
    clock->advanceMs(LocalAuthRepository::lockoutMs);
  }

  // Attempts that have been answered are no longer in flight.
  std::vector<QCoro::Task<AuthUser>> four;
  // Four attempts at once, all admitted, as they stay below maxAttempts.
  for (int i = 0; i < 4; ++i) four.push_back(repo->login(QStringLiteral("0612345678"), kWrong));
  for (auto& task : four) authFailure(std::move(task));
  // Four answered failures leave one place. If they still counted in flight, the key would stand
  // at eight and the right password would be refused.
  EXPECT_EQ(awaitTask(repo->login(QStringLiteral("0612345678"), kPassword)).id, owner.id);
  // The success brought the count back to 0, so four more failures are each checked and none is
  // refused.
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(loginFailure(QStringLiteral("0612345678")), AuthFailureCode::invalidCredentials);
}

TEST_F(LocalAuthRepositoryTest, AKnownUserSignsInWithoutTheEqualiser) {
  const AuthUser owner = signUp(QStringLiteral("0612345678"));
  // A hasher that cannot make the equaliser's hash still checks the stored ones.
  repo = std::make_shared<LocalAuthRepository>(db, PasswordHasher(0), clock);
  // The stored hash was made by the first repository and carries what its check needs. Right and
  // wrong passwords are tried at both entrances, so a path that waited for the equaliser would
  // throw here.
  EXPECT_EQ(awaitTask(repo->login(QStringLiteral("0612345678"), kPassword)).id, owner.id);
  EXPECT_EQ(loginFailure(QStringLiteral("0612345678")), AuthFailureCode::invalidCredentials);
  EXPECT_TRUE(awaitTask(repo->verifyOwnerPassword(owner.id, kPassword)));
  EXPECT_FALSE(awaitTask(repo->verifyOwnerPassword(owner.id, kWrong)));
}

TEST_F(LocalAuthRepositoryTest, ASuccessClearsTheCountAndARestartClearsTheLock) {
  const AuthUser owner = signUp(std::nullopt, QStringLiteral("karim@nour.ma"));
  // Three failures before the success and four after it make seven. Without the clearing, the
  // fifth would have locked the key and the last sign-in would be refused.
  for (int i = 0; i < 3; ++i) loginFailure(QStringLiteral("karim@nour.ma"));
  // Written with capitals, it still clears the count of the lower-case address, because both share
  // one key.
  awaitTask(repo->login(QStringLiteral("Karim@Nour.ma"), kPassword));
  for (int i = 0; i < 4; ++i) loginFailure(QStringLiteral("karim@nour.ma"));
  EXPECT_EQ(awaitTask(repo->login(QStringLiteral("karim@nour.ma"), kPassword)).id, owner.id);

  // The success above left the count at 0, so it takes the full five failures to lock.
  for (int i = 0; i < 5; ++i) loginFailure(QStringLiteral("karim@nour.ma"));
  EXPECT_EQ(loginFailure(QStringLiteral("karim@nour.ma"), kPassword), AuthFailureCode::tooManyAttempts);
  // The same database under a new repository: the lock was held in memory and is not found again.
  repo = makeRepository();
  EXPECT_EQ(awaitTask(repo->login(QStringLiteral("karim@nour.ma"), kPassword)).id, owner.id);
}

TEST_F(LocalAuthRepositoryTest, UnknownAndInactiveUsersFailAndLockLikeKnownOnes) {
  signUp(QStringLiteral("0612345678"));
  sql(QStringLiteral("UPDATE users SET is_active = 0"));
  // The right password of a deactivated user fails with the same code as a wrong one.
  EXPECT_EQ(loginFailure(QStringLiteral("0612345678"), kPassword), AuthFailureCode::invalidCredentials);
  // Neither an e-mail nor a phone: counted under its trimmed lower-case text.
  for (const char* typed : {"Karim ", " karim", "KARIM", "karim", "karim"})
    EXPECT_EQ(loginFailure(QString::fromUtf8(typed)), AuthFailureCode::invalidCredentials);
  // The five spellings above all came to the key "karim", so the sixth attempt is refused.
  EXPECT_EQ(loginFailure(QStringLiteral("karim")), AuthFailureCode::tooManyAttempts);
  for (int i = 0; i < 5; ++i) loginFailure(QStringLiteral("nobody@nour.ma"));
  EXPECT_EQ(loginFailure(QStringLiteral("nobody@nour.ma")), AuthFailureCode::tooManyAttempts);

  const auto log = audits();
  // One sign-up, one failure for the inactive phone, five for "karim" and five for the e-mail make
  // twelve; the two refused attempts write nothing.
  ASSERT_EQ(log.size(), 12u);
  // Starts at 1 to pass over the sign-up row.
  for (size_t i = 1; i < log.size(); ++i) {
    EXPECT_EQ(log[i].action, "auth.login_failed");
    // Absent for the inactive user as well: login searches active users only, so it has no id to
    // record.
    EXPECT_EQ(log[i].userId, std::nullopt);
    EXPECT_EQ(log[i].tenantId, std::nullopt);
  }
  EXPECT_EQ(LocalAuthRepository::identifierKey(QStringLiteral(" 06 12 34 56 78 ")), "+212612345678");
  EXPECT_EQ(LocalAuthRepository::identifierKey(QStringLiteral(" Karim@Nour.MA")), "karim@nour.ma");
}

TEST_F(LocalAuthRepositoryTest, SignInStampsTheUserAndTheSessionAndSignOutEndsIt) {
  const AuthUser owner = signUp(QStringLiteral("0612345678"));
  awaitTask(repo->logout());
  EXPECT_EQ(session(), std::nullopt);
  // One hour, so that the new sign-in stamp differs from the one left by the sign-up.
  clock->advanceMs(3'600'000);
  const AuthUser signedIn = awaitTask(repo->login(QStringLiteral("0612345678"), kPassword));
  // Equal although the stamp in the row has changed, as AuthUser does not carry the time of the
  // last sign-in.
  EXPECT_EQ(signedIn, owner);
  EXPECT_EQ(user(owner.id).lastLoginAt, clock->now());
  EXPECT_EQ(session(), owner.id);
  EXPECT_EQ(awaitTask(repo->restoreSession()), owner);
  awaitTask(repo->logout());
  awaitTask(repo->logout());  // nobody left: no second row
  // Three sign-outs were asked for, but the last found no session and wrote no row.
  EXPECT_EQ(actions(), QStringList({"auth.signup", "auth.logout", "auth.login", "auth.logout"}));
  const auto log = audits();
  EXPECT_EQ(log[2].userId, owner.id);
  EXPECT_EQ(log[2].tenantId, owner.tenantId);
  EXPECT_EQ(log[3].userId, owner.id);
  // A sign-out knows only the id from the session setting, so its row names no tenant.
  EXPECT_EQ(log[3].tenantId, std::nullopt);
  EXPECT_EQ(awaitTask(repo->restoreSession()), std::nullopt);
}

TEST_F(LocalAuthRepositoryTest, RestoringForgetsASessionThatCannotBeLoaded) {
  const AuthUser owner = signUp(QStringLiteral("0612345678"));
  sql(QStringLiteral("UPDATE users SET is_active = 0"));
  EXPECT_EQ(awaitTask(repo->restoreSession()), std::nullopt);
  // The setting is gone after one failed restore, which is why the second half has to write it
  // again.
  EXPECT_EQ(session(), std::nullopt);

  // A tenant without a store.
  sql(QStringLiteral("UPDATE users SET is_active = 1"));
  awaitTask(db->writeSetting(QStringLiteral("session.userId"), owner.id));
  // Enforcement is off during the deletions, so that rows still referring to the store cannot stop
  // them, and is put back afterwards.
  sql(QStringLiteral("PRAGMA foreign_keys = OFF"));
  sql(QStringLiteral("DELETE FROM depots"));
  sql(QStringLiteral("DELETE FROM stores"));
  sql(QStringLiteral("PRAGMA foreign_keys = ON"));
  EXPECT_EQ(awaitTask(repo->restoreSession()), std::nullopt);
  EXPECT_EQ(session(), std::nullopt);
}

TEST_F(LocalAuthRepositoryTest, ARoleOutsideTheThreeCannotBeLoaded) {
  const AuthUser owner = signUp(QStringLiteral("0612345678"));
  sql(QStringLiteral("UPDATE users SET role = 'admin'"));
  // A try block and not EXPECT_THROW, so that an AuthException gets its own message and cannot
  // pass for the expected TracedError.
  try {
    awaitTask(repo->restoreSession());
    ADD_FAILURE() << "the row was loaded";
  } catch (const AuthException&) {
    ADD_FAILURE() << "an unusable row is not an account failure";
  } catch (const TracedError&) {
  }
  // The throw ends restoreSession before it would erase the setting, so the session stays, in
  // contrast to an inactive user.
  EXPECT_EQ(session(), owner.id);
}

TEST_F(LocalAuthRepositoryTest, ImportingACloudUserInsertsOrUpdatesItAndSignsItIn) {
  seedTenant(QStringLiteral("t9"));
  const QDateTime now = clock->now();
  // The first import inserts the user. Role, store and marks below come from the cloud data and
  // from the tenant seeded above.
  const AuthUser imported = awaitTask(repo->importCloudUser(cloudUser(QStringLiteral("u9"), QStringLiteral("t9"))));
  EXPECT_EQ(imported.id, "u9");
  EXPECT_EQ(imported.role, UserRole::manager);
  EXPECT_EQ(imported.storeId, "store-t9");
  EXPECT_TRUE(imported.phoneVerified);
  EXPECT_FALSE(imported.emailVerified);
  const User row = user(QStringLiteral("u9"));
  EXPECT_EQ(row.phoneVerifiedAt, now);
  EXPECT_EQ(row.emailVerifiedAt, std::nullopt);
  EXPECT_EQ(row.lastLoginAt, now);
  // The cloud password was hashed on this device, so it can be checked without the cloud service.
  EXPECT_TRUE(awaitTask(repo->verifyPassword(QStringLiteral("u9"), QStringLiteral("cloud-pass-9"))));
  EXPECT_EQ(session(), "u9");
  EXPECT_EQ(actions(), QStringList({"auth.cloudLogin"}));
  EXPECT_EQ(audits()[0].tenantId, "t9");

  // Again on the same id: updated in place; an inactive row stays inactive.
  sql(QStringLiteral("UPDATE users SET is_active = 0"));
  // One minute later, so that times written by the second import differ from those of the first.
  clock->advanceMs(60'000);
  CloudUserData again = cloudUser(QStringLiteral("u9"), QStringLiteral("t9"));
  again.phoneVerified = false;
  again.emailVerified = true;
  again.password = QStringLiteral("cloud-pass-10");
  // The row is written first; loading it then finds no active user and throws. The checks below
  // therefore see the new data in spite of the error.
  EXPECT_THROW(awaitTask(repo->importCloudUser(again)), TracedError);
  EXPECT_EQ(count("users"), 1);
  const User updated = user(QStringLiteral("u9"));
  EXPECT_FALSE(updated.isActive);
  // The marks follow the new flags both ways: the phone loses its mark and the e-mail gains one.
  EXPECT_EQ(updated.phoneVerifiedAt, std::nullopt);
  EXPECT_EQ(updated.emailVerifiedAt, clock->now());
  // verifyPassword does not ask whether the user is active, so it can still show that the hash was
  // replaced.
  EXPECT_TRUE(awaitTask(repo->verifyPassword(QStringLiteral("u9"), QStringLiteral("cloud-pass-10"))));
  EXPECT_EQ(session(), "u9");  // written before the load failed; the next restore forgets it
}

TEST_F(LocalAuthRepositoryTest, ImportingAnIdentifierHeldByAnotherUserIsAnExistingAccount) {
  // Becomes +212611111111, the phone that cloudUser carries. The e-mails do not clash, so the
  // phone alone causes the refusal.
  const AuthUser local = signUp(QStringLiteral("0611111111"));
  seedTenant(QStringLiteral("t9"));
  EXPECT_EQ(authFailure(repo->importCloudUser(cloudUser(QStringLiteral("u9"), QStringLiteral("t9")))).code(),
            AuthFailureCode::accountExists);
  // The refused import leaves neither a second user nor a new session.
  EXPECT_EQ(count("users"), 1);
  EXPECT_EQ(session(), local.id);
}

TEST_F(LocalAuthRepositoryTest, ABlankCloudPhoneOrEmailIsStoredAsNone) {
  seedTenant(QStringLiteral("t9"));
  struct Case {
    const char* id;
    const char* phone;
    const char* email;
  } cases[] = {{"u1", "", "sara@nour.ma"},
               {"u2", " ", "amine@nour.ma"},
               {"u3", "+212622222222", ""},
               {"u4", "+212633333333", " \t"},
               // A second empty phone would collide with the first on the unique column.
               {"u5", "", "nadia@nour.ma"}};
  for (const Case& k : cases) {
    CloudUserData u = cloudUser(QString::fromUtf8(k.id), QStringLiteral("t9"));
    u.phone = QString::fromUtf8(k.phone);
    u.email = QString::fromUtf8(k.email);
    const AuthUser imported = awaitTask(repo->importCloudUser(u));
    const User row = user(imported.id);
    // Repeats the repository's idea of blank: an empty text, spaces, or a space with a tab. Other
    // values are expected back exactly as given.
    auto blank = [](const char* t) { return QString::fromUtf8(t).trimmed().isEmpty(); };
    EXPECT_EQ(row.phone, blank(k.phone) ? std::nullopt : std::optional<QString>(QString::fromUtf8(k.phone))) << k.id;
    EXPECT_EQ(row.email, blank(k.email) ? std::nullopt : std::optional<QString>(QString::fromUtf8(k.email))) << k.id;
    EXPECT_EQ(imported.phone, row.phone) << k.id;
    EXPECT_EQ(imported.email, row.email) << k.id;
  }
  // u1, u2 and u5 all lack a phone, and u3 and u4 an e-mail. The unique columns accept several
  // NULLs, so all five rows fit.
  EXPECT_EQ(count("users"), 5);
}

TEST_F(LocalAuthRepositoryTest, VerifiedMarksKeepTheFirstTimeAndClearOnFalse) {
  const AuthUser owner = signUp(QStringLiteral("0612345678"), QStringLiteral("karim@nour.ma"));
  const QDateTime first = clock->now();
  // The e-mail flag comes before the phone flag. Here the e-mail is absent, so only the phone is
  // marked.
  auto marked = awaitTask(repo->setVerified(owner.id, std::nullopt, true));
  ASSERT_TRUE(marked.has_value());
  EXPECT_TRUE(marked->phoneVerified);
  EXPECT_FALSE(marked->emailVerified);
  // Moves on by a minute, so that a kept time and a new one can be told apart.
  clock->advanceMs(60'000);
  awaitTask(repo->setVerified(owner.id, true, true));
  // Marked true a second time, the phone keeps its first time, while the e-mail, marked for the
  // first time, gets the present one.
  EXPECT_EQ(user(owner.id).phoneVerifiedAt, first);
  EXPECT_EQ(user(owner.id).emailVerifiedAt, clock->now());
  // Two absent flags change nothing.
  awaitTask(repo->setVerified(owner.id, std::nullopt, std::nullopt));
  EXPECT_EQ(user(owner.id).phoneVerifiedAt, first);
  awaitTask(repo->setVerified(owner.id, false, std::nullopt));
  EXPECT_EQ(user(owner.id).emailVerifiedAt, std::nullopt);
  EXPECT_EQ(user(owner.id).phoneVerifiedAt, first);
  EXPECT_EQ(user(owner.id).updatedAt, first);  // not touched
  // An unknown id answers with nothing and does not throw.
  EXPECT_EQ(awaitTask(repo->setVerified(QStringLiteral("nobody"), true, true)), std::nullopt);
}

TEST_F(LocalAuthRepositoryTest, AProfileChangeRenamesTheShopAndClearsOnlyTheChangedMarks) {
  const AuthUser owner = signUp(QStringLiteral("0612345678"), QStringLiteral("karim@nour.ma"));
  awaitTask(repo->setVerified(owner.id, true, true));
  // A second shop, whose e-mail serves below as one already taken.
  signUp(std::nullopt, QStringLiteral("sara@nour.ma"));
  clock->advanceMs(60'000);

  // The phone is the same number in another spelling and keeps its mark; the e-mail is a new one
  // and loses its mark.
  AuthUser changed = awaitTask(repo->updateProfile(
      owner, ProfileInput{QStringLiteral(" Nour 2 "), QStringLiteral(" Rabat "), QStringLiteral(" Karim B "),
                          QStringLiteral("06 12 34 56 78"), QStringLiteral("KB@nour.ma")}));
  EXPECT_EQ(changed.storeName, "Nour 2");
  EXPECT_EQ(changed.storeCity, "Rabat");
  EXPECT_EQ(changed.fullName, "Karim B");
  EXPECT_EQ(changed.email, "kb@nour.ma");
  EXPECT_TRUE(changed.phoneVerified);
  EXPECT_FALSE(changed.emailVerified);
  // Looked up by id because the database now holds two tenants.
  const auto tenant = awaitTask(db->run<std::optional<Tenant>>(
      [id = owner.tenantId](Db& d) { return d.selectFirst<TenantsTable>(QStringLiteral("WHERE id = ?"), {id}); }));
  EXPECT_EQ(tenant->name, "Nour 2");
  EXPECT_EQ(tenant->city, "Rabat");
  EXPECT_EQ(tenant->updatedAt, clock->now());
  EXPECT_EQ(actions().last(), "auth.profile");

  // Emptying the phone while the e-mail stays.
  changed = awaitTask(repo->updateProfile(
      changed,
      ProfileInput{
          QStringLiteral("Nour 2"), {}, QStringLiteral("Karim B"), QStringLiteral(" "), QStringLiteral("kb@nour.ma")}));
  EXPECT_EQ(changed.phone, std::nullopt);
  EXPECT_FALSE(changed.phoneVerified);

  // Taken before the three refused changes, so that the last line can show that none of them left
  // an audit row.
  const qint64 audited = count("audit_logs");
  EXPECT_EQ(
      authFailure(repo->updateProfile(
                      changed, ProfileInput{QStringLiteral("X"), {}, QStringLiteral("Karim"), QString(), QString()}))
          .code(),
      AuthFailureCode::identifierRequired);
  EXPECT_EQ(
      authFailure(repo->updateProfile(
                      changed,
                      ProfileInput{
                          QStringLiteral("X"), {}, QStringLiteral("Karim"), QString(), QStringLiteral("Sara@nour.ma")}))
          .code(),
      AuthFailureCode::accountExists);
  EXPECT_EQ(
      authFailure(
          repo->updateProfile(
              changed, ProfileInput{QStringLiteral("X"), {}, QStringLiteral("Karim"), QStringLiteral("12"), QString()}))
          .code(),
      AuthFailureCode::invalidCredentials);
  EXPECT_EQ(count("audit_logs"), audited);
}

TEST_F(LocalAuthRepositoryTest, APasswordChangeNeedsTheCurrentPassword) {
  const AuthUser owner = signUp(QStringLiteral("0612345678"));
  const QString before = user(owner.id).passwordHash;
  EXPECT_EQ(authFailure(repo->changePassword(owner.id, kWrong, QStringLiteral("New-pass-2"))).code(),
            AuthFailureCode::invalidCredentials);
  // The refused change left the stored hash as it was.
  EXPECT_EQ(user(owner.id).passwordHash, before);
  // Lets updatedAt show that the change itself moved it, and not the sign-up.
  clock->advanceMs(60'000);
  awaitTask(repo->changePassword(owner.id, kPassword, QStringLiteral("New-pass-2")));
  EXPECT_EQ(user(owner.id).updatedAt, clock->now());
  EXPECT_TRUE(awaitTask(repo->verifyPassword(owner.id, QStringLiteral("New-pass-2"))));
  // The old password stops matching as soon as the new hash is stored.
  EXPECT_FALSE(awaitTask(repo->verifyPassword(owner.id, kPassword)));
  EXPECT_FALSE(awaitTask(repo->verifyPassword(QStringLiteral("nobody"), kPassword)));
  EXPECT_EQ(actions().last(), "auth.passwordChanged");
  // changePassword receives only the user's id, so its row names no tenant.
  EXPECT_EQ(audits().back().tenantId, std::nullopt);
  // A damaged stored hash matches nothing.
  sql(QStringLiteral("UPDATE users SET password_hash = 'pbkdf2-sha256$1$!!$!!'"));
  // The password is the right one; the unreadable hash alone makes the answer false, and no error
  // reaches the caller.
  EXPECT_FALSE(awaitTask(repo->verifyPassword(owner.id, QStringLiteral("New-pass-2"))));
}

TEST_F(LocalAuthRepositoryTest, TheLockScreenPasswordSharesTheSignInLockOut) {
  const AuthUser owner = signUp(QStringLiteral("0612345678"), QStringLiteral("karim@nour.ma"));
  EXPECT_TRUE(awaitTask(repo->verifyOwnerPassword(owner.id, kPassword)));
  // Five failures on the lock screen lock it and the sign-in by either identifier.
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(awaitTask(repo->verifyOwnerPassword(owner.id, kWrong)));
  // The right password is refused as well, since the lock is tested before any check.
  const AuthException locked = authFailure(repo->verifyOwnerPassword(owner.id, kPassword));
  EXPECT_EQ(locked.code(), AuthFailureCode::tooManyAttempts);
  // The clock has not moved since the fifth failure, so the whole lock remains.
  EXPECT_EQ(locked.retryAfterMs(), LocalAuthRepository::lockoutMs);
  EXPECT_EQ(loginFailure(QStringLiteral("0612345678"), kPassword), AuthFailureCode::tooManyAttempts);
  EXPECT_EQ(loginFailure(QStringLiteral("karim@nour.ma"), kPassword), AuthFailureCode::tooManyAttempts);

  // Failures at the sign-in page count against the lock screen.
  clock->advanceMs(LocalAuthRepository::lockoutMs);
  // These failures count under the e-mail only, not under the phone.
  for (int i = 0; i < 5; ++i) loginFailure(QStringLiteral("karim@nour.ma"));
  // The owner is admitted under both keys at once, so a lock on one of them is enough to refuse.
  EXPECT_EQ(authFailure(repo->verifyOwnerPassword(owner.id, kPassword)).code(), AuthFailureCode::tooManyAttempts);
  clock->advanceMs(LocalAuthRepository::lockoutMs);
  // At the end of the lock the right password is accepted and clears both keys.
  EXPECT_TRUE(awaitTask(repo->verifyOwnerPassword(owner.id, kPassword)));

  // Only an active owner's password opens it.
  sql(QStringLiteral("UPDATE users SET role = 'manager'"));
  // The password is right but the role is not, so the answer is false. With no sign-in keys, the
  // try is counted under the user's id.
  EXPECT_FALSE(awaitTask(repo->verifyOwnerPassword(owner.id, kPassword)));
  EXPECT_FALSE(awaitTask(repo->verifyOwnerPassword(QStringLiteral("nobody"), kPassword)));
}

}  // namespace
