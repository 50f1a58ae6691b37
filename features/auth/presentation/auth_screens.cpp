#include "features/auth/presentation/auth_screens.h"

#include <QtQml/QJSEngine>

#include "core/async/detached.h"
#include "core/context/app_context.h"
#include "core/db/app_database.h"
#include "core/settings/preferences.h"
#include "core/sync/sync_engine.h"
#include "core/time/clock.h"
#include "features/auth/application/auth_controller.h"
#include "features/auth/application/auth_motion.h"
#include "features/auth/application/auth_router.h"
#include "features/auth/presentation/desktop_url_launcher.h"
#include "features/employees/application/pin_lock.h"
#include "l10n/app_localizations.h"
#include "l10n/site_address.h"

#ifndef TALVORIN_SUPPORT_WHATSAPP
#error "TALVORIN_SUPPORT_WHATSAPP (the default support number) is set by features/CMakeLists.txt"
#endif

namespace {

template <class T>
T* ownedBy(T* state, QObject* page) {
  // The page owns it: the engine must not collect it while the page lives.
  QJSEngine::setObjectOwnership(state, QJSEngine::CppOwnership);
  state->setParent(page);
  return state;
}

std::function<QString()> interfaceLanguage(ServiceContainer& c) {
  auto preferences = c.read(preferencesProvider);
  return [preferences] { return canonicalLanguageCode(preferences->locale()); };
}

}  // namespace

AuthScreens::AuthScreens(ServiceContainer* container, QObject* parent) : QObject(parent), container_(container) {}

AuthScreens* AuthScreens::create(QQmlEngine*, QJSEngine*) {
  AppContext* context = AppContext::instance();
  return new AuthScreens(context ? context->container() : nullptr);
}

LoginPageState* AuthScreens::loginPage(QObject* page) {
  if (!container_) return nullptr;
  ServiceContainer& c = *container_;
  LoginPageState::Services s{c.read(authControllerProvider), interfaceLanguage(c), qtTvTimers()};
  return ownedBy(new LoginPageState(std::move(s), QString()), page);
}

SignupPageState* AuthScreens::signupPage(QObject* page) {
  if (!container_) return nullptr;
  ServiceContainer& c = *container_;
  SignupPageState::Services s;
  s.auth = c.read(authControllerProvider);
  s.languageStep = c.read(languageStepProvider);
  s.database = c.read(appDatabaseProvider);
  s.sync = c.read(syncEngineProvider);
  auto pin = c.read(pinSettingsProvider);
  s.pinModeNever = [pin] { return pin->set(PinMode::never, std::nullopt); };
  s.language = interfaceLanguage(c);
  s.timers = qtTvTimers();
  s.launcher = c.read(urlLauncherProvider);
  s.site = l10n::siteAddress();
  auto* state = ownedBy(new SignupPageState(std::move(s)), page);
  runDetached(state->open());
  return state;
}

ForgotPasswordPageState* AuthScreens::forgotPasswordPage(QObject* page) {
  if (!container_) return nullptr;
  ServiceContainer& c = *container_;
  ForgotPasswordPageState::Services s;
  s.auth = c.read(authControllerProvider);
  s.language = interfaceLanguage(c);
  s.timers = qtTvTimers();
  s.launcher = c.read(urlLauncherProvider);
  auto database = c.read(appDatabaseProvider);
  // The number learnt last, else the deployment's.
  s.supportNumber = [database]() -> QCoro::Task<QString> {
    auto read = database->readSetting(QStringLiteral("shop.whatsapp"));
    const std::optional<QString> stored = co_await read;
    co_return stored && !stored->trimmed().isEmpty() ? *stored : QStringLiteral(TALVORIN_SUPPORT_WHATSAPP);
  };
  s.helpMessage = [language = s.language](const QString& login) {
    return lookupAppLocalizations(QLocale(language()))->forgotWhatsappMessage(login);
  };
  auto* state = ownedBy(new ForgotPasswordPageState(std::move(s)), page);
  runDetached(state->open());
  return state;
}

LanguageStepPageState* AuthScreens::languageStepPage(QObject* page) {
  if (!container_) return nullptr;
  ServiceContainer& c = *container_;
  return ownedBy(new LanguageStepPageState(c.read(languageStepProvider), c.read(preferencesProvider)), page);
}

WelcomePageState* AuthScreens::welcomePage(QObject* page) {
  if (!container_) return nullptr;
  ServiceContainer& c = *container_;
  return ownedBy(new WelcomePageState(c.read(appDatabaseProvider), c.read(routerProvider).get()), page);
}

QVariantList AuthScreens::languages() const {
  QVariantList out;
  for (const QString& code : supportedLocales())
    out << QVariantMap{{QStringLiteral("code"), code},
                       {QStringLiteral("name"), ::languageName(code)},
                       {QStringLiteral("label"), languageLabel(code)}};
  return out;
}

QString AuthScreens::languageLabel(const QString& code) const {
  const QString language = canonicalLanguageCode(code);
  return language == QLatin1String("ar") ? QStringLiteral("\u0639") : language.toUpper();
}

QString AuthScreens::languageName(const QString& code) const { return ::languageName(canonicalLanguageCode(code)); }

QString AuthScreens::frameLayout(double width, bool hasSide) const { return auth_motion::frameLayout(width, hasSide); }

double AuthScreens::segment(double t, double start, double end) const { return auth_motion::segment(t, start, end); }

double AuthScreens::creatingStepProgress(double v, int index) const {
  return auth_motion::creatingStepProgress(v, index);
}

bool AuthScreens::creatingStepDone(double v, int index) const { return auth_motion::creatingStepDone(v, index); }

double AuthScreens::scanFrameSide(double width, double height) const {
  return auth_motion::scanFrameSide(width, height);
}

QVariantMap AuthScreens::cashierFrame(double t) const {
  namespace cashier = auth_motion::cashier;
  QVariantList taps, lines, amounts;
  for (int product = 0; product < 6; ++product) taps << cashier::tapStrength(t, product);
  for (int line = 0; line < 3; ++line) {
    lines << cashier::lineProgress(t, line);
    amounts << cashier::lineAmount(line);
  }
  return QVariantMap{{QStringLiteral("taps"), taps},
                     {QStringLiteral("lines"), lines},
                     {QStringLiteral("amounts"), amounts},
                     {QStringLiteral("total"), cashier::total(t)},
                     {QStringLiteral("payScale"), cashier::payScale(t)},
                     {QStringLiteral("paid"), cashier::paid(t)},
                     {QStringLiteral("printerBusy"), cashier::printerBusy(t)},
                     {QStringLiteral("ticket"), cashier::ticketProgress(t)},
                     {QStringLiteral("noticeOpacity"), cashier::noticeOpacity(t)},
                     {QStringLiteral("noticeRise"), cashier::noticeRise(t)},
                     {QStringLiteral("opacity"), cashier::sceneOpacity(t)}};
}

double AuthScreens::cashierFrozenAt() const { return auth_motion::cashier::kFrozenAt; }

int AuthScreens::currentYear() const {
  if (!container_) return QDate::currentDate().year();
  return container_->read(clockProvider)->now().date().year();
}
