// The settings of payments and printing: payment methods, the sales receipt, the A4 printer,
// the thermal printers.

#include <QtCore/QLocale>
#include <QtCore/QMetaObject>
#include <QtQuick/QQuickItem>

#include "core/container/service_container.h"
#include "core/router/router.h"
#include "features/auth/application/auth_controller.h"
#include "features/pos/application/sale_providers.h"
#include "features/pos/data/sale_service.h"
#include "l10n/app_localizations.h"
#include "shared/printing/printer_config.h"
#include "tests/fakes/fake_system_printing.h"
#include "tests/screens/demo_shop.h"
#include "tests/screens/demo_staff.h"
#include "tests/screens/screen_scene.h"
#include "tests/support/event_loop.h"

namespace {

// The demo shop with its default payment methods in the scene's language, one more of its
// own, and the cheque switched off.
QCoro::Task<void> shopWithMethods(ScreenStage& stage) {
  auto signup = signUpDemoShop(stage);
  co_await signup;
  ServiceContainer& c = stage.container();
  const auto l = lookupAppLocalizations(QLocale(stage.language()));
  auto ensure = ensurePaymentMethods(c, *l);
  co_await ensure;
  const AuthUser user = *c.get(authControllerProvider).currentUser();
  auto add =
      c.get(saleServiceProvider)
          .addMethod(user.tenantId,
                     stage.language() == QStringLiteral("ar") ? QStringLiteral("وفاكاش") : QStringLiteral("Wafacash"),
                     PaymentKind::other);
  co_await add;
  processEventsUntil([&] { return c.get(allPaymentMethodsProvider).value().size() == 5; });
  for (const PaymentMethod& m : c.get(allPaymentMethodsProvider).value()) {
    if (m.kind != QStringLiteral("cheque")) continue;
    auto off = c.get(saleServiceProvider).updateMethod(user.tenantId, m.id, std::nullopt, false);
    co_await off;
  }
}

}  // namespace

TV_SCREEN_SCENE({.name = QStringLiteral("payment_methods"),
                 .dark = true,
                 .settleMs = 1200,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto shop = shopWithMethods(stage);
                   co_await shop;
                   stage.router().push(QStringLiteral("/settings/payment-methods"));
                   waitForItem(stage, QStringLiteral("paymentMethodName"));
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("payment_method_editor"),
                 .dark = false,
                 .settleMs = 1200,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto shop = shopWithMethods(stage);
                   co_await shop;
                   stage.router().push(QStringLiteral("/settings/payment-methods"));
                   if (QQuickItem* page = waitForItem(stage, QStringLiteral("paymentMethodsPage")))
                     QMetaObject::invokeMethod(page, "edit", Q_ARG(QVariant, QVariant(QString())));
                   waitForItem(stage, QStringLiteral("paymentMethodNameField"));
                 }});

namespace {

// Two office printers on the computer, the second the default one.
void officePrinters(ServiceContainer& c) {
  auto printing = std::make_shared<FakeSystemPrinting>();
  printing->printers = {FakeSystemPrinting::printer(QStringLiteral("Canon iR-ADV C3530")),
                        FakeSystemPrinting::printer(QStringLiteral("HP LaserJet Bureau"), true)};
  c.override(systemPrintingProvider, std::static_pointer_cast<SystemPrinting>(printing));
}

}  // namespace

TV_SCREEN_SCENE({.name = QStringLiteral("sheet_printer"),
                 .dark = true,
                 .settleMs = 1200,
                 .before = officePrinters,
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto signup = signUpDemoShop(stage);
                   co_await signup;
                   PrinterConfigController& printer = stage.container().get(printerConfigProvider);
                   auto save = printer.save(printer.value().copyWith({.sheetA5 = true}));
                   co_await save;
                   stage.router().push(QStringLiteral("/settings/sheet-printer"));
                   waitForItem(stage, QStringLiteral("sheetPrinterCard"));
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("sheet_printer_pick"),
                 .dark = false,
                 .settleMs = 1200,
                 .before = officePrinters,
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto signup = signUpDemoShop(stage);
                   co_await signup;
                   PrinterConfigController& printer = stage.container().get(printerConfigProvider);
                   auto save =
                       printer.save(printer.value().copyWith({.sheetPrinter = QStringLiteral("Canon iR-ADV C3530")}));
                   co_await save;
                   stage.router().push(QStringLiteral("/settings/sheet-printer"));
                   if (QQuickItem* page = waitForItem(stage, QStringLiteral("sheetPrinterPage")))
                     QMetaObject::invokeMethod(page, "pickPrinter");
                   waitForItem(stage, QStringLiteral("systemPrinterRow"));
                 }});
