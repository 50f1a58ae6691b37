#pragma once

// The sign-in session of the run and the first-run language question, as the router and the
// screens see them.
//
// AuthController restores the stored session at start (never sooner than the splash minimum),
// signs users in on the device and, when the device does not know them, through the cloud
// account; it creates shops, signs in with one-time codes, copies the verified marks of the
// cloud account, changes the profile and the password, signs out and deletes the account.
// Account data goes through the account repository, everything that touches the cloud service
// through the sync engine. Screens show the message of the AuthException an operation raises.
//
// Interface thread only. Nothing serialises the operations: the screens guard each action.

#include <QtCore/QObject>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

#include "core/container/service_container.h"
#include "features/auth/domain/auth_model.h"
#include "features/auth/domain/auth_repository.h"

class AccountPhotos;
class AppDatabase;
class CloudException;
class Clock;
class SyncEngine;

// The least time the splash stays, in milliseconds (450; tests set 0).
extern const Provider<int> splashMinDurationProvider;

class AuthController : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool loading READ loading NOTIFY changed)
  Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)

 public:
  struct Services {
    std::shared_ptr<AuthRepository> repository;
    std::shared_ptr<AppDatabase> database;
    std::shared_ptr<SyncEngine> sync;
    std::shared_ptr<Clock> clock;
    // Asked when an account is deleted; null while the photo folder is not known.
    std::function<std::shared_ptr<AccountPhotos>()> photos;
  };

  // Without services the session is only what setSession puts there (for the code that
  // follows the sign-in state, in its tests); build restores nobody.
  explicit AuthController(int splashMinMs, QObject* parent = nullptr);
  AuthController(int splashMinMs, Services services, QObject* parent = nullptr);
  ~AuthController() override;

  // Loading until the first restore is over (never sooner than the splash minimum).
  bool loading() const { return !session_.has_value() && restoreError_.isEmpty(); }
  bool signedIn() const { return session_ && session_->user.has_value(); }
  const std::optional<AuthSession>& session() const { return session_; }
  // The user of the present session; nothing while loading or signed out.
  std::optional<AuthUser> currentUser() const;
  // Why the first restore failed (then there is no session and the run counts as signed out).
  const QString& restoreError() const { return restoreError_; }

  // Restores the stored session; started once by the provider.
  QCoro::Task<void> build();

  // Signs in on the device, else through the cloud account when the service knows the
  // identifier: tooManyAttempts, invalidCredentials, offline, accountSuspended, codeTooMany.
  QCoro::Task<void> login(QString identifier, QString password);
  // Creates the shop and signs its owner in; the link to the cloud service follows in the
  // background.
  QCoro::Task<void> signup(SignupData data);
  // Creates the shop of a target whose code was right but that has no account (proof from
  // verifyCode), with a random password, the channel's identifier marked verified.
  QCoro::Task<void> signupWithProof(SignupData data, QString proof, QString channel);
  // Sends a one-time code; whether the target has an account.
  QCoro::Task<bool> requestCode(QString channel, QString lang, QString target);
  // Checks a one-time code: signs the account in (and answers nothing), or answers the proof
  // that the code was right for a target without an account.
  QCoro::Task<std::optional<QString>> verifyCode(QString channel, QString code, QString target,
                                                 std::optional<QString> newPassword = std::nullopt);
  // Copies the cloud account's verified marks to the signed-in user; never fails.
  QCoro::Task<void> refreshVerified();
  QCoro::Task<void> updateProfile(ProfileInput input);
  // invalidCredentials (wrong current password, or refused by the service) or offline.
  QCoro::Task<void> changePassword(QString current, QString next);
  QCoro::Task<void> logout();
  // The owner only (anyone else: nothing happens). Deletes the cloud account, or without a
  // cloud session checks the password, then erases the account's data and signs out.
  QCoro::Task<void> deleteAccount(QString password, std::optional<QString> code = std::nullopt);
  // Whether deleting needs a one-time code: the cloud account has no password.
  QCoro::Task<bool> deleteNeedsCode();

  void setSession(AuthSession session);

  // The account failure of a failed code call.
  static AuthException codeError(const CloudException& error);
  // 32 characters from a 56-character alphabet without look-alikes, from the system's secure
  // source.
  static QString randomPassword();

 signals:
  void changed();

 private:
  const Services& services() const;

  int splashMinMs_;
  std::optional<Services> services_;
  std::optional<AuthSession> session_;
  QString restoreError_;
};

// The language question that follows the creation of a shop: nothing, or the dialling code
// chosen at sign-up with the language suggested for it.
class LanguageStep : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool pending READ pending NOTIFY changed)
  Q_PROPERTY(QString suggested READ suggested NOTIFY changed)

 public:
  using QObject::QObject;

  bool pending() const { return pending_; }
  QString dialCode() const { return dialCode_; }
  QString suggested() const { return suggested_; }

  // Sets the question; answers the suggested language.
  Q_INVOKABLE QString ask(const QString& dialCode);
  Q_INVOKABLE void done();

  static QString suggestedLanguage(const QString& dialCode);

 signals:
  void changed();

 private:
  bool pending_ = false;
  QString dialCode_;
  QString suggested_;
};

extern const Provider<AuthController> authControllerProvider;
extern const Provider<LanguageStep> languageStepProvider;
