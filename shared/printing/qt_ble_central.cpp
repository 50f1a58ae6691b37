// The Bluetooth Low Energy central over QtBluetooth, which lives in the device module: the
// module is opened at the first call that needs the radio, not with the application. A module
// that cannot be opened fails that call with the module's error, as the central's own failures
// do.

#include "shared/device/device_module.h"
#include "shared/printing/ble_central.h"

namespace {

class QtBleCentral final : public BleCentral {
 public:
  QCoro::Task<bool> permissionsGranted() override { co_return co_await central().permissionsGranted(); }
  QCoro::Task<void> requestPermissions() override { co_await central().requestPermissions(); }
  QCoro::Task<BleAvailability> availability() override { co_return co_await central().availability(); }
  QCoro::Task<bool> isConnected(QString deviceId) override {
    // Nothing is connected before the module is open.
    if (!central_) co_return false;
    co_return co_await central_->isConnected(std::move(deviceId));
  }
  QCoro::Task<void> connect(QString deviceId) override { co_await central().connect(std::move(deviceId)); }
  QCoro::Task<std::vector<BleService>> discoverServices(QString deviceId) override {
    co_return co_await central().discoverServices(std::move(deviceId));
  }
  QCoro::Task<int> requestMtu(QString deviceId, int mtu) override {
    co_return co_await central().requestMtu(std::move(deviceId), mtu);
  }
  QCoro::Task<void> write(QString deviceId, QString serviceUuid, QString characteristicUuid, QByteArray value,
                          bool withoutResponse) override {
    co_await central().write(std::move(deviceId), std::move(serviceUuid), std::move(characteristicUuid),
                             std::move(value), withoutResponse);
  }
  void startScan(std::function<void(const BleScanResult&)> onResult) override {
    central().startScan(std::move(onResult));
  }
  void stopScan() override {
    if (central_) central_->stopScan();
  }

 private:
  BleCentral& central() {
    if (!central_) central_ = deviceModule().bleCentral();
    return *central_;
  }

  std::shared_ptr<BleCentral> central_;
};

}  // namespace

std::shared_ptr<BleCentral> makeQtBleCentral() { return std::make_shared<QtBleCentral>(); }
