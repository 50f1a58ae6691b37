// The classic Bluetooth link over QtBluetooth.

#include <QtBluetooth/QBluetoothAddress>
#include <QtBluetooth/QBluetoothLocalDevice>
#include <QtBluetooth/QBluetoothSocket>
#include <QtBluetooth/QBluetoothUuid>
#include <QtCore/QDeadlineTimer>
#include <QtDBus/QDBusArgument>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusMetaType>
#include <QtDBus/QDBusObjectPath>
#include <QtDBus/QDBusPendingCall>
#include <QtDBus/QDBusPendingCallWatcher>

#include <QCoro/QCoroSignal>

#include "shared/device/module/device_parts.h"
#include "shared/printing/classic_bluetooth.h"
#include "shared/printing/signal_gate.h"

namespace {

// Limits the whole connection attempt, whereas the write limit below restarts with each progress.
constexpr int kConnectMs = 15000;
constexpr int kWriteIdleMs = 10000;

using InterfaceMap = QMap<QString, QVariantMap>;
using ManagedObjects = QMap<QDBusObjectPath, InterfaceMap>;

// Holds at most one socket. While connect or write is suspended, disconnect or another connect may
// replace that socket, so both keep the pointer they started with and compare it with socket_
// after each wait.
class QtClassicBtLink final : public ClassicBtLink {
 public:
  std::optional<QString> connectedAddress() override {
    // The link can drop without a call to disconnect, so the socket's state decides, not the
    // stored address.
    if (!socket_ || socket_->state() != QBluetoothSocket::SocketState::ConnectedState) return std::nullopt;
    return address_;
  }

  QCoro::Task<bool> connect(QString address) override {
    // The old link is closed before the new address is even checked, so a malformed address, which
    // parses as null, also leaves the link disconnected.
    disconnect();
    const QBluetoothAddress remote(address);
    if (remote.isNull()) co_return false;
    socket_ = std::make_unique<QBluetoothSocket>(QBluetoothServiceInfo::RfcommProtocol);
    QBluetoothSocket* socket = socket_.get();
    SignalGate gate;
    gate.watch(socket, &QBluetoothSocket::stateChanged);
    gate.watch(socket, &QBluetoothSocket::errorOccurred);
    socket->connectToService(remote, QBluetoothUuid(QBluetoothUuid::ServiceClassUuid::SerialPort));
    const QDeadlineTimer deadline(kConnectMs);
    // The pointer comparison must come first: once socket_ holds another socket, the old one is
    // destroyed and its state must not be read.
    while (socket_.get() == socket && socket->state() != QBluetoothSocket::SocketState::ConnectedState) {
      if (socket->state() == QBluetoothSocket::SocketState::UnconnectedState ||
          socket->error() != QBluetoothSocket::SocketError::NoSocketError || deadline.hasExpired()) {
        if (socket_.get() == socket) socket_.reset();
        co_return false;
      }
      auto change = gate.wait(static_cast<int>(deadline.remainingTime()));
      co_await change;
    }
    if (socket_.get() != socket) co_return false;
    // Stored only after the link is up, so a failed attempt leaves the address empty.
    address_ = address;
    co_return true;
  }

  void disconnect() override {
    // Closes at once and discards unsent data, so a caller that needs its bytes delivered waits
    // for write to finish first.
    if (socket_) socket_->abort();
    socket_.reset();
    address_.clear();
  }

  QCoro::Task<bool> write(QByteArray bytes) override {
    if (!connectedAddress()) co_return false;
    QBluetoothSocket* socket = socket_.get();
    SignalGate gate;
    gate.watch(socket, &QBluetoothSocket::bytesWritten);
    gate.watch(socket, &QBluetoothSocket::stateChanged);
    gate.watch(socket, &QBluetoothSocket::errorOccurred);
    // A partly accepted buffer counts as a failure. With an empty array, 0 equals 0, and with
    // nothing pending the call succeeds without waiting.
    if (socket->write(bytes) != bytes.size()) co_return false;
    QDeadlineTimer idle(kWriteIdleMs);
    qint64 pending = socket->bytesToWrite();
    while (pending > 0) {
      if (socket_.get() != socket || socket->state() != QBluetoothSocket::SocketState::ConnectedState ||
          idle.hasExpired()) {
        co_return false;
      }
      auto progress = gate.wait(static_cast<int>(idle.remainingTime()));
      co_await progress;
      // A link that drops discards what was left to write.
      if (socket_.get() != socket || socket->state() != QBluetoothSocket::SocketState::ConnectedState) co_return false;
      const qint64 now = socket->bytesToWrite();
      // Only real progress restarts the limit. When 1000 pending bytes fall to 400, another 10 s
      // begin; a signal that leaves 400 pending lets the old time run on. A long job on a slow
      // link may therefore take far more than 10 s in total.
      if (now < pending) idle.setRemainingTime(kWriteIdleMs);
      pending = now;
    }
    co_return true;
  }

  // Linux asks no permission of its own for Bluetooth.
  QCoro::Task<bool> hasPermission() override { co_return true; }

  QCoro::Task<bool> isOn() override {
    QBluetoothLocalDevice local;
    co_return local.isValid() && local.hostMode() != QBluetoothLocalDevice::HostPoweredOff;
  }

  QCoro::Task<std::vector<PairedDevice>> pairedDevices() override {
    // BlueZ lists every known device with its "Paired" flag.
    qDBusRegisterMetaType<InterfaceMap>();
    qDBusRegisterMetaType<ManagedObjects>();
    auto message = QDBusMessage::createMethodCall(QStringLiteral("org.bluez"), QStringLiteral("/"),
                                                  QStringLiteral("org.freedesktop.DBus.ObjectManager"),
                                                  QStringLiteral("GetManagedObjects"));
    // The call gives up after 5 s and the wait below after 6 s, so the bus's own timeout error
    // normally arrives before the wait ends.
    QDBusPendingCall call = QDBusConnection::systemBus().asyncCall(message, 5000);
    QDBusPendingCallWatcher watcher(call);
    if (!call.isFinished()) {
      auto answer = qCoro(&watcher, &QDBusPendingCallWatcher::finished, std::chrono::milliseconds(6000));
      co_await answer;
    }
    std::vector<PairedDevice> devices;
    const QDBusMessage reply = call.reply();
    // An error reply, for instance when BlueZ is not running, gives an empty list, which looks the
    // same to the caller as having no paired devices.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) co_return devices;
    const ManagedObjects objects = qdbus_cast<ManagedObjects>(reply.arguments().first());
    for (const InterfaceMap& interfaces : objects) {
      const auto device = interfaces.constFind(QStringLiteral("org.bluez.Device1"));
      // The reply also contains objects that are not devices, such as adapters; they lack this
      // interface.
      if (device == interfaces.constEnd()) continue;
      if (!device->value(QStringLiteral("Paired")).toBool()) continue;
      // The alias is the name a user may have set; the device's own name serves when it is empty.
      QString name = device->value(QStringLiteral("Alias")).toString();
      if (name.isEmpty()) name = device->value(QStringLiteral("Name")).toString();
      devices.push_back({name, device->value(QStringLiteral("Address")).toString()});
    }
    co_return devices;
  }

 private:
  std::unique_ptr<QBluetoothSocket> socket_;
  QString address_;
};

}  // namespace

// Each call makes an independent link with its own socket.
std::shared_ptr<ClassicBtLink> devices::classicBtLink() { return std::make_shared<QtClassicBtLink>(); }
