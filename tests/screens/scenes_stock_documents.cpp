// The stock document pages: a validated entry from a supplier and a draft exit, on the demo
// catalogue.

#include "core/container/service_container.h"
#include "core/router/router.h"
#include "core/router/routes.h"
#include "features/auth/application/auth_controller.h"
#include "features/stock/data/stock_service.h"
#include "tests/screens/demo_products.h"
#include "tests/screens/demo_shop.h"
#include "tests/screens/screen_scene.h"

namespace {

QCoro::Task<QString> seedDocument(ScreenStage& stage, bool validated) {
  auto signup = signUpDemoShop(stage);
  co_await signup;
  auto seed = seedDemoProducts(stage);
  const DemoProducts demo = co_await seed;
  ServiceContainer& c = stage.container();
  const AuthUser user = *c.get(authControllerProvider).currentUser();
  StockDocInput in;
  in.depotId = demo.depot;
  if (validated) {
    in.type = StockDocType::entry;
    in.reason = StockReason::purchase;
    in.partyName = QStringLiteral("Distributeur Atlas");
    in.partyPhone = QStringLiteral("0522 40 12 12");
    in.note = QStringLiteral("Livraison du matin");
    in.lines.push_back({demo.tea, 24000, 1450});
    in.lines.push_back({demo.cola, 48000, 420});
    in.lines.push_back({demo.rice, 12500, 1200});
  } else {
    in.type = StockDocType::exit;
    in.reason = StockReason::damage;
    in.lines.push_back({demo.cola, 3000});
  }
  std::shared_ptr<StockService> stock = c.read(stockServiceProvider);
  const QString id = co_await stock->saveDraft(user, in);
  if (validated) co_await stock->validate(user, id);
  co_return id;
}

}  // namespace

TV_SCREEN_SCENE({.name = QStringLiteral("document_detail_entry"),
                 .dark = true,
                 .settleMs = 900,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto seeding = seedDocument(stage, true);
                   const QString id = co_await seeding;
                   stage.router().push(Routes::documentDetail(id));
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("document_detail_draft"),
                 .dark = false,
                 .settleMs = 900,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto seeding = seedDocument(stage, false);
                   const QString id = co_await seeding;
                   stage.router().push(Routes::documentDetail(id));
                 }});
