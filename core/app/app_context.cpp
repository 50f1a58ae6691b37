/*
 * Gives QML one object, the singleton App, through which it reaches the run's services and finds
 * pages by name. The main constructor reads the services from the container, keeps raw pointers
 * for the property getters and holds the shared pointers behind them for its own lifetime. The
 * other constructor carries just a start-up error and leaves those pointers null. The instance
 * pointer and the page table are shared by the whole process, outside any one context. An instance
 * has to be set before QML first asks for App, since create() hands out whatever is set at that
 * moment.
 */
#include "core/app/app_context.h"

#include <QtQml/QJSEngine>

#include "core/router/router.h"
#include "core/settings/preferences.h"
#include "features/auth/application/auth_controller.h"

namespace {

// Not owned here: setInstance stores it and the destructor of that same context clears it.
AppContext* gInstance = nullptr;

// A function-local static is built on first use, so registerPage also works while other statics
// are still being initialised.
QHash<QString, QUrl>& pages() {
  static QHash<QString, QUrl> registered;
  return registered;
}

}  // namespace

// The router gets only raw pointers to the sign-in controller and the language step, so both must
// live as long as it may ask for its state. AppContext sees to that by holding all three.
const Provider<Router> routerProvider{"routerProvider", [](ServiceContainer& c) {
                                        auto auth = c.read(authControllerProvider);
                                        auto step = c.read(languageStepProvider);
                                        AuthController* a = auth.get();
                                        LanguageStep* s = step.get();
                                        // The state is computed anew at each call, so a refresh
                                        // after either changed signal sees current values.
                                        auto router = std::make_shared<Router>([a, s] {
                                          return Router::SignInState{a->loading(), a->signedIn(), s->pending()};
                                        });
                                        Router* r = router.get();
                                        // With r as the receiver, Qt drops both connections when
                                        // the router is destroyed.
                                        QObject::connect(a, &AuthController::changed, r, &Router::refresh);
                                        QObject::connect(s, &LanguageStep::changed, r, &Router::refresh);
                                        return router;
                                      }};

// The shared pointers read here are locals; the members taken from them stay valid because
// keepAlive_ holds copies.
AppContext::AppContext(ServiceContainer& container, QObject* parent) : QObject(parent), container_(&container) {
  auto router = container.read(routerProvider);
  auto preferences = container.read(preferencesProvider);
  auto auth = container.read(authControllerProvider);
  auto step = container.read(languageStepProvider);
  // From the start: it locks the till when the PIN settings first load.
  auto pinGate = container.read(pinGateProvider);
  router_ = router.get();
  preferences_ = preferences.get();
  auth_ = auth.get();
  languageStep_ = step.get();
  pinGate_ = pinGate.get();
  services_ = new ServiceScope(container, this);
  Router* r = router_;
  // The gate opens locations through the router alone. The lambda captures the router's pointer
  // rather than this, so it doesn't depend on the context.
  pinGate_->setNavigator([r](const QString& location) { r->push(location); });
  // shared_ptr<void> hides the tuple's type from the header but still destroys it properly,
  // releasing the five services together with the context.
  keepAlive_ = std::make_shared<
      std::tuple<decltype(router), decltype(preferences), decltype(auth), decltype(step), decltype(pinGate)>>(
      router, preferences, auth, step, pinGate);

  // The pages built so far; any other shows its placeholder.
  registerPage(QStringLiteral("EmployeesPage"),
               QUrl(QStringLiteral("qrc:/qt/qml/Talvorin/Employees/EmployeesPage.qml")));
  registerPage(QStringLiteral("RegistersPage"),
               QUrl(QStringLiteral("qrc:/qt/qml/Talvorin/Registers/RegistersPage.qml")));
  // The settings of printing and payments.
  for (const char* page : {"PaymentMethodsPage", "SheetPrinterPage", "PrinterSettingsPage", "TicketSettingsPage"})
    registerPage(QString::fromLatin1(page),
                 QUrl(QStringLiteral("qrc:/qt/qml/Talvorin/Pos/%1.qml").arg(QLatin1String(page))));
  registerPage(QStringLiteral("ProductFormPage"),
               QUrl(QStringLiteral("qrc:/qt/qml/Talvorin/Stock/ProductFormPage.qml")));
  registerPage(QStringLiteral("ProductDetailPage"),
               QUrl(QStringLiteral("qrc:/qt/qml/Talvorin/Stock/ProductDetailPage.qml")));
  registerPage(QStringLiteral("DocumentDetailPage"),
               QUrl(QStringLiteral("qrc:/qt/qml/Talvorin/Stock/DocumentDetailPage.qml")));
  registerPage(QStringLiteral("DocumentFormPage"),
               QUrl(QStringLiteral("qrc:/qt/qml/Talvorin/Stock/DocumentFormPage.qml")));
  registerPage(QStringLiteral("PosPage"), QUrl(QStringLiteral("qrc:/qt/qml/Talvorin/Pos/PosPage.qml")));
  // The sales history and the day's closing.
  registerPage(QStringLiteral("SalesPage"), QUrl(QStringLiteral("qrc:/qt/qml/Talvorin/Pos/SalesPage.qml")));
  registerPage(QStringLiteral("EndOfDayPage"), QUrl(QStringLiteral("qrc:/qt/qml/Talvorin/Pos/EndOfDayPage.qml")));
  registerPage(QStringLiteral("SaleDetailPage"), QUrl(QStringLiteral("qrc:/qt/qml/Talvorin/Pos/SaleDetailPage.qml")));
  // The customer book, invoices and quotes.
  for (const char* page : {"CustomersPage", "CustomerDetailPage", "InvoicesPage", "InvoiceDetailPage"})
    registerPage(QString::fromLatin1(page),
                 QUrl(QStringLiteral("qrc:/qt/qml/Talvorin/Pos/%1.qml").arg(QLatin1String(page))));
  registerPage(QStringLiteral("StockPage"), QUrl(QStringLiteral("qrc:/qt/qml/Talvorin/Stock/StockPage.qml")));
  registerPage(QStringLiteral("OptionGroupsPage"),
               QUrl(QStringLiteral("qrc:/qt/qml/Talvorin/Stock/OptionGroupsPage.qml")));
  registerPage(QStringLiteral("DepotsPage"), QUrl(QStringLiteral("qrc:/qt/qml/Talvorin/Stock/DepotsPage.qml")));
  registerPage(QStringLiteral("CategoriesPage"), QUrl(QStringLiteral("qrc:/qt/qml/Talvorin/Stock/CategoriesPage.qml")));
}

// The service pointers keep their null initialisers and no page is registered, so a view shown in
// this state can rely only on the error and the log path.
AppContext::AppContext(QString startupError, QString crashLogPath, QObject* parent)
    : QObject(parent), startupError_(std::move(startupError)), crashLogPath_(std::move(crashLogPath)) {}

// The check matters when another context has been set since: destroying the old one must not clear
// the new one.
AppContext::~AppContext() {
  if (gInstance == this) gInstance = nullptr;
}

void AppContext::setInstance(AppContext* context) { gInstance = context; }

AppContext* AppContext::instance() { return gInstance; }

// QML calls this to obtain the singleton. Without the ownership call the engine would treat the
// returned object as its own to delete. With no instance set it returns null.
AppContext* AppContext::create(QQmlEngine*, QJSEngine*) {
  // The runtime owns it; the engine must not delete it.
  if (gInstance) QJSEngine::setObjectOwnership(gInstance, QJSEngine::CppOwnership);
  return gInstance;
}

// An unknown name isn't an error: it gives the placeholder's URL.
QUrl AppContext::pageUrl(const QString& page) const {
  return pages().value(page, QUrl(QStringLiteral("qrc:/qt/qml/Talvorin/App/PlaceholderPage.qml")));
}

// Registering a name again replaces its URL, so building a second context leaves the table as it
// was.
void AppContext::registerPage(const QString& page, const QUrl& url) { pages().insert(page, url); }
