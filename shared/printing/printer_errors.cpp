/*
 * Builds the text form of each printing failure for its TracedError base and keeps the separate
 * parts for callers that compare them.
 */
#include "shared/printing/printer_errors.h"

// The base is initialised before the member, so the text is formed while message is still whole;
// only then is it moved.
PrinterException::PrinterException(QString message)
    : TracedError(QStringLiteral("PrinterException(%1)").arg(message)), message_(std::move(message)) {}

BleError::BleError(QString message)
    : TracedError(QStringLiteral("BleError(%1)").arg(message)), message_(std::move(message)) {}

WindowsPrinterException::WindowsPrinterException(QString operation, qint64 code, const QString& reason)
    : TracedError(QStringLiteral("WindowsPrinterException(%1, error %2)").arg(operation).arg(code) +
                  (reason.isEmpty() ? QString() : QStringLiteral(": ") + reason)),
      operation_(std::move(operation)),
      code_(code) {}

PrinterSocketException::PrinterSocketException(Kind kind, QString message)
    : TracedError(QStringLiteral("SocketException: %1").arg(message)), kind_(kind), message_(std::move(message)) {}
