// System printing over QtPrintSupport: QPrinterInfo lists the printers, QPrintDialog lets the
// user choose, and the PDF goes unchanged to the chosen CUPS queue (or to the file the dialog
// asked for).

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QFile>
#include <QtCore/QFuture>
#include <QtCore/QPointer>
#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrinter>
#include <QtPrintSupport/QPrinterInfo>
#include <QtWidgets/QApplication>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>

#include <exception>
#include <stdexcept>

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
  std::vector<SystemPrinter> listPrinters() override {
    std::vector<SystemPrinter> printers;
    for (const QPrinterInfo& info : QPrinterInfo::availablePrinters()) {
      printers.push_back({info.printerName(), info.printerName(), info.makeAndModel(), info.location(),
                          info.description(), info.isDefault(), info.state() != QPrinter::Error});
    }
    return printers;
  }

  QCoro::Task<bool> printWithDialog(QString jobName, QByteArray pdf) override {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
      throw std::runtime_error("the print dialog needs the program's widgets application");
    }
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(jobName);
    QPointer<QPrintDialog> dialog = new QPrintDialog(printer.get());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(jobName);
    dialog->open();
    auto finished = qCoro(dialog.data(), &QDialog::finished);
    const int result = co_await finished;
    if (result != QDialog::Accepted) co_return false;
    if (printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty()) {
      QFile file(printer->outputFileName());
      if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size()) {
        throw std::runtime_error(file.errorString().toStdString());
      }
      co_return true;
    }
    auto sending = sendPdf(printer->printerName(), jobName, pdf, printer->copyCount());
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
