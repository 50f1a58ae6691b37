#pragma once

// The signed-out pages' way to their view-models and the little they compute for drawing. A
// page asks for its state with itself as the owner, so the state goes with the page; the
// services come from the run's container.

#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>
#include <QtCore/QObject>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include "features/auth/application/code_entry_state.h"
#include "features/auth/application/forgot_password_page_state.h"
#include "features/auth/application/language_step_page_state.h"
#include "features/auth/application/login_page_state.h"
#include "features/auth/application/signup_page_state.h"
#include "features/auth/application/welcome_page_state.h"

class QJSEngine;
class QQmlEngine;
class ServiceContainer;

struct CodeEntryStateForeign {
  Q_GADGET
  QML_FOREIGN(CodeEntryState)
  QML_NAMED_ELEMENT(CodeEntryState)
  QML_UNCREATABLE("a code entry belongs to its page's state")
};

struct LoginPageStateForeign {
  Q_GADGET
  QML_FOREIGN(LoginPageState)
  QML_NAMED_ELEMENT(LoginPageState)
  QML_UNCREATABLE("made by AuthScreens.loginPage")
};

struct SignupPageStateForeign {
  Q_GADGET
  QML_FOREIGN(SignupPageState)
  QML_NAMED_ELEMENT(SignupPageState)
  QML_UNCREATABLE("made by AuthScreens.signupPage")
};

struct ForgotPasswordPageStateForeign {
  Q_GADGET
  QML_FOREIGN(ForgotPasswordPageState)
  QML_NAMED_ELEMENT(ForgotPasswordPageState)
  QML_UNCREATABLE("made by AuthScreens.forgotPasswordPage")
};

struct LanguageStepPageStateForeign {
  Q_GADGET
  QML_FOREIGN(LanguageStepPageState)
  QML_NAMED_ELEMENT(LanguageStepPageState)
  QML_UNCREATABLE("made by AuthScreens.languageStepPage")
};

struct WelcomePageStateForeign {
  Q_GADGET
  QML_FOREIGN(WelcomePageState)
  QML_NAMED_ELEMENT(WelcomePageState)
  QML_UNCREATABLE("made by AuthScreens.welcomePage")
};

class AuthScreens : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  // { code, name (the language's own name), label ("ع" for Arabic, else the code in capitals) }
  // of the interface languages, in the order offered.
  Q_PROPERTY(QVariantList languages READ languages CONSTANT)

 public:
  explicit AuthScreens(ServiceContainer* container, QObject* parent = nullptr);
  static AuthScreens* create(QQmlEngine* engine, QJSEngine* scriptEngine);

  // Each state belongs to the page given (and goes with it); null outside a running application.
  Q_INVOKABLE LoginPageState* loginPage(QObject* page);
  Q_INVOKABLE SignupPageState* signupPage(QObject* page);
  Q_INVOKABLE ForgotPasswordPageState* forgotPasswordPage(QObject* page);
  Q_INVOKABLE LanguageStepPageState* languageStepPage(QObject* page);
  Q_INVOKABLE WelcomePageState* welcomePage(QObject* page);

  QVariantList languages() const;
  Q_INVOKABLE QString languageLabel(const QString& code) const;
  Q_INVOKABLE QString languageName(const QString& code) const;

  Q_INVOKABLE QString frameLayout(double width, bool hasSide) const;
  Q_INVOKABLE double segment(double t, double start, double end) const;
  Q_INVOKABLE double creatingStepProgress(double v, int index) const;
  Q_INVOKABLE bool creatingStepDone(double v, int index) const;
  Q_INVOKABLE double scanFrameSide(double width, double height) const;
  // The cashier scene at the fraction t of its loop: { taps: [strength per tile], lines:
  // [progress per line], amounts, total, payScale, paid, printerBusy, ticket, noticeOpacity,
  // noticeRise, opacity }.
  Q_INVOKABLE QVariantMap cashierFrame(double t) const;
  Q_INVOKABLE double cashierFrozenAt() const;
  // The year of the device's local date.
  Q_INVOKABLE int currentYear() const;

 private:
  ServiceContainer* container_;
};
