/*
 * Runs the demo shop against a fake cloud. The overridden catalogue and sync clients are given the
 * fake server's address, linkDemoShop waits for both sides of the link before it sets the
 * catalogue and refreshes the shop's view of it, and place posts orders to the same server.
 */
#include "tests/screens/demo_online_orders.h"

#include <QtCore/QDeadlineTimer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

#include <QCoro/QCoroNetworkReply>

#include "core/container/service_container.h"
#include "core/db/app_database.h"
#include "core/sync/sync_api.h"
#include "features/auth/application/auth_controller.h"
#include "features/catalogue/application/catalogue_controller.h"
#include "tests/fakes/fake_cloud/loopback_catalogue_api.h"
#include "tests/fakes/fake_cloud/loopback_sync_api.h"
#include "tests/screens/screen_scene.h"
#include "tests/support/event_loop.h"

// Both members exist by now. cloud is declared before server because server is built on it, and so
// it is also destroyed after it.
OnlineShop::OnlineShop() { cloud.openTesterDoor(); }

void OnlineShop::use(ServiceContainer& c) const {
  c.override(catalogueApiProvider,
             std::static_pointer_cast<CatalogueApi>(std::make_shared<LoopbackCatalogueApi>(server.base())));
  c.override(syncApiProvider, std::static_pointer_cast<SyncApi>(std::make_shared<LoopbackSyncApi>(server.base())));
}

QCoro::Task<Json> OnlineShop::place(Json order) {
  QNetworkAccessManager network;
  QNetworkRequest request(QUrl(server.base() + QStringLiteral("/fake/orders")));
  request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
  QNetworkReply* reply = network.post(request, QByteArray::fromStdString(writeJsonUtf8(order)));
  co_await qCoro(reply).waitForFinished(std::chrono::seconds(10));
  const QByteArray body = reply->readAll();
  reply->deleteLater();
  // A body that does not parse gives a default Json; the HTTP status is not looked at.
  co_return parseJson(std::string_view(body.constData(), std::size_t(body.size()))).value_or(Json());
}

QCoro::Task<void> linkDemoShop(ScreenStage& stage, OnlineShop& shop) {
  ServiceContainer& c = stage.container();
  std::shared_ptr<AppDatabase> db = c.read(appDatabaseProvider);
  const std::optional<AuthUser> user = c.get(authControllerProvider).currentUser();
  if (!user) co_return;
  const QDeadlineTimer deadline(15000);
  for (;;) {
    auto read = db->readSetting(QStringLiteral("cloud.token"));
    const std::optional<QString> token = co_await read;
    // Both sides are needed: the token stored by the shop and the account known to the fake. Past
    // the deadline the work goes on without them.
    if ((token && shop.cloud.hasAccount(user->tenantId)) || deadline.hasExpired()) break;
    // The condition is never true, so this just runs the event loop for a moment, letting pending
    // sign-up work advance before the next read.
    processEventsUntil([] { return false; }, 50);
  }
  shop.cloud.setCatalogue(user->tenantId,
                          Json{{"base", "https://talvorin.ma/c/"}, {"slug", "epicerie-du-port"}, {"enabled", true}});
  std::shared_ptr<CatalogueController> catalogue = c.read(catalogueProvider);
  auto refreshed = catalogue->refresh();
  co_await refreshed;
  processEventsUntil([&] { return catalogue->takesOrders(); }, 5000);
}
