#pragma once

// The failures of printing. Each one's what() is its text form, which is what the print
// entry points write to the log: "PrinterException(no printer)", "BleError(not a printer)",
// "WindowsPrinterException(OpenPrinter, error 1801)", "SocketException: Connection refused".

#include <QtCore/QString>

#include "core/diagnostics/stack_trace.h"

// The messages of PrinterException that callers compare.
namespace printer_messages {
inline const QString noPrinter = QStringLiteral("no printer");
inline const QString bluetoothConnectFailed = QStringLiteral("bluetooth connect failed");
inline const QString bluetoothWriteFailed = QStringLiteral("bluetooth write failed");
inline const QString permission = QStringLiteral("permission");
inline const QString bluetoothOff = QStringLiteral("bluetooth off");
}  // namespace printer_messages

class PrinterException : public TracedError {
 public:
  explicit PrinterException(QString message);
  const QString& message() const { return message_; }

 private:
  QString message_;
};

// The messages of BleError.
namespace ble_messages {
inline const QString permission = QStringLiteral("permission");
inline const QString bluetoothOff = QStringLiteral("bluetooth off");
inline const QString notAPrinter = QStringLiteral("not a printer");
}  // namespace ble_messages

class BleError : public TracedError {
 public:
  explicit BleError(QString message);
  const QString& message() const { return message_; }

 private:
  QString message_;
};

// A spooler call that failed: its name ("OpenPrinter", "StartDocPrinter", "StartPagePrinter",
// "WritePrinter") and the system's error code read right after it; a reason, when given,
// follows the text form ("WindowsPrinterException(OpenPrinter, error 1033): the printing
// service did not answer within 30 s").
class WindowsPrinterException : public TracedError {
 public:
  WindowsPrinterException(QString operation, qint64 code, const QString& reason = QString());
  const QString& operation() const { return operation_; }
  qint64 code() const { return code_; }

 private:
  QString operation_;
  qint64 code_;
};

// A TCP printer that could not be reached or written to, with the socket's own error text.
class PrinterSocketException : public TracedError {
 public:
  // The socket error kinds this system tells apart.
  enum class Kind { connect, timeout, write, invalidPort };
  PrinterSocketException(Kind kind, QString message);
  Kind kind() const { return kind_; }
  const QString& message() const { return message_; }

 private:
  Kind kind_;
  QString message_;
};
