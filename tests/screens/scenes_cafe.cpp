// The café's room on the demo shop: tables in the hall and on the terrace, some taken by orders
// of different ages, two takeaway orders; and the room of a shop without tables.

#include <QtQuick/QQuickItem>

#include "core/container/service_container.h"
#include "core/db/app_database.h"
#include "core/router/router.h"
#include "core/time/clock.h"
#include "features/auth/application/auth_controller.h"
#include "features/pos/application/cafe_providers.h"
#include "features/pos/application/pos_providers.h"
#include "features/pos/data/cafe_repository.h"
#include "tests/screens/demo_shop.h"
#include "tests/screens/demo_staff.h"
#include "tests/screens/screen_scene.h"
#include "tests/support/event_loop.h"

namespace {

// Fills the café's room of a freshly signed-up demo shop and registers the scenes that show it.
// seedRoom creates the tables, waits until the provider lists them, saves one order per DemoOrder
// through the repository and then moves each order's creation time back in the database. The
// sign-up has to come first, as the seeding works for the signed-in user, and the scenes open
// their page only after it. The empty scene leaves the seeding out.
struct DemoOrder {
  const char* table;  // none: takeaway
  const char* label;
  qint64 minutesAgo;
  qint64 colas;
};

// One cart line for the given number of units. Quantities are kept in thousandths, so 3 units
// become a qtyMilli of 3000. The key says cola, while the name shown in the picture is mint tea.
CartLine cola(qint64 count) {
  CartLine line;
  line.key = QStringLiteral("cola");
  line.name = QStringLiteral("Thé à la menthe");
  line.unitPrice = 1500;
  line.qtyMilli = count * 1000;
  return line;
}

QCoro::Task<void> seedRoom(ScreenStage& stage) {
  ServiceContainer& c = stage.container();
  // Needs a signed-in user: the pointer is followed without a check, so signUpDemoShop must have
  // finished.
  const AuthUser user = *c.get(authControllerProvider).currentUser();
  const CafeRepository& cafe = c.get(cafeRepositoryProvider);
  auto hall = cafe.addTables(user, std::nullopt, 6, QStringLiteral("T"));
  co_await hall;
  auto terrace = cafe.addTables(user, QStringLiteral("Terrasse"), 3, QStringLiteral("Terrasse "));
  co_await terrace;
  // The table list follows the database with a delay, so the events are run until both batches are
  // in: 6 in the hall and 3 on the terrace make 9. Change a count above and this number has to
  // follow.
  if (!processEventsUntil([&] { return c.get(diningTablesProvider).value().size() == 9; }))
    throw std::runtime_error("no tables");
  const std::vector<DiningTable> tables = c.get(diningTablesProvider).value();
  // Finds a table's id by its name, which is expected to be the prefix given to addTables and a
  // number, as in "T4". An unknown name gives no id, which the save below would take for a
  // takeaway order.
  auto idOf = [&](const char* name) {
    for (const DiningTable& t : tables)
      if (t.name == QString::fromUtf8(name)) return std::optional<QString>(t.id);
    return std::optional<QString>();
  };
  const std::vector<DemoOrder> orders{{"T1", "T1", 72, 3},
                                      {"T4", "T4", 18, 2},
                                      {"Terrasse 2", "Terrasse 2", 5, 6},
                                      {nullptr, "À emporter 1", 31, 1},
                                      {nullptr, "À emporter 2", 2, 4}};
  const std::shared_ptr<AppDatabase> db = c.read(appDatabaseProvider);
  // Read once, so that all the orders are aged from the same moment.
  const qint64 now = c.get(clockProvider).nowMs();
  for (const DemoOrder& o : orders) {
    auto saving = cafe.save(user, CartExtras{}, QString::fromUtf8(o.label), {cola(o.colas)}, std::nullopt,
                            o.table ? idOf(o.table) : std::nullopt);
    const QString id = (co_await saving).first;
    TableOrdersCompanion age;
    // The save takes no creation time, so the age is written afterwards. For the order on T1, 72
    // minutes times 60,000 puts it 4,320,000 ms before now.
    age.createdAt = QDateTime::fromMSecsSinceEpoch(now - o.minutesAgo * 60'000);
    // The companion carries only createdAt, and the condition on the id keeps the other orders as
    // they are.
    auto write = db->transaction<void>(
        [age, id](Tx& tx) { tx.update<TableOrdersTable>(age, QStringLiteral("id = ?"), SqlParams{id}); });
    co_await write;
  }
}

}  // namespace

TV_SCREEN_SCENE({.name = QStringLiteral("cafe_tables"),
                 .dark = false,
                 .settleMs = 900,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto signup = signUpDemoShop(stage);
                   co_await signup;
                   auto seed = seedRoom(stage);
                   co_await seed;
                   stage.router().push(QStringLiteral("/tables"));
                   // A null item means that the page did not come in time; throwing stops the
                   // scene before a wrong picture is taken.
                   if (!waitForItem(stage, QStringLiteral("tablesPage"))) throw std::runtime_error("no tables page");
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("cafe_tables_empty"),
                 .dark = true,
                 .settleMs = 700,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto signup = signUpDemoShop(stage);
                   co_await signup;
                   stage.router().push(QStringLiteral("/tables"));
                   if (!waitForItem(stage, QStringLiteral("tablesPage"))) throw std::runtime_error("no tables page");
                 }});

// The phone dashboard in café mode: the café's block in place of the new-sale row.
TV_SCREEN_SCENE({.name = QStringLiteral("cafe_home"),
                 .dark = false,
                 .settleMs = 1600,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto signup = signUpDemoShop(stage);
                   co_await signup;
                   // This flips the mode rather than setting it, so it counts on the new shop
                   // starting with the café mode off.
                   auto cafeMode = stage.container().get(cafeModeProvider).toggle();
                   co_await cafeMode;
                   auto seed = seedRoom(stage);
                   co_await seed;
                   // The route is set with go, not pushed, as the home page is the shell's own and
                   // does not lie over another page.
                   stage.router().go(QStringLiteral("/home"));
                   waitForItem(stage, QStringLiteral("summaryCard"));
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("cafe_tables_setup"),
                 .dark = false,
                 .settleMs = 700,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto signup = signUpDemoShop(stage);
                   co_await signup;
                   auto seed = seedRoom(stage);
                   co_await seed;
                   // The setup page is given the same nine tables as the room.
                   stage.router().push(QStringLiteral("/tables/setup"));
                   if (!waitForItem(stage, QStringLiteral("tablesSetupPage")))
                     throw std::runtime_error("no tables setup page");
                 }});
