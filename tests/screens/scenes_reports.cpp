// The reports list, reports of the demo shop's sales (the week's days, the payment methods,
// the products, the profit statement, the inventory) and the export sheet with its ticket.

#include <QtCore/QMetaObject>
#include <QtQuick/QQuickItem>

#include "core/router/router.h"
#include "tests/screens/demo_sales.h"
#include "tests/screens/demo_shop.h"
#include "tests/screens/demo_staff.h"
#include "tests/screens/screen_scene.h"
#include "tests/support/event_loop.h"

namespace {

// Registers the scenes of the reports list, of single reports and of the export sheet. Except for
// the plain list, they go through showReport, which has salesShop sign up the shop and seed its
// sales, opens the report by its route and picks a period on the page's state object. The sales
// must be stored before the report is opened, and the period can only be picked once the page is
// there. The export scene goes one step further and waits for the report to be ready before it
// opens the sheet.
QCoro::Task<void> salesShop(ScreenStage& stage) {
  auto signup = signUpDemoShop(stage);
  co_await signup;
  auto seed = seedDemoSales(stage);
  co_await seed;
}

// Opens a report and, for the kinds with periods, chooses that period chip.
QCoro::Task<void> showReport(ScreenStage& stage, QString kind, int period) {
  auto shop = salesShop(stage);
  co_await shop;
  // The kind is the last part of the route, so "daily" opens /reports/daily. It is taken by value,
  // which keeps it alive in the coroutine frame across the await above even though callers pass a
  // temporary.
  stage.router().go(QStringLiteral("/reports/") + kind);
  QQuickItem* page = waitForItem(stage, QStringLiteral("reportPage"));
  // A negative period stands for a report without period chips, which is left as it opens. A page
  // that does not show ends the coroutine quietly as well, with no exception.
  if (!page || period < 0) co_return;
  // The state is reached as a plain QObject by its object name, so no type of the report feature
  // is needed here. The argument type has to agree with the method: pick must accept an int, or
  // the call fails at run time and the period stays as it was.
  if (QObject* state = page->findChild<QObject*>(QStringLiteral("reportState")))
    QMetaObject::invokeMethod(state, "pick", Q_ARG(int, period));
}

}  // namespace

// Only the sign-up is done, with no sales, because the list of reports is shown and none of them
// is opened.
TV_SCREEN_SCENE({.name = QStringLiteral("reports_list"),
                 .dark = false,
                 .settleMs = 600,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto signup = signUpDemoShop(stage);
                   co_await signup;
                   stage.router().go(QStringLiteral("/reports"));
                   // The returned item is not used; the call just holds show back until the page
                   // is there.
                   waitForItem(stage, QStringLiteral("reportsPage"));
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("report_daily_week"),
                 .dark = false,
                 .settleMs = 1400,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   // Period 2 is the week, as the scene's name says. The other reports with
                   // periods use the same index, so they cover the same seeded days.
                   auto show = showReport(stage, QStringLiteral("daily"), 2);
                   co_await show;
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("report_payments"),
                 .dark = true,
                 .settleMs = 1400,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto show = showReport(stage, QStringLiteral("payments"), 2);
                   co_await show;
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("report_products"),
                 .dark = false,
                 .settleMs = 1400,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto show = showReport(stage, QStringLiteral("products"), 2);
                   co_await show;
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("report_profit"),
                 .dark = false,
                 .settleMs = 1400,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto show = showReport(stage, QStringLiteral("profit"), 2);
                   co_await show;
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("report_inventory"),
                 .dark = false,
                 .settleMs = 1400,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   // The inventory has no period to choose, so -1 makes showReport stop after
                   // opening the page.
                   auto show = showReport(stage, QStringLiteral("inventory"), -1);
                   co_await show;
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("report_export_sheet"),
                 .dark = false,
                 .settleMs = 1200,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto show = showReport(stage, QStringLiteral("daily"), 2);
                   co_await show;
                   // showReport keeps the page to itself, so it is looked up again; without it
                   // there is nothing to open the sheet on.
                   QQuickItem* page = waitForItem(stage, QStringLiteral("reportPage"));
                   if (!page) co_return;
                   // May be null, which is why the predicate below tests state before reading its
                   // property.
                   QObject* state = page->findChild<QObject*>(QStringLiteral("reportState"));
                   // Picking the period was the last step of showReport, and the report may still
                   // be loading after it. The sheet is opened once ready turns true, or after the
                   // wait has given up.
                   processEventsUntil([&] { return state && state->property("ready").toBool(); }, 5000);
                   if (QObject* sheet = page->findChild<QObject*>(QStringLiteral("reportExportSheet")))
                     QMetaObject::invokeMethod(sheet, "open");
                 }});
