#pragma once

// What the rest of the system asks of the cloud service: the link state and the sync passes,
// the account calls of sign-in, the invitation check, the link of a shop, the account's devices
// and the in-app notices. The run's engine (CloudSyncEngine) works over the client of
// syncApiProvider.

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

#include "core/container/service_container.h"
#include "core/json/json.h"
#include "core/sync/sync_api.h"

// The link state of a linked device, from the settings store.
struct CloudSession {
  QString token;
  qint64 lastSeq = 0;
  std::optional<QDateTime> lastSyncAt;
};

// What one pass moved.
struct SyncCounts {
  qint64 pulled = 0;
  qint64 pushed = 0;
};

class SyncEngine {
 public:
  virtual ~SyncEngine() = default;

  // Nothing while the device is not linked (no token stored).
  virtual QCoro::Task<std::optional<CloudSession>> session() = 0;
  // One pass: push the outbox, pull and apply, exchange the photo files. (0, 0) at once,
  // doing nothing, when the device is not linked or a pass is running.
  virtual QCoro::Task<SyncCounts> sync() = 0;
  // The number of entries waiting in the outbox.
  virtual QCoro::Task<qint64> pending() = 0;
  // Forgets the link (the token, the device code, the last sequence and sync time); the device
  // id, the outbox and the data stay.
  virtual QCoro::Task<void> unlink() = 0;
  // This device as the service knows it (its id made and saved on first use).
  virtual QCoro::Task<CloudDevice> device() = 0;
  // The account's devices; empty while not linked.
  virtual QCoro::Task<std::vector<Json>> devices() = 0;
  // Nothing while not linked.
  virtual QCoro::Task<void> revoke(QString id) = 0;
  // The in-app notices, with the token when linked.
  virtual QCoro::Task<std::vector<Json>> notices(QString lang) = 0;
  // Nothing while not linked; event is "seen" or "opened".
  virtual QCoro::Task<void> noticeEvent(qint64 id, QString event) = 0;

  // Signs in to the cloud account, saves the session and runs one synchronisation.
  virtual QCoro::Task<CloudLogin> login(QString identifier, QString password) = 0;
  // Sends a one-time code over "phone" or "email"; answers whether the target has an account.
  virtual QCoro::Task<bool> requestCode(QString channel, QString target, QString lang) = 0;
  // Checks a one-time code; with a session, saves it and runs one synchronisation.
  virtual QCoro::Task<CodeVerification> verifyCode(QString channel, QString target, QString code,
                                                   std::optional<QString> newPassword) = 0;
  // Nothing when the device has no cloud session.
  virtual QCoro::Task<std::optional<CloudAccount>> me() = 0;
  // False without a cloud session.
  virtual QCoro::Task<bool> changePassword(QString current, QString next) = 0;
  // Deletes the cloud account (checked by the code when one is given, else by the password)
  // and forgets the session; false without a cloud session.
  virtual QCoro::Task<bool> deleteAccount(QString password, std::optional<QString> code) = 0;
  // The discount of an invitation code (0 when the reply has none), or nothing for an unknown
  // code.
  virtual QCoro::Task<std::optional<qint64>> checkInvite(QString code) = 0;
  // Links the local tenant and user to a new cloud account, saves the session, queues every
  // local row and runs one synchronisation.
  virtual QCoro::Task<void> link(QString password, QString tenantId, QString userId, std::optional<QString> proof) = 0;
};

// The folder of the photo files that the passes exchange with the service; empty (no exchange)
// unless the composition root hands it the photo folder of the run.
extern const Provider<QString> syncPhotoFolderProvider;

// The one engine of the run, over appDatabaseProvider, syncApiProvider, syncPhotoFolderProvider
// and clockProvider.
extern const Provider<SyncEngine> syncEngineProvider;
