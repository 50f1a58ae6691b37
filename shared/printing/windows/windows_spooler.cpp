// The spooler of Windows: each job on a short-lived worker of its own.

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QFuture>

#include <QCoro/QCoroFuture>

#include <exception>

#include "shared/printing/printer_errors.h"
#include "shared/printing/raw_spooler.h"
#include "shared/printing/spooler_job.h"
#include "shared/printing/windows/winspool_job.h"

namespace {

class WindowsSpooler final : public RawSpooler {
 public:
  QCoro::Task<void> send(QString printerName, QByteArray bytes) override {
    // The length is passed explicitly, and both the name and the bytes are copied into plain C++
    // types that the worker's lambda then owns.
    const std::u16string name(reinterpret_cast<const char16_t*>(printerName.utf16()), printerName.size());
    std::vector<std::uint8_t> job(bytes.begin(), bytes.end());
    // The worker returns its failure as a value, null for success, so no exception has to cross
    // the future.
    QFuture<std::exception_ptr> worker = QtConcurrent::run([name, job]() -> std::exception_ptr {
      try {
        spooler::sendToWindowsPrinter(name, job);
        return nullptr;
      } catch (const spooler::Failure& failure) {
        // A spooler failure becomes the Qt-side exception with its operation and code; others,
        // such as BindingError, pass through unchanged.
        return std::make_exception_ptr(
            WindowsPrinterException(QString::fromStdString(failure.operation()), failure.code()));
      } catch (...) {
        return std::current_exception();
      }
    });
    const std::exception_ptr failure = co_await worker;
    // Rethrown here, the failure reaches whoever awaits send.
    if (failure) std::rethrow_exception(failure);
  }
};

}  // namespace

std::shared_ptr<RawSpooler> makeSystemSpooler() { return std::make_shared<WindowsSpooler>(); }
