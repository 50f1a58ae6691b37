#include "features/auth/application/auth_controller.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>

#include <QCoro/QCoroTimer>

#include "core/async/detached.h"

const Provider<int> splashMinDurationProvider{"splashMinDurationProvider",
                                              [](ServiceContainer&) { return std::make_shared<int>(450); }};

AuthController::AuthController(int splashMinMs, QObject* parent) : QObject(parent), splashMinMs_(splashMinMs) {}

QCoro::Task<void> AuthController::build() {
  // Started detached: the controller may be gone (its container dropped) when the wait ends.
  QPointer<AuthController> self(this);
  QTimer splash;
  splash.setSingleShot(true);
  splash.start(splashMinMs_);
  // No stored session can be restored yet: the run starts signed out.
  AuthSession restored;
  if (splash.isActive()) co_await splash;
  if (!self) co_return;
  setSession(restored);
}

void AuthController::setSession(AuthSession session) {
  session_ = std::move(session);
  emit changed();
}

QString LanguageStep::ask(const QString& dialCode) {
  pending_ = true;
  dialCode_ = dialCode;
  suggested_ = suggestedLanguage(dialCode);
  emit changed();
  return suggested_;
}

void LanguageStep::done() {
  pending_ = false;
  dialCode_.clear();
  suggested_.clear();
  emit changed();
}

QString LanguageStep::suggestedLanguage(const QString& dialCode) {
  static const QStringList french{"212", "213", "216", "222", "221", "223", "225", "33", "32"};
  static const QStringList arabic{"20", "218", "966", "971", "974"};
  if (french.contains(dialCode)) return QStringLiteral("fr");
  if (arabic.contains(dialCode)) return QStringLiteral("ar");
  if (dialCode == QLatin1String("34")) return QStringLiteral("es");
  if (dialCode == QLatin1String("39")) return QStringLiteral("it");
  return QStringLiteral("en");
}

const Provider<AuthController> authControllerProvider{
    "authControllerProvider", [](ServiceContainer& c) {
      auto controller = std::make_shared<AuthController>(*c.read(splashMinDurationProvider));
      runDetached(controller->build());
      return controller;
    }};

const Provider<LanguageStep> languageStepProvider{"languageStepProvider",
                                                  [](ServiceContainer&) { return std::make_shared<LanguageStep>(); }};
