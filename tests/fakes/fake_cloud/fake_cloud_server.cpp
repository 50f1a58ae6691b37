/*
 * Carries requests from loopback sockets to a FakeCloud or FakeDisplay and writes the replies as
 * raw bytes, so that either direction can be broken off. On plain http the Listener passes each
 * accepted socket to watch(), and arrived() then counts bytes and asks the FakeCloud for a cut as
 * soon as the request line is in. Once Qt has parsed a whole request, handleRequest() carries out
 * a cut still pending or resets the count, then dispatches; answer() does the delivery. The two
 * stages share one Arriving per socket through arriving_. With TLS no socket is watched, so
 * request cuts do not apply.
 */
#include "tests/fakes/fake_cloud/fake_cloud_server.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtHttpServer/QHttpServerRequest>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

namespace {

// Gives the method word used in the "METHOD path" text that scripts match; a method outside the
// list becomes "OTHER".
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

// A status outside the list, such as a scripted 503, still gets a phrase, "Reply", so that the
// status line is well formed.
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

}  // namespace

// Accepts the connections itself, so that the server watches each one before the HTTP layer
// reads from it: the watcher's slot is connected first and so sees every byte before the parser
// takes it.
class FakeCloudServer::Listener final : public QTcpServer {
 public:
  Listener(FakeCloudServer& owner) : QTcpServer(&owner), owner_(owner) {}

 protected:
  void incomingConnection(qintptr descriptor) override {
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
      delete socket;
      return;
    }
    owner_.watch(socket);
    // Having overridden incomingConnection(), the listener must queue the socket itself, or the
    // HTTP layer would never be given it.
    addPendingConnection(socket);
  }

 private:
  FakeCloudServer& owner_;
};

FakeCloudServer::FakeCloudServer(FakeCloud& cloud, quint16 port, std::optional<QSslConfiguration> tls)
    : cloud_(cloud), tls_(tls.has_value()) {
  if (tls) {
    // Must come before listen(), which picks a TLS server only when a configuration is already
    // set.
    sslSetup(*tls);
    port_ = listen(QHostAddress::LocalHost, port);
    return;
  }
  auto* listener = new Listener(*this);
  if (!listener->listen(QHostAddress::LocalHost, port)) {
    delete listener;
    return;
  }
  port_ = listener->serverPort();
  // Called last because bind() expects a server that is already listening.
  bind(listener);
}

QString FakeCloudServer::base() const {
  return QStringLiteral("%1://127.0.0.1:%2").arg(tls_ ? QStringLiteral("https") : QStringLiteral("http")).arg(port_);
}

void FakeCloudServer::watch(QTcpSocket* socket) {
  // Held by both the map and the readyRead slot, so handleRequest() must reset it in place; a new
  // object in the map would leave the slot counting on the old one.
  auto arriving = std::make_shared<Arriving>();
  arriving_.insert(socket, arriving);
  QObject::connect(socket, &QObject::destroyed, this, [this, socket] { arriving_.remove(socket); });
  QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket, arriving] { arrived(socket, *arriving); });
}

void FakeCloudServer::arrived(QTcpSocket* socket, Arriving& arriving) {
  // The HTTP layer reads all that is there after this slot, so what is there now is new.
  const qsizetype fresh = socket->bytesAvailable();
  if (!arriving.lineSeen) {
    // peek() leaves the bytes for the HTTP layer. A request line arriving in pieces is joined in
    // head until its CRLF turns up.
    arriving.head += socket->peek(qMin<qsizetype>(fresh, 8192));
    const qsizetype end = arriving.head.indexOf("\r\n");
    if (end >= 0) {
      // Limits the lookup to one per request: takeRequestCut() uses the script up, so asking again
      // could spend the next one.
      arriving.lineSeen = true;
      // "METHOD target HTTP/1.1": the route is the method and the path before any query.
      const QList<QByteArray> parts = arriving.head.left(end).split(' ');
      if (parts.size() >= 2) {
        QByteArray path = parts[1];
        if (const qsizetype q = path.indexOf('?'); q >= 0) path.truncate(q);
        arriving.where = QString::fromLatin1(parts[0] + ' ' + path);
        arriving.cutAfter = cloud_.takeRequestCut(arriving.where);
      }
      arriving.head.clear();
    }
  }
  arriving.bytes += fresh;
  // Checked per arrival, not per byte: with a cut at 1200 and arrivals of 1000 and 1448 bytes, the
  // connection closes at 2448, and cuts() reports that figure.
  if (arriving.cutAfter && arriving.bytes >= *arriving.cutAfter) cutRequest(socket, arriving);
}

void FakeCloudServer::cutRequest(QTcpSocket* socket, const Arriving& arriving) {
  cuts_ << QStringLiteral("request %1 after %2 bytes").arg(arriving.where).arg(arriving.bytes);
  // Nothing more of this connection reaches the HTTP layer.
  QObject::disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
  // abort() closes at once and discards pending data, unlike disconnectFromHost() in answer(),
  // which first sends what was written.
  socket->abort();
}

bool FakeCloudServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
  QElapsedTimer timer;
  timer.start();
  if (const auto it = arriving_.find(socket); it != arriving_.end()) {
    const std::shared_ptr<Arriving> arriving = *it;
    // A request to cut that was whole before its point: closed on without an answer.
    if (arriving->cutAfter) {
      // With a cut at 5000 and a request of 800 bytes, arrived() never reaches the point, so the
      // cut falls here and is reported as 800.
      cutRequest(socket, *arriving);
      return true;
    }
    // The next request on this connection starts afresh.
    *arriving = Arriving();
  }
  FakeCloudRequest received;
  received.method = methodName(request.method());
  // Keeps the path and query percent-encoded, since the FakeCloud checks the encoding of path
  // segments.
  received.target = request.url().toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority);
  for (const auto& header : request.headers()) received.headers.append(header);
  received.body = request.body();
  const QString where = QString::fromLatin1(received.method + ' ' + received.path());
  if (display_ && FakeDisplay::isDisplayPath(received.path())) {
    // The reply may come after this method has returned and the client has gone; the QPointer is
    // then null and the reply is dropped. The time added below covers only what happens before
    // handle() returns.
    display_->handle(received, [this, where, socket = QPointer<QTcpSocket>(socket)](FakeCloudReply reply) {
      if (socket) answer(socket, where, reply);
    });
    handlingNs_ += timer.nsecsElapsed();
    ++handled_;
    return true;
  }
  const FakeCloudReply reply = cloud_.handle(received);
  answer(socket, where, reply);
  handlingNs_ += timer.nsecsElapsed();
  ++handled_;
  // Called after the timer has been read, so the callback's own work is not counted as handling
  // time.
  if (onAnswered) onAnswered(received, reply);
  // True even for a stall: on false Qt would call missingHandler(), whose 404 would end the
  // silence.
  return true;
}

void FakeCloudServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
  answer(socket, QString::fromLatin1(request.url().path().toLatin1()),
         FakeCloudReply::json(404, Json{{"error", "not_found"}}));
}

// The reply written by hand, so that any status, header and way of delivering it can be given.
void FakeCloudServer::answer(QTcpSocket* socket, const QString& where, const FakeCloudReply& reply) {
  using Delivery = FakeCloudReply::Delivery;
  if (reply.delivery == Delivery::stall) return;
  QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonOf(reply.status) + "\r\n";
  head += "content-type: " + reply.contentType + "\r\n";
  for (const auto& [name, value] : reply.headers) head += name + ": " + value + "\r\n";
  // Gives the full body size even when less is sent, so the client can tell that a dropped or cut
  // body is short.
  head += "content-length: " + QByteArray::number(reply.body.size()) + "\r\n\r\n";
  switch (reply.delivery) {
    case Delivery::whole:
    case Delivery::stall:
      socket->write(head + reply.body);
      break;
    case Delivery::drop:
      // A body of 7 bytes sends 3; an empty body goes out as a complete reply before the close.
      socket->write(head + reply.body.left(reply.body.size() / 2));
      socket->flush();
      socket->disconnectFromHost();
      break;
    case Delivery::cut: {
      const QByteArray whole = head + reply.body;
      // For a reply of 812 bytes, cutAfter 57 sends 57 and 900 sends 811; 0 or less closes without
      // even a status line.
      const qsizetype sent = qBound<qsizetype>(0, reply.cutAfter, whole.size() - 1);
      cuts_ << QStringLiteral("reply %1 after %2 of %3 bytes").arg(where).arg(sent).arg(whole.size());
      socket->write(whole.left(sent));
      socket->flush();
      socket->disconnectFromHost();
      break;
    }
    case Delivery::trickle: {
      socket->write(head);
      // A child of the socket, so the trickle ends with the connection.
      auto* timer = new QTimer(socket);
      QObject::connect(timer, &QTimer::timeout, socket,
                       [socket = QPointer<QTcpSocket>(socket), timer, body = reply.body, at = qsizetype(0)]() mutable {
                         // A body of 3 bytes is written on the first three ticks; the fourth
                         // removes the timer and leaves the connection open.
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
