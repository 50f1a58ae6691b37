/*
 * Drives ThermalPrinter against a scripted link, a local TCP listener and the real Qt link, and
 * checks the order of the link calls and the message of each failure. Flags on the fake decide its
 * answers, and its lists record what the printer did. awaitTask runs each coroutine to its end
 * before the checks. The other two transports are null here, so a job of kind ble or usb must not
 * be sent through these printers.
 */
#include "shared/printing/thermal_printer.h"

#include <gtest/gtest.h>

#include "shared/printing/printer_errors.h"
#include "shared/printing/tcp_listener_test.h"
#include "tests/support/event_loop.h"

namespace {

// Mimics the state send relies on: a successful connect leaves its address open, a failed one
// changes nothing, and a disconnect clears it. The permission, adapter and device queries are not
// recorded, so calls holds the link traffic alone.
class FakeLink final : public ClassicBtLink {
 public:
  std::optional<QString> open;
  bool connectAnswer = true;
  bool writeAnswer = true;
  bool permission = true;
  bool on = true;
  std::vector<QString> calls;
  std::vector<QByteArray> written;

  std::optional<QString> connectedAddress() override { return open; }
  QCoro::Task<bool> connect(QString address) override {
    calls.push_back(QStringLiteral("connect ") + address);
    if (connectAnswer) open = address;
    co_return connectAnswer;
  }
  void disconnect() override {
    calls.push_back(QStringLiteral("disconnect"));
    open.reset();
  }
  QCoro::Task<bool> write(QByteArray bytes) override {
    calls.push_back(QStringLiteral("write"));
    // A refused write still shows in calls but leaves no bytes in written.
    if (writeAnswer) written.push_back(bytes);
    co_return writeAnswer;
  }
  QCoro::Task<bool> hasPermission() override { co_return permission; }
  QCoro::Task<bool> isOn() override { co_return on; }
  QCoro::Task<std::vector<PairedDevice>> pairedDevices() override {
    co_return std::vector<PairedDevice>{{QStringLiteral("MTP-II"), QStringLiteral("66:22:B3:00:11:22")}};
  }
};

PrinterConfig printerOf(PrinterKind kind, const QString& address) {
  return PrinterConfig().copyWith({.kind = kind, .address = address});
}

// Gives the failure's message, so a test compares one string. A send that succeeds gives a text
// that matches no expected message, and an exception of another type passes through and fails the
// test.
QString printerFailure(ThermalPrinter& printer, const PrinterConfig& config) {
  try {
    awaitTask(printer.send(config, "job"));
  } catch (const PrinterException& e) {
    return e.message();
  }
  return QStringLiteral("no failure");
}

class ThermalPrinterTest : public ::testing::Test {
 protected:
  // The test keeps the fake's concrete type to script and inspect it, while the printer holds the
  // same object through its interface.
  std::shared_ptr<FakeLink> link = std::make_shared<FakeLink>();
  std::shared_ptr<ThermalPrinter> printer = std::make_shared<ThermalPrinter>(link, nullptr, nullptr);
};

TEST_F(ThermalPrinterTest, KindNoneFailsWhateverTheAddressHolds) {
  EXPECT_EQ(printerFailure(*printer, printerOf(PrinterKind::none, QStringLiteral("10.0.0.7"))),
            printer_messages::noPrinter);
  // A default configuration must end in the same failure as an explicit none.
  EXPECT_EQ(printerFailure(*printer, PrinterConfig()), printer_messages::noPrinter);
  EXPECT_TRUE(link->calls.empty());
}

TEST_F(ThermalPrinterTest, AClassicLinkIsConnectedOnceAndKeptOpen) {
  const PrinterConfig config = printerOf(PrinterKind::bluetooth, QStringLiteral("66:22:B3:00:11:22"));
  awaitTask(printer->send(config, "one"));
  awaitTask(printer->send(config, "two"));
  // The same printer in other letters is still this printer.
  awaitTask(printer->send(printerOf(PrinterKind::bluetooth, QStringLiteral("66:22:b3:00:11:22")), "three"));
  // Three jobs give one connect: the second finds the link open to the same address, and the third
  // matches it although its letters are lower case.
  EXPECT_EQ(link->calls, (std::vector<QString>{QStringLiteral("connect 66:22:B3:00:11:22"), QStringLiteral("write"),
                                               QStringLiteral("write"), QStringLiteral("write")}));
  EXPECT_EQ(link->written, (std::vector<QByteArray>{"one", "two", "three"}));
}

TEST_F(ThermalPrinterTest, ALinkOpenToAnotherPrinterIsClosedAndTheConfiguredOneConnected) {
  link->open = QStringLiteral("00:11:22:33:44:55");
  awaitTask(printer->send(printerOf(PrinterKind::bluetooth, QStringLiteral("66:22:B3:00:11:22")), "job"));
  // The order matters as much as the calls: the old link has to be closed before the new one is
  // opened.
  EXPECT_EQ(link->calls, (std::vector<QString>{QStringLiteral("disconnect"),
                                               QStringLiteral("connect 66:22:B3:00:11:22"), QStringLiteral("write")}));
  EXPECT_EQ(link->open, QStringLiteral("66:22:B3:00:11:22"));
}

TEST_F(ThermalPrinterTest, ClassicLinkFailures) {
  const PrinterConfig config = printerOf(PrinterKind::bluetooth, QStringLiteral("66:22:B3:00:11:22"));
  link->connectAnswer = false;
  EXPECT_EQ(printerFailure(*printer, config), printer_messages::bluetoothConnectFailed);
  link->connectAnswer = true;
  link->writeAnswer = false;
  // The failed connect left no address open, so this job connects again, now with success, and
  // gets as far as the write.
  EXPECT_EQ(printerFailure(*printer, config), printer_messages::bluetoothWriteFailed);
}

TEST_F(ThermalPrinterTest, PairedDevicesNeedPermissionAndBluetoothOn) {
  EXPECT_EQ(awaitTask(printer->pairedDevices()).size(), 1u);
  link->on = false;
  try {
    awaitTask(printer->pairedDevices());
    ADD_FAILURE();
  } catch (const PrinterException& e) {
    EXPECT_EQ(e.message(), printer_messages::bluetoothOff);
  }
  // The adapter is still off here, so the expected message also proves that permission is checked
  // first.
  link->permission = false;
  try {
    awaitTask(printer->pairedDevices());
    ADD_FAILURE();
  } catch (const PrinterException& e) {
    EXPECT_EQ(e.message(), printer_messages::permission);
  }
}

TEST_F(ThermalPrinterTest, ANetworkJobGoesToTheAddressAndPort) {
  TcpJobListener listener;
  ASSERT_TRUE(listener.listen());
  // The spaces around the address are deliberate: the job must still arrive at the listener's
  // port.
  awaitTask(
      printer->send(printerOf(PrinterKind::network, QStringLiteral(" 127.0.0.1:%1 ").arg(listener.port())), "receipt"));
  // The send can finish before the listener has taken in the job, so the event loop runs until it
  // shows up.
  ASSERT_TRUE(processEventsUntil([&] { return listener.jobs.size() == 1; }));
  EXPECT_EQ(listener.jobs[0], "receipt");
}

// Uses the real Qt link, so the result depends on the host: the test expects a machine without a
// usable Bluetooth adapter.
TEST(QtClassicBluetoothTest, WithoutAnAdapterBluetoothIsOffAndNothingConnects) {
  auto printer = std::make_shared<ThermalPrinter>(makeQtClassicBtLink(), nullptr, nullptr);
  try {
    awaitTask(printer->pairedDevices(), 30000);
    ADD_FAILURE() << "paired devices were listed";
  } catch (const PrinterException& e) {
    EXPECT_EQ(e.message(), printer_messages::bluetoothOff);
  }
  EXPECT_EQ(printerFailure(*printer, printerOf(PrinterKind::bluetooth, QStringLiteral("66:22:B3:00:11:22"))),
            printer_messages::bluetoothConnectFailed);
  // A malformed address must end in the same message as a printer that cannot be reached.
  EXPECT_EQ(printerFailure(*printer, printerOf(PrinterKind::bluetooth, QStringLiteral("not an address"))),
            printer_messages::bluetoothConnectFailed);
}

}  // namespace
