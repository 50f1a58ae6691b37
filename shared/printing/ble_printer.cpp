/*
 * Sends print jobs to a Bluetooth Low Energy printer in chunks and scans for such devices. A job
 * passes from send, which waits for the device's turn, to write, which calls connect and then
 * writes the bytes piece by piece. connect checks readiness, links to the device when needed and
 * fills the cache with the service, characteristic and chunk size that write uses. A scan goes
 * through the same readiness check and reports by signals instead of exceptions.
 */
#include "shared/printing/ble_printer.h"

#include <QtCore/QPointer>

#include <QCoro/QCoroSignal>

#include <algorithm>
#include <array>

#include "shared/printing/printer_errors.h"
#include "shared/printing/signal_gate.h"

namespace {

// A service with the characteristic to write to. Both texts must be in the form normalBleUuid
// gives, since they are compared exactly.
struct KnownService {
  const char* service;
  const char* characteristic;
};

// The order here has no effect on the choice: among several matches, the order in which the device
// lists its services decides.
constexpr std::array<KnownService, 6> kKnown{{
    {"000018f0-0000-1000-8000-00805f9b34fb", "00002af1-0000-1000-8000-00805f9b34fb"},
    {"0000ffe0-0000-1000-8000-00805f9b34fb", "0000ffe1-0000-1000-8000-00805f9b34fb"},
    {"0000ff00-0000-1000-8000-00805f9b34fb", "0000ff02-0000-1000-8000-00805f9b34fb"},
    {"0000fee7-0000-1000-8000-00805f9b34fb", "0000fec7-0000-1000-8000-00805f9b34fb"},
    {"49535343-fe7d-4ae5-8fa9-9fafd205e455", "49535343-8841-43f4-a8d4-ecbe34729bb3"},
    {"e7810a71-73ae-499d-8c15-faa9aef0c3f2", "bef8d6c9-9c21-4c9e-b632-bd58c1009f9f"},
}};

// Generic access, generic attribute, device information: never the printer's.
constexpr std::array<const char*, 3> kGeneric{"00001800-0000-1000-8000-00805f9b34fb",
                                              "00001801-0000-1000-8000-00805f9b34fb",
                                              "0000180a-0000-1000-8000-00805f9b34fb"};

const char* knownCharacteristicOf(const QString& normalService) {
  for (const auto& known : kKnown) {
    if (normalService == QLatin1String(known.service)) return known.characteristic;
  }
  return nullptr;
}

bool isGeneric(const QString& normalService) {
  return std::any_of(kGeneric.begin(), kGeneric.end(),
                     [&](const char* g) { return normalService == QLatin1String(g); });
}

bool writable(const BleCharacteristic& c) { return c.write || c.writeWithoutResponse; }

}  // namespace

// "FFE0" becomes "0000ffe0-0000-1000-8000-00805f9b34fb"; a long UUID in braces loses them and is
// lower-cased. Text of another length is only lower-cased, not checked.
QString normalBleUuid(const QString& uuid) {
  QString lower = uuid.toLower();
  if (lower.startsWith(QLatin1Char('{')) && lower.endsWith(QLatin1Char('}'))) lower = lower.mid(1, lower.size() - 2);
  if (lower.size() == 4) return QStringLiteral("0000") + lower + QStringLiteral("-0000-1000-8000-00805f9b34fb");
  return lower;
}

BleScan::BleScan(std::shared_ptr<BleCentral> central, std::function<QCoro::Task<void>()> ready)
    : central_(std::move(central)), ready_(std::move(ready)) {}

BleScan::~BleScan() { cancel(); }

// The scan may be destroyed while readiness is awaited, so the coroutine watches itself through a
// QPointer and tests it before touching a member.
QCoro::Task<void> BleScan::start() {
  QPointer<BleScan> self(this);
  try {
    auto readiness = ready_();
    co_await readiness;
    if (!self || cancelled_) co_return;
    // The callback tests again, because a result can arrive after the scan was cancelled or
    // destroyed.
    central_->startScan([self](const BleScanResult& result) {
      if (!self || self->cancelled_ || result.name.trimmed().isEmpty()) return;
      emit self->found(result);
    });
    // Set only once startScan has returned: if it throws, cancel has nothing to stop.
    scanning_ = true;
  } catch (const std::exception& e) {
    // The failure ends here as a signal; whoever awaits start sees it complete normally.
    if (self) emit self->failed(QString::fromUtf8(e.what()));
  }
}

void BleScan::cancel() {
  // Set even when no scan runs yet, so that a start still waiting for readiness gives up. It is
  // never cleared: a cancelled scan cannot be started again.
  cancelled_ = true;
  if (!scanning_) return;
  // Cleared before the call, so a second cancel, such as the one from the destructor, does not
  // stop twice.
  scanning_ = false;
  try {
    central_->stopScan();
  } catch (...) {
    // A scan that does not stop cleanly is over all the same.
  }
}

BlePrinter::BlePrinter(std::shared_ptr<BleCentral> central, Sleeper sleep)
    : central_(std::move(central)), sleep_(std::move(sleep)) {}

// The outcome of the permission request is not looked at; the availability read afterwards
// decides.
QCoro::Task<void> BlePrinter::ready() {
  auto granted = central_->permissionsGranted();
  if (!co_await granted) {
    auto request = central_->requestPermissions();
    co_await request;
  }
  auto state = central_->availability();
  switch (co_await state) {
    case BleAvailability::unauthorized:
      throw BleError(ble_messages::permission);
    case BleAvailability::poweredOn:
      co_return;
    case BleAvailability::other:
      break;
  }
  throw BleError(ble_messages::bluetoothOff);
}

QCoro::Task<void> BlePrinter::connect(QString deviceId) {
  // Keeps the printer alive across the awaits, which requires that it is owned by a shared_ptr.
  auto self = shared_from_this();
  auto readiness = ready();
  co_await readiness;
  auto connectedNow = central_->isConnected(deviceId);
  if (!co_await connectedNow) {
    auto connecting = central_->connect(deviceId);
    co_await connecting;
    // A new link makes the earlier choice void; without a service the test below fails and
    // discovery runs again.
    cache_.serviceId.reset();
  }
  // Still linked to the device of the last choice: service, characteristic and chunk are used as
  // they are.
  if (cache_.deviceId == deviceId && cache_.serviceId) co_return;

  auto discovery = central_->discoverServices(deviceId);
  // Must stay in scope until the cache is filled, because both pointers below point into it.
  const std::vector<BleService> services = co_await discovery;
  const BleService* chosenService = nullptr;
  const BleCharacteristic* chosen = nullptr;
  // Known printer services: every match counts, the last one wins.
  for (const BleService& service : services) {
    const char* expected = knownCharacteristicOf(normalBleUuid(service.uuid));
    if (!expected) continue;
    for (const BleCharacteristic& c : service.characteristics) {
      if (normalBleUuid(c.uuid) == QLatin1String(expected) && writable(c)) {
        chosenService = &service;
        chosen = &c;
      }
    }
  }
  // Else the first writable characteristic of the first service that is not a standard one.
  if (!chosen) {
    for (const BleService& service : services) {
      if (isGeneric(normalBleUuid(service.uuid))) continue;
      // A service without a writable characteristic is passed over and the search goes on with the
      // next.
      const auto c = std::find_if(service.characteristics.begin(), service.characteristics.end(), writable);
      if (c != service.characteristics.end()) {
        chosenService = &service;
        chosen = &*c;
        break;
      }
    }
  }
  // Thrown before the choice is stored, so a device that is no printer does not get into the
  // cache.
  if (!chosen) throw BleError(ble_messages::notAPrinter);
  cache_.deviceId = deviceId;
  // Stored as the central reported it, not in the normal form, since it is handed back to the
  // central for writing.
  cache_.serviceId = chosenService->uuid;
  cache_.characteristicId = chosen->uuid;
  // Writing without response is preferred whenever the characteristic offers it, even if it offers
  // both.
  cache_.withoutResponse = chosen->writeWithoutResponse;

  int chunk = 20;
  try {
    auto mtu = central_->requestMtu(deviceId, 247);
    // Three bytes of each packet go to the ATT header: an MTU of 185 gives 182, 23 gives 20, and
    // 247 gives 244, held down to 240.
    chunk = std::clamp(co_await mtu - 3, 20, 240);
  } catch (...) {
    // A refused MTU request does not fail the connection; the job just goes out in the smallest
    // chunks.
    chunk = 20;
  }
  cache_.chunk = chunk;
}

QCoro::Task<void> BlePrinter::send(QString deviceId, QByteArray bytes) {
  auto self = shared_from_this();
  auto taking = turns_.take(deviceId);
  // Held until the coroutine ends, so the cleanup after a failure is also done within the turn.
  const PrinterTurns::Held turn = co_await taking;
  std::exception_ptr failure;
  try {
    auto job = write(deviceId, bytes);
    co_await job;
  } catch (...) {
    failure = std::current_exception();
  }
  // The original exception goes on to the caller once the choice is forgotten.
  if (failure) {
    // The next job connects and chooses again.
    cache_.deviceId.reset();
    cache_.serviceId.reset();
    std::rethrow_exception(failure);
  }
}

QCoro::Task<void> BlePrinter::write(QString deviceId, QByteArray bytes) {
  auto connecting = connect(deviceId);
  co_await connecting;
  // Copied once, so the rest of the job keeps one target and chunk size whatever happens to the
  // cache during the awaits.
  const int chunk = cache_.chunk;
  const QString service = *cache_.serviceId;
  const QString characteristic = cache_.characteristicId;
  const bool withoutResponse = cache_.withoutResponse;
  // With 1000 bytes and a chunk of 182 this makes five full writes and a last one of 90, as mid
  // stops at the end. An empty job connects but writes nothing.
  for (qsizetype offset = 0, index = 0; offset < bytes.size(); offset += chunk, ++index) {
    auto writing = central_->write(deviceId, service, characteristic, bytes.mid(offset, chunk), withoutResponse);
    co_await writing;
    // Writes without response are not acknowledged: let the printer catch up every fourth.
    if (withoutResponse && index % 4 == 3) {
      auto pause = sleep_(4);
      co_await pause;
    }
  }
}

std::unique_ptr<BleScan> BlePrinter::scan() {
  // The scan's readiness callback shares ownership, so the printer lives at least as long as the
  // scan.
  auto self = shared_from_this();
  return std::make_unique<BleScan>(central_, [self]() { return self->ready(); });
}
