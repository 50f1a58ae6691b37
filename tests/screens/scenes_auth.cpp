// The signed-out pages: splash, welcome, sign-in (both modes, a notice, the code), sign-up
// (the form, the password road, the code, the creation view), the language step and both
// steps of the recovery page. The cloud service is a scripted fake where a page needs one.

#include <QtCore/QTimer>
#include <QtQuick/QQuickItem>

#include <QCoro/QCoroTimer>

#include "app/app_runtime.h"
#include "core/container/service_container.h"
#include "core/router/router.h"
#include "features/auth/application/auth_controller.h"
#include "features/auth/application/forgot_password_page_state.h"
#include "features/auth/application/login_page_state.h"
#include "features/auth/application/signup_page_state.h"
#include "l10n/app_localizations.h"
#include "tests/fakes/fake_sync_engine.h"
#include "tests/screens/demo_shop.h"
#include "tests/screens/screen_scene.h"

namespace {

// Registers the picture scenes of the signed-out pages. A scene's before hook can override
// providers in the container, such as the cloud engine or the splash duration; its show coroutine
// then pushes a route, waits for an item by objectName and drives the QML fields and the state
// behind the page. The helpers build on each other: pause lets the event loop run, pageNamed polls
// with it, stateOf takes the state from the page found, and filledSignup adds typeInto to bring
// the sign-up form to a complete state. A page or field that cannot be found throws.
QCoro::Task<void> pause(int ms) {
  QTimer timer;
  timer.setSingleShot(true);
  timer.start(ms);
  co_await timer;
}

// The page's QML item, once it is on screen.
QCoro::Task<QObject*> pageNamed(ScreenStage& stage, QString objectName) {
  // The first lookup comes before any wait, so a page already there returns at once. After that,
  // 100 tries with 20 ms between them give it about two seconds.
  for (int i = 0; i < 100; ++i) {
    // The search covers all descendants of the root, so nested items such as languageSwitcher or
    // countryPicker are found the same way as whole pages. It tests that the object exists, not
    // that it is visible: creatingShopView is found before its shown property is set.
    if (QObject* page = stage.runtime().root()->findChild<QObject*>(objectName)) co_return page;
    auto wait = pause(20);
    // Awaiting hands control back to the event loop, which has to run for the page to be built. A
    // blocking sleep here would hold up the very thing being waited for.
    co_await wait;
  }
  throw std::runtime_error("the page did not show: " + objectName.toStdString());
}

// Waits for the page, then reads the state object from its "vm" property. The caller names the
// state type, as nothing in the arguments tells it. The pointer returned is not owned by the
// caller and is only good while the page's state lives.
template <class State>
QCoro::Task<State*> stateOf(ScreenStage& stage, QString objectName) {
  auto find = pageNamed(stage, objectName);
  QObject* page = co_await find;
  // A page without a "vm" property gives an invalid variant and so a null pointer, and a state of
  // another class fails the cast. Both end in the throw below, with a message distinct from that
  // of a page that never came.
  auto* state = qobject_cast<State*>(page->property("vm").value<QObject*>());
  if (!state) throw std::runtime_error("the page has no state: " + objectName.toStdString());
  co_return state;
}

// Types into a field of the page as the user would (the view and its state both follow).
void typeInto(QObject* page, const char* field, const QString& text) {
  QObject* item = page->findChild<QObject*>(QString::fromLatin1(field));
  if (!item) throw std::runtime_error(std::string("no field ") + field);
  // Setting the property changes what the field shows but is not a user's edit, so the "edited"
  // call that follows has to tell the listeners. Without it the picture would have the text while
  // the page state still held the old value.
  item->setProperty("text", text);
  QMetaObject::invokeMethod(item, "edited", Q_ARG(QString, text));
}

// Puts a scripted engine in the container and returns the same object under its own type, so that
// the caller can still set its handlers. The cast to SyncEngine gives the override the provider's
// general pointer type.
std::shared_ptr<FakeSyncEngine> fakeCloud(ServiceContainer& c) {
  auto sync = std::make_shared<FakeSyncEngine>();
  c.override(syncEngineProvider, std::static_pointer_cast<SyncEngine>(sync));
  return sync;
}

// A before hook under which a request for a code succeeds without any service, so that the pages
// go on to their code entry.
void codesAnswered(ServiceContainer& c) {
  fakeCloud(c)->onRequestCode = [](const QString&, const QString&, const QString&) { return true; };
}

// A before hook under which a request for a code is refused as not configured. The sign-up scene
// that uses it reaches the password road this way.
void noCodes(ServiceContainer& c) {
  // The return type is spelled out because the body only throws: it would otherwise be deduced as
  // void, which does not fit a handler that answers with a bool.
  fakeCloud(c)->onRequestCode = [](const QString&, const QString&, const QString&) -> bool {
    throw CloudException(QStringLiteral("not_configured"), 400);
  };
}

// Opens the sign-up page and fills the phone road of the form, terms included, then returns its
// state so that a scene can go on from there. Nothing is sent yet: the caller decides whether to
// call sendCode.
QCoro::Task<SignupPageState*> filledSignup(ScreenStage& stage) {
  stage.router().push(QStringLiteral("/signup"));
  auto find = stateOf<SignupPageState>(stage, QStringLiteral("signupPage"));
  SignupPageState* form = co_await find;
  // No second wait is needed: stateOf has just found this page, and only its state was handed
  // back.
  QObject* page = stage.runtime().root()->findChild<QObject*>(QStringLiteral("signupPage"));
  typeInto(page, "shopNameField", QStringLiteral("Épicerie du Port"));
  typeInto(page, "fullNameField", QStringLiteral("Amina Benali"));
  typeInto(page, "phoneField", QStringLiteral("06 12 34 56 78"));
  // The terms are set on the state directly, as they are no text field. Left out, sendCode would
  // stop at the terms, as the auth_signup_checks scene shows.
  form->setTermsAccepted(true);
  co_return form;
}

}  // namespace

// With 60000 as the splash's minimum and only 400 ms of settling, the picture is taken long before
// the application may move on.
TV_SCREEN_SCENE({.name = QStringLiteral("auth_splash"),
                 .dark = false,
                 .settleMs = 400,
                 // The stored session takes its time: the splash stays.
                 .before =
                     [](ServiceContainer& c) { c.override(splashMinDurationProvider, std::make_shared<int>(60000)); },
                 .show = {}});

// No steps are needed: without a signed-in shop the application gets here from the splash by
// itself, and the 1600 ms leave it the time to do so.
TV_SCREEN_SCENE({.name = QStringLiteral("auth_welcome"), .dark = false, .settleMs = 1600, .before = {}, .show = {}});

TV_SCREEN_SCENE({.name = QStringLiteral("auth_login"),
                 .dark = true,
                 .settleMs = 700,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   stage.router().push(QStringLiteral("/login"));
                   auto find = pageNamed(stage, QStringLiteral("loginPage"));
                   // The page itself is not used; the wait is there so that a login page that does
                   // not come fails the scene instead of giving a picture of something else.
                   co_await find;
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("auth_language_menu"),
                 .dark = true,
                 .settleMs = 500,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   // A popup of a page, in the window's overlay: mirrored and themed like the page.
                   stage.router().push(QStringLiteral("/login"));
                   auto find = pageNamed(stage, QStringLiteral("languageSwitcher"));
                   QObject* switcher = co_await find;
                   // The menu is reached through the switcher's property and opened by its own
                   // method, so no click has to be placed on the screen.
                   QMetaObject::invokeMethod(switcher->property("menu").value<QObject*>(), "open");
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("auth_login_notice"),
                 .dark = false,
                 .settleMs = 700,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   // The notice is looked up in the language the stage runs in, so that it matches
                   // the page around it. It travels as the second argument of the push.
                   const auto l10n = lookupAppLocalizations(QLocale(stage.language()));
                   stage.router().push(QStringLiteral("/login"), l10n->accountDeleted());
                   auto find = pageNamed(stage, QStringLiteral("loginPage"));
                   co_await find;
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("auth_login_password"),
                 .dark = true,
                 .settleMs = 700,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   stage.router().push(QStringLiteral("/login"));
                   auto find = stateOf<LoginPageState>(stage, QStringLiteral("loginPage"));
                   LoginPageState* login = co_await find;
                   QObject* page = stage.runtime().root()->findChild<QObject*>(QStringLiteral("loginPage"));
                   // The password mode comes before the typing, so that the form is in the mode
                   // the password belongs to when its field is filled.
                   login->setCodeMode(false);
                   typeInto(page, "phoneField", QStringLiteral("06 99 88 77 66"));
                   typeInto(page, "passwordField", QStringLiteral("secret-1"));
                   // A wrong password on a device without a connection.
                   auto submit = login->submit();
                   co_await submit;
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("auth_login_code"),
                 .dark = true,
                 .settleMs = 700,
                 .before = codesAnswered,
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   stage.router().push(QStringLiteral("/login"));
                   auto find = stateOf<LoginPageState>(stage, QStringLiteral("loginPage"));
                   LoginPageState* login = co_await find;
                   QObject* page = stage.runtime().root()->findChild<QObject*>(QStringLiteral("loginPage"));
                   typeInto(page, "phoneField", QStringLiteral("06 12 34 56 78"));
                   auto send = login->sendCode();
                   co_await send;
                   // Typed only once sendCode has finished, since the entry belongs to the step
                   // after it. Two digits leave the code partly filled.
                   login->codeEntry()->type(QStringLiteral("48"));
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("auth_signup"),
                 .dark = true,
                 .settleMs = 700,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   stage.router().push(QStringLiteral("/signup"));
                   auto find = stateOf<SignupPageState>(stage, QStringLiteral("signupPage"));
                   SignupPageState* form = co_await find;
                   // Brings out the invitation field, which the plain form does not start with.
                   form->showInvite();
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("auth_signup_countries"),
                 .dark = false,
                 .settleMs = 600,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   // The phone field's country menu, named in the interface language.
                   auto fill = filledSignup(stage);
                   co_await fill;
                   auto find = pageNamed(stage, QStringLiteral("countryPicker"));
                   QObject* picker = co_await find;
                   // Emits the picker's own signal in place of a mouse press, so the menu opens
                   // through the same handler.
                   QMetaObject::invokeMethod(picker, "clicked");
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("auth_signup_country_sheet"),
                 .dark = true,
                 .settleMs = 600,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   // The e-mail road's country sheet.
                   auto fill = filledSignup(stage);
                   SignupPageState* form = co_await fill;
                   // The switch to e-mail comes first, as the sheet belongs to that road; the
                   // phone road has the countryPicker menu instead.
                   form->setByEmail(true);
                   QObject* page = stage.runtime().root()->findChild<QObject*>(QStringLiteral("signupPage"));
                   QMetaObject::invokeMethod(page, "pickCountry");
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("auth_signup_checks"),
                 .dark = false,
                 .settleMs = 700,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   // The main button pressed on an empty form: every check and the terms speak.
                   stage.router().push(QStringLiteral("/signup"));
                   auto find = stateOf<SignupPageState>(stage, QStringLiteral("signupPage"));
                   SignupPageState* form = co_await find;
                   // The e-mail road and the invitation are opened before the typing, because both
                   // fields filled below belong to them. filledSignup is not used here: the names
                   // and the terms must stay untouched for their checks to speak.
                   form->setByEmail(true);
                   form->showInvite();
                   QObject* page = stage.runtime().root()->findChild<QObject*>(QStringLiteral("signupPage"));
                   // Both entries are cut short on purpose: the address has nothing after its at
                   // sign and the invitation is three characters long.
                   typeInto(page, "emailField", QStringLiteral("amina@"));
                   typeInto(page, "inviteField", QStringLiteral("AB1"));
                   auto send = form->sendCode();
                   co_await send;
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("auth_signup_password"),
                 .dark = true,
                 .settleMs = 700,
                 .before = noCodes,
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto fill = filledSignup(stage);
                   SignupPageState* form = co_await fill;
                   // The form is complete, so the request goes out, and noCodes refuses it; that
                   // refusal is what turns the page to the password.
                   auto send = form->sendCode();
                   co_await send;
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("auth_signup_code"),
                 .dark = true,
                 .settleMs = 800,
                 .before = codesAnswered,
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto fill = filledSignup(stage);
                   SignupPageState* form = co_await fill;
                   // The same steps as in auth_signup_password; only the before hook differs, and
                   // with the request answered the page goes to the code.
                   auto send = form->sendCode();
                   co_await send;
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("auth_creating"),
                 .dark = true,
                 .settleMs = 1700,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto fill = filledSignup(stage);
                   co_await fill;
                   // The view alone, as it looks 1.7 s into a creation (no shop is made: the
                   // picture must not outlive the run that draws it).
                   auto find = pageNamed(stage, QStringLiteral("creatingShopView"));
                   QObject* view = co_await find;
                   view->setProperty("shown", true);
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("auth_language"),
                 .dark = true,
                 .settleMs = 700,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   // A Moroccan shop: French is suggested; in Arabic the language picked before
                   // stays chosen and the country is named in Arabic.
                   stage.container().read(languageStepProvider)->ask(QStringLiteral("212"));
                   auto signup = signUpDemoShop(stage);
                   co_await signup;
                   auto find = pageNamed(stage, QStringLiteral("languageStepPage"));
                   co_await find;
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("auth_forgot"),
                 .dark = true,
                 .settleMs = 700,
                 .before =
                     [](ServiceContainer& c) {
                       // The same request as in noCodes but with another error code, so the page
                       // stays on its first step with the failure to tell.
                       fakeCloud(c)->onRequestCode = [](const QString&, const QString&, const QString&) -> bool {
                         throw CloudException(QStringLiteral("send_failed"), 400);
                       };
                     },
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   // The login page goes on the stack first, so that the recovery page lies over
                   // it as it does for a user who came from there.
                   stage.router().push(QStringLiteral("/login"));
                   stage.router().push(QStringLiteral("/forgot-password"));
                   auto find = stateOf<ForgotPasswordPageState>(stage, QStringLiteral("forgotPasswordPage"));
                   ForgotPasswordPageState* recovery = co_await find;
                   QObject* page = stage.runtime().root()->findChild<QObject*>(QStringLiteral("forgotPasswordPage"));
                   typeInto(page, "identifierField", QStringLiteral("amina@epicerie-du-port.ma"));
                   auto send = recovery->send();
                   co_await send;
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("auth_forgot_code"),
                 .dark = true,
                 .settleMs = 700,
                 .before = codesAnswered,
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   stage.router().push(QStringLiteral("/login"));
                   stage.router().push(QStringLiteral("/forgot-password"));
                   auto find = stateOf<ForgotPasswordPageState>(stage, QStringLiteral("forgotPasswordPage"));
                   ForgotPasswordPageState* recovery = co_await find;
                   QObject* page = stage.runtime().root()->findChild<QObject*>(QStringLiteral("forgotPasswordPage"));
                   // A phone number this time, where auth_forgot gives an e-mail address: the one
                   // identifier field takes both.
                   typeInto(page, "identifierField", QStringLiteral("06 12 34 56 78"));
                   auto send = recovery->send();
                   co_await send;
                   // Six digits are typed, where auth_login_code stops at two.
                   recovery->codeEntry()->type(QStringLiteral("482913"));
                 }});
