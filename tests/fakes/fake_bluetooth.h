#pragma once

// Bluetooth for the printer tests: a Bluetooth LE central whose scan results the test sends
// and whose connections can be held open until the test lets them through, and a classic
// link with a list of paired printers (or Bluetooth switched off, or access refused).

#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>

#include <algorithm>
#include <chrono>

#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

#include "shared/printing/ble_central.h"
#include "shared/printing/classic_bluetooth.h"

class FakeBleCentral final : public BleCentral {
 public:
  bool scanFails = false;
  // Connections wait while held (the test clears it).
  bool hold = false;
  // Devices that are no printer (no writable characteristic).
  std::vector<QString> notPrinters;
  std::function<void(const BleScanResult&)> onResult;
  bool scanning = false;
  int connects = 0;

  // A device the scan reports.
  void report(const QString& id, const QString& name, std::optional<int> rssi) {
    if (scanning && onResult) onResult({id, name, rssi});
  }

  QCoro::Task<bool> permissionsGranted() override { co_return true; }
  QCoro::Task<void> requestPermissions() override { co_return; }
  QCoro::Task<BleAvailability> availability() override { co_return BleAvailability::poweredOn; }
  QCoro::Task<bool> isConnected(QString) override { co_return false; }
  QCoro::Task<void> connect(QString) override {
    ++connects;
    while (hold) {
      auto tick = QCoro::sleepFor(std::chrono::milliseconds(1));
      co_await tick;
    }
  }
  QCoro::Task<std::vector<BleService>> discoverServices(QString id) override {
    std::vector<BleService> services{{QStringLiteral("1800"), {{QStringLiteral("2a00"), false, false}}}};
    if (std::find(notPrinters.begin(), notPrinters.end(), id) == notPrinters.end())
      services.push_back({QStringLiteral("e7810a71-73ae-499d-8c15-faa9aef0c3f2"),
                          {{QStringLiteral("bef8d6c9-9c21-4c9e-b632-bd58c1009f9f"), true, false}}});
    co_return services;
  }
  QCoro::Task<int> requestMtu(QString, int mtu) override { co_return mtu; }
  QCoro::Task<void> write(QString, QString, QString, QByteArray, bool) override { co_return; }
  void startScan(std::function<void(const BleScanResult&)> result) override {
    if (scanFails) throw std::runtime_error("BleError(bluetooth off)");
    onResult = std::move(result);
    scanning = true;
  }
  void stopScan() override {
    scanning = false;
    onResult = nullptr;
  }
};

class FakeClassicBtLink final : public ClassicBtLink {
 public:
  bool on = true;
  bool permission = true;
  std::vector<PairedDevice> paired;

  std::optional<QString> connectedAddress() override { return std::nullopt; }
  QCoro::Task<bool> connect(QString) override { co_return false; }
  void disconnect() override {}
  QCoro::Task<bool> write(QByteArray) override { co_return false; }
  QCoro::Task<bool> hasPermission() override { co_return permission; }
  QCoro::Task<bool> isOn() override { co_return on; }
  QCoro::Task<std::vector<PairedDevice>> pairedDevices() override {
    std::vector<PairedDevice> copy = paired;
    co_return copy;
  }
};
