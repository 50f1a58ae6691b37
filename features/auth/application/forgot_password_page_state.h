#pragma once

// The password recovery page: the account's phone or e-mail gets a one-time code, then the
// code and a new password sign the account in again on this device. When no code comes, a
// chat with the support number on the messaging service is offered.

#include <QtCore/QObject>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

#include "features/auth/application/code_entry_state.h"
#include "features/auth/application/page_support.h"
#include "features/auth/domain/auth_model.h"

class AuthController;
class UrlLauncher;

class ForgotPasswordPageState : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool hasTarget READ hasTarget NOTIFY changed)
  Q_PROPERTY(QString targetValue READ targetValue NOTIFY changed)
  Q_PROPERTY(bool targetIsPhone READ targetIsPhone NOTIFY changed)
  // Six digits typed: the save button may run.
  Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  // The page's message: a plain message's key, or the sign-in lock's seconds (no key then).
  Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
  Q_PROPERTY(QString errorKey READ errorKey NOTIFY changed)
  Q_PROPERTY(int errorSeconds READ errorSeconds NOTIFY changed)
  Q_PROPERTY(bool showHelp READ showHelp NOTIFY changed)
  Q_PROPERTY(QString identifier READ identifier WRITE setIdentifier NOTIFY textsChanged)
  Q_PROPERTY(QString newPassword READ newPassword WRITE setNewPassword NOTIFY textsChanged)
  Q_PROPERTY(QString confirmation READ confirmation WRITE setConfirmation NOTIFY textsChanged)
  Q_PROPERTY(CodeEntryState* codeEntry READ codeEntry CONSTANT)

 public:
  struct Services {
    std::shared_ptr<AuthController> auth;
    std::function<QString()> language;
    TvTimerFactory timers;
    std::shared_ptr<UrlLauncher> launcher;
    // The support number known so far (the stored one or the deployment's default).
    std::function<QCoro::Task<QString>()> supportNumber;
    // The chat's prepared text naming the login, in the interface language.
    std::function<QString(const QString& login)> helpMessage;
  };

  explicit ForgotPasswordPageState(Services services, QObject* parent = nullptr);
  ~ForgotPasswordPageState() override;

  // Loads the support number; run once when the page opens.
  QCoro::Task<void> open();

  bool hasTarget() const { return target_.has_value(); }
  QString targetValue() const { return target_ ? target_->value : QString(); }
  bool targetIsPhone() const { return target_ && target_->type == IdentifierType::phone; }
  QString code() const { return code_; }
  bool canSave() const { return code_.size() == CodeEntryState::kLength; }
  bool busy() const { return busy_; }
  const PageMessage& error() const { return error_; }
  bool hasError() const { return !error_.isEmpty(); }
  QString errorKey() const { return error_.key.toString(); }
  int errorSeconds() const { return int(error_.seconds); }
  bool showHelp() const { return showHelp_; }
  QString identifier() const { return identifier_; }
  void setIdentifier(const QString& text);
  QString newPassword() const { return newPassword_; }
  void setNewPassword(const QString& text);
  QString confirmation() const { return confirmation_; }
  void setConfirmation(const QString& text);
  CodeEntryState* codeEntry() const { return codeEntry_; }

  Q_INVOKABLE QString identifierError(const QString& text) const;
  Q_INVOKABLE QString newPasswordError(const QString& text) const;
  Q_INVOKABLE QString confirmationError(const QString& text) const;

  Q_INVOKABLE void sendCode();
  Q_INVOKABLE void save();
  // The code step goes back to the first step (true); on the first step the page is to be
  // left (false).
  Q_INVOKABLE bool back();
  // Opens the chat with the support number; launchFailed() when it cannot.
  Q_INVOKABLE void contact();

  QCoro::Task<void> send();
  QCoro::Task<void> saveNow();
  QCoro::Task<void> resend();
  // The chat's address for what was typed.
  std::optional<QUrl> helpAddress() const;

 signals:
  void changed();
  void textsChanged();
  void checkFields();
  void launchFailed();

 private:
  // Asks for a code for the target; false (with the page's message) when none was sent.
  QCoro::Task<bool> request(LoginIdentifier target);
  void setBusy(bool busy);
  void setError(PageMessage message);

  Services s_;
  std::optional<LoginIdentifier> target_;
  QString code_;
  bool busy_ = false;
  PageMessage error_;
  bool showHelp_ = false;
  QString supportNumber_;
  QString identifier_, newPassword_, confirmation_;
  CodeEntryState* codeEntry_;
};
