/*
 * Runs BlePrinter and BleScan against a scripted central that answers at once and records what it
 * was asked. Tests set the services, MTU and link state, await connect, send or start, then check
 * the cache, the counters and the logged writes. The sleeper is replaced too: it logs each pause
 * in the same event list as the writes, so their order can be compared without waiting. The last
 * test alone uses the real Qt central.
 */
#include "shared/printing/ble_printer.h"

#include <QCoro/QCoroTimer>

#include <gtest/gtest.h>

#include "shared/printing/printer_errors.h"
#include "shared/printing/thermal_printer.h"
#include "tests/support/event_loop.h"

namespace {

struct Write {
  QString service;
  QString characteristic;
  QByteArray value;
  bool withoutResponse;
};

// A scripted central: its services, the MTU it grants, and a log of what it was asked.
class FakeCentral final : public BleCentral {
 public:
  bool granted = true;
  BleAvailability state = BleAvailability::poweredOn;
  std::vector<BleService> services;
  // Nothing here makes requestMtu throw.
  std::optional<int> mtu = 247;
  // One flag for whatever device is asked about; connect sets it, and tests clear it to play a
  // lost link.
  bool connected = false;
  // The index of the write that throws, counted over all jobs of the test; -1 matches none.
  int failWriteAt = -1;
  // Each write waits for the event loop once, so that two jobs could interleave.
  bool slowWrites = false;
  int requests = 0;
  int connects = 0;
  int discoveries = 0;
  std::vector<Write> writes;
  // Writes and pauses in the order they happened.
  std::vector<QString> events;
  // Kept so that a test can play the radio and report devices itself.
  std::function<void(const BleScanResult&)> onResult;
  bool scanning = false;

  QCoro::Task<bool> permissionsGranted() override { co_return granted; }
  QCoro::Task<void> requestPermissions() override {
    // Only counted: granted stays as the test set it, so a refusal is played by leaving it false.
    ++requests;
    co_return;
  }
  QCoro::Task<BleAvailability> availability() override { co_return state; }
  QCoro::Task<bool> isConnected(QString) override { co_return connected; }
  QCoro::Task<void> connect(QString) override {
    ++connects;
    connected = true;
    co_return;
  }
  QCoro::Task<std::vector<BleService>> discoverServices(QString) override {
    ++discoveries;
    // A copy: QCoro moves from a member handed to co_return.
    std::vector<BleService> copy = services;
    co_return copy;
  }
  QCoro::Task<int> requestMtu(QString, int asked) override {
    // Checked in every test that gets as far as choosing a characteristic.
    EXPECT_EQ(asked, 247);
    if (!mtu) throw std::runtime_error("no MTU");
    co_return *mtu;
  }
  QCoro::Task<void> write(QString, QString service, QString characteristic, QByteArray value,
                          bool withoutResponse) override {
    if (slowWrites) {
      auto later = QCoro::sleepFor(std::chrono::milliseconds(1));
      co_await later;
    }
    // Tested before the write is recorded, so a failing write leaves the log unchanged and the
    // next one would fail again until failWriteAt is reset.
    if (static_cast<int>(writes.size()) == failWriteAt) throw std::runtime_error("write failed");
    writes.push_back({service, characteristic, value, withoutResponse});
    events.push_back(QStringLiteral("write %1").arg(value.size()));
  }
  void startScan(std::function<void(const BleScanResult&)> callback) override {
    onResult = std::move(callback);
    scanning = true;
  }
  void stopScan() override {
    scanning = false;
    onResult = nullptr;
  }
};

// Writable with response unless told otherwise, which means no pauses by default.
BleCharacteristic writable(const char* uuid, bool withResponse = true, bool withoutResponse = false) {
  return {QLatin1String(uuid), withResponse, withoutResponse};
}

BleService service(const char* uuid, std::vector<BleCharacteristic> characteristics) {
  return {QLatin1String(uuid), std::move(characteristics)};
}

class BlePrinterTest : public ::testing::Test {
 protected:
  std::shared_ptr<FakeCentral> central = std::make_shared<FakeCentral>();
  std::vector<int> pauses;
  // Finishes at once, so no test spends time on pauses.
  std::shared_ptr<BlePrinter> printer = std::make_shared<BlePrinter>(central, [this](int ms) -> QCoro::Task<void> {
    pauses.push_back(ms);
    central->events.push_back(QStringLiteral("pause %1").arg(ms));
    co_return;
  });

  // Turns the outcome into text: the bare message of a BleError, the what() of another exception,
  // or a fixed text when nothing was thrown.
  QString bleFailure(QCoro::Task<void> task) {
    try {
      awaitTask(std::move(task));
    } catch (const BleError& e) {
      return e.message();
    } catch (const std::exception& e) {
      return QString::fromUtf8(e.what());
    }
    return QStringLiteral("no failure");
  }
};

TEST_F(BlePrinterTest, ShortUuidsOfAKnownServiceAreWidened) {
  central->services = {service("1800", {writable("2a00")}), service("FFE0", {writable("FFE1")})};
  awaitTask(printer->connect(QStringLiteral("dev")));
  // The match is made on the widened form, but the cache keeps the short upper-case text the
  // central gave.
  EXPECT_EQ(printer->cache().serviceId, QStringLiteral("FFE0"));
  EXPECT_EQ(printer->cache().characteristicId, QStringLiteral("FFE1"));
  EXPECT_EQ(printer->cache().deviceId, QStringLiteral("dev"));
}

TEST_F(BlePrinterTest, OfTwoKnownServicesTheOneListedLastIsUsed) {
  central->services = {
      service("000018f0-0000-1000-8000-00805f9b34fb", {writable("00002af1-0000-1000-8000-00805f9b34fb")}),
      service("0000ffe0-0000-1000-8000-00805F9B34FB", {writable("0000FFE1-0000-1000-8000-00805f9b34fb")})};
  awaitTask(printer->connect(QStringLiteral("dev")));
  // Normalized before comparing, because the cache holds the mixed case listed above.
  EXPECT_EQ(normalBleUuid(*printer->cache().serviceId), QStringLiteral("0000ffe0-0000-1000-8000-00805f9b34fb"));
}

TEST_F(BlePrinterTest, ElseTheFirstWritableCharacteristicOfTheFirstServiceThatIsNotStandard) {
  // The first two services are skipped as standard although they have writable characteristics. In
  // abcd, 0001 cannot be written, so 0002 is taken, and the search ends before 0003 and dcba.
  central->services = {
      service("1800", {writable("2a00")}), service("180a", {writable("2a29")}),
      service("abcd", {BleCharacteristic{QStringLiteral("0001"), false, false}, writable("0002"), writable("0003")}),
      service("dcba", {writable("0004")})};
  awaitTask(printer->connect(QStringLiteral("dev")));
  EXPECT_EQ(printer->cache().serviceId, QStringLiteral("abcd"));
  EXPECT_EQ(printer->cache().characteristicId, QStringLiteral("0002"));
}

TEST_F(BlePrinterTest, ADeviceWithOnlyStandardServicesIsNotAPrinter) {
  // All three can be written to, so it is the kind of service alone that rules them out. The
  // upper-case 180A checks that the comparison ignores case.
  central->services = {service("1800", {writable("2a00")}), service("1801", {writable("2a05")}),
                       service("180A", {writable("2a29")})};
  EXPECT_EQ(bleFailure(printer->connect(QStringLiteral("dev"))), ble_messages::notAPrinter);
  EXPECT_FALSE(printer->cache().deviceId.has_value());
}

TEST_F(BlePrinterTest, ReadinessAsksPermissionAndNeedsBluetoothOn) {
  central->granted = false;
  central->state = BleAvailability::unauthorized;
  EXPECT_EQ(bleFailure(printer->ready()), ble_messages::permission);
  // The refused permission was asked for once, and the failure itself came from the availability
  // state.
  EXPECT_EQ(central->requests, 1);
  central->state = BleAvailability::other;
  EXPECT_EQ(bleFailure(printer->ready()), ble_messages::bluetoothOff);
}

TEST_F(BlePrinterTest, TheChunkFollowsTheMtu) {
  central->services = {service("ffe0", {writable("ffe1")})};
  struct Case {
    std::optional<int> mtu;
    int chunk;
  };
  // 23 and 185 lose three bytes, 247 and 244 both end at the ceiling of 240, while 10 would give 7
  // and is raised to 20. The last case has no MTU at all and falls back to 20.
  for (const Case& c : {Case{23, 20}, Case{185, 182}, Case{247, 240}, Case{244, 240}, Case{10, 20}, Case{{}, 20}}) {
    central->mtu = c.mtu;
    // Without this the second round would find the choice still valid and return early with the
    // chunk of the first.
    central->connected = false;
    awaitTask(printer->connect(QStringLiteral("dev")));
    EXPECT_EQ(printer->cache().chunk, c.chunk) << c.mtu.value_or(-1);
  }
}

TEST_F(BlePrinterTest, AJobIsWrittenInChunksWithAPauseAfterEveryFourthWithoutResponse) {
  // Offers both ways of writing; the printer must take the one without response.
  central->services = {service("ffe0", {writable("ffe1", true, true)})};
  central->mtu = 185;
  awaitTask(printer->send(QStringLiteral("dev"), QByteArray(1000, 'x')));
  // 1000 bytes are five times 182 plus 90. The pause follows the fourth write, and the sixth ends
  // the job before another is due.
  EXPECT_EQ(central->events,
            (std::vector<QString>{QStringLiteral("write 182"), QStringLiteral("write 182"), QStringLiteral("write 182"),
                                  QStringLiteral("write 182"), QStringLiteral("pause 4"), QStringLiteral("write 182"),
                                  QStringLiteral("write 90")}));
  for (const Write& w : central->writes) EXPECT_TRUE(w.withoutResponse);
}

TEST_F(BlePrinterTest, WritesWithResponseHaveNoPauses) {
  central->services = {service("ffe0", {writable("ffe1", true, false)})};
  central->mtu = 23;
  awaitTask(printer->send(QStringLiteral("dev"), QByteArray(100, 'x')));
  // An MTU of 23 gives chunks of 20, so 100 bytes take five writes, enough to pass the point where
  // a pause would come without response.
  EXPECT_EQ(central->writes.size(), 5u);
  EXPECT_FALSE(central->writes[0].withoutResponse);
  EXPECT_TRUE(pauses.empty());
}

TEST_F(BlePrinterTest, TheChoiceIsKeptWhileConnectedAndMadeAgainAfterAFailedJob) {
  central->services = {service("ffe0", {writable("ffe1")})};
  awaitTask(printer->send(QStringLiteral("dev"), "a"));
  awaitTask(printer->send(QStringLiteral("dev"), "b"));
  // The second job reused both the link and the choice.
  EXPECT_EQ(central->discoveries, 1);
  EXPECT_EQ(central->connects, 1);
  // Jobs a and b made writes 0 and 1, so the single write of job c is the one that fails.
  central->failWriteAt = 2;
  EXPECT_EQ(bleFailure(printer->send(QStringLiteral("dev"), "c")), QStringLiteral("write failed"));
  EXPECT_FALSE(printer->cache().deviceId.has_value());
  central->failWriteAt = -1;
  awaitTask(printer->send(QStringLiteral("dev"), "d"));
  // The link was still up after the failure; the cleared cache alone forces the new discovery.
  EXPECT_EQ(central->discoveries, 2);
  // A device that had to be connected again is discovered again.
  central->connected = false;
  awaitTask(printer->send(QStringLiteral("dev"), "e"));
  EXPECT_EQ(central->discoveries, 3);
}

TEST_F(BlePrinterTest, TwoJobsToOneDeviceDoNotInterleave) {
  central->services = {service("ffe0", {writable("ffe1")})};
  // Chunks of 20 split each job into three writes, which leaves room for the other job to slip in
  // between.
  central->mtu = 23;
  central->slowWrites = true;
  bool firstDone = false;
  bool secondDone = false;
  // The state is passed in, not captured: the lambdas are gone before their coroutines end.
  auto run = [](std::shared_ptr<BlePrinter> p, QByteArray job, bool* done) -> QCoro::Task<void> {
    auto sending = p->send(QStringLiteral("dev"), job);
    co_await sending;
    *done = true;
  };
  // A QCoro task starts running when it is called, so both jobs are under way before the event
  // loop turns.
  auto first = run(printer, QByteArray(60, 'a'), &firstDone);
  auto second = run(printer, QByteArray(60, 'b'), &secondDone);
  ASSERT_TRUE(processEventsUntil([&] { return firstDone && secondDone; }));
  QByteArray sequence;
  for (const Write& w : central->writes) sequence += w.value;
  // A mix of the two letters would mean that the second job did not wait for its turn.
  EXPECT_EQ(sequence, QByteArray(60, 'a') + QByteArray(60, 'b'));
}

TEST_F(BlePrinterTest, AScanReportsNamedDevicesUntilCancelled) {
  std::vector<QString> found;
  auto scan = printer->scan();
  QObject::connect(scan.get(), &BleScan::found, [&](const BleScanResult& r) { found.push_back(r.name); });
  awaitTask(scan->start());
  ASSERT_TRUE(central->scanning);
  // Only this result has a usable name; the next two, with blanks and with an empty name, must be
  // dropped.
  central->onResult({QStringLiteral("a"), QStringLiteral("MTP-II"), -60});
  central->onResult({QStringLiteral("b"), QStringLiteral("   "), -40});
  central->onResult({QStringLiteral("c"), QString(), std::nullopt});
  // Destroying the scan cancels it, which reaches the central as stopScan.
  scan.reset();
  EXPECT_FALSE(central->scanning);
  EXPECT_EQ(found, (std::vector<QString>{QStringLiteral("MTP-II")}));
}

TEST_F(BlePrinterTest, AScanThatCannotStartReportsTheError) {
  // Readiness fails on this state, so startScan is not reached and scanning stays false.
  central->state = BleAvailability::other;
  QString error;
  auto scan = printer->scan();
  QObject::connect(scan.get(), &BleScan::failed, [&](const QString& e) { error = e; });
  awaitTask(scan->start());
  // The signal carries what(), which wraps the message in the type's name, unlike message() used
  // in the other tests.
  EXPECT_EQ(error, QStringLiteral("BleError(bluetooth off)"));
  EXPECT_FALSE(central->scanning);
}

// Expects a machine without a usable Bluetooth adapter: the job must then fail in the readiness
// check, before a connection to the address is tried.
TEST(QtBleCentralTest, WithoutAnAdapterBluetoothIsOff) {
  auto printer = std::make_shared<BlePrinter>(makeQtBleCentral(), realSleeper());
  try {
    awaitTask(printer->send(QStringLiteral("66:22:B3:00:11:22"), "job"), 30000);
    // Reached only if the job went through; an exception of another type is not caught here and
    // fails the test as well.
    ADD_FAILURE() << "sent";
  } catch (const BleError& e) {
    EXPECT_EQ(e.message(), ble_messages::bluetoothOff);
  }
}

}  // namespace
