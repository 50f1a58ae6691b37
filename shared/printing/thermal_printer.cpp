/*
 * Sends one job through the transport that the configuration's kind selects, and turns a refused
 * connection, a refused write or a missing printer into a PrinterException. send awaits the chosen
 * transport to its end, so an exception thrown there reaches the caller unchanged. The classic
 * Bluetooth link is shared with pairedDevices and may stay open from one job to the next. The
 * providers at the end build the transports and join them into one printer.
 */
#include "shared/printing/thermal_printer.h"

#include "shared/printing/printer_errors.h"

namespace {

// The hex digits of an address may come in either case: 66:22:b3 and 66:22:B3 must match, or each
// change of spelling would cost a reconnect.
bool sameAddress(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

}  // namespace

ThermalPrinter::ThermalPrinter(std::shared_ptr<ClassicBtLink> bluetooth, std::shared_ptr<BlePrinter> ble,
                               std::shared_ptr<RawSpooler> spooler, NetworkTimeouts timeouts)
    : bluetooth_(std::move(bluetooth)), ble_(std::move(ble)), spooler_(std::move(spooler)), timeouts_(timeouts) {}

QCoro::Task<void> ThermalPrinter::send(PrinterConfig config, QByteArray bytes) {
  // Keeps the printer and its transports alive across the awaits, even if the caller drops its
  // pointer. The object must already be owned by a shared_ptr, or shared_from_this throws.
  auto self = shared_from_this();
  switch (config.kind) {
    case PrinterKind::none:
      throw PrinterException(printer_messages::noPrinter);
    case PrinterKind::ble: {
      auto job = ble_->send(config.address, bytes);
      co_await job;
      co_return;
    }
    case PrinterKind::bluetooth: {
      // The link stays open between jobs; one open to another printer is not this printer's.
      const std::optional<QString> open = bluetooth_->connectedAddress();
      // open is a snapshot from before the disconnect, so the next test still sees the other
      // address and goes on to connect. With no link open, this step is skipped and the next one
      // connects.
      if (open && !sameAddress(*open, config.address)) bluetooth_->disconnect();
      if (!open || !sameAddress(*open, config.address)) {
        auto connecting = bluetooth_->connect(config.address);
        if (!co_await connecting) throw PrinterException(printer_messages::bluetoothConnectFailed);
      }
      auto writing = bluetooth_->write(bytes);
      if (!co_await writing) throw PrinterException(printer_messages::bluetoothWriteFailed);
      co_return;
    }
    case PrinterKind::usb: {
      auto job = spooler_->send(config.address, bytes);
      co_await job;
      co_return;
    }
    case PrinterKind::network: {
      auto job = sendOverTcp(parseNetworkAddress(config.address), bytes, timeouts_);
      co_await job;
      co_return;
    }
  }
  // Each case above returns or throws, so this is reached when kind holds a value outside the
  // enumerators, such as one cast from an integer.
  throw PrinterException(printer_messages::noPrinter);
}

QCoro::Task<std::vector<PairedDevice>> ThermalPrinter::pairedDevices() {
  auto self = shared_from_this();
  auto permission = bluetooth_->hasPermission();
  // Permission is checked before the adapter, so when both are lacking the caller hears about the
  // permission.
  if (!co_await permission) throw PrinterException(printer_messages::permission);
  auto on = bluetooth_->isOn();
  if (!co_await on) throw PrinterException(printer_messages::bluetoothOff);
  auto devices = bluetooth_->pairedDevices();
  co_return co_await devices;
}

const Provider<BlePrinter> blePrinterProvider{"blePrinterProvider", [](ServiceContainer&) {
                                                return std::make_shared<BlePrinter>(makeQtBleCentral(), realSleeper());
                                              }};

const Provider<ClassicBtLink> classicBtLinkProvider{"classicBtLinkProvider",
                                                    [](ServiceContainer&) { return makeQtClassicBtLink(); }};

const Provider<RawSpooler> rawSpoolerProvider{"rawSpoolerProvider",
                                              [](ServiceContainer&) { return makeSystemSpooler(); }};

const Provider<ThermalPrinter> thermalPrinterProvider{"thermalPrinterProvider", [](ServiceContainer& c) {
                                                        return std::make_shared<ThermalPrinter>(
                                                            c.read(classicBtLinkProvider), c.read(blePrinterProvider),
                                                            c.read(rawSpoolerProvider));
                                                      }};

// The explicit return type turns the pointer to the concrete printer into one to the interface; no
// second printer is built here.
const Provider<PrinterTransport> printerTransportProvider{
    "printerTransportProvider",
    [](ServiceContainer& c) -> std::shared_ptr<PrinterTransport> { return c.read(thermalPrinterProvider); }};
