/*
 * Sends a print job over one TCP connection without blocking the event loop. The address text is
 * first split into host and port; the sending coroutine then passes through connecting, writing
 * and closing, each phase a loop that reads the socket's state, checks a deadline and waits on the
 * shared gate for the next signal. Errors while connecting or writing abort the socket and throw,
 * whereas a slow close is merely cut short.
 */
#include "shared/printing/network_transport.h"

#include <QtNetwork/QTcpSocket>

#include <QtCore/QDeadlineTimer>

#include "shared/printing/printer_errors.h"
#include "shared/printing/signal_gate.h"

namespace {

// A whole number with an optional sign, blanks around it allowed.
std::optional<qint64> wholeNumber(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return std::nullopt;
  bool ok = false;
  // A number too large for 64 bits also clears ok, so such a port falls back to 9100, while 70000
  // is returned as it stands and refused on sending.
  const qint64 value = t.toLongLong(&ok, 10);
  if (!ok) return std::nullopt;
  return value;
}

[[noreturn]] void failWith(QTcpSocket& socket, PrinterSocketException::Kind kind, const QString& message) {
  socket.abort();
  throw PrinterSocketException(kind, message);
}

}  // namespace

NetworkAddress parseNetworkAddress(const QString& address) {
  const QStringList pieces = address.trimmed().split(QLatin1Char(':'));
  NetworkAddress parsed;
  parsed.host = pieces.value(0);
  if (pieces.size() > 1) parsed.port = wholeNumber(pieces[1]).value_or(9100);
  return parsed;
}

// The parameters are taken by value because the coroutine outlives the call that starts it;
// references could dangle after the first wait.
QCoro::Task<void> sendOverTcp(NetworkAddress address, QByteArray bytes, NetworkTimeouts timeouts) {
  // Must come before the cast to quint16 below, which would turn 74636 into 9100.
  if (address.port < 1 || address.port > 65535) {
    throw PrinterSocketException(PrinterSocketException::Kind::invalidPort,
                                 QStringLiteral("Invalid port %1").arg(address.port));
  }
  QTcpSocket socket;
  SignalGate gate;
  gate.watch(&socket, &QAbstractSocket::stateChanged);
  gate.watch(&socket, &QAbstractSocket::bytesWritten);
  gate.watch(&socket, &QAbstractSocket::errorOccurred);

  socket.connectToHost(address.host, static_cast<quint16>(address.port));
  const QDeadlineTimer connectDeadline(timeouts.connectMs);
  while (socket.state() != QAbstractSocket::ConnectedState) {
    if (socket.state() == QAbstractSocket::UnconnectedState) {
      failWith(socket, PrinterSocketException::Kind::connect, socket.errorString());
    }
    const qint64 left = connectDeadline.remainingTime();
    if (left <= 0) failWith(socket, PrinterSocketException::Kind::timeout, QStringLiteral("Connection timed out"));
    auto change = gate.wait(static_cast<int>(left));
    co_await change;
  }

  if (socket.write(bytes) != bytes.size()) failWith(socket, PrinterSocketException::Kind::write, socket.errorString());
  // Every byte handed over, with no pause longer than writeIdleMs.
  QDeadlineTimer idle(timeouts.writeIdleMs);
  qint64 pending = socket.bytesToWrite();
  while (pending > 0) {
    if (socket.state() != QAbstractSocket::ConnectedState) {
      failWith(socket, PrinterSocketException::Kind::write, socket.errorString());
    }
    const qint64 left = idle.remainingTime();
    if (left <= 0) failWith(socket, PrinterSocketException::Kind::timeout, QStringLiteral("Write timed out"));
    auto progress = gate.wait(static_cast<int>(left));
    co_await progress;
    // A connection that drops discards what was left to write: that is a failed write.
    if (socket.state() != QAbstractSocket::ConnectedState) {
      failWith(socket, PrinterSocketException::Kind::write, socket.errorString());
    }
    const qint64 now = socket.bytesToWrite();
    // Only a shrinking backlog restarts the clock. Other signals wake the loop too, but leave the
    // deadline where it was.
    if (now < pending) idle.setRemainingTime(timeouts.writeIdleMs);
    pending = now;
  }
  socket.disconnectFromHost();
  const QDeadlineTimer closeDeadline(timeouts.writeIdleMs);
  // The backlog is empty by now, so running out of time here ends in an abort without an
  // exception.
  while (socket.state() != QAbstractSocket::UnconnectedState) {
    const qint64 left = closeDeadline.remainingTime();
    if (left <= 0) {
      socket.abort();
      break;
    }
    auto change = gate.wait(static_cast<int>(left));
    co_await change;
  }
}
