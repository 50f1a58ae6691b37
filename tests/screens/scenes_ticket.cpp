// The sale ticket page of a sale of the demo shop: right after its checkout (paid half cash and
// half card), the same sale from the history, a cancelled sale, and the receipt's full-screen
// preview.

#include <QtCore/QLocale>
#include <QtQuick/QQuickItem>

#include "core/container/service_container.h"
#include "core/router/router.h"
#include "features/auth/application/auth_controller.h"
#include "features/pos/data/sale_service.h"
#include "features/registers/application/pos_products.h"
#include "l10n/app_localizations.h"
#include "tests/screens/demo_products.h"
#include "tests/screens/demo_shop.h"
#include "tests/screens/demo_staff.h"
#include "tests/screens/screen_scene.h"
#include "tests/support/event_loop.h"

namespace {

// A sale of four lines with a comment and change handed back; answers its id.
QCoro::Task<QString> demoSale(ScreenStage& stage) {
  // The order is fixed: the products are seeded into the shop that the signup creates, and the
  // checkout needs both the user and the products.
  auto signup = signUpDemoShop(stage);
  co_await signup;
  auto seed = seedDemoProducts(stage);
  const DemoProducts p = co_await seed;
  ServiceContainer& c = stage.container();
  // The lines below are built from the till's product list, so it has to be loaded first. If it is
  // still missing when the wait ends, value_or gives an empty list and the sale has no lines.
  processEventsUntil([&] { return posProductsNow(c).has_value(); }, 5000);
  const auto l = lookupAppLocalizations(QLocale(stage.language()));
  const bool arabic = stage.language() == QLatin1String("ar");
  CheckoutInput input;
  input.depotId = p.depot;
  // Quantities are in thousandths, so 1250 is 1.25 of a unit. The ids are references into p, which
  // lives as long as this coroutine.
  const struct {
    const QString& id;
    qint64 qtyMilli;
  } picks[] = {{p.tea, 2000}, {p.cola, 3000}, {p.rice, 1250}, {p.bread, 1000}};
  qint64 total = 0;
  // The picks drive the outer loop, so the ticket keeps their order whatever the order of the
  // catalogue. A pick that is not in the list adds no line.
  for (const auto& pick : picks) {
    for (const ProductWithStock& row : posProductsNow(c).value_or(std::vector<ProductWithStock>{})) {
      if (row.product.id != pick.id) continue;
      CartLine line;
      line.key = row.product.id;
      line.productId = row.product.id;
      // The Arabic name is optional. Without one, the French name is used even on an Arabic
      // ticket.
      line.name = arabic && row.product.nameAr ? *row.product.nameAr : row.product.nameFr;
      line.qtyMilli = pick.qtyMilli;
      line.unitPrice = row.product.salePrice;
      line.imagePath = row.product.imagePath;
      input.lines.push_back(line);
      // Adding 500 before the division rounds to the nearest unit. A price of 1299 for 1250
      // thousandths gives 1623750, then 1624250, and finally 1624 instead of the truncated 1623.
      total += (row.product.salePrice * pick.qtyMilli + 500) / 1000;
    }
  }
  input.customerName = arabic ? QStringLiteral("سميرة بناني") : QStringLiteral("Samira Bennani");
  input.sellerName = QStringLiteral("Yassine");
  input.note = arabic ? QStringLiteral("التوصيل غدا") : QStringLiteral("Livraison demain matin");
  // Integer division may drop one unit, so the cash part is computed as the rest. For a total of
  // 10001, card is 5000 and cash is 5001 plus 1000, which makes 6001. The payments exceed the
  // total by exactly the 1000 handed back as change.
  const qint64 card = total / 2;
  input.payments = {PaymentInput{QStringLiteral("card"), l->payCard(), PaymentKind::card, card},
                    PaymentInput{QStringLiteral("cash"), l->payCash(), PaymentKind::cash, total - card + 1000}};
  const std::optional<AuthUser> user = c.get(authControllerProvider).currentUser();
  // Without a signed-in user there is no sale, and the answer is an empty id.
  if (!user) co_return QString();
  auto checkout = c.get(saleServiceProvider).checkout(*user, input);
  const QString id = co_await checkout;
  co_return id;
}

}  // namespace

TV_SCREEN_SCENE({.name = QStringLiteral("sale_ticket_done"),
                 .dark = true,
                 .settleMs = 900,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto sale = demoSale(stage);
                   const QString id = co_await sale;
                   // The done=1 query marks the visit that follows a checkout. The other scenes
                   // open the same route without it, as the history does.
                   stage.router().go(QStringLiteral("/sale/%1?done=1").arg(id));
                   waitForItem(stage, QStringLiteral("ticketReceipt"));
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("sale_ticket_cancelled"),
                 .dark = false,
                 .settleMs = 2000,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto sale = demoSale(stage);
                   const QString id = co_await sale;
                   ServiceContainer& c = stage.container();
                   // The cancellation is awaited before the page opens, so the page reads a sale
                   // that is already cancelled. With no user the step is skipped and the ticket
                   // shows as it was sold.
                   if (const auto user = c.get(authControllerProvider).currentUser()) {
                     auto cancel = c.get(saleServiceProvider).cancel(*user, id);
                     co_await cancel;
                   }
                   stage.router().go(QStringLiteral("/sale/%1").arg(id));
                   waitForItem(stage, QStringLiteral("ticketReceipt"));
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("sale_ticket_preview"),
                 .dark = false,
                 .settleMs = 900,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto sale = demoSale(stage);
                   const QString id = co_await sale;
                   stage.router().go(QStringLiteral("/sale/%1").arg(id));
                   // The page is kept because the preview is looked up below it. The receipt is
                   // awaited as well, so the preview opens only after the ticket is shown.
                   QQuickItem* page = waitForItem(stage, QStringLiteral("saleDetailPage"));
                   waitForItem(stage, QStringLiteral("ticketReceipt"));
                   // The preview is found by its object name among the page's QObject descendants.
                   // Either one missing leaves the plain ticket on screen.
                   if (QObject* preview =
                           page ? page->findChild<QObject*>(QStringLiteral("ticketPreviewPage")) : nullptr)
                     QMetaObject::invokeMethod(preview, "open");
                 }});
