// The Bluetooth Low Energy central over QtBluetooth. A device id is the device's address as
// the discovery agent reports it.

#include <QtBluetooth/QBluetoothAddress>
#include <QtBluetooth/QBluetoothDeviceDiscoveryAgent>
#include <QtBluetooth/QBluetoothDeviceInfo>
#include <QtBluetooth/QBluetoothLocalDevice>
#include <QtBluetooth/QLowEnergyController>
#include <QtBluetooth/QLowEnergyService>
#include <QtCore/QDeadlineTimer>

#include <map>

#include "shared/device/module/device_parts.h"
#include "shared/printing/ble_central.h"
#include "shared/printing/signal_gate.h"

namespace {

// The limit for each awaited step, not for a whole call: discoverServices allows 20 s for the
// service list and then another 20 s for the details of each service.
constexpr int kStepMs = 20000;

class BleFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Gives the lower-case text without braces. discoverServices reports services under this text and
// also stores them under it, so write finds a service only when it is given the same spelling.
QString uuidText(const QBluetoothUuid& uuid) { return uuid.toString(QUuid::WithoutBraces); }

// Keeps one controller per device id, with the service objects found through it. The calls build
// on each other: connect creates the controller, discoverServices fills the service map, and write
// looks its service up there. The waiting steps share one pattern: watch the signals, start the
// operation, then test the actual state in a loop. A signal only wakes the loop; it is the state
// that decides.
class QtBleCentral final : public BleCentral {
 public:
  QCoro::Task<bool> permissionsGranted() override { co_return true; }
  QCoro::Task<void> requestPermissions() override { co_return; }

  QCoro::Task<BleAvailability> availability() override {
    QBluetoothLocalDevice local;
    // Without a usable adapter the local device is invalid, which gives the same answer as an
    // adapter that is switched off.
    if (local.isValid() && local.hostMode() != QBluetoothLocalDevice::HostPoweredOff) {
      co_return BleAvailability::poweredOn;
    }
    co_return BleAvailability::other;
  }

  QCoro::Task<bool> isConnected(QString deviceId) override {
    const auto it = devices_.find(deviceId);
    // A link still being set up does not count as connected, while one that is discovering
    // services does.
    co_return it != devices_.end() && it->second.controller &&
        it->second.controller->state() != QLowEnergyController::UnconnectedState &&
        it->second.controller->state() != QLowEnergyController::ConnectingState;
  }

  QCoro::Task<void> connect(QString deviceId) override {
    // Creates the entry for a new id. The reference stays good across the waits below, since a
    // std::map does not move its elements when others are added.
    Device& device = devices_[deviceId];
    // The services came from the previous controller, so they go before that controller is
    // replaced.
    device.services.clear();
    const QBluetoothAddress address(deviceId);
    QBluetoothDeviceInfo info(address, QString(), 0);
    // An address alone does not say which kind of Bluetooth the device speaks, so it is marked as
    // low energy here.
    info.setCoreConfigurations(QBluetoothDeviceInfo::LowEnergyCoreConfiguration);
    device.controller.reset(QLowEnergyController::createCentral(info));
    QLowEnergyController* controller = device.controller.get();
    SignalGate gate;
    gate.watch(controller, &QLowEnergyController::stateChanged);
    gate.watch(controller, &QLowEnergyController::errorOccurred);
    controller->connectToDevice();
    const QDeadlineTimer deadline(kStepMs);
    // DiscoveredState is accepted as well, because it is a connected state with the service list
    // already read.
    while (controller->state() != QLowEnergyController::ConnectedState &&
           controller->state() != QLowEnergyController::DiscoveredState) {
      if (controller->error() != QLowEnergyController::NoError)
        throw BleFailure(controller->errorString().toStdString());
      if (controller->state() == QLowEnergyController::UnconnectedState)
        throw BleFailure("the device is not connected");
      if (deadline.hasExpired()) throw BleFailure("connecting timed out");
      // Each wait gets only what is left of the one deadline: a state change after 5 s leaves 15 s
      // for the next wait, so repeated signals cannot stretch the step beyond 20 s.
      auto change = gate.wait(static_cast<int>(deadline.remainingTime()));
      co_await change;
    }
  }

  QCoro::Task<std::vector<BleService>> discoverServices(QString deviceId) override {
    Device& device = deviceOf(deviceId);
    QLowEnergyController* controller = device.controller.get();
    // Earlier service objects are dropped at once, so if discovery fails below, write finds no
    // service until a later discovery succeeds.
    device.services.clear();
    {
      SignalGate gate;
      gate.watch(controller, &QLowEnergyController::discoveryFinished);
      gate.watch(controller, &QLowEnergyController::errorOccurred);
      gate.watch(controller, &QLowEnergyController::disconnected);
      controller->discoverServices();
      const QDeadlineTimer deadline(kStepMs);
      // A controller that is already in DiscoveredState skips this loop, and its known services
      // are described anew below.
      while (controller->state() != QLowEnergyController::DiscoveredState) {
        if (controller->error() != QLowEnergyController::NoError)
          throw BleFailure(controller->errorString().toStdString());
        if (controller->state() == QLowEnergyController::UnconnectedState) throw BleFailure("the device went away");
        if (deadline.hasExpired()) throw BleFailure("service discovery timed out");
        auto change = gate.wait(static_cast<int>(deadline.remainingTime()));
        co_await change;
      }
    }
    std::vector<BleService> services;
    for (const QBluetoothUuid& uuid : controller->services()) {
      std::unique_ptr<QLowEnergyService> service(controller->createServiceObject(uuid));
      if (!service) continue;
      SignalGate gate;
      gate.watch(service.get(), &QLowEnergyService::stateChanged);
      gate.watch(service.get(), &QLowEnergyService::errorOccurred);
      service->discoverDetails();
      const QDeadlineTimer deadline(kStepMs);
      while (service->state() != QLowEnergyService::RemoteServiceDiscovered) {
        // One service that fails or stays silent does not fail the discovery: it is still listed,
        // with the characteristics known so far, possibly none.
        if (service->error() != QLowEnergyService::NoError || deadline.hasExpired()) break;
        auto change = gate.wait(static_cast<int>(deadline.remainingTime()));
        co_await change;
      }
      BleService described{uuidText(uuid), {}};
      for (const QLowEnergyCharacteristic& c : service->characteristics()) {
        // The properties are a bit mask, so both flags can be set: 0x0C holds Write (0x08) and
        // WriteNoResponse (0x04), and 0x04 alone gives false, then true.
        described.characteristics.push_back({uuidText(c.uuid()),
                                             (c.properties() & QLowEnergyCharacteristic::Write) != 0,
                                             (c.properties() & QLowEnergyCharacteristic::WriteNoResponse) != 0});
      }
      services.push_back(described);
      // The map takes over the service object because write sends through it later; the
      // description returned to the caller holds only texts and flags.
      device.services[described.uuid] = std::move(service);
    }
    co_return services;
  }

  // The requested size is ignored. A value of zero or less means that no MTU is known, and that is
  // reported as a failure.
  QCoro::Task<int> requestMtu(QString deviceId, int) override {
    // BlueZ negotiates the MTU by itself; the controller tells what it got.
    const int mtu = deviceOf(deviceId).controller->mtu();
    if (mtu <= 0) throw BleFailure("no MTU");
    co_return mtu;
  }

  QCoro::Task<void> write(QString deviceId, QString serviceUuid, QString characteristicUuid, QByteArray value,
                          bool withoutResponse) override {
    // Needs an earlier connect, or deviceOf throws, and an earlier discoverServices, or the
    // service lookup below finds nothing.
    Device& device = deviceOf(deviceId);
    const auto it = device.services.find(serviceUuid);
    if (it == device.services.end()) throw BleFailure("unknown service");
    QLowEnergyService* service = it->second.get();
    const QLowEnergyCharacteristic characteristic = service->characteristic(QBluetoothUuid(characteristicUuid));
    if (!characteristic.isValid()) throw BleFailure("unknown characteristic");
    // The device does not acknowledge this kind of write, so the call ends once the value is
    // handed over and reports only an error that is visible at that moment.
    if (withoutResponse) {
      service->writeCharacteristic(characteristic, value, QLowEnergyService::WriteWithoutResponse);
      if (service->error() != QLowEnergyService::NoError) throw BleFailure("write failed");
      co_return;
    }
    bool written = false;
    QObject::connect(
        service, &QLowEnergyService::characteristicWritten, service,
        [&written](const QLowEnergyCharacteristic&, const QByteArray&) { written = true; }, Qt::SingleShotConnection);
    SignalGate gate;
    gate.watch(service, &QLowEnergyService::characteristicWritten);
    gate.watch(service, &QLowEnergyService::errorOccurred);
    service->writeCharacteristic(characteristic, value, QLowEnergyService::WriteWithResponse);
    const QDeadlineTimer deadline(kStepMs);
    while (!written) {
      if (service->error() != QLowEnergyService::NoError) throw BleFailure("write failed");
      if (deadline.hasExpired()) throw BleFailure("write timed out");
      auto change = gate.wait(static_cast<int>(deadline.remainingTime()));
      co_await change;
    }
  }

  // Starting again replaces a running scan, so at most one agent and one callback are active.
  void startScan(std::function<void(const BleScanResult&)> onResult) override {
    stopScan();
    agent_ = std::make_unique<QBluetoothDeviceDiscoveryAgent>();
    // The agent is also the connection's context, so destroying it in stopScan ends the callbacks.
    QObject::connect(agent_.get(), &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, agent_.get(),
                     [onResult](const QBluetoothDeviceInfo& info) {
                       BleScanResult result{info.address().toString(), info.name(), std::nullopt};
                       // QtBluetooth gives 0 when the strength is unknown.
                       if (info.rssi() != 0) result.rssi = info.rssi();
                       onResult(result);
                     });
    agent_->start(QBluetoothDeviceDiscoveryAgent::LowEnergyMethod);
    // A start that fails at once is turned into an exception. The text is copied first, because
    // the reset destroys the agent that supplies it.
    if (agent_->error() != QBluetoothDeviceDiscoveryAgent::NoError) {
      const std::string error = agent_->errorString().toStdString();
      agent_.reset();
      throw BleFailure(error);
    }
  }

  void stopScan() override {
    if (agent_) agent_->stop();
    agent_.reset();
  }

 private:
  // Members are destroyed in reverse order, so the services go before the controller they belong
  // to; keep the controller declared first.
  struct Device {
    std::unique_ptr<QLowEnergyController> controller;
    std::map<QString, std::unique_ptr<QLowEnergyService>> services;
  };

  // Unlike connect, this never adds an entry. It checks that a controller exists, not that the
  // link is still up.
  Device& deviceOf(const QString& deviceId) {
    const auto it = devices_.find(deviceId);
    if (it == devices_.end() || !it->second.controller) throw BleFailure("the device is not connected");
    return it->second;
  }

  std::map<QString, Device> devices_;
  std::unique_ptr<QBluetoothDeviceDiscoveryAgent> agent_;
};

}  // namespace

// Each call makes a separate central with its own device table, so a device connected through one
// is unknown to another.
std::shared_ptr<BleCentral> devices::bleCentral() { return std::make_shared<QtBleCentral>(); }
