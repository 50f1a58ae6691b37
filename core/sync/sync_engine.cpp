#include "core/sync/sync_engine.h"

namespace {

const QString kNetwork = QStringLiteral("network");

}  // namespace

QCoro::Task<std::optional<CloudSession>> NoCloudSyncEngine::session() { co_return std::nullopt; }

QCoro::Task<SyncCounts> NoCloudSyncEngine::sync() { co_return SyncCounts{}; }

QCoro::Task<qint64> NoCloudSyncEngine::pending() { co_return 0; }

QCoro::Task<void> NoCloudSyncEngine::unlink() { co_return; }

QCoro::Task<CloudDevice> NoCloudSyncEngine::device() {
  throw CloudException(kNetwork);
  co_return {};
}

QCoro::Task<std::vector<Json>> NoCloudSyncEngine::devices() { co_return std::vector<Json>{}; }

QCoro::Task<void> NoCloudSyncEngine::revoke(QString) { co_return; }

QCoro::Task<std::vector<Json>> NoCloudSyncEngine::notices(QString) {
  throw CloudException(kNetwork);
  co_return {};
}

QCoro::Task<void> NoCloudSyncEngine::noticeEvent(qint64, QString) { co_return; }

QCoro::Task<CloudLogin> NoCloudSyncEngine::login(QString, QString) {
  throw CloudException(kNetwork);
  co_return {};
}

QCoro::Task<bool> NoCloudSyncEngine::requestCode(QString, QString, QString) {
  throw CloudException(kNetwork);
  co_return false;
}

QCoro::Task<CodeVerification> NoCloudSyncEngine::verifyCode(QString, QString, QString, std::optional<QString>) {
  throw CloudException(kNetwork);
  co_return {};
}

QCoro::Task<std::optional<CloudAccount>> NoCloudSyncEngine::me() { co_return std::nullopt; }

QCoro::Task<bool> NoCloudSyncEngine::changePassword(QString, QString) { co_return false; }

QCoro::Task<bool> NoCloudSyncEngine::deleteAccount(QString, std::optional<QString>) { co_return false; }

QCoro::Task<std::optional<qint64>> NoCloudSyncEngine::checkInvite(QString) {
  throw CloudException(kNetwork);
  co_return std::nullopt;
}

QCoro::Task<void> NoCloudSyncEngine::link(QString, QString, QString, std::optional<QString>) {
  throw CloudException(kNetwork);
  co_return;
}

const Provider<SyncEngine> syncEngineProvider{
    "syncEngineProvider",
    [](ServiceContainer&) -> std::shared_ptr<SyncEngine> { return std::make_shared<NoCloudSyncEngine>(); }};
