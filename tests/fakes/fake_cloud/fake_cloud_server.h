#pragma once

// The fake cloud service on a loopback port: each HTTP request goes to a FakeCloud and its reply
// goes back as the FakeCloud says (whole, never, cut in the middle of the body or after a given
// number of bytes, or trickled). On plain http it also watches each request as it arrives, so
// that a request the FakeCloud wants cut is closed on before it is whole. It times its own
// handling of every request (the FakeCloud's work and the writing of the reply), so that a
// benchmark can tell the client's time from the service's.

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtHttpServer/QAbstractHttpServer>
#include <QtNetwork/QSslConfiguration>

#include <functional>
#include <memory>
#include <optional>

#include "tests/fakes/fake_cloud/fake_cloud.h"
#include "tests/fakes/fake_cloud/fake_display.h"

class FakeCloudServer : public QAbstractHttpServer {
 public:
  // Listens on 127.0.0.1, on a random port unless one is given; with a TLS configuration it
  // speaks https. port() is 0 when it could not listen.
  explicit FakeCloudServer(FakeCloud& cloud, quint16 port = 0, std::optional<QSslConfiguration> tls = std::nullopt);

  quint16 port() const { return port_; }
  // "http://127.0.0.1:<port>" ("https://…" with TLS): the client's base address.
  QString base() const;
  FakeCloud& cloud() { return cloud_; }
  // The customer-display routes ("/v1/display/…") go to it, which may answer later.
  void setDisplay(FakeDisplay* display) { display_ = display; }

  // Told after each request has been answered (or left unanswered).
  std::function<void(const FakeCloudRequest&, const FakeCloudReply&)> onAnswered;

  // The connections cut so far, one line each ("request POST /v1/sync/push after 1200 bytes",
  // "reply GET /v1/sync/pull after 57 of 812 bytes").
  const QStringList& cuts() const { return cuts_; }
  // The requests answered and the time spent handling them, since the last reset.
  int handled() const { return handled_; }
  qint64 handlingNs() const { return handlingNs_; }
  void resetTiming() {
    handled_ = 0;
    handlingNs_ = 0;
  }

 protected:
  bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
  void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

 private:
  // What has arrived of the request a connection is sending.
  struct Arriving {
    QByteArray head;  // its first bytes, until the request line is whole
    qsizetype bytes = 0;
    bool lineSeen = false;
    std::optional<qsizetype> cutAfter;
    QString where;
  };
  class Listener;

  void watch(QTcpSocket* socket);
  void arrived(QTcpSocket* socket, Arriving& arriving);
  void cutRequest(QTcpSocket* socket, const Arriving& arriving);
  void answer(QTcpSocket* socket, const QString& where, const FakeCloudReply& reply);

  FakeCloud& cloud_;
  FakeDisplay* display_ = nullptr;
  quint16 port_ = 0;
  bool tls_ = false;
  QHash<QTcpSocket*, std::shared_ptr<Arriving>> arriving_;
  QStringList cuts_;
  int handled_ = 0;
  qint64 handlingNs_ = 0;
};
