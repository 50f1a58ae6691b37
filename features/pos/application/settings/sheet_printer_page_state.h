#pragma once

// The A4 printer page: whether a sale prints as an A5 sheet and by itself after each sale,
// which system printer takes the sheets, and a test sheet sent straight to it. The settings
// live in the receipt printer's configuration. Also the rows of the sheet that picks a system
// printer, which the thermal printer page uses too.

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <QCoro/QCoroTask>

#include <memory>
#include <vector>

#include "core/container/service_container.h"
#include "shared/printing/printer_config.h"
#include "shared/printing/system_printers.h"

// One row of the system printer sheet.
struct SystemPrinterRow {
  // The name the sheet closes with: empty for the default row.
  QString name;
  bool defaultRow = false;
  // A printer the system marks as a default one.
  bool isDefault = false;
  bool checked = false;
  bool operator==(const SystemPrinterRow&) const = default;
};

// The printers in their listed order, after a first row for the system's default printer
// when withDefaultRow (checked when the current name is empty); a printer is checked when its
// name equals the current one exactly.
std::vector<SystemPrinterRow> systemPrinterRows(const std::vector<SystemPrinter>& printers, const QString& current,
                                                bool withDefaultRow);

// The test sheet: one upright A5 page (419.53 × 595.28 points, margins of 2 cm) with
// "TALVORIN  -  A5" in its centre at 22 points.
QByteArray a5TestSheetPdf();

// Sends the test sheet to the printer of that name, else to the default printer; false when
// there is none or printing failed ("A5 test print failed: " and the failure go to the debug
// output).
QCoro::Task<bool> printA5TestSheet(std::shared_ptr<SystemPrinting> printing, QString printerName);

// The system printer sheet as screens open it (QML: SystemPrinterSheet).
class SystemPrinterPicker : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY servicesChanged)

 public:
  explicit SystemPrinterPicker(QObject* parent = nullptr);
  QObject* services() const { return services_; }
  void setServices(QObject* services);
  void attach(ServiceContainer& ref) { ref_ = &ref; }

  // The rows to show ({name, defaultRow, isDefault, checked}); empty when the computer has no
  // printer, in which case the sheet is not shown.
  Q_INVOKABLE QVariantList rows(const QString& current, bool withDefaultRow) const;

 signals:
  void servicesChanged();

 private:
  QPointer<QObject> services_;
  ServiceContainer* ref_ = nullptr;
};

class SheetPrinterPageState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY changed)
  Q_PROPERTY(bool sheetA5 READ sheetA5 WRITE setSheetA5 NOTIFY changed)
  Q_PROPERTY(bool autoPrint READ autoPrint WRITE setAutoPrint NOTIFY changed)
  // The stored printer name; empty for the computer's default printer.
  Q_PROPERTY(QString sheetPrinter READ sheetPrinter NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)

 public:
  explicit SheetPrinterPageState(QObject* parent = nullptr);

  QObject* services() const { return services_; }
  void setServices(QObject* services);
  void attach(ServiceContainer& ref);

  bool sheetA5() const { return config().sheetA5; }
  void setSheetA5(bool on);
  bool autoPrint() const { return config().autoPrint; }
  void setAutoPrint(bool on);
  QString sheetPrinter() const { return config().sheetPrinter; }
  // What the printer sheet closed with (the empty text for the default row).
  Q_INVOKABLE void setSheetPrinter(const QString& name);
  bool busy() const { return busy_; }

  // The test sheet; a failure shows printError.
  Q_INVOKABLE void test();
  QCoro::Task<void> testing();

 signals:
  void changed();
  // A message key to show as a notice.
  void notice(const QString& key);

 private:
  PrinterConfig config() const;
  void save(const PrinterConfig::Changes& changes);

  QPointer<QObject> services_;
  ServiceContainer* ref_ = nullptr;
  bool busy_ = false;
};
