#pragma once

// The sync engine over the cloud service's client: one pass pushes the outbox in batches of 200,
// pulls every page since the last pass and applies them in one transaction, then exchanges the
// photo files; the link operations bind the device to the cloud account and act on it.
//
// The link state lives in the settings store ("cloud.token", "cloud.deviceCode",
// "cloud.deviceId", "cloud.lastSeq", "cloud.lastSyncAt"), in the owner-only database file, and
// nowhere else: no token, proof or request body is ever written to a log or a notice.
// Everything runs on the interface thread; every query goes to the database worker.

#include <QtCore/QSet>
#include <QtCore/QString>

#include <memory>

#include "core/db/app_database.h"
#include "core/sync/sync_api.h"
#include "core/sync/sync_apply.h"
#include "core/sync/sync_engine.h"
#include "core/time/clock.h"

class CloudSyncEngine final : public SyncEngine {
 public:
  // photoFolder: the folder of the photo files, empty when there is none (no file exchange).
  CloudSyncEngine(std::shared_ptr<AppDatabase> db, std::shared_ptr<SyncApi> api, QString photoFolder,
                  std::shared_ptr<Clock> clock);

  QCoro::Task<std::optional<CloudSession>> session() override;
  QCoro::Task<SyncCounts> sync() override;
  QCoro::Task<qint64> pending() override;
  QCoro::Task<void> unlink() override;
  QCoro::Task<CloudDevice> device() override;
  QCoro::Task<std::vector<Json>> devices() override;
  QCoro::Task<void> revoke(QString id) override;
  QCoro::Task<std::vector<Json>> notices(QString lang) override;
  QCoro::Task<void> noticeEvent(qint64 id, QString event) override;
  QCoro::Task<CloudLogin> login(QString identifier, QString password) override;
  QCoro::Task<bool> requestCode(QString channel, QString target, QString lang) override;
  QCoro::Task<CodeVerification> verifyCode(QString channel, QString target, QString code,
                                           std::optional<QString> newPassword) override;
  QCoro::Task<std::optional<CloudAccount>> me() override;
  QCoro::Task<bool> changePassword(QString current, QString next) override;
  QCoro::Task<bool> deleteAccount(QString password, std::optional<QString> code) override;
  QCoro::Task<std::optional<qint64>> checkInvite(QString code) override;
  QCoro::Task<void> link(QString password, QString tenantId, QString userId, std::optional<QString> proof) override;

  // The path of a photo file named by a synced row or setting: only a bare name (no separator,
  // no "..", not absolute, no control character) whose path stays inside the folder, an
  // existing file resolving inside it too; empty for any other name.
  static QString photoPath(const QString& folder, const QString& name);

 private:
  QCoro::Task<qint64> push(QString token, qint64 since);
  QCoro::Task<qint64> pull(QString token, qint64 since);
  QCoro::Task<void> syncFiles(QString token);
  // Saves a session the service opened; with lastSeqZero the next pass pulls the whole account.
  QCoro::Task<void> save(CloudLogin login, bool lastSeqZero);

  std::shared_ptr<AppDatabase> db_;
  std::shared_ptr<SyncApi> api_;
  QString photoFolder_;
  std::shared_ptr<Clock> clock_;
  bool busy_ = false;
  // Worker thread only (inside the apply job).
  std::shared_ptr<SyncApply::ColumnCache> columns_ = std::make_shared<SyncApply::ColumnCache>();
  // Photo names refused this run, told once each.
  QSet<QString> refusedNames_;
};
