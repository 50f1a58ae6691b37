// The customer display screen against the fake service on this machine: the pairing code of a
// new screen, the cart while the cashier scans (with a customer and a discount), and the thanks.

#include "core/container/service_container.h"
#include "core/db/app_database.h"
#include "core/money/money.h"
#include "core/router/router.h"
#include "core/sync/display_api.h"
#include "tests/fakes/fake_cloud/fake_cloud.h"
#include "tests/fakes/fake_cloud/fake_cloud_server.h"
#include "tests/fakes/fake_cloud/fake_display.h"
#include "tests/fakes/fake_cloud/loopback_display_api.h"
#include "tests/screens/screen_scene.h"
#include "tests/support/event_loop.h"

namespace {

const QString kTill = QStringLiteral("tok_till");

// One fake service for the run of the program.
struct DisplayService {
  FakeCloud cloud;
  FakeDisplay display;
  FakeCloudServer server{cloud};
  std::shared_ptr<DisplayApi> api;
  DisplayService() {
    server.setDisplay(&display);
    display.addTill(kTill, QStringLiteral("t1"));
    display.setMaxScreens(1000);  // every scene pairs a screen of its own
    display.setConfig(
        QStringLiteral("t1"),
        Json{{"mode", "logo"}, {"message", "Bienvenue chez nous"}, {"shopName", "Épicerie Atlas"}, {"updatedAt", 1}});
    api = std::make_shared<LoopbackDisplayApi>(server.base());
  }
};

DisplayService& service() {
  static DisplayService s;
  return s;
}

void useFake(ServiceContainer& c) { c.override(displayApiProvider, service().api); }

// A screen paired already, its token stored on this device, the state pushed by the till.
QCoro::Task<void> pairedWith(ScreenStage& stage, Json state) {
  DisplayApi& api = *service().api;
  auto hello = api.hello(std::nullopt);
  const DisplayHello said = co_await hello;
  auto pairing = api.pair(kTill, *said.code, QStringLiteral("Vitrine"));
  co_await pairing;
  auto keep = stage.container().read(appDatabaseProvider)->writeSetting(QStringLiteral("display.token"), *said.token);
  co_await keep;
  auto pushing = api.push(kTill, std::move(state));
  co_await pushing;
  stage.router().go(QStringLiteral("/display"));
  processEventsUntil([] { return false; }, 600);
}

Json cartState(const QString& language, bool paying) {
  const MoneyFormatter m(language);
  auto line = [&](const char* key, const char* name, const char* qty, qint64 unit, qint64 total) {
    Json l = Json::object();
    l["key"] = key;
    l["name"] = name;
    l["qty"] = qty;
    l["unit"] = m.format(unit);
    l["total"] = m.format(total);
    return l;
  };
  Json lines = Json::array();
  lines.push_back(line("1", "Thé vert à la menthe 200 g", "1", 1850, 1850));
  lines.push_back(line("2", "Coca-Cola 33 cl", "2", 700, 1400));
  Json rice = line("3", "Riz basmati en vrac, qualité supérieure, sac de cinq kilogrammes", "1,25", 2400, 2700);
  rice["discount"] = m.format(300);
  rice["note"] = "<b>bien emballé</b>";
  lines.push_back(rice);
  lines.push_back(line("4", "Pain complet", "3", 150, 450));
  Json s = Json::object();
  s["mode"] = paying ? "paying" : "cart";
  s["lines"] = lines;
  s["count"] = 8;
  s["subtotal"] = m.format(6400);
  s["discount"] = m.format(400);
  s["total"] = m.format(6000);
  s["totalCentimes"] = 6000;
  s["customer"] = "Samira Idrissi";
  s["table"] = "Table 4";
  s["at"] = 1;
  return s;
}

TV_SCREEN_SCENE({.name = "display_pairing",
                 .dark = false,
                 .settleMs = 1500,
                 .before = useFake,
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   service().display.setNextCode(QStringLiteral("482913"));
                   stage.router().go(QStringLiteral("/display"));
                   co_return;
                 }});

TV_SCREEN_SCENE({.name = "display_cart",
                 .dark = false,
                 .settleMs = 1500,
                 .before = useFake,
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto shown = pairedWith(stage, cartState(stage.language(), true));
                   co_await shown;
                 }});

TV_SCREEN_SCENE({.name = "display_thanks",
                 .dark = false,
                 .settleMs = 1500,
                 .before = useFake,
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   const MoneyFormatter m(stage.language());
                   Json s = Json::object();
                   s["mode"] = "thanks";
                   s["number"] = "42";
                   s["total"] = m.format(8550);
                   s["paid"] = m.format(10000);
                   s["change"] = m.format(1450);
                   s["at"] = 2;
                   auto shown = pairedWith(stage, s);
                   co_await shown;
                 }});

TV_SCREEN_SCENE({.name = "display_idle",
                 .dark = false,
                 .settleMs = 1500,
                 .before = useFake,
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto shown = pairedWith(stage, Json{{"mode", "idle"}, {"config", 1}, {"at", 3}});
                   co_await shown;
                 }});

}  // namespace
