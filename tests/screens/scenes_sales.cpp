// The sales history with its day bands, the refund sheet of a credit sale, the end of the day
// with its closings, and a past Z report, on the demo shop's sales.

#include <QtCore/QMetaObject>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlContext>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>

#include "core/router/router.h"
#include "tests/screens/demo_sales.h"
#include "tests/screens/demo_shop.h"
#include "tests/screens/demo_staff.h"
#include "tests/screens/screen_scene.h"
#include "tests/support/event_loop.h"

namespace {

// Registers the scenes of the sales history, the refund sheet, the end of the day and a past
// closing. Each starts with salesShop, which signs up the shop, seeds its sales and returns their
// ids, and then goes to a route and waits for an item of the page. Two scenes need the ids: one
// passes the credit sale to the refund sheet, the other puts the closing in its route. The refund
// sheet has no route here, so its component is created by hand and attached to the history page.
QCoro::Task<DemoSales> salesShop(ScreenStage& stage) {
  auto signup = signUpDemoShop(stage);
  co_await signup;
  auto seed = seedDemoSales(stage);
  DemoSales sales = co_await seed;
  co_return sales;
}

}  // namespace

TV_SCREEN_SCENE({.name = QStringLiteral("sales_history"),
                 .dark = true,
                 .settleMs = 900,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto shop = salesShop(stage);
                   co_await shop;
                   stage.router().go(QStringLiteral("/sales"));
                   waitForItem(stage, QStringLiteral("salesList"));
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("sales_refund_sheet"),
                 .dark = false,
                 .settleMs = 1000,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto shop = salesShop(stage);
                   const DemoSales sales = co_await shop;
                   stage.router().go(QStringLiteral("/sales"));
                   // The sheet as the ticket page opens it, here over the sales history.
                   QQuickItem* page = waitForItem(stage, QStringLiteral("salesPage"));
                   QQmlEngine* engine = page ? qmlEngine(page) : nullptr;
                   // With no page or engine the scene ends without an exception and leaves the
                   // history as it is.
                   if (!engine) co_return;
                   // The component uses the page's own engine, and create below uses the page's
                   // context, so the sheet sees the same QML surroundings as the page.
                   QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/qt/qml/Talvorin/Pos/RefundSheets.qml")));
                   auto* sheets = qobject_cast<QQuickItem*>(component.create(qmlContext(page)));
                   if (!sheets) co_return;
                   // The two parents do different jobs: the QObject parent owns the created object
                   // and deletes it with the page, while the item parent places it in the visual
                   // tree. Without the second it would not be drawn.
                   sheets->setParent(page);
                   sheets->setParentItem(page);
                   // A function written in QML takes and returns QVariant, so the arguments are
                   // wrapped and the result is received in one. The result is not awaited, because
                   // the sheet has to stay open.
                   QVariant promise;
                   QMetaObject::invokeMethod(sheets, "showRefundSheet", Q_RETURN_ARG(QVariant, promise),
                                             Q_ARG(QVariant, QVariant::fromValue(static_cast<QObject*>(page))),
                                             Q_ARG(QVariant, sales.creditSale));
                   // Emits the button's clicked signal by name, as a press would, to bring up the
                   // rest of the sheet; if the button never shows, the step is skipped.
                   if (QQuickItem* more = waitForItem(stage, QStringLiteral("refundMore")))
                     QMetaObject::invokeMethod(more, "clicked");
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("end_of_day"),
                 .dark = true,
                 .settleMs = 900,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto shop = salesShop(stage);
                   co_await shop;
                   stage.router().go(QStringLiteral("/pos/end-of-day"));
                   waitForItem(stage, QStringLiteral("zReportPreview"));
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("z_report"),
                 .dark = false,
                 .settleMs = 900,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto shop = salesShop(stage);
                   const DemoSales sales = co_await shop;
                   // The id of the seeded closing is the last part of the route, so the page shows
                   // that stored report and not the day in progress.
                   stage.router().go(QStringLiteral("/pos/z/") + sales.closing);
                   waitForItem(stage, QStringLiteral("zReportPreview"));
                 }});
