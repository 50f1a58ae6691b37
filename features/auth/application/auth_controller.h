#pragma once

// The sign-in session of the run and the first-run language question, as the router and the
// screens see them.
//
// For now the session is restored as signed out (accounts, sign-in and sign-up come with
// their screens); the restore still takes the splash minimum, so the splash shows as it will.

#include <QtCore/QObject>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <optional>

#include "core/container/service_container.h"
#include "features/auth/domain/auth_model.h"

// The least time the splash stays, in milliseconds (450; tests set 0).
extern const Provider<int> splashMinDurationProvider;

class AuthController : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool loading READ loading NOTIFY changed)
  Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)

 public:
  explicit AuthController(int splashMinMs, QObject* parent = nullptr);

  // Loading until the first restore is done (never sooner than the splash minimum).
  bool loading() const { return !session_.has_value(); }
  bool signedIn() const { return session_ && session_->user.has_value(); }
  const std::optional<AuthSession>& session() const { return session_; }

  // Restores the stored session; started once by the provider.
  QCoro::Task<void> build();

  void setSession(AuthSession session);

 signals:
  void changed();

 private:
  int splashMinMs_;
  std::optional<AuthSession> session_;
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
