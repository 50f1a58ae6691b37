#include "app/app_wiring.h"

#include <tuple>

#include "core/router/router.h"
#include "core/settings/preferences.h"
#include "features/auth/application/auth_router.h"
#include "features/employees/application/pin_gate_state.h"

std::unique_ptr<AppContext> wireAppContext(ServiceContainer& container) {
  registerBuiltPages();
  auto router = container.read(routerProvider);
  auto preferences = container.read(preferencesProvider);
  // From the start: it locks the till when the PIN settings first load.
  auto pinGate = container.read(pinGateProvider);
  Router* r = router.get();
  pinGate->setNavigator([r](const QString& location) { r->push(location); });
  AppContext::Parts parts;
  parts.router = router.get();
  parts.preferences = preferences.get();
  parts.pinGate = pinGate.get();
  parts.keepAlive = std::make_shared<std::tuple<decltype(router), decltype(preferences), decltype(pinGate)>>(
      router, preferences, pinGate);
  return std::make_unique<AppContext>(container, std::move(parts));
}

void registerBuiltPages() {
  auto pages = [](const char* module, std::initializer_list<const char*> names) {
    for (const char* page : names)
      AppContext::registerPage(
          QString::fromLatin1(page),
          QUrl(QStringLiteral("qrc:/qt/qml/Talvorin/%1/%2.qml").arg(QLatin1String(module), QLatin1String(page))));
  };
  pages("Auth", {"SplashPage", "WelcomePage", "LoginPage", "SignupPage", "ForgotPasswordPage", "LanguageStepPage"});
  pages("Employees", {"EmployeesPage"});
  pages("Registers", {"RegistersPage"});
  // The till, its sale ticket, the sales history and the day's closing; the customer book,
  // invoices and quotes; the settings of printing and payments.
  pages("Pos", {"PosPage", "SalesPage", "EndOfDayPage", "SaleDetailPage", "CustomersPage", "CustomerDetailPage",
                "InvoicesPage", "InvoiceDetailPage", "PaymentMethodsPage", "SheetPrinterPage", "PrinterSettingsPage",
                "TicketSettingsPage"});
  pages("Stock", {"StockPage", "ProductFormPage", "ProductDetailPage", "DocumentDetailPage", "DocumentFormPage",
                  "OptionGroupsPage", "DepotsPage", "CategoriesPage"});
}
