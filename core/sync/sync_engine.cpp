#include "core/sync/sync_engine.h"

namespace {

const QString kNetwork = QStringLiteral("network");

}  // namespace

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
