#pragma once

// A network printer for the tests, on 127.0.0.1: it keeps the bytes of each connection, one
// job per connection, once the sender has closed it.

#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <vector>

class TcpJobListener : public QObject {
 public:
  // Listens on a free port, or on the port given.
  bool listen(quint16 port = 0) {
    connect(&server_, &QTcpServer::newConnection, this, &TcpJobListener::accept, Qt::UniqueConnection);
    return server_.listen(QHostAddress::LocalHost, port);
  }
  quint16 port() const { return server_.serverPort(); }
  void close() { server_.close(); }

  std::vector<QByteArray> jobs;
  int connections = 0;

 private:
  void accept() {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
      ++connections;
      auto* bytes = new QByteArray;
      connect(socket, &QTcpSocket::readyRead, socket, [socket, bytes] { bytes->append(socket->readAll()); });
      connect(socket, &QTcpSocket::disconnected, this, [this, socket, bytes] {
        bytes->append(socket->readAll());
        jobs.push_back(*bytes);
        delete bytes;
        socket->deleteLater();
      });
    }
  }

  QTcpServer server_;
};

// A port nothing listens on (taken from the system, then given back).
inline quint16 unusedPort() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  const quint16 port = probe.serverPort();
  probe.close();
  return port;
}
