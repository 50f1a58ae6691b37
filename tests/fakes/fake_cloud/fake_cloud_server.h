#pragma once

// The fake cloud service on a loopback port: each HTTP request goes to a FakeCloud and its reply
// goes back as the FakeCloud says (whole, never, cut in the middle of the body, or trickled).

#include <QtCore/QString>
#include <QtHttpServer/QAbstractHttpServer>
#include <QtNetwork/QSslConfiguration>

#include <functional>
#include <optional>

#include "tests/fakes/fake_cloud/fake_cloud.h"

class FakeCloudServer : public QAbstractHttpServer {
 public:
  // Listens on 127.0.0.1, on a random port unless one is given; with a TLS configuration it
  // speaks https. port() is 0 when it could not listen.
  explicit FakeCloudServer(FakeCloud& cloud, quint16 port = 0, std::optional<QSslConfiguration> tls = std::nullopt);

  quint16 port() const { return port_; }
  // "http://127.0.0.1:<port>" ("https://…" with TLS): the client's base address.
  QString base() const;
  FakeCloud& cloud() { return cloud_; }

  // Told after each request has been answered (or left unanswered).
  std::function<void(const FakeCloudRequest&, const FakeCloudReply&)> onAnswered;

 protected:
  bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
  void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

 private:
  FakeCloud& cloud_;
  quint16 port_ = 0;
  bool tls_ = false;
};
