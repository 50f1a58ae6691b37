// The shop's and the account's settings page with its cloud card, kiosk switches and currency
// card, its dialogs, and the currency picker.

#include <QtCore/QMetaObject>
#include <QtQuick/QQuickItem>

#include "core/container/service_container.h"
#include "core/db/app_database.h"
#include "core/router/router.h"
#include "tests/screens/demo_shop.h"
#include "tests/screens/demo_staff.h"
#include "tests/screens/screen_scene.h"

namespace {

// The demo shop on its settings page, its automatic cloud link stopped.
QCoro::Task<void> shopSettings(ScreenStage& stage) {
  // Sign-up comes first and is awaited to its end, because the setting below is written for the
  // shop it creates and the page is then opened as its user.
  auto shop = signUpDemoShop(stage);
  co_await shop;
  // The stopped state is written straight to the settings table under the key "cloud.autoLink", as
  // "stop:" followed by a reason. It is stored before the route is pushed, so the page finds it
  // there when it is first built.
  auto stop = stage.container()
                  .read(appDatabaseProvider)
                  ->writeSetting(QStringLiteral("cloud.autoLink"), QStringLiteral("stop:device_revoked"));
  co_await stop;
  stage.router().push(QStringLiteral("/settings/shop"));
  // The item that marks the stopped link doubles as the sign that the page is up. The scenes that
  // build on this task can look for their own items once it returns.
  waitForItem(stage, QStringLiteral("cloudStopped"));
}

}  // namespace

TV_SCREEN_SCENE({.name = QStringLiteral("shop_settings"),
                 .dark = false,
                 .settleMs = 1400,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   // The lambda captures nothing and works through the stage alone, so no captured
                   // state has to outlive its suspensions.
                   auto page = shopSettings(stage);
                   co_await page;
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("shop_settings_delete"),
                 .dark = true,
                 .settleMs = 1200,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto page = shopSettings(stage);
                   co_await page;
                   // The signal is emitted by name through the meta-object, without a pointer
                   // event, so the entry need not be scrolled into view first. If the entry is not
                   // found, the click is skipped.
                   if (QQuickItem* entry = waitForItem(stage, QStringLiteral("shopDeleteAccount")))
                     QMetaObject::invokeMethod(entry, "clicked");
                   waitForItem(stage, QStringLiteral("deleteAccountPassword"));
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("shop_settings_password"),
                 .dark = false,
                 .settleMs = 1200,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto page = shopSettings(stage);
                   co_await page;
                   // Same way in as the delete scene: emitting "clicked" on the entry opens the
                   // dialog, and the wait below is on a field inside it.
                   if (QQuickItem* entry = waitForItem(stage, QStringLiteral("shopChangePassword")))
                     QMetaObject::invokeMethod(entry, "clicked");
                   waitForItem(stage, QStringLiteral("confirmPasswordField"));
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("currency_picker"),
                 .dark = false,
                 .settleMs = 1200,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto page = shopSettings(stage);
                   co_await page;
                   // The picker is reached through the currency row of the settings page, which is
                   // why this scene starts from shopSettings too.
                   if (QQuickItem* row = waitForItem(stage, QStringLiteral("currencyRow")))
                     QMetaObject::invokeMethod(row, "clicked");
                   waitForItem(stage, QStringLiteral("currencySearch"));
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("contact_page"),
                 .dark = false,
                 .settleMs = 1200,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   // This page does not depend on the cloud setting, so the scene signs up
                   // directly and skips shopSettings.
                   auto shop = signUpDemoShop(stage);
                   co_await shop;
                   stage.router().push(QStringLiteral("/contact"));
                   waitForItem(stage, QStringLiteral("contactSend"));
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("hardware_shop"),
                 .dark = true,
                 .settleMs = 1400,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto shop = signUpDemoShop(stage);
                   co_await shop;
                   stage.router().push(QStringLiteral("/shop"));
                   waitForItem(stage, QStringLiteral("shopAdvisor"));
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("shop_settings_end"),
                 .dark = true,
                 .settleMs = 1400,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto page = shopSettings(stage);
                   co_await page;
                   // The card is awaited before the scroll so that it already counts in the page's
                   // content. Scrolling earlier could stop at the end of a shorter page.
                   waitForItem(stage, QStringLiteral("loyaltySettingsCard"));
                   if (QQuickItem* p = waitForItem(stage, QStringLiteral("shopSettingsPage")))
                     QMetaObject::invokeMethod(p, "scrollToEnd");
                 }});
