// The kitchen display on the demo shop: five open tickets of different ages spread over the
// three default steps, one with a cancelled line and notes; and the page with the display off.

#include <QtQuick/QQuickItem>

#include "core/container/service_container.h"
#include "core/db/app_database.h"
#include "core/ids/uuid.h"
#include "core/router/router.h"
#include "core/time/clock.h"
#include "features/auth/application/auth_controller.h"
#include "features/kds/application/kds_settings.h"
#include "tests/screens/demo_shop.h"
#include "tests/screens/demo_staff.h"
#include "tests/screens/screen_scene.h"
#include "tests/support/event_loop.h"

namespace {

// Writes five kitchen tickets to the demo shop's database and opens the kitchen page on them, once
// with the display on and once with it off; a third scene opens the display's settings page
// without seeding tickets. The tickets start as a table of plain structs, which seedTickets turns
// into rows dated back from the app's clock. The sign-up has to come first, because the rows carry
// the current user's tenant and store. Settings and rows are stored before the router moves, so
// the page opens on data that is already there.
struct DemoTicket {
  const char* title;
  qint64 minutesAgo;
  qint64 step;
  std::vector<KdsItem> items;
  const char* note;
  const char* sentBy;
};

// A null note becomes an empty optional rather than an empty string. The QString is wrapped
// explicitly because a bare QString and nullopt have no common type for the conditional.
KdsItem dish(const char* name, qint64 qty, const char* note = nullptr) {
  return KdsItem{std::nullopt, QString::fromUtf8(name),
                 note ? std::optional<QString>(QString::fromUtf8(note)) : std::nullopt, qty};
}

// Call it after the sign-up, as it dereferences the current user. The tickets are written whatever
// `enabled` says, so the page with the display off has the same rows behind it.
QCoro::Task<void> seedTickets(ScreenStage& stage, bool enabled) {
  ServiceContainer& c = stage.container();
  const AuthUser user = *c.get(authControllerProvider).currentUser();
  auto saving = c.get(kdsSettingsProvider).save(KdsSettings{enabled, false, {}});
  co_await saving;
  // Ages count back from the app's own clock provider, not from the system time, so they match
  // code that reads the same provider.
  const qint64 now = c.get(clockProvider).nowMs();
  const std::vector<DemoTicket> tickets{
      {"T3", 24, 0, {dish("Tajine poulet citron", 2000), dish("Harira", 1000, "sans coriandre")}, nullptr, "Yassine"},
      {"Emporter 1", 14, 0, {dish("Msemen", 3000), dish("Thé à la menthe", 2000, "peu sucré")}, nullptr, "Salma"},
      {"T1",
       7,
       1,
       {dish("Couscous royal", 1000), dish("Salade marocaine", 1000), dish("Jus d'orange", -1000)},
       "Allergie aux fruits à coque",
       "Yassine"},
      {"T5", 3, 1, {dish("Pastilla au poulet", 1000)}, nullptr, nullptr},
      {"T2", 1, 2, {dish("Café noir", 2000), dish("Cornes de gazelle", 4000)}, nullptr, "Salma"},
  };
  const std::shared_ptr<AppDatabase> db = c.read(appDatabaseProvider);
  for (const DemoTicket& t : tickets) {
    // T3, 24 minutes old, is dated now minus 1,440,000 ms. The same instant goes into the row
    // twice.
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(now - t.minutesAgo * 60'000);
    KitchenTicketsCompanion row =
        KitchenTicketsCompanion::insert(newUuidV7(), at, at, user.tenantId, user.storeId, QString::fromUtf8(t.title));
    row.items = KdsTicket::encodeItems(t.items);
    row.step = t.step;
    // A null pointer leaves the field as the insert call made it; T5 has neither a note nor a
    // sender.
    if (t.note) row.note = std::optional<QString>(QString::fromUtf8(t.note));
    if (t.sentBy) row.sentBy = std::optional<QString>(QString::fromUtf8(t.sentBy));
    // Each ticket has its own transaction, awaited before the next one, so the rows go in in table
    // order. The lambda holds its own copy of the row and does not depend on the loop's local.
    auto write = db->transaction<void>([row](Tx& tx) { tx.insert<KitchenTicketsTable>(row); });
    co_await write;
  }
  stage.router().push(QStringLiteral("/kitchen"));
}

}  // namespace

TV_SCREEN_SCENE({.name = QStringLiteral("kitchen_display"),
                 .dark = true,
                 .settleMs = 900,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto signup = signUpDemoShop(stage);
                   co_await signup;
                   auto seed = seedTickets(stage, true);
                   co_await seed;
                   if (!waitForItem(stage, QStringLiteral("kdsPage"))) throw std::runtime_error("no kitchen display");
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("kitchen_display_off"),
                 .dark = false,
                 .settleMs = 700,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto signup = signUpDemoShop(stage);
                   co_await signup;
                   auto seed = seedTickets(stage, false);
                   co_await seed;
                   if (!waitForItem(stage, QStringLiteral("kdsPage"))) throw std::runtime_error("no kitchen display");
                 }});

// The kitchen display's settings with nothing stored yet: on, the three default steps.
TV_SCREEN_SCENE({.name = QStringLiteral("kitchen_settings"),
                 .dark = true,
                 .settleMs = 700,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto signup = signUpDemoShop(stage);
                   co_await signup;
                   auto saving = stage.container().get(kdsSettingsProvider).save(KdsSettings{true, false, {}});
                   co_await saving;
                   stage.router().push(QStringLiteral("/settings/restaurant/kds"));
                   if (!waitForItem(stage, QStringLiteral("kdsSettingsPage")))
                     throw std::runtime_error("no kitchen settings");
                 }});
