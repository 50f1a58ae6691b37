/*
 * Runs print jobs from a screen element to the printer as coroutines. A receipt, ticket or label
 * is rendered to an image at the printer's dot width, reduced to a MonoBitmap, encoded by
 * PrintEncoder and handed to the transport; the drawer pulse and test page skip the picture steps.
 * Errors in these steps are caught, logged in one line and turned into a false result or an error
 * text. The free functions at the end fetch the shared Printing object from the container and
 * forward to it.
 */
#include "shared/printing/print_entry_points.h"

#include <QtCore/QDebug>

#include "core/diagnostics/crash_log.h"
#include "shared/printing/mono_bitmap.h"
#include "shared/printing/print_encoder.h"
#include "shared/printing/system_printers.h"
#include "shared/printing/thermal_printer.h"

namespace {

void writeFailureLine(const QString& line) {
  // Debug level: the crash log's message handler keeps warnings only, and the note below is
  // the log's one line for this failure.
  qDebug().noquote() << line;
  logNote(line);
}

}  // namespace

// Rethrowing is the way to look inside an exception_ptr. The pointer must not be null, and a
// thrown object not derived from std::exception gives "unknown error".
QString printFailureText(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    return QStringLiteral("unknown error");
  }
}

// An empty log falls back to writeFailureLine, so log_ can be called without a check. The objects
// handed in are shared and stay alive as long as this one.
Printing::Printing(std::shared_ptr<PrinterConfigController> receiptPrinter,
                   std::shared_ptr<PrinterConfigController> labelPrinter, std::shared_ptr<PrinterTransport> transport,
                   std::shared_ptr<SystemPrinting> systemPrinting, Sleeper sleep, FailureLog log)
    : receiptPrinter_(std::move(receiptPrinter)),
      labelPrinter_(std::move(labelPrinter)),
      transport_(std::move(transport)),
      systemPrinting_(std::move(systemPrinting)),
      sleep_(std::move(sleep)),
      log_(log ? std::move(log) : FailureLog(&writeFailureLine)) {}

// Joins the step and the reason, as in "Label print failed: the label did not render".
void Printing::failed(const QString& what, std::exception_ptr error) {
  log_(what + QStringLiteral(": ") + printFailureText(error));
}

// Tries twice with a pause of kRetryDelayMs between. The first error is dropped; the second passes
// to the caller, which logs it. Config and bytes are taken by value so that they live in the
// coroutine through both sends.
QCoro::Task<void> Printing::sendWithRetry(PrinterConfig config, QByteArray bytes) {
  bool sent = false;
  try {
    auto first = transport_->send(config, bytes);
    co_await first;
    sent = true;
  } catch (...) {
    // Only a flag leaves the handler, because C++ does not allow co_await inside a catch block and
    // the pause has to be awaited.
    sent = false;
  }
  if (sent) co_return;
  auto wait = sleep_(kRetryDelayMs);
  co_await wait;
  auto second = transport_->send(config, bytes);
  co_await second;
}

// With no receipt printer set, the system dialog takes over and its result is returned. Otherwise
// true means that the transport accepted the job, on the first or the second try.
QCoro::Task<bool> Printing::printReceipt(std::shared_ptr<CaptureBoundary> key, QString jobName) {
  // Holds this object while the coroutine is suspended, when the caller may have let go of it. It
  // requires that a shared_ptr owns the object.
  auto self = shared_from_this();
  auto loading = receiptPrinter_->firstLoad();
  co_await loading;
  // Read only after the first load has finished, and copied, so a change of settings during the
  // print does not mix two configurations.
  const PrinterConfig config = receiptPrinter_->value();
  if (!config.isSet()) {
    // Outside the catch: a failure of the dialog reaches the caller.
    auto dialog = printBoundary(systemPrinting_, key, jobName);
    co_return co_await dialog;
  }
  std::exception_ptr failure;
  try {
    // A missing or detached element is not treated as an error: the result is false and no line is
    // logged.
    if (!key || !key->attached()) co_return false;
    const int dots = receiptDots(config.paperMm);
    const qreal width = key->logicalWidth();
    if (width <= 0) co_return false;
    // The scale makes the image as wide as the printer's dots: 576 dots for a logical width of 288
    // give 2. The width was checked above, so there is no division by zero.
    auto capturing = captureWithRetries(key, dots / width, sleep_);
    std::optional<QImage> picture = co_await capturing;
    if (!picture) co_return false;
    const MonoBitmap bitmap = MonoBitmap::of(*picture, dots);
    // Releases the full-colour image before the send, which may wait and retry; the bitmap is
    // enough from here on.
    picture.reset();
    auto sending = sendWithRetry(config, PrintEncoder::image(config.language, bitmap, config.copies, config.paperMm));
    co_await sending;
    co_return true;
  } catch (...) {
    failure = std::current_exception();
  }
  failed(QStringLiteral("Receipt print failed"), failure);
  co_return false;
}

// Prints a view with the configuration passed in, not the stored one. The view parameter must stay
// a shared_ptr: boundaryOf gets only the raw pointer, and the coroutine keeps the view alive
// across the waits.
QCoro::Task<bool> Printing::printWidget(std::shared_ptr<PrintableView> view, PrinterConfig config, qreal width) {
  auto self = shared_from_this();
  if (!config.isSet() || !view) co_return false;
  std::exception_ptr failure;
  try {
    // The ticket is laid out off screen at the given width: a renderer needs no window.
    auto boundary = boundaryOf(view.get(), width);
    auto frame = boundary->frameEnd();
    // The attached state and the width are read only after a frame has ended.
    co_await frame;
    if (!boundary->attached() || boundary->logicalWidth() <= 0) co_return false;
    const int dots = receiptDots(config.paperMm);
    auto capturing = captureWithRetries(boundary, dots / boundary->logicalWidth(), sleep_);
    std::optional<QImage> picture = co_await capturing;
    if (!picture) co_return false;
    const MonoBitmap bitmap = MonoBitmap::of(*picture, dots);
    picture.reset();
    // One copy is asked for, whatever config.copies says.
    auto sending = sendWithRetry(config, PrintEncoder::image(config.language, bitmap, 1, config.paperMm));
    co_await sending;
    co_return true;
  } catch (...) {
    failure = std::current_exception();
  }
  failed(QStringLiteral("Kitchen print failed"), failure);
  co_return false;
}

// Takes the number of copies from the caller instead of the configuration, and returns false
// without a log line when no label printer is set.
QCoro::Task<bool> Printing::printLabels(std::shared_ptr<CaptureBoundary> key, int copies) {
  auto self = shared_from_this();
  auto loading = labelPrinter_->firstLoad();
  co_await loading;
  const PrinterConfig config = labelPrinter_->value();
  if (!config.isSet()) co_return false;
  std::exception_ptr failure;
  try {
    if (!key || !key->attached()) co_return false;
    const int dots = labelDots(config.labelWidthMm);
    const qreal width = key->logicalWidth();
    // A width setting that yields no dots is thrown, so it reaches the log; an element without
    // width just returns false.
    if (dots <= 0) throw std::invalid_argument("the label width is not above 0 mm");
    if (width <= 0) co_return false;
    // One render, no frame wait and no retry.
    auto rendering = key->render(dots / width);
    QImage picture = co_await rendering;
    if (picture.isNull()) throw std::runtime_error("the label did not render");
    const MonoBitmap bitmap = MonoBitmap::of(picture, dots, config.flip);
    picture = QImage();
    // Goes straight to the transport and not through sendWithRetry, so a failed send is reported
    // at once and labels are not sent a second time. Height and gap are passed along, which makes
    // this a label job and not a receipt.
    auto sending = transport_->send(config, PrintEncoder::image(config.language, bitmap, copies, config.labelWidthMm,
                                                                config.labelHeightMm, config.gapMm));
    co_await sending;
    co_return true;
  } catch (...) {
    failure = std::current_exception();
  }
  failed(QStringLiteral("Label print failed"), failure);
  co_return false;
}

QCoro::Task<bool> Printing::openCashDrawer() {
  auto self = shared_from_this();
  auto loading = receiptPrinter_->firstLoad();
  co_await loading;
  const PrinterConfig config = receiptPrinter_->value();
  const bool escpos = config.language == PrinterLanguage::escpos || config.language == PrinterLanguage::escposLegacy;
  // The drawer pulse is an ESC/POS command, so with another language nothing is sent and the
  // result is false. This needs the loaded configuration, hence the wait above.
  if (!config.isSet() || !escpos) co_return false;
  std::exception_ptr failure;
  try {
    auto sending = transport_->send(config, PrintEncoder::drawerPulse());
    co_await sending;
    co_return true;
  } catch (...) {
    failure = std::current_exception();
  }
  failed(QStringLiteral("Drawer failed"), failure);
  co_return false;
}

// Success is the absence of a failure text; logging is done in testPageFailure.
QCoro::Task<bool> Printing::printTestPage(PrinterConfig config, int widthMm) {
  auto printing = testPageFailure(std::move(config), widthMm);
  const std::optional<QString> failure = co_await printing;
  co_return !failure;
}

// Uses the given configuration and never reads the stored ones, so settings can be tried before
// they are saved. It sends once, and nullopt means success.
QCoro::Task<std::optional<QString>> Printing::testPageFailure(PrinterConfig config, int widthMm) {
  auto self = shared_from_this();
  std::exception_ptr failure;
  try {
    auto sending = transport_->send(config, PrintEncoder::testPage(config.language, widthMm));
    co_await sending;
    co_return std::nullopt;
  } catch (...) {
    failure = std::current_exception();
  }
  failed(QStringLiteral("Test print failed"), failure);
  // Returns the same reason that was logged, without the "Test print failed" prefix.
  co_return printFailureText(failure);
}

// Builds the object as a shared_ptr, which shared_from_this relies on. No log is passed, so
// failures go to writeFailureLine.
const Provider<Printing> printingProvider{"printingProvider", [](ServiceContainer& c) {
                                            return std::make_shared<Printing>(
                                                c.read(printerConfigProvider), c.read(labelPrinterConfigProvider),
                                                c.read(printerTransportProvider), c.read(systemPrintingProvider),
                                                realSleeper());
                                          }};

// Not a coroutine itself: the container is used before the task is returned, and the task does not
// refer to it afterwards.
QCoro::Task<bool> printReceipt(ServiceContainer& container, std::shared_ptr<CaptureBoundary> key, QString jobName) {
  return container.get(printingProvider).printReceipt(std::move(key), std::move(jobName));
}

QCoro::Task<bool> printWidget(ServiceContainer& container, std::shared_ptr<PrintableView> view, PrinterConfig config,
                              qreal width) {
  return container.get(printingProvider).printWidget(std::move(view), std::move(config), width);
}

QCoro::Task<bool> printLabels(ServiceContainer& container, std::shared_ptr<CaptureBoundary> key, int copies) {
  return container.get(printingProvider).printLabels(std::move(key), copies);
}

QCoro::Task<bool> openCashDrawer(ServiceContainer& container) {
  return container.get(printingProvider).openCashDrawer();
}

QCoro::Task<bool> printTestPage(ServiceContainer& container, PrinterConfig config, int widthMm) {
  return container.get(printingProvider).printTestPage(std::move(config), widthMm);
}

QCoro::Task<std::optional<QString>> testPageFailure(ServiceContainer& container, PrinterConfig config, int widthMm) {
  return container.get(printingProvider).testPageFailure(std::move(config), widthMm);
}
