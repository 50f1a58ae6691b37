#pragma once

// The request plumbing that every client of the cloud service shares: the request for a path of
// the base address (no cookies, no credential kept between calls, redirects on the same origin
// only) and one exchange under a total deadline. Each client decodes the reply by its own rules.
// Nothing sent is logged.

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtNetwork/QNetworkRequest>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>

class QNetworkAccessManager;

class CloudHttp {
 public:
  enum class Verb { get, post, put };
  // An HTTP answer that came back whole: its status and its complete body.
  struct Exchange {
    int status = 0;
    QByteArray body;
  };

  // base: an origin the caller has already checked (https, or loopback in a test build).
  explicit CloudHttp(QString base);
  ~CloudHttp();
  CloudHttp(const CloudHttp&) = delete;
  CloudHttp& operator=(const CloudHttp&) = delete;

  const QString& base() const { return base_; }
  // The base address followed by path (already encoded).
  QNetworkRequest request(const QByteArray& path) const;
  // The request on the wire, cut off after deadline; CloudException "network" (status 0) for
  // anything but an HTTP answer.
  QCoro::Task<Exchange> exchange(QNetworkRequest request, Verb verb, QByteArray body,
                                 std::chrono::milliseconds deadline);

 private:
  QString base_;
  std::unique_ptr<QNetworkAccessManager> http_;
};
