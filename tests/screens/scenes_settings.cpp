// The settings of payments and printing: payment methods, the sales receipt, the A4 printer,
// the thermal printers.

#include <QtCore/QLocale>
#include <QtCore/QMetaObject>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlContext>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>

#include "app/app_runtime.h"
#include "core/container/service_container.h"
#include "core/router/router.h"
#include "features/auth/application/auth_controller.h"
#include "features/pos/application/sale_providers.h"
#include "features/pos/data/sale_service.h"
#include "l10n/app_localizations.h"
#include "shared/printing/ble_printer.h"
#include "shared/printing/printer_config.h"
#include "shared/printing/sleeper.h"
#include "shared/printing/thermal_printer.h"
#include "shared/printing/ticket_layout.h"
#include "tests/fakes/fake_bluetooth.h"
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
  // The default methods get their names from these texts, so they are looked up in the scene's
  // language and not in that of the machine.
  const auto l = lookupAppLocalizations(QLocale(stage.language()));
  auto ensure = ensurePaymentMethods(c, *l);
  co_await ensure;
  // Needs a signed-up shop, as the current user is dereferenced without a check; the tenant id
  // below comes from it.
  const AuthUser user = *c.get(authControllerProvider).currentUser();
  auto add =
      c.get(saleServiceProvider)
          .addMethod(user.tenantId,
                     stage.language() == QStringLiteral("ar") ? QStringLiteral("وفاكاش") : QStringLiteral("Wafacash"),
                     PaymentKind::other);
  co_await add;
  // Five means the defaults and the one just added. The provider's list follows the stored data
  // through the event loop, so without this wait the loop below could run over a list that does
  // not hold every method yet.
  processEventsUntil([&] { return c.get(allPaymentMethodsProvider).value().size() == 5; });
  for (const PaymentMethod& m : c.get(allPaymentMethodsProvider).value()) {
    // Compared by kind and not by name, because the name depends on the scene's language.
    if (m.kind != QStringLiteral("cheque")) continue;
    // The nullopt gives no new value, so the only change is the false that switches the method
    // off.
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
                   // Waits for a method's name and not just for the page, so the list has rows
                   // when show ends.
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
                   // The editor is opened through the page's edit function. That function is
                   // written in QML and takes a QVariant, so the string is wrapped in one and
                   // passed under that type.
                   if (QQuickItem* page = waitForItem(stage, QStringLiteral("paymentMethodsPage")))
                     QMetaObject::invokeMethod(page, "edit", Q_ARG(QVariant, QVariant(QString())));
                   // The name field belongs to the editor, so its appearance shows that the editor
                   // has opened.
                   waitForItem(stage, QStringLiteral("paymentMethodNameField"));
                 }});

namespace {

// Two office printers on the computer, the second the default one.
void officePrinters(ServiceContainer& c) {
  // Used as the before step of both office printer scenes: the fake has to be in the container
  // before show opens the page that asks for printers. The container shares ownership, so the fake
  // outlives this function.
  auto printing = std::make_shared<FakeSystemPrinting>();
  printing->printers = {FakeSystemPrinting::printer(QStringLiteral("Canon iR-ADV C3530")),
                        FakeSystemPrinting::printer(QStringLiteral("HP LaserJet Bureau"), true)};
  // The cast gives the pointer the interface type that the override is set with.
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
                   // copyWith starts from the current settings and changes only the fields named,
                   // so the rest of the configuration is kept. No printer is chosen here, unlike
                   // in the next scene.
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
                   // The stored name is spelled exactly as in officePrinters. It is the first
                   // printer, not the default one, so the list shows a choice that differs from
                   // the computer's default.
                   auto save =
                       printer.save(printer.value().copyWith({.sheetPrinter = QStringLiteral("Canon iR-ADV C3530")}));
                   co_await save;
                   stage.router().push(QStringLiteral("/settings/sheet-printer"));
                   // Opens the list of printers from the page; the wait after it looks for one of
                   // the list's rows, which are there only once the list is open.
                   if (QQuickItem* page = waitForItem(stage, QStringLiteral("sheetPrinterPage")))
                     QMetaObject::invokeMethod(page, "pickPrinter");
                   waitForItem(stage, QStringLiteral("systemPrinterRow"));
                 }});

namespace {

// Merges the changes into the receipt printer's current settings, so fields that are not named
// keep their values. The changes are taken by value: callers pass a temporary, and the copy stays
// in the coroutine frame. The label printer has a controller of its own and is not reached from
// here.
QCoro::Task<void> saveReceiptPrinter(ScreenStage& stage, PrinterConfig::Changes changes) {
  PrinterConfigController& printer = stage.container().get(printerConfigProvider);
  auto save = printer.save(printer.value().copyWith(changes));
  co_await save;
}

// The Bluetooth LE printers nearby, for the search sheet.
std::shared_ptr<FakeBleCentral>& nearbyPrinters() {
  // The before and show steps of the search scene capture nothing, so this static is how they
  // share the fake. It is empty until before fills it, and the returned reference lets before
  // replace the object inside.
  static std::shared_ptr<FakeBleCentral> central;
  return central;
}

}  // namespace

TV_SCREEN_SCENE({.name = QStringLiteral("printer_none"),
                 .dark = false,
                 .settleMs = 1200,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   // No printer settings are saved, so the page shows the choice of a shop without
                   // a printer.
                   auto signup = signUpDemoShop(stage);
                   co_await signup;
                   stage.router().push(QStringLiteral("/settings/printer"));
                   waitForItem(stage, QStringLiteral("printerKind_none"));
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("printer_network"),
                 .dark = true,
                 .settleMs = 1200,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto signup = signUpDemoShop(stage);
                   co_await signup;
                   // Set before the page is opened, so that the page finds a network printer and
                   // shows the address field awaited below. The address carries its port here; the
                   // one in printer_station goes without.
                   auto save = saveReceiptPrinter(stage, {.kind = PrinterKind::network,
                                                          .address = QStringLiteral("192.168.1.100:9100"),
                                                          .autoPrint = true});
                   co_await save;
                   stage.router().push(QStringLiteral("/settings/printer"));
                   waitForItem(stage, QStringLiteral("printerAddress"));
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("printer_label"),
                 .dark = false,
                 .settleMs = 1200,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto signup = signUpDemoShop(stage);
                   co_await signup;
                   // Label settings have their own provider of the same controller type, so
                   // saveReceiptPrinter would change the wrong printer here.
                   PrinterConfigController& printer = stage.container().get(labelPrinterConfigProvider);
                   // For a USB printer the address holds the printer's name, the same text as in
                   // the name field. The label is 50 mm wide and 25 mm high, the values that the
                   // awaited size field belongs to.
                   auto save = printer.save(printer.value().copyWith({.kind = PrinterKind::usb,
                                                                      .address = QStringLiteral("Xprinter XP-365B"),
                                                                      .name = QStringLiteral("Xprinter XP-365B"),
                                                                      .labelWidthMm = 50,
                                                                      .labelHeightMm = 25}));
                   co_await save;
                   stage.router().push(QStringLiteral("/settings/label-printer"));
                   waitForItem(stage, QStringLiteral("label_width"));
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("printer_ble_search"),
                 .dark = true,
                 .settleMs = 1200,
                 .before =
                     [](ServiceContainer& c) {
                       // A new fake for each run, so nothing found earlier carries over. It must
                       // be made before the next line, which hands the same object to the printer
                       // service; what show reports on it then reaches the search.
                       nearbyPrinters() = std::make_shared<FakeBleCentral>();
                       // The sleeper is the real one, so any delays in the service take real time
                       // while the scene runs.
                       c.override(blePrinterProvider, std::make_shared<BlePrinter>(nearbyPrinters(), realSleeper()));
                     },
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto signup = signUpDemoShop(stage);
                   co_await signup;
                   // The kind is saved as Bluetooth LE first, so that the page is in that mode
                   // when its search is started.
                   auto save = saveReceiptPrinter(stage, {.kind = PrinterKind::ble});
                   co_await save;
                   stage.router().push(QStringLiteral("/settings/printer"));
                   if (QQuickItem* page = waitForItem(stage, QStringLiteral("printerSettingsPage")))
                     QMetaObject::invokeMethod(page, "searchBle");
                   waitForItem(stage, QStringLiteral("bleSearchSheet"));
                   // The sheet can be on screen before the scan has begun. Printers are reported
                   // only once the fake says it is scanning, when there is someone to receive
                   // them.
                   processEventsUntil([] { return nearbyPrinters()->scanning; });
                   nearbyPrinters()->report(QStringLiteral("DC:0D:30:1A:2B:3C"), QStringLiteral("MTP-II"), -48);
                   nearbyPrinters()->report(QStringLiteral("66:12:7F:00:9E:01"), QStringLiteral("RPP02N"), -71);
                   // This one comes with no value where the two above have a number, so the sheet
                   // shows rows with and without it.
                   nearbyPrinters()->report(QStringLiteral("04:7F:0E:55:12:AA"), QStringLiteral("Printer_2B3C"),
                                            std::nullopt);
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("ticket_settings"),
                 .dark = true,
                 .settleMs = 1200,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto signup = signUpDemoShop(stage);
                   co_await signup;
                   TicketLayoutController& layouts = stage.container().get(ticketLayoutProvider);
                   // Arabic scenes get Arabic texts and all other languages the French ones, since
                   // the header and footer are the shop's own words and are not translated by the
                   // app.
                   const bool ar = stage.language() == QStringLiteral("ar");
                   // Only the two texts change; the rest of the layout stays as it was, so the
                   // preview shows them on the ticket's default form.
                   auto save = layouts.save(layouts.value().copyWith(
                       {.header = ar ? QStringLiteral("12 شارع الميناء، الدار البيضاء")
                                     : QStringLiteral("12 rue du Port, Casablanca"),
                        .footer = ar ? QStringLiteral("شكرا على زيارتكم") : QStringLiteral("Merci de votre visite")}));
                   co_await save;
                   stage.router().push(QStringLiteral("/settings/ticket"));
                   waitForItem(stage, QStringLiteral("ticketPreview"));
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("ticket_settings_table"),
                 .dark = false,
                 .settleMs = 1200,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto signup = signUpDemoShop(stage);
                   co_await signup;
                   TicketLayoutController& layouts = stage.container().get(ticketLayoutProvider);
                   // The ticket's language is a setting of its own: it is Arabic here whatever the
                   // language of the scene, so the preview can differ from the page around it.
                   auto save = layouts.save(layouts.value().copyWith(
                       {.showUnitPrice = true, .language = QStringLiteral("ar"), .style = TicketStyle::table}));
                   co_await save;
                   // The paper width belongs to the printer's settings and not to the ticket's
                   // layout, hence the second save. Both are done before the page is pushed, so
                   // the preview starts with the 58 mm paper.
                   auto paper = saveReceiptPrinter(stage, {.paperMm = 58});
                   co_await paper;
                   stage.router().push(QStringLiteral("/settings/ticket"));
                   waitForItem(stage, QStringLiteral("ticketPreview"));
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("label_sheet"),
                 .dark = true,
                 .settleMs = 1200,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto signup = signUpDemoShop(stage);
                   co_await signup;
                   // The sheet as the product screens open it: three products, one without a barcode.
                   QQuickItem* root = stage.runtime().root();
                   QQmlEngine* engine = root ? qmlEngine(root) : nullptr;
                   // Ends without an exception when there is no root or engine, and the scene then
                   // shows the app as the sign-up has left it.
                   if (!engine) co_return;
                   QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/qt/qml/Talvorin/Pos/LabelSheets.qml")));
                   QObject* sheets = component.create(qmlContext(root));
                   if (!sheets) co_return;
                   // create leaves ownership with the caller, so the root becomes the parent and
                   // deletes the object with itself.
                   sheets->setParent(root);
                   // Only an item can have a place in the visual tree. An object of another kind
                   // is still used below, with just its owner set.
                   if (auto* item = qobject_cast<QQuickItem*>(sheets)) item->setParentItem(root);
                   const bool ar = stage.language() == QStringLiteral("ar");
                   // Each request is a map with the keys barcode, name and price. The second
                   // barcode holds letters and a dash, not digits alone, and the third is two
                   // spaces: a text that is not empty and yet stands for no barcode, so a plain
                   // test for empty would miss it.
                   const QVariantList requests{
                       QVariantMap{{"barcode", "6111245590012"},
                                   {"name", ar ? QStringLiteral("شاي أخضر 500غ") : QStringLiteral("Thé vert 500 g")},
                                   {"price", 1500}},
                       QVariantMap{{"barcode", "SUC-1KG"},
                                   {"name", ar ? QStringLiteral("سكر 1كغ") : QStringLiteral("Sucre 1 kg")},
                                   {"price", 1250}},
                       QVariantMap{{"barcode", "  "}, {"name", QStringLiteral("Pain")}, {"price", 200}}};
                   // The arguments are wrapped as QVariant because the function is a QML one. The
                   // sheet is taken as open once the label preview appears, which is awaited next.
                   QMetaObject::invokeMethod(sheets, "showLabelsSheet", Q_ARG(QVariant, QVariant::fromValue(root)),
                                             Q_ARG(QVariant, requests));
                   waitForItem(stage, QStringLiteral("labelPreview"));
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("printer_station"),
                 .dark = false,
                 .settleMs = 1200,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto signup = signUpDemoShop(stage);
                   co_await signup;
                   // The printer settings are looked up by station id alone, so no station has to
                   // be created for them. The same id, "grill", has to stand in the route below
                   // for the page to find what is saved here.
                   auto station = stage.container().get(stationPrinterProvider).of(QStringLiteral("grill"));
                   // The stored settings are loaded first, because copyWith builds on the current
                   // value. Saving earlier would build on a value that has not been read yet.
                   auto loaded = station->firstLoad();
                   co_await loaded;
                   auto save = station->save(station->value().copyWith(
                       {.kind = PrinterKind::network, .address = QStringLiteral("192.168.1.120"), .paperMm = 58}));
                   co_await save;
                   // The route carries only the id, so the name for the page is passed beside it,
                   // in the scene's language.
                   stage.router().push(
                       QStringLiteral("/settings/restaurant/station/grill/printer"),
                       stage.language() == QStringLiteral("ar") ? QStringLiteral("الشواية") : QStringLiteral("Grill"));
                   waitForItem(stage, QStringLiteral("printerAddress"));
                 }});
