#pragma once

// Printing over Bluetooth Low Energy: the printer's writable characteristic is looked for
// among six known printer services (the last match in discovery order), else in the first
// service that is not a standard one; the choice is kept for the next jobs to the same device
// while it stays connected, and jobs are written in chunks that follow the MTU.

#include <QtCore/QObject>

#include <map>
#include <memory>
#include <optional>

#include "shared/printing/ble_central.h"
#include "shared/printing/printer_turns.h"
#include "shared/printing/sleeper.h"

// A UUID in the form compared: lower case, a 4-character short UUID widened with the
// Bluetooth base UUID.
QString normalBleUuid(const QString& uuid);

// One scan for nearby devices, from start() until it is cancelled or destroyed. Only devices
// with a name (after trimming) are reported.
class BleScan : public QObject {
  Q_OBJECT

 public:
  BleScan(std::shared_ptr<BleCentral> central, std::function<QCoro::Task<void>()> ready);
  ~BleScan() override;
  QCoro::Task<void> start();
  void cancel();

 signals:
  void found(const BleScanResult& device);
  void failed(const QString& error);

 private:
  std::shared_ptr<BleCentral> central_;
  std::function<QCoro::Task<void>()> ready_;
  bool scanning_ = false;
  bool cancelled_ = false;
};

class BlePrinter : public std::enable_shared_from_this<BlePrinter> {
 public:
  // The choice kept between jobs.
  struct Cache {
    std::optional<QString> deviceId;
    std::optional<QString> serviceId;
    QString characteristicId;
    bool withoutResponse = false;
    int chunk = 20;
  };

  BlePrinter(std::shared_ptr<BleCentral> central, Sleeper sleep);

  // Fails with BleError "permission" or "bluetooth off".
  QCoro::Task<void> ready();
  // Connects when needed and makes sure the cache holds the device's characteristic; fails
  // with BleError "not a printer" when it has none.
  QCoro::Task<void> connect(QString deviceId);
  // Delivers the job; after a failure the next job connects and chooses again.
  QCoro::Task<void> send(QString deviceId, QByteArray bytes);
  std::unique_ptr<BleScan> scan();

  const Cache& cache() const { return cache_; }

 private:
  QCoro::Task<void> write(QString deviceId, QByteArray bytes);

  std::shared_ptr<BleCentral> central_;
  Sleeper sleep_;
  Cache cache_;
  // Jobs to one device go one after the other, so that their chunks never interleave.
  PrinterTurns turns_;
};
