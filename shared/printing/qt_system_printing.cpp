// System printing over QtPrintSupport: QPrinterInfo lists the printers, QPrintDialog lets the
// user choose, and the PDF goes unchanged to the chosen CUPS queue (or to the file the dialog
// asked for). Qt Print Support lives in the device module, opened at the first listing or
// dialog.

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QFile>
#include <QtCore/QFuture>

#include <QCoro/QCoroFuture>

#include <exception>
#include <stdexcept>

#include "shared/device/device_module.h"
#include "shared/printing/system_printers.h"
#if !defined(Q_OS_WIN)
#include "shared/printing/cups_jobs.h"
#endif

namespace {

QCoro::Task<void> sendPdf(QString printerName, QString jobName, QByteArray pdf, int copies) {
  QFuture<std::exception_ptr> worker = QtConcurrent::run([=]() -> std::exception_ptr {
    try {
#if defined(Q_OS_WIN)
      // The Windows spooler takes no PDF as it stands: that needs a PDF renderer, not built yet.
      Q_UNUSED(printerName);
      Q_UNUSED(jobName);
      Q_UNUSED(pdf);
      Q_UNUSED(copies);
      throw std::runtime_error("printing a PDF document is not available on Windows yet");
#else
      cupsSendDocument(printerName, jobName, "application/pdf", pdf, copies);
      return nullptr;
#endif
    } catch (...) {
      return std::current_exception();
    }
  });
  const std::exception_ptr failure = co_await worker;
  if (failure) std::rethrow_exception(failure);
}

class QtSystemPrinting final : public SystemPrinting {
 public:
  std::vector<SystemPrinter> listPrinters() override { return deviceModule().systemPrinters(); }

  QCoro::Task<bool> printWithDialog(QString jobName, QByteArray pdf) override {
    auto asking = deviceModule().printDialog(jobName);
    const std::optional<PrintDialogChoice> choice = co_await asking;
    if (!choice) co_return false;
    if (!choice->pdfFile.isEmpty()) {
      QFile file(choice->pdfFile);
      if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size()) {
        throw std::runtime_error(file.errorString().toStdString());
      }
      co_return true;
    }
    auto sending = sendPdf(choice->printerName, jobName, pdf, choice->copies);
    co_await sending;
    co_return true;
  }

  QCoro::Task<void> printTo(SystemPrinter target, QString jobName, QByteArray pdf) override {
    auto sending = sendPdf(target.name, jobName, pdf, 1);
    co_await sending;
  }
};

}  // namespace

std::shared_ptr<SystemPrinting> makeQtSystemPrinting() { return std::make_shared<QtSystemPrinting>(); }
