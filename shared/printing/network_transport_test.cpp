/*
 * Tests the address parser on a table of texts and the TCP sender against real sockets on the
 * loopback interface. A cooperative listener collects whole jobs, while a raw listening socket
 * plays the printers that never answer, never read or reset the connection. Failing sends mostly
 * go through one helper that reduces the exception to its kind. Elapsed times are bounded as well,
 * so that a wait beyond the given timeout fails the test.
 */
#include "shared/printing/network_transport.h"

#include <QtCore/QElapsedTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include <gtest/gtest.h>

#include "shared/printing/printer_errors.h"
#include "shared/printing/tcp_listener_test.h"
#include "tests/support/event_loop.h"

namespace {

TEST(NetworkAddressTest, HostAndPort) {
  struct Case {
    const char* address;
    const char* host;
    qint64 port;
  };
  // The parser does not judge the range: 70000 and -5 come back as written. An empty or
  // non-numeric port gives 9100, and blanks around the number are dropped.
  for (const Case& c : {Case{"192.168.1.50", "192.168.1.50", 9100}, Case{"  192.168.1.50:9101  ", "192.168.1.50", 9101},
                        Case{"192.168.1.50:abc", "192.168.1.50", 9100}, Case{"10.0.0.7:9100:x", "10.0.0.7", 9100},
                        Case{"printer.local:", "printer.local", 9100}, Case{"h:70000", "h", 70000},
                        Case{"h:-5", "h", -5}, Case{"h: 9102", "h", 9102}}) {
    EXPECT_EQ(parseNetworkAddress(QLatin1String(c.address)), (NetworkAddress{QLatin1String(c.host), c.port}))
        << c.address;
  }
}

// Fills the job with a repeatable pattern instead of one value, so that lost or swapped pieces
// show in the comparison. Byte 1 is 131, and byte 7 is (917 + 1) & 0xff = 150.
QByteArray job(qsizetype size) {
  QByteArray bytes(size, '\0');
  for (qsizetype i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 7) & 0xff);
  return bytes;
}

PrinterSocketException::Kind failureOf(NetworkAddress address, QByteArray bytes, NetworkTimeouts timeouts) {
  try {
    awaitTask(sendOverTcp(std::move(address), std::move(bytes), timeouts), 20000);
  } catch (const PrinterSocketException& e) {
    return e.kind();
  }
  // A send that succeeds is recorded as a failure here; the value returned after it merely
  // completes the function.
  ADD_FAILURE() << "the send did not fail";
  return PrinterSocketException::Kind::connect;
}

TEST(NetworkTransportTest, AJobArrivesWholeOnOneConnection) {
  TcpJobListener printer;
  ASSERT_TRUE(printer.listen());
  const QByteArray receipt = job(216000 + 17);
  awaitTask(sendOverTcp({QStringLiteral("127.0.0.1"), printer.port()}, receipt, {}));
  ASSERT_TRUE(processEventsUntil([&] { return printer.jobs.size() == 1; }));
  EXPECT_EQ(printer.jobs[0], receipt);
  EXPECT_EQ(printer.connections, 1);
}

TEST(NetworkTransportTest, APortOutsideTheRangeIsRefusedBeforeConnecting) {
  TcpJobListener printer;
  ASSERT_TRUE(printer.listen());
  // The last port would become the listener's own if it were cut to 16 bits, so a missing range
  // check would show up as a connection.
  for (qint64 port : {0LL, -5LL, 65536LL, 65536LL + printer.port()}) {
    EXPECT_EQ(failureOf({QStringLiteral("127.0.0.1"), port}, "x", {}), PrinterSocketException::Kind::invalidPort);
  }
  // Leaves time for a stray connection to reach the listener before the count is read.
  processEventsUntil([] { return false; }, 50);
  EXPECT_EQ(printer.connections, 0);
}

TEST(NetworkTransportTest, AClosedPortFailsWithTheSocketsError) {
  EXPECT_EQ(failureOf({QStringLiteral("127.0.0.1"), unusedPort()}, "x", {}), PrinterSocketException::Kind::connect);
}

// A listening socket of our own that never accepts: the kernel completes (or refuses) the
// handshakes and keeps whatever arrives in a small buffer.
class SilentPrinter {
 public:
  explicit SilentPrinter(int backlog) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    // Set before listen() so that accepted connections inherit the small buffer.
    const int small = 4096;
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(fd_, backlog);
    // The port was left at 0, so the kernel picked a free one at bind(); getsockname() tells
    // which.
    socklen_t length = sizeof address;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }
  ~SilentPrinter() {
    for (int fd : others_) ::close(fd);
    ::close(fd_);
  }
  quint16 port() const { return port_; }

  // Fills the queue of pending connections so that the next handshake gets no answer.
  void fillQueue(int count) {
    for (int i = 0; i < count; ++i) {
      // Non-blocking, since a connect that gets no answer would otherwise stall the test. The
      // descriptors stay open until the destructor, which keeps the queue full.
      const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      address.sin_port = htons(port_);
      ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
      others_.push_back(fd);
    }
  }

  // Takes the waiting connection and drops it at once with a reset.
  void reset() {
    const int fd = ::accept(fd_, nullptr, nullptr);
    // Lingering for zero seconds makes close() send a reset instead of an orderly end.
    linger abrupt{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abrupt, sizeof abrupt);
    ::close(fd);
  }

  // Takes the waiting connection and reads it to its end: true when the sender closed it.
  bool senderClosed() {
    const int fd = ::accept(fd_, nullptr, nullptr);
    if (fd < 0) return false;
    timeval limit{2, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    char buffer[65536];
    bool closed = false;
    for (;;) {
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      // Data still buffered is read first. After it, 0 means an orderly close and ECONNRESET an
      // abort, and both count as closed by the sender.
      if (n == 0 || (n < 0 && errno == ECONNRESET)) {
        closed = true;
        break;
      }
      if (n < 0) break;  // still open after two quiet seconds
    }
    ::close(fd);
    return closed;
  }

 private:
  int fd_ = -1;
  quint16 port_ = 0;
  std::vector<int> others_;
};

TEST(NetworkTransportTest, APrinterThatDoesNotAnswerFailsWithATimeOut) {
  SilentPrinter printer(0);
  printer.fillQueue(4);
  processEventsUntil([] { return false; }, 100);
  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(failureOf({QStringLiteral("127.0.0.1"), printer.port()}, "x", {.connectMs = 300}),
            PrinterSocketException::Kind::timeout);
  // The default connect timeout is 5000 ms, so staying below it shows that the 300 ms given here
  // were used.
  EXPECT_LT(clock.elapsed(), 5000);
}

TEST(NetworkTransportTest, APrinterThatAcceptsAndNeverReadsCannotHoldTheSender) {
  // The kernel completes the handshake for a queued connection before accept(), so the sender
  // counts as connected although nobody takes the job. That also lets senderClosed() accept it
  // afterwards.
  SilentPrinter printer(4);
  QElapsedTimer clock;
  clock.start();
  // Far more than the two ends' buffers can hold.
  EXPECT_EQ(failureOf({QStringLiteral("127.0.0.1"), printer.port()}, QByteArray(64 * 1024 * 1024, char(0x55)),
                      {.connectMs = 2000, .writeIdleMs = 300}),
            PrinterSocketException::Kind::timeout);
  EXPECT_LT(clock.elapsed(), 10000);
  // The socket was closed before the failure was passed on.
  EXPECT_TRUE(printer.senderClosed());
}

TEST(NetworkTransportTest, APrinterThatDropsTheConnectionFailsTheWrite) {
  SilentPrinter printer(4);
  std::optional<PrinterSocketException::Kind> failure;
  bool done = false;
  // The lambda captures nothing: the pointers travel as parameters, which are copied into the
  // coroutine's frame. The variables they point to must outlive the task.
  auto run = [](NetworkAddress address, std::optional<PrinterSocketException::Kind>* kind,
                bool* finished) -> QCoro::Task<void> {
    try {
      // The idle limit is far longer than the 200 ms before the reset, so that the failure comes
      // from the dropped connection and not from a timeout.
      auto sending = sendOverTcp(address, QByteArray(64 * 1024 * 1024, char(0x55)), {.writeIdleMs = 5000});
      co_await sending;
    } catch (const PrinterSocketException& e) {
      *kind = e.kind();
    }
    *finished = true;
  };
  // The task starts at once and runs to its first wait; it is kept in a variable while the event
  // loop below drives it on.
  auto sending = run({QStringLiteral("127.0.0.1"), printer.port()}, &failure, &done);
  // Connected and writing, then the printer resets the connection.
  processEventsUntil([] { return false; }, 200);
  printer.reset();
  ASSERT_TRUE(processEventsUntil([&] { return done; }, 10000));
  // An empty optional equals no kind, so a send that ended without an exception fails here too.
  EXPECT_EQ(failure, PrinterSocketException::Kind::write);
}

}  // namespace
