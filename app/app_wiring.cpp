#include "app/app_wiring.h"

#include <tuple>

#include "core/async/detached.h"
#include "core/router/router.h"
#include "core/settings/preferences.h"
#include "core/settings/tax_settings_controller.h"
#include "features/auth/application/auth_router.h"
#include "features/employees/application/pin_gate_state.h"
#include "features/kds/application/kds_settings.h"
#include "features/pos/application/pos_providers.h"
#include "features/pos/data/loyalty_providers.h"
#include "shared/printing/document_info.h"
#include "shared/printing/ticket_layout.h"

namespace {

// Reads the provider's setting again when the run has built it (one that is not built reads it
// when it first is).
template <class T>
std::function<void()> reloadOf(ServiceContainer& container, const Provider<T>& provider,
                               QCoro::Task<void> (T::*read)()) {
  ServiceContainer* c = &container;
  const Provider<T>* p = &provider;
  return [c, p, read] {
    if (!c->isBuilt(*p)) return;
    const std::shared_ptr<T> value = c->read(*p);
    runDetached((value.get()->*read)());
  };
}

}  // namespace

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
                "TicketSettingsPage", "TablesPage", "TablesSetupPage"});
  // The restaurant settings and the preparation stations.
  pages("Pos", {"RestaurantSettingsPage", "StationPage"});
  // The home section's dashboard, the settings hub, the More page, the about pages, appearance
  // and documents; the taxes.
  pages("Home", {"DashboardPage", "SettingsHubPage", "MorePage", "AboutPage", "PoliciesPage", "AppearancePage",
                 "DocumentSettingsPage"});
  pages("Settings", {"TaxSettingsPage"});
  pages("Kds", {"KdsPage", "KdsSettingsPage"});
  // The shop's and the account's settings.
  pages("Home", {"SettingsPage", "ContactPage"});
  // The maker's hardware shop.
  pages("Shop", {"ShopPage"});
  // The customer display screen and its settings at the till.
  pages("Display", {"CustomerDisplayPage", "DisplaySettingsPage"});
  pages("Stock", {"StockPage", "ProductFormPage", "ProductDetailPage", "DocumentDetailPage", "DocumentFormPage",
                  "OptionGroupsPage", "DepotsPage", "CategoriesPage"});
  pages("Reports", {"ReportsPage", "ReportPage"});
  pages("Suppliers", {"SuppliersPage", "SupplierDetailPage"});
  pages("Expenses", {"ExpensesPage"});
  // The online catalogue: its settings and link, and the products it shows; the online orders
  // and one order with its hand-over to the till.
  pages("Catalogue", {"CataloguePage", "CatalogueProductsPage", "OnlineOrdersPage", "OnlineOrderPage"});
}

SharedSettingsReloads sharedSettingsReloads(ServiceContainer& container) {
  SharedSettingsReloads out;
  out.actions = {
      reloadOf(container, taxSettingsProvider, &TaxSettingsController::reload),
      reloadOf(container, ticketLayoutProvider, &TicketLayoutController::load),
      reloadOf(container, allowNegativeStockProvider, &SavedFlag::load),
      reloadOf(container, zPrintMarginProvider, &SavedFlag::load),
      reloadOf(container, loyaltyRulesProvider, &LoyaltyRulesController::load),
      reloadOf(container, cafeModeProvider, &SavedFlag::load),
      reloadOf(container, documentInfoProvider, &DocumentInfoController::load),
      reloadOf(container, kdsSettingsProvider, &KdsSettingsController::load),
  };
  return out;
}

void startCloudSync(ServiceContainer& container) {
  container.override(sharedSettingsReloadsProvider,
                     std::make_shared<SharedSettingsReloads>(sharedSettingsReloads(container)));
  container.read(cloudSyncProvider);
}
