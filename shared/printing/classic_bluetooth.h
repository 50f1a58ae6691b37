#pragma once

// The classic Bluetooth printer link: one RFCOMM connection kept open between jobs, to the
// paired printer whose hardware address the configuration holds.

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <vector>

struct PairedDevice {
  QString name;
  QString address;
  bool operator==(const PairedDevice&) const = default;
};

class ClassicBtLink {
 public:
  virtual ~ClassicBtLink() = default;
  // The hardware address of the open connection, nothing when none is open.
  virtual std::optional<QString> connectedAddress() = 0;
  // True once a connection to the address is open.
  virtual QCoro::Task<bool> connect(QString address) = 0;
  virtual void disconnect() = 0;
  // True once every byte went over the open connection.
  virtual QCoro::Task<bool> write(QByteArray bytes) = 0;
  virtual QCoro::Task<bool> hasPermission() = 0;
  virtual QCoro::Task<bool> isOn() = 0;
  virtual QCoro::Task<std::vector<PairedDevice>> pairedDevices() = 0;
};

// Over QtBluetooth (QBluetoothSocket, the serial port profile) and, for the paired list,
// BlueZ over the system bus.
std::shared_ptr<ClassicBtLink> makeQtClassicBtLink();
