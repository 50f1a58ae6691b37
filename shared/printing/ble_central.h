#pragma once

// The Bluetooth Low Energy central as the printer transport uses it. Devices are named by the
// central's device id (the configuration's address). Failures are thrown as the central's own
// errors.

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

enum class BleAvailability { unauthorized, poweredOn, other };

struct BleCharacteristic {
  QString uuid;  // as the central reports it
  bool write = false;
  bool writeWithoutResponse = false;
};

struct BleService {
  QString uuid;  // as the central reports it
  std::vector<BleCharacteristic> characteristics;
};

struct BleScanResult {
  QString deviceId;
  QString name;
  std::optional<int> rssi;  // nothing when the central does not know it
};

class BleCentral {
 public:
  virtual ~BleCentral() = default;
  virtual QCoro::Task<bool> permissionsGranted() = 0;
  virtual QCoro::Task<void> requestPermissions() = 0;
  virtual QCoro::Task<BleAvailability> availability() = 0;
  virtual QCoro::Task<bool> isConnected(QString deviceId) = 0;
  virtual QCoro::Task<void> connect(QString deviceId) = 0;
  virtual QCoro::Task<std::vector<BleService>> discoverServices(QString deviceId) = 0;
  // The MTU granted; throws when the request fails.
  virtual QCoro::Task<int> requestMtu(QString deviceId, int mtu) = 0;
  virtual QCoro::Task<void> write(QString deviceId, QString serviceUuid, QString characteristicUuid, QByteArray value,
                                  bool withoutResponse) = 0;
  // Results go to the callback until stopScan; throws when scanning cannot start.
  virtual void startScan(std::function<void(const BleScanResult&)> onResult) = 0;
  virtual void stopScan() = 0;
};

// Over QtBluetooth (QLowEnergyController, QBluetoothDeviceDiscoveryAgent).
std::shared_ptr<BleCentral> makeQtBleCentral();
