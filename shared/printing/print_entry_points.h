#pragma once

// The five operations the rest of the system prints through: printReceipt, printWidget,
// printLabels, openCashDrawer and printTestPage. Each reads its printer configuration (after
// its first read from the settings), captures the view, encodes the job, sends it, and answers
// true or false; a failure is written to the debug output and the crash log
// ("Receipt print failed: PrinterException(bluetooth write failed)") and gives false.
// Receipts and kitchen tickets are sent a second time 600 ms after a first failure.

#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

#include "core/container/service_container.h"
#include "shared/printing/capture.h"
#include "shared/printing/printer_config.h"
#include "shared/printing/sleeper.h"

class PrinterTransport;
class SystemPrinting;

inline constexpr int kRetryDelayMs = 600;

class Printing : public std::enable_shared_from_this<Printing> {
 public:
  // Where a failure line goes; by default one debug line and one crash-log note.
  using FailureLog = std::function<void(const QString& line)>;

  Printing(std::shared_ptr<PrinterConfigController> receiptPrinter,
           std::shared_ptr<PrinterConfigController> labelPrinter, std::shared_ptr<PrinterTransport> transport,
           std::shared_ptr<SystemPrinting> systemPrinting, Sleeper sleep, FailureLog log = {});

  // The receipt laid out in `key`, on the receipt printer in its number of copies; without a
  // receipt printer, through the system print dialog under the job name (a failure of the
  // dialog reaches the caller).
  QCoro::Task<bool> printReceipt(std::shared_ptr<CaptureBoundary> key, QString jobName);
  // A kitchen ticket laid out at `width` logical pixels, once, on the given printer.
  QCoro::Task<bool> printWidget(std::shared_ptr<PrintableView> view, PrinterConfig config, qreal width);
  // The label laid out in `key`, in that many copies, on the label printer (rendered once, no
  // retry).
  QCoro::Task<bool> printLabels(std::shared_ptr<CaptureBoundary> key, int copies);
  // The drawer pulse through the receipt printer, when it speaks ESC/POS.
  QCoro::Task<bool> openCashDrawer();
  // The printer's own test page for that width.
  QCoro::Task<bool> printTestPage(PrinterConfig config, int widthMm);
  // The same, for a screen that shows why: nothing when it printed, else the failure's text
  // (logged as every failure is).
  QCoro::Task<std::optional<QString>> testPageFailure(PrinterConfig config, int widthMm);

 private:
  QCoro::Task<void> sendWithRetry(PrinterConfig config, QByteArray bytes);
  void failed(const QString& what, std::exception_ptr error);

  std::shared_ptr<PrinterConfigController> receiptPrinter_;
  std::shared_ptr<PrinterConfigController> labelPrinter_;
  std::shared_ptr<PrinterTransport> transport_;
  std::shared_ptr<SystemPrinting> systemPrinting_;
  Sleeper sleep_;
  FailureLog log_;
};

// The text of a caught failure: the printing exceptions' text forms, what() of others.
QString printFailureText(std::exception_ptr error);

extern const Provider<Printing> printingProvider;

// The entry points as the screens call them, with the service container.
QCoro::Task<bool> printReceipt(ServiceContainer& container, std::shared_ptr<CaptureBoundary> key, QString jobName);
QCoro::Task<bool> printWidget(ServiceContainer& container, std::shared_ptr<PrintableView> view, PrinterConfig config,
                              qreal width);
QCoro::Task<bool> printLabels(ServiceContainer& container, std::shared_ptr<CaptureBoundary> key, int copies);
QCoro::Task<bool> openCashDrawer(ServiceContainer& container);
QCoro::Task<bool> printTestPage(ServiceContainer& container, PrinterConfig config, int widthMm);
QCoro::Task<std::optional<QString>> testPageFailure(ServiceContainer& container, PrinterConfig config, int widthMm);
