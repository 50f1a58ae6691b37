#pragma once

// The cloud service's client over HTTPS: each operation is one request with a JSON body (the
// file calls send and receive raw bytes), cut off by a total deadline, answered by the decoded
// reply or a CloudException. Nothing it sends (headers, bodies, tokens, proofs) is ever logged.

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtNetwork/QNetworkRequest>

#include <chrono>
#include <memory>

#include "core/diagnostics/stack_trace.h"
#include "core/sync/cloud_http.h"
#include "core/sync/sync_api.h"

// A reply that is not what the interface promises: a body that is not JSON or not an object,
// or a field of the wrong type. Not a CloudException, so that callers catching only those let
// it through. The text names the field, never the reply's content.
class CloudReplyError : public TracedError {
 public:
  using TracedError::TracedError;
};

// "https://host" or "https://host:port": no trailing slash, path, query or user part.
bool isHttpsOrigin(const QString& address);
// "http://127.0.0.1:<port>": a fake service on this machine, which only test builds may use.
bool isLoopbackOrigin(const QString& address);

// The URI-component form of a text (as a path segment or a query value): every byte of its
// UTF-8 form is percent-encoded but letters, digits and - _ . ! ~ * ' ( ).
QByteArray uriComponent(const QString& text);

// The build's cloud base address. A test build also reads the environment variable
// TALVORIN_CLOUD_BASE (an https origin or http://127.0.0.1:<port>) so that programs of the build
// can be pointed at the fake service; any other value is refused with a TracedError.
QString cloudBaseAddress();

class HttpSyncApi : public SyncApi {
 public:
  // base: an https origin (isHttpsOrigin); anything else is refused with a TracedError.
  explicit HttpSyncApi(QString base);
  ~HttpSyncApi() override;

  QCoro::Task<CloudAccount> me(QString token) override;
  QCoro::Task<CloudLogin> link(Json tenant, Json user, QString password, std::optional<QString> proof,
                               std::optional<QString> passwordHash, std::optional<QString> invite,
                               CloudDevice device) override;
  QCoro::Task<CloudLogin> login(QString identifier, QString password, CloudDevice device) override;
  QCoro::Task<bool> requestCode(QString channel, QString target, QString lang) override;
  QCoro::Task<CodeVerification> verifyCode(QString channel, QString target, QString code, CloudDevice device,
                                           std::optional<QString> newPassword) override;
  QCoro::Task<void> changePassword(QString token, QString current, QString next) override;
  QCoro::Task<void> deleteAccount(QString token, std::optional<QString> password, std::optional<QString> code) override;
  QCoro::Task<std::optional<qint64>> checkInvite(QString code) override;
  QCoro::Task<std::vector<Json>> devices(QString token) override;
  QCoro::Task<void> revoke(QString token, QString id) override;
  QCoro::Task<std::vector<Json>> notices(std::optional<QString> token, QString lang) override;
  QCoro::Task<void> noticeEvent(QString token, qint64 id, QString event) override;
  QCoro::Task<PullPage> pull(QString token, qint64 since) override;
  QCoro::Task<void> push(QString token, std::vector<Json> rows, qint64 since) override;
  QCoro::Task<std::optional<QByteArray>> getFile(QString token, QString name) override;
  QCoro::Task<void> putFile(QString token, QString name, QByteArray bytes) override;

 protected:
  // The total time a request may take, reply body included.
  struct Deadlines {
    std::chrono::milliseconds call{30000};
    std::chrono::milliseconds file{60000};
  };
  struct LoopbackAllowed {};
  // Also takes http://127.0.0.1:<port> (isLoopbackOrigin), and other deadlines: for the fake
  // service of the tests, through a subclass that exposes it.
  HttpSyncApi(QString base, Deadlines deadlines, LoopbackAllowed);

 private:
  using Verb = CloudHttp::Verb;

  // One request of the JSON interface, with the bearer token when one is given.
  QCoro::Task<Json> call(Verb verb, QByteArray path, std::optional<Json> body, std::optional<QString> token);

  Deadlines deadlines_;
  std::unique_ptr<CloudHttp> http_;
};
