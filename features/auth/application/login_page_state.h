#pragma once

// The sign-in page: an account's phone or e-mail, then a one-time code sent there (the start)
// or the password. A success changes the session and the router leaves the page; every
// failure is one banner inside the page, the typed values kept.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

#include "features/auth/application/code_entry_state.h"
#include "features/auth/application/page_support.h"

class AuthController;

class LoginPageState : public QObject {
  Q_OBJECT
  // The route's success notice, shown above the form while there is no error.
  Q_PROPERTY(QString notice READ notice WRITE setNotice NOTIFY changed)
  Q_PROPERTY(bool showsNotice READ showsNotice NOTIFY changed)
  Q_PROPERTY(bool byEmail READ byEmail WRITE setByEmail NOTIFY changed)
  Q_PROPERTY(bool codeMode READ codeMode WRITE setCodeMode NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  // The page's message: a plain message's key, or the sign-in lock's seconds (no key then).
  Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
  Q_PROPERTY(QString errorKey READ errorKey NOTIFY changed)
  Q_PROPERTY(int errorSeconds READ errorSeconds NOTIFY changed)
  // Where the code went; while set the page shows the code view.
  Q_PROPERTY(QString codeTarget READ codeTarget NOTIFY changed)
  Q_PROPERTY(QString phone READ phone WRITE setPhone NOTIFY phoneChanged)
  Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
  Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
  Q_PROPERTY(CodeEntryState* codeEntry READ codeEntry CONSTANT)

 public:
  struct Services {
    std::shared_ptr<AuthController> auth;
    // The language code of the interface, for the code message.
    std::function<QString()> language;
    TvTimerFactory timers;
  };

  LoginPageState(Services services, QString notice, QObject* parent = nullptr);
  ~LoginPageState() override;

  QString notice() const { return notice_; }
  void setNotice(const QString& notice);
  bool showsNotice() const { return !notice_.isEmpty() && error_.isEmpty(); }
  bool byEmail() const { return byEmail_; }
  void setByEmail(bool byEmail);
  bool codeMode() const { return codeMode_; }
  void setCodeMode(bool codeMode);
  bool busy() const { return busy_; }
  const PageMessage& error() const { return error_; }
  bool hasError() const { return !error_.isEmpty(); }
  QString errorKey() const { return error_.key.toString(); }
  int errorSeconds() const { return int(error_.seconds); }
  QString codeTarget() const { return codeTarget_; }
  QString phone() const { return phone_; }
  void setPhone(const QString& text);
  QString email() const { return email_; }
  void setEmail(const QString& text);
  QString password() const { return password_; }
  void setPassword(const QString& text);
  CodeEntryState* codeEntry() const { return codeEntry_; }

  // The field checks, as catalogue keys (empty when the text is fine).
  Q_INVOKABLE QString phoneError(const QString& text) const;
  Q_INVOKABLE QString emailError(const QString& text) const;
  Q_INVOKABLE QString passwordError(const QString& text) const;
  bool formValid() const;

  // The main button: the code request in code mode, else the password sign-in.
  Q_INVOKABLE void primary();
  // Back to the form, the typed values kept.
  Q_INVOKABLE void changeTarget();

  QCoro::Task<void> sendCode();
  QCoro::Task<void> submit();
  QCoro::Task<void> verify(QString code);
  QCoro::Task<void> resend();

 signals:
  void changed();
  void phoneChanged();
  void emailChanged();
  void passwordChanged();
  // Every field shows its own check again (an action runs).
  void checkFields();

 private:
  QString channel() const;
  void setBusy(bool busy);
  void setError(PageMessage message);

  Services s_;
  QString notice_;
  bool byEmail_ = false;
  bool codeMode_ = true;
  bool busy_ = false;
  PageMessage error_;
  QString codeTarget_;
  QString phone_;
  QString email_;
  QString password_;
  CodeEntryState* codeEntry_;
};
