// The online orders on a fake cloud service on this machine: the list of orders to handle, a new
// delivery order with its options and note, and an accepted one ready for the till.

#include <QtCore/QDateTime>

#include <memory>

#include "core/container/service_container.h"
#include "core/db/app_database.h"
#include "core/router/router.h"
#include "core/router/routes.h"
#include "features/auth/application/auth_controller.h"
#include "features/catalogue/application/online_orders.h"
#include "tests/screens/demo_online_orders.h"
#include "tests/screens/demo_shop.h"
#include "tests/screens/screen_scene.h"
#include "tests/support/event_loop.h"

namespace {

// A fresh service for each picture, so that the orders of one do not pile up in the next.
std::unique_ptr<OnlineShop>& shop() {
  static std::unique_ptr<OnlineShop> s;
  return s;
}

void useShop(ServiceContainer& c) {
  shop() = std::make_unique<OnlineShop>();
  shop()->use(c);
}

qint64 minutesAgo(int minutes) { return QDateTime::currentMSecsSinceEpoch() - qint64(minutes) * 60'000; }

Json line(const char* name, const char* nameAr, qint64 qty, qint64 price) {
  Json l = Json{{"productId", "unknown"}, {"name", name}, {"qty", qty}, {"price", price}};
  if (nameAr) l["nameAr"] = nameAr;
  return l;
}

void seedOrders() {
  OnlineShop& s = *shop();
  Json mint = line("Thé vert à la menthe 200 g", "شاي أخضر بالنعناع 200 غ", 2000, 1850);
  mint["options"] = Json::array({Json{{"name", "Bien emballé"}, {"price", 0}}});
  auto place = [&](Json order) { s.cloud.placeOrder(std::move(order)); };
  place(Json{{"name", "Karim Benali"},
             {"phone", "0661234567"},
             {"status", "done"},
             {"createdAt", minutesAgo(60 * 26)},
             {"lines", Json::array({line("Pain complet", nullptr, 3000, 150)})}});
  place(Json{{"name", "Samira Idrissi"},
             {"phone", "0612345678"},
             {"status", "accepted"},
             {"createdAt", minutesAgo(95)},
             {"handledBy", "Samira"},
             {"lines", Json::array({line("Coca-Cola 33 cl", "كوكا كولا 33 سل", 6000, 700)})}});
  place(Json{{"name", "Youssef El Amrani, livraison au troisième étage sans ascenseur"},
             {"phone", "+212 6 70 11 22 33"},
             {"createdAt", minutesAgo(12)},
             {"lines", Json::array({line("Riz basmati 5 kg", nullptr, 1000, 9500)})}});
  place(Json{{"name", "Nadia <b>Tazi</b>"},
             {"phone", "06 12 34 56 78"},
             {"delivery", true},
             {"address", "12 rue des Orangers, Maârif, Casablanca"},
             {"note", "Sonner deux fois <i>svp</i>"},
             {"createdAt", minutesAgo(3)},
             {"lines", Json::array({mint, line("Olives noires en vrac", "زيتون أسود", 2500, 400)})}});
}

// Signed up, linked, the orders placed and read.
QCoro::Task<void> ready(ScreenStage& stage) {
  auto signedUp = signUpDemoShop(stage);
  co_await signedUp;
  // Announced already: the pictures show the pages, not the new-order notice.
  const QString tenant = stage.container().get(authControllerProvider).currentUser()->tenantId;
  auto told = stage.container()
                  .read(appDatabaseProvider)
                  ->writeSetting(QStringLiteral("catalogue.last.") + tenant, QStringLiteral("99"));
  co_await told;
  auto linked = linkDemoShop(stage, *shop());
  co_await linked;
  seedOrders();
  auto orders = stage.container().read(onlineOrdersProvider);
  auto read = orders->refresh();
  co_await read;
  // The watch's own first read may be the one running.
  processEventsUntil([&] { return orders->state().open.size() == 3 && !orders->busy(); }, 10000);
}

// The shop ready, then the page of that location.
ScreenScene orderScene(const char* name, bool dark, QString location) {
  return ScreenScene{.name = QString::fromLatin1(name),
                     .dark = dark,
                     .settleMs = 900,
                     .before = useShop,
                     .show = [location](ScreenStage& stage) -> QCoro::Task<void> {
                       // Copied before the first wait: the closure is not the frame's.
                       const QString where = location;
                       auto r = ready(stage);
                       co_await r;
                       stage.router().go(where);
                     }};
}

const ScreenSceneRegistrar list{orderScene("online_orders", true, QStringLiteral("/online-orders"))};
const ScreenSceneRegistrar fresh{orderScene("online_order_new", true, Routes::onlineOrder(QStringLiteral("o4")))};
const ScreenSceneRegistrar accepted{
    orderScene("online_order_accepted", false, Routes::onlineOrder(QStringLiteral("o2")))};
// The More page with the online orders' tile and its count of new orders.
const ScreenSceneRegistrar more{orderScene("more_page_orders", false, QStringLiteral("/more"))};

}  // namespace
