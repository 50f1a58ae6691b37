// Invoices and quotes: both tabs of the list (and the empty one), an invoice made from a sale,
// an open quote with its buttons, the print sheet, and the two dialogs that make documents.

#include <QtCore/QMetaObject>
#include <QtQuick/QQuickItem>

#include "core/container/service_container.h"
#include "core/router/router.h"
#include "core/router/routes.h"
#include "features/pos/application/pos_providers.h"
#include "tests/screens/demo_invoices.h"
#include "tests/screens/demo_shop.h"
#include "tests/screens/demo_staff.h"
#include "tests/screens/screen_scene.h"
#include "tests/support/event_loop.h"

namespace {

// Stores the demo invoices and quotes and draws the pages and dialogs that work with them.
// invoicesShop awaits the sign-up before it seeds, and returns the ids of the documents made. The
// scenes then open the list, or build a document's route from one of these ids. The two dialog
// scenes start from the till instead: one fills the cart for a quote, the other hands a seeded
// sale to the invoice actions.
QCoro::Task<DemoInvoices> invoicesShop(ScreenStage& stage) {
  auto signup = signUpDemoShop(stage);
  co_await signup;
  auto seed = seedDemoInvoices(stage);
  DemoInvoices documents = co_await seed;
  co_return documents;
}

}  // namespace

TV_SCREEN_SCENE({.name = QStringLiteral("invoices"),
                 .dark = true,
                 .settleMs = 900,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto shop = invoicesShop(stage);
                   co_await shop;
                   stage.router().go(QStringLiteral("/invoices"));
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("invoices_quotes"),
                 .dark = false,
                 .settleMs = 900,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto shop = invoicesShop(stage);
                   co_await shop;
                   stage.router().go(QStringLiteral("/invoices"));
                   // The tab is changed by setting the index, which counts from 0, so 1 is the
                   // second tab. If the tabs do not appear, the list stays on its first.
                   if (QQuickItem* tabs = waitForItem(stage, QStringLiteral("invoiceTabs")))
                     tabs->setProperty("currentIndex", 1);
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("invoices_empty"),
                 .dark = false,
                 .settleMs = 700,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   // Signing up without seedDemoInvoices is what leaves the list empty here.
                   auto signup = signUpDemoShop(stage);
                   co_await signup;
                   stage.router().go(QStringLiteral("/invoices"));
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("invoice_detail"),
                 .dark = true,
                 .settleMs = 900,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto shop = invoicesShop(stage);
                   const DemoInvoices d = co_await shop;
                   // The list is opened first and the document pushed after it. The other way
                   // round, the last navigation would lead back to the list and the document would
                   // not be the page in front.
                   stage.router().go(QStringLiteral("/invoices"));
                   stage.router().push(Routes::invoice(d.invoice));
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("quote_detail"),
                 .dark = false,
                 .settleMs = 900,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto shop = invoicesShop(stage);
                   const DemoInvoices d = co_await shop;
                   stage.router().go(QStringLiteral("/invoices"));
                   // The id of the open quote goes through the same route as an invoice's; the
                   // document behind the id decides what the page shows.
                   stage.router().push(Routes::invoice(d.openQuote));
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("invoice_print_sheet"),
                 .dark = false,
                 .settleMs = 900,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto shop = invoicesShop(stage);
                   const DemoInvoices d = co_await shop;
                   stage.router().go(QStringLiteral("/invoices"));
                   stage.router().push(Routes::invoice(d.invoice));
                   QQuickItem* print = waitForItem(stage, QStringLiteral("invoicePrint"));
                   // The print button can exist while still hidden, so finding it is not enough.
                   // Its becoming visible is taken as the sign that the page is ready to print.
                   // With no button found the condition cannot hold, and the wait is left to its
                   // limit.
                   processEventsUntil([&] { return print && print->isVisible(); }, 5000);
                   if (QQuickItem* page = waitForItem(stage, QStringLiteral("invoiceDetailPage")))
                     QMetaObject::invokeMethod(page, "printInvoice");
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("quote_dialog"),
                 .dark = false,
                 .settleMs = 900,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto shop = invoicesShop(stage);
                   co_await shop;
                   CartLine line;
                   // A line made by hand, with no product looked up. qtyMilli counts in
                   // thousandths, so 1000 is a quantity of one, and the line comes to a single
                   // unit price of 2500.
                   line.key = QStringLiteral("free");
                   line.name = QStringLiteral("Article libre");
                   line.qtyMilli = 1000;
                   line.unitPrice = 2500;
                   // The cart and the customer's name are both set before the till is opened, so
                   // the quote dialog finds a line to quote and a name to show.
                   stage.container().get(cartProvider).load({line});
                   CartExtras extras;
                   extras.customerName = stage.language() == QLatin1String("ar") ? QStringLiteral("سميرة بناني")
                                                                                 : QStringLiteral("Samira Bennani");
                   stage.container().get(cartExtrasProvider).set(extras);
                   stage.router().go(QStringLiteral("/pos"));
                   // The page's open function takes the dialog's name. The string is wrapped in a
                   // QVariant because that is the parameter type a QML function exposes.
                   if (QQuickItem* page = waitForItem(stage, QStringLiteral("posPage")))
                     QMetaObject::invokeMethod(page, "open", Q_ARG(QVariant, QStringLiteral("quote")));
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("invoice_dialog"),
                 .dark = false,
                 .settleMs = 900,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto shop = invoicesShop(stage);
                   const DemoInvoices d = co_await shop;
                   stage.router().go(QStringLiteral("/pos"));
                   QQuickItem* page = waitForItem(stage, QStringLiteral("posPage"));
                   QQuickItem* actions = waitForItem(stage, QStringLiteral("invoiceActions"));
                   // The page is passed to QML as an object. It is stored as a plain QObject
                   // pointer, the form in which QML receives it as a reference to the item. A null
                   // page is harmless at this point, as the test below comes before the call.
                   const QVariant context = QVariant::fromValue<QObject*>(page);
                   const QVariant name = QStringLiteral("Samira Bennani");
                   const QVariant phone = QStringLiteral("0612345678");
                   const QVariant sale = d.saleWithout;
                   // The call is made if both items were found. The warning tells of a call that
                   // could not be matched, such as a changed name or number of arguments, which
                   // would not show at compile time. A missing item skips the call and the warning
                   // alike.
                   if (page && actions &&
                       !QMetaObject::invokeMethod(actions, "invoiceFromSale", Q_ARG(QVariant, context),
                                                  Q_ARG(QVariant, name), Q_ARG(QVariant, phone), Q_ARG(QVariant, sale)))
                     qWarning("invoice dialog: invoiceFromSale could not be called");
                 }});
