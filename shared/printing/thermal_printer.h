#pragma once

// Delivers a finished job (or the drawer pulse) to the printer a configuration describes,
// through the transport of its kind. It neither retries nor logs: a transport delivers every
// byte or throws, and the print entry points turn that into a logged failure.

#include <QtCore/QByteArray>

#include <QCoro/QCoroTask>

#include <memory>
#include <vector>

#include "core/container/service_container.h"
#include "shared/printing/ble_printer.h"
#include "shared/printing/classic_bluetooth.h"
#include "shared/printing/network_transport.h"
#include "shared/printing/printer_config.h"
#include "shared/printing/raw_spooler.h"

// What the entry points send through (a fake in tests).
class PrinterTransport {
 public:
  virtual ~PrinterTransport() = default;
  virtual QCoro::Task<void> send(PrinterConfig config, QByteArray bytes) = 0;
};

class ThermalPrinter final : public PrinterTransport, public std::enable_shared_from_this<ThermalPrinter> {
 public:
  ThermalPrinter(std::shared_ptr<ClassicBtLink> bluetooth, std::shared_ptr<BlePrinter> ble,
                 std::shared_ptr<RawSpooler> spooler, NetworkTimeouts timeouts = {});

  // none: PrinterException "no printer"; ble: the Bluetooth LE transport; bluetooth: the
  // classic link, connected when it is not open to this printer (a link open to another
  // printer is closed first), then one write; usb: the system spooler; network: TCP.
  QCoro::Task<void> send(PrinterConfig config, QByteArray bytes) override;

  // The paired classic Bluetooth printers; PrinterException "permission" or "bluetooth off".
  QCoro::Task<std::vector<PairedDevice>> pairedDevices();

 private:
  std::shared_ptr<ClassicBtLink> bluetooth_;
  std::shared_ptr<BlePrinter> ble_;
  std::shared_ptr<RawSpooler> spooler_;
  NetworkTimeouts timeouts_;
};

// The Bluetooth LE printer of the run (its cache of the chosen characteristic lives as long).
extern const Provider<BlePrinter> blePrinterProvider;
extern const Provider<ClassicBtLink> classicBtLinkProvider;
extern const Provider<RawSpooler> rawSpoolerProvider;
extern const Provider<ThermalPrinter> thermalPrinterProvider;
// What the entry points send through: the thermal printer unless a test replaces it.
extern const Provider<PrinterTransport> printerTransportProvider;
