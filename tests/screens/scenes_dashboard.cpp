// The home page ("/home") after a few sales: the desktop dashboard at desk size, the phone
// dashboard at phone width.

#include "core/router/router.h"
#include "tests/screens/demo_sales.h"
#include "tests/screens/demo_shop.h"
#include "tests/screens/demo_staff.h"
#include "tests/screens/screen_scene.h"

namespace {

TV_SCREEN_SCENE({.name = QStringLiteral("dashboard"),
                 .dark = true,
                 .settleMs = 1600,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto signup = signUpDemoShop(stage);
                   co_await signup;
                   auto seed = seedDemoSales(stage);
                   co_await seed;
                   stage.router().go(QStringLiteral("/home"));
                   waitForItem(stage, QStringLiteral("summaryCard"));
                 }});

}  // namespace
