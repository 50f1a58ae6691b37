#pragma once

// LocalAuthRepository: the accounts of the device in the local database. Sign-in with an
// identifier and a password under a lock-out kept in memory, the session key
// "session.userId", sign-up of a whole shop in one transaction, the import of a user that only
// the cloud service knew, the verified marks, the profile and password changes, and an audit
// row for each account event. It never talks to the network.
//
// Every attempt that passes the lock check costs exactly one password verification, whether
// or not the identifier exists: an unknown one is checked against the hash of a fixed text,
// made once, on a worker, when prepareEqualiser is called (the application does so once its
// first frame is drawn, so start-up does not pay for it) or else by the first attempt, and
// awaited only when no user was found.
//
// The lock-out counts the attempts still in flight: while the failures so far and the attempts
// not answered yet reach five for a key, the next attempt is refused with tooManyAttempts
// (thirty seconds), so attempts started together cannot outrun it.
//
// Interface thread only; the hashes run on workers. The repository must outlive its tasks
// (the provider keeps it for the run).

#include <QtCore/QHash>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

#include "core/container/service_container.h"
#include "core/db/app_database.h"
#include "core/security/password_hasher.h"
#include "features/auth/domain/auth_repository.h"

class Clock;

class LocalAuthRepository final : public AuthRepository {
 public:
  static constexpr int maxAttempts = 5;
  static constexpr qint64 lockoutMs = 30'000;

  LocalAuthRepository(std::shared_ptr<AppDatabase> database, PasswordHasher hasher, std::shared_ptr<Clock> clock);
  ~LocalAuthRepository() override;

  // Starts making the equaliser's hash unless it is made or being made.
  void prepareEqualiser();

  QCoro::Task<std::optional<AuthUser>> restoreSession() override;
  QCoro::Task<AuthUser> login(QString identifier, QString password) override;
  QCoro::Task<void> logout() override;
  QCoro::Task<AuthUser> signup(SignupData data) override;
  // Fails with accountExists when another user of the device has the phone or the e-mail. A
  // blank phone or e-mail is stored as none.
  QCoro::Task<AuthUser> importCloudUser(CloudUserData user) override;
  QCoro::Task<std::optional<AuthUser>> setVerified(QString userId, std::optional<bool> email,
                                                   std::optional<bool> phone) override;
  // Counts no failures and ignores locks.
  QCoro::Task<bool> verifyPassword(QString userId, QString password) override;
  QCoro::Task<AuthUser> updateProfile(AuthUser user, ProfileInput input) override;
  QCoro::Task<void> changePassword(QString userId, QString current, QString next) override;

  // The password view of the PIN lock screen: whether the password is that of the active
  // owner with this id. It shares the sign-in lock-out of the user's phone and e-mail (five
  // failures lock both for thirty seconds, tooManyAttempts while locked, attempts in flight
  // counted), so the lock screen gives no more tries than the sign-in page. A user that is
  // not an active owner never matches.
  QCoro::Task<bool> verifyOwnerPassword(QString userId, QString password);

  // The lock-out key of a typed identifier: its parsed value, else the trimmed text in lower
  // case.
  static QString identifierKey(const QString& typed);

 private:
  struct Attempts {
    int count = 0;
    // Admitted attempts not answered yet.
    int inFlight = 0;
    std::optional<qint64> untilMs;
  };
  using AttemptMap = QHash<QString, Attempts>;
  struct Equaliser;
  class InFlight;

  // Throws tooManyAttempts while one of the keys is locked or has as many attempts in flight as
  // failures left; forgets locks that have ended. The attempt then counts in flight until the
  // answer's release (or its end).
  std::unique_ptr<InFlight> admit(const QStringList& keys);
  void registerFailure(const QString& key);
  // A success: the count starts again from 0.
  void clearCount(const QString& key);
  static void forgetIfEmpty(AttemptMap& attempts, const QString& key);
  void startEqualiser();
  QCoro::Task<QString> equaliserHash();
  QCoro::Task<void> audit(QString action, std::optional<QString> userId, std::optional<QString> tenantId);

  std::shared_ptr<AppDatabase> db_;
  PasswordHasher hasher_;
  std::shared_ptr<Clock> clock_;
  std::shared_ptr<AttemptMap> attempts_ = std::make_shared<AttemptMap>();
  std::shared_ptr<Equaliser> equaliser_;
};

// The device's account repository (120,000-iteration hashes).
extern const Provider<LocalAuthRepository> authRepositoryProvider;
