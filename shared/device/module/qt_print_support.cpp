// The system printers and the print dialog over Qt Print Support.

#include <QtCore/QPointer>
#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrinter>
#include <QtPrintSupport/QPrinterInfo>
#include <QtWidgets/QApplication>

#include <QCoro/QCoroSignal>

#include <stdexcept>

#include "shared/device/module/device_parts.h"
#include "shared/printing/system_printers.h"

std::vector<SystemPrinter> devices::systemPrinters() {
  std::vector<SystemPrinter> printers;
  for (const QPrinterInfo& info : QPrinterInfo::availablePrinters()) {
    // The printer name fills the first two fields. The last one is false only in the error state,
    // so an idle and a busy printer both give true.
    printers.push_back({info.printerName(), info.printerName(), info.makeAndModel(), info.location(),
                        info.description(), info.isDefault(), info.state() != QPrinter::Error});
  }
  return printers;
}

QCoro::Task<std::optional<PrintDialogChoice>> devices::printDialog(QString jobName) {
  // The dialog is a widget and cannot exist under a plain QGuiApplication, so this is checked
  // before anything is created.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
    throw std::runtime_error("the print dialog needs the program's widgets application");
  }
  // The dialog writes the choice into this printer and deletes itself on closing; the printer,
  // held by the coroutine, remains to be read afterwards.
  auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
  printer->setDocName(jobName);
  QPointer<QPrintDialog> dialog = new QPrintDialog(printer.get());
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(jobName);
  // Returns at once; the coroutine then waits for the finished signal while the event loop keeps
  // running.
  dialog->open();
  auto finished = qCoro(dialog.data(), &QDialog::finished);
  const int result = co_await finished;
  if (result != QDialog::Accepted) co_return std::nullopt;
  PrintDialogChoice choice;
  choice.printerName = printer->printerName();
  choice.copies = printer->copyCount();
  if (printer->outputFormat() == QPrinter::PdfFormat) choice.pdfFile = printer->outputFileName();
  co_return choice;
}
