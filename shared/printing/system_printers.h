#pragma once

// The printers installed in the operating system: sheets go straight to a chosen one, and a
// receipt goes through the system print dialog when no thermal receipt printer is set.

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <vector>

#include "core/container/service_container.h"
#include "shared/printing/capture.h"

struct SystemPrinter {
  QString id;
  QString name;
  QString model;
  QString location;
  QString comment;
  bool isDefault = false;
  bool isAvailable = true;
  bool operator==(const SystemPrinter&) const = default;
};

// The platform's printing facility (a fake in tests).
class SystemPrinting {
 public:
  virtual ~SystemPrinting() = default;
  // The installed printers in the platform's order; throws when they cannot be listed.
  virtual std::vector<SystemPrinter> listPrinters() = 0;
  // Opens the print dialog titled with the job name and, once the user confirms, prints the
  // PDF unchanged; true when it was printed, false when the dialog was closed.
  virtual QCoro::Task<bool> printWithDialog(QString jobName, QByteArray pdf) = 0;
  // Prints the PDF on the printer without a dialog.
  virtual QCoro::Task<void> printTo(SystemPrinter printer, QString jobName, QByteArray pdf) = 0;
};

// Default printers first, then the others, each group in the platform's order. A listing
// failure writes "Listing printers failed: " and the error to the debug output and gives none.
std::vector<SystemPrinter> systemPrinters(SystemPrinting& printing);

// The printer with exactly that name; else the first default printer; else nothing.
std::optional<SystemPrinter> systemPrinterNamed(SystemPrinting& printing, const QString& name);

// The width of the page a receipt is printed on through the dialog: 80 mm in points.
inline constexpr double kFallbackPageWidthPt = 226.7716535433071;

// A one-page PDF, 80 mm wide and as high as the picture in proportion, margins 0, holding the
// PNG picture scaled to fit and centred.
QByteArray fallbackPagePdf(const QByteArray& png);

// Renders the boundary once at a pixel ratio of 3, puts it on the 80 mm page and hands it to
// the print dialog; false when the boundary is gone or gives no picture. Catches nothing.
QCoro::Task<bool> printBoundary(std::shared_ptr<SystemPrinting> printing, std::shared_ptr<CaptureBoundary> boundary,
                                QString jobName);

// QtPrintSupport: the printers of QPrinterInfo, the QPrintDialog (the program must run a
// QApplication), the PDF handed to CUPS.
std::shared_ptr<SystemPrinting> makeQtSystemPrinting();

extern const Provider<SystemPrinting> systemPrintingProvider;
