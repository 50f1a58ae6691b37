#pragma once

// The request plumbing every client of the cloud service shares: one HTTP client on one base
// address, requests that carry exactly the interface's headers, a total deadline per exchange and
// the mapping of failures to CloudException. Nothing it sends is ever logged.

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtNetwork/QNetworkRequest>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

#include "core/json/json.h"

class QNetworkAccessManager;

class CloudHttp {
 public:
  enum class Verb { get, post, put };
  struct Exchange {
    int status = 0;
    QByteArray body;
  };

  // base: an https origin, or with loopbackAllowed also http://127.0.0.1:<port>; anything else
  // is refused with a TracedError.
  CloudHttp(QString base, bool loopbackAllowed);
  ~CloudHttp();

  const QString& base() const { return base_; }

  // A request to base + path (already encoded) that follows redirects only on the same origin
  // and keeps no cookie or credential between calls.
  QNetworkRequest request(const QByteArray& path) const;
  // The request on the wire under a total deadline: the status and the whole body of an HTTP
  // answer, CloudException("network") for anything else.
  QCoro::Task<Exchange> exchange(QNetworkRequest request, Verb verb, QByteArray body,
                                 std::chrono::milliseconds deadline);
  // One request of a JSON interface ("content-type" JSON; GET sends no body, the others the JSON
  // body or an empty object; "authorization" as given): the decoded reply object of a status
  // below 400, else CloudException with the reply's "error" or "http_" + status. A body that is
  // not a JSON object is a CloudReplyError. keepBody false: the exception carries no body.
  QCoro::Task<Json> call(Verb verb, QByteArray path, std::optional<Json> body, std::optional<QByteArray> authorization,
                         std::chrono::milliseconds deadline, bool keepBody = true);

 private:
  QString base_;
  std::unique_ptr<QNetworkAccessManager> http_;
};

// The reply body as a JSON object (empty body: an empty object); CloudReplyError otherwise.
Json decodeCloudObject(const QByteArray& body);
