#pragma once

// Printing over TCP: one connection per job, to "host" or "host:port" (port 9100 when none
// or not a number).

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

struct NetworkAddress {
  QString host;
  // As written; only 1 to 65535 is a port the send will use.
  qint64 port = 9100;
  bool operator==(const NetworkAddress&) const = default;
};

// The address trimmed and cut at every ":": the host is the first piece, the port the second
// read as a whole number (9100 when there is none or it is not a number); further pieces
// are ignored.
NetworkAddress parseNetworkAddress(const QString& address);

struct NetworkTimeouts {
  int connectMs = 5000;
  // The longest time the printer may take without accepting any of the job's bytes; a
  // printer that accepts the connection and stops reading cannot hold the till longer.
  int writeIdleMs = 10000;
};

// Connects, writes every byte, waits until they are all handed over, and closes. Fails with
// PrinterSocketException (the socket is closed first): a port outside 1..65535, no
// connection within connectMs, a failed write, or no progress within writeIdleMs.
QCoro::Task<void> sendOverTcp(NetworkAddress address, QByteArray bytes, NetworkTimeouts timeouts);
