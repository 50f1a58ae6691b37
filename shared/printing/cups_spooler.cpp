// The spooler outside Windows: raw jobs through CUPS, each on a short-lived worker.

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QFuture>

#include <QCoro/QCoroFuture>

#include <exception>

#include "shared/printing/cups_jobs.h"
#include "shared/printing/raw_spooler.h"

namespace {

class CupsSpooler final : public RawSpooler {
 public:
  // The worker gets its own copies of the name and the bytes and hands a failure back as an
  // exception_ptr, so it crosses threads with its type intact.
  QCoro::Task<void> send(QString printerName, QByteArray bytes) override {
    QFuture<std::exception_ptr> worker = QtConcurrent::run([printerName, bytes]() -> std::exception_ptr {
      try {
        cupsSendRaw(printerName, bytes);
        return nullptr;
      } catch (...) {
        return std::current_exception();
      }
    });
    // Null means the job was sent; otherwise the awaiting caller gets the same exception the
    // worker caught.
    const std::exception_ptr failure = co_await worker;
    if (failure) std::rethrow_exception(failure);
  }
};

}  // namespace

std::shared_ptr<RawSpooler> makeSystemSpooler() { return std::make_shared<CupsSpooler>(); }
