// The pages of the application shell.

#include "core/router/router.h"
#include "tests/screens/demo_shop.h"
#include "tests/screens/screen_scene.h"

// Pictures the application shell twice: in light as the program opens on its own, with no steps
// run, and in dark once the demo shop has been signed up.
TV_SCREEN_SCENE({.name = QStringLiteral("start"), .dark = false, .settleMs = 700, .before = {}, .show = {}});

TV_SCREEN_SCENE({.name = QStringLiteral("home"),
                 .dark = true,
                 .settleMs = 700,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto signup = signUpDemoShop(stage);
                   co_await signup;
                 }});
