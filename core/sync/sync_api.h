#pragma once

// The client of the cloud service's account, device, notice, sync and file interface: each
// operation is one request; a reply comes back decoded, and every failure is a CloudException
// whose code says what went wrong. It keeps no state but its base address and its HTTP client:
// the caller hands in the token on every call.

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

#include "core/container/service_container.h"
#include "core/diagnostics/stack_trace.h"
#include "core/json/json.h"

// A call to the cloud service that failed. The code is "network" when the service could not be
// reached (a time-out included), else the reply's "error" text, or "http_" and the status ("file_"
// and the status for the file calls). The text form is "CloudException(code, status)" only: the
// body may echo what was sent, so it never reaches a log.
class CloudException : public TracedError {
 public:
  explicit CloudException(QString code, int status = 0, Json body = Json::object());
  const QString& code() const { return code_; }
  // The same code, by the name the sign-in screens know it.
  const QString& error() const { return code_; }
  // 0 when the service did not answer.
  int status() const { return status_; }
  // The decoded reply object; empty for transport and file failures.
  const Json& body() const { return body_; }

 private:
  QString code_;
  int status_;
  Json body_;
};

// A cloud session opened by a link, a login or a code that signs in. The token is a secret: it is
// stored by the engine and never written anywhere else.
struct CloudLogin {
  // "" when the reply has none.
  QString deviceCode;
  // {"id": …}
  std::optional<Json> tenant;
  QString token;
  // {"id", "fullName", "role", "phone", "email", "phoneVerified", "emailVerified"}
  std::optional<Json> user;
};

// The answer to a one-time code: a session when the target has an account, else a proof that
// the code was right.
struct CodeVerification {
  std::optional<CloudLogin> login;
  std::optional<QString> proof;
};

// The cloud account of the device's session.
struct CloudAccount {
  bool email = false;  // e-mail verified
  bool hasPassword = true;
  bool phone = false;  // phone verified
};

// This device as the service knows it; sent as {"id", "name", "platform"} in that order.
struct CloudDevice {
  QString id;
  QString name;
  QString platform;
};

// One page of remote changes.
struct PullPage {
  bool more = false;
  qint64 next = 0;
  std::vector<Json> rows;
};

class SyncApi {
 public:
  virtual ~SyncApi() = default;

  virtual QCoro::Task<CloudAccount> me(QString token) = 0;
  // tenant and user are the link request's objects; proof, passwordHash and invite are sent only
  // when given.
  virtual QCoro::Task<CloudLogin> link(Json tenant, Json user, QString password, std::optional<QString> proof,
                                       std::optional<QString> passwordHash, std::optional<QString> invite,
                                       CloudDevice device) = 0;
  virtual QCoro::Task<CloudLogin> login(QString identifier, QString password, CloudDevice device) = 0;
  // True when an account already uses the target.
  virtual QCoro::Task<bool> requestCode(QString channel, QString target, QString lang) = 0;
  virtual QCoro::Task<CodeVerification> verifyCode(QString channel, QString target, QString code, CloudDevice device,
                                                   std::optional<QString> newPassword) = 0;
  virtual QCoro::Task<void> changePassword(QString token, QString current, QString next) = 0;
  // {"code"} when a code is given, else {"password"}.
  virtual QCoro::Task<void> deleteAccount(QString token, std::optional<QString> password,
                                          std::optional<QString> code) = 0;
  // The invitation's discount (0 when the reply has none); nothing for an unknown code (404).
  virtual QCoro::Task<std::optional<qint64>> checkInvite(QString code) = 0;
  // The reply's "devices", unchanged.
  virtual QCoro::Task<std::vector<Json>> devices(QString token) = 0;
  virtual QCoro::Task<void> revoke(QString token, QString id) = 0;
  // The reply's "notices", unchanged; the token only when linked.
  virtual QCoro::Task<std::vector<Json>> notices(std::optional<QString> token, QString lang) = 0;
  // event is "seen" or "opened".
  virtual QCoro::Task<void> noticeEvent(QString token, qint64 id, QString event) = 0;
  virtual QCoro::Task<PullPage> pull(QString token, qint64 since) = 0;
  // {"rows", "since"}; the reply is not read.
  virtual QCoro::Task<void> push(QString token, std::vector<Json> rows, qint64 since) = 0;
  // The file's bytes; nothing when the service has no such file (404).
  virtual QCoro::Task<std::optional<QByteArray>> getFile(QString token, QString name) = 0;
  virtual QCoro::Task<void> putFile(QString token, QString name, QByteArray bytes) = 0;
};

// The one client of the run, over the build's cloud base address.
extern const Provider<SyncApi> syncApiProvider;
