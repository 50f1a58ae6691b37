#pragma once

// Raw jobs for a printer installed in the system (configurations of kind usb, whose address is
// the system's printer name): on Windows a "RAW" document of the print spooler, elsewhere a
// raw job through CUPS. The printer name goes only to the spooler's own calls.

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <memory>

class RawSpooler {
 public:
  virtual ~RawSpooler() = default;
  // Completes when the spooler has accepted the whole job, on a worker of its own; fails with
  // WindowsPrinterException (the spooler step and its error code).
  virtual QCoro::Task<void> send(QString printerName, QByteArray bytes) = 0;
};

// The system's spooler: winspool on Windows, CUPS elsewhere.
std::shared_ptr<RawSpooler> makeSystemSpooler();
