#pragma once

// What the rest of the system asks of the cloud service: the account calls of sign-in, the
// invitation check and the link of a new shop. The engine that speaks to the service comes
// later; until then the run has an engine without a cloud service (no session, every call
// that needs the service fails with "network").

#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <optional>

#include "core/container/service_container.h"
#include "core/json/json.h"
#include "core/sync/sync_api.h"

class SyncEngine {
 public:
  virtual ~SyncEngine() = default;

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

// An engine for a run without a cloud service.
class NoCloudSyncEngine final : public SyncEngine {
 public:
  QCoro::Task<CloudLogin> login(QString identifier, QString password) override;
  QCoro::Task<bool> requestCode(QString channel, QString target, QString lang) override;
  QCoro::Task<CodeVerification> verifyCode(QString channel, QString target, QString code,
                                           std::optional<QString> newPassword) override;
  QCoro::Task<std::optional<CloudAccount>> me() override;
  QCoro::Task<bool> changePassword(QString current, QString next) override;
  QCoro::Task<bool> deleteAccount(QString password, std::optional<QString> code) override;
  QCoro::Task<std::optional<qint64>> checkInvite(QString code) override;
  QCoro::Task<void> link(QString password, QString tenantId, QString userId, std::optional<QString> proof) override;
};

// The one engine of the run.
extern const Provider<SyncEngine> syncEngineProvider;
