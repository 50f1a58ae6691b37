#include "tests/fakes/fake_cloud/fake_cloud_server.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtHttpServer/QHttpServerRequest>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpSocket>

namespace {

QByteArray methodName(QHttpServerRequest::Method method) {
  switch (method) {
    case QHttpServerRequest::Method::Get:
      return "GET";
    case QHttpServerRequest::Method::Put:
      return "PUT";
    case QHttpServerRequest::Method::Delete:
      return "DELETE";
    case QHttpServerRequest::Method::Post:
      return "POST";
    case QHttpServerRequest::Method::Head:
      return "HEAD";
    case QHttpServerRequest::Method::Options:
      return "OPTIONS";
    case QHttpServerRequest::Method::Patch:
      return "PATCH";
    default:
      return "OTHER";
  }
}

QByteArray reasonOf(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 409:
      return "Conflict";
    case 500:
      return "Internal Server Error";
    default:
      return "Reply";
  }
}

// The reply written by hand, so that any status, header and way of delivering it can be given.
void answer(QTcpSocket* socket, const FakeCloudReply& reply) {
  using Delivery = FakeCloudReply::Delivery;
  if (reply.delivery == Delivery::stall) return;
  QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonOf(reply.status) + "\r\n";
  head += "content-type: " + reply.contentType + "\r\n";
  for (const auto& [name, value] : reply.headers) head += name + ": " + value + "\r\n";
  head += "content-length: " + QByteArray::number(reply.body.size()) + "\r\n\r\n";
  switch (reply.delivery) {
    case Delivery::whole:
    case Delivery::stall:
      socket->write(head + reply.body);
      break;
    case Delivery::drop:
      socket->write(head + reply.body.left(reply.body.size() / 2));
      socket->flush();
      socket->disconnectFromHost();
      break;
    case Delivery::trickle: {
      socket->write(head);
      auto* timer = new QTimer(socket);
      QObject::connect(timer, &QTimer::timeout, socket,
                       [socket = QPointer<QTcpSocket>(socket), timer, body = reply.body, at = qsizetype(0)]() mutable {
                         if (!socket || at >= body.size()) {
                           timer->deleteLater();
                           return;
                         }
                         socket->write(body.mid(at++, 1));
                       });
      timer->start(50);
      break;
    }
  }
}

}  // namespace

FakeCloudServer::FakeCloudServer(FakeCloud& cloud, quint16 port, std::optional<QSslConfiguration> tls)
    : cloud_(cloud), tls_(tls.has_value()) {
  if (tls) sslSetup(*tls);
  port_ = listen(QHostAddress::LocalHost, port);
}

QString FakeCloudServer::base() const {
  return QStringLiteral("%1://127.0.0.1:%2").arg(tls_ ? QStringLiteral("https") : QStringLiteral("http")).arg(port_);
}

bool FakeCloudServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
  FakeCloudRequest received;
  received.method = methodName(request.method());
  received.target = request.url().toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority);
  for (const auto& header : request.headers()) received.headers.append(header);
  received.body = request.body();
  const FakeCloudReply reply = cloud_.handle(received);
  answer(socket, reply);
  if (onAnswered) onAnswered(received, reply);
  return true;
}

void FakeCloudServer::missingHandler(const QHttpServerRequest&, QTcpSocket* socket) {
  answer(socket, FakeCloudReply::json(404, Json{{"error", "not_found"}}));
}
