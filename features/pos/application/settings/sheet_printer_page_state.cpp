/*
 * Lists the system printers for a picker, draws an A5 test sheet as a PDF and sends it to the
 * chosen printer. The page state keeps no copy of its settings: it reads them from the receipt
 * printer's configuration in the service container, and each setter saves a changed copy there,
 * whose change signal comes back as the page's own. Saves run detached, so a setter returns
 * without waiting for the result. Before a container is attached, reads give defaults and saves do
 * nothing.
 */
#include "features/pos/application/settings/sheet_printer_page_state.h"

#include <QtCore/QBuffer>
#include <QtCore/QDebug>
#include <QtGui/QPageLayout>
#include <QtGui/QPageSize>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>

#include "core/async/detached.h"
#include "core/container/service_scope.h"
#include "l10n/message_keys.h"
#include "shared/printing/print_entry_points.h"

std::vector<SystemPrinterRow> systemPrinterRows(const std::vector<SystemPrinter>& printers, const QString& current,
                                                bool withDefaultRow) {
  std::vector<SystemPrinterRow> rows;
  // Without printers even the default row is left out, because an empty list tells the caller not
  // to open the sheet.
  if (printers.empty()) return rows;
  if (withDefaultRow) rows.push_back({QString(), true, false, current.isEmpty()});
  // A stored name that is no longer in the list leaves every row unchecked.
  for (const SystemPrinter& p : printers) rows.push_back({p.name, false, p.isDefault, p.name == current});
  return rows;
}

QByteArray a5TestSheetPdf() {
  QByteArray pdf;
  QBuffer buffer(&pdf);
  buffer.open(QIODevice::WriteOnly);
  {
    // The inner block ends the painter first and then the writer, before the bytes are returned.
    // The PDF is only complete once painting has ended.
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QSizeF(419.53, 595.28), QPageSize::Point, QString(), QPageSize::ExactMatch));
    writer.setPageOrientation(QPageLayout::Portrait);
    writer.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
    QPainter painter(&writer);
    QFont font = painter.font();
    font.setPointSizeF(22);
    painter.setFont(font);
    // The painter's origin already lies at the corner inside the margins, so only the width and
    // height of this rectangle are used.
    const QRect area = writer.pageLayout().paintRectPixels(writer.resolution());
    painter.drawText(QRect(0, 0, area.width(), area.height()), Qt::AlignCenter, QStringLiteral("TALVORIN  -  A5"));
  }
  return pdf;
}

// Both parameters are taken by value, so the coroutine owns them while it waits, even if the page
// that called it closes.
QCoro::Task<bool> printA5TestSheet(std::shared_ptr<SystemPrinting> printing, QString printerName) {
  try {
    const std::optional<SystemPrinter> printer = systemPrinterNamed(*printing, printerName);
    if (!printer) co_return false;
    auto job = printing->printTo(*printer, QStringLiteral("TALVORIN test"), a5TestSheetPdf());
    co_await job;
    co_return true;
  } catch (...) {
    qDebug().noquote() << QStringLiteral("A5 test print failed: ") + printFailureText(std::current_exception());
  }
  co_return false;
}

SystemPrinterPicker::SystemPrinterPicker(QObject* parent) : QObject(parent) {}

void SystemPrinterPicker::setServices(QObject* services) {
  if (services == services_) return;
  services_ = services;
  if (ServiceContainer* ref = ServiceScope::containerOf(services)) attach(*ref);
  emit servicesChanged();
}

QVariantList SystemPrinterPicker::rows(const QString& current, bool withDefaultRow) const {
  QVariantList out;
  if (!ref_) return out;
  for (const SystemPrinterRow& r :
       systemPrinterRows(systemPrinters(ref_->get(systemPrintingProvider)), current, withDefaultRow))
    out << QVariantMap{{QStringLiteral("name"), r.name},
                       {QStringLiteral("defaultRow"), r.defaultRow},
                       {QStringLiteral("isDefault"), r.isDefault},
                       {QStringLiteral("checked"), r.checked}};
  return out;
}

SheetPrinterPageState::SheetPrinterPageState(QObject* parent) : QObject(parent) {}

void SheetPrinterPageState::setServices(QObject* services) {
  if (services == services_) return;
  services_ = services;
  // Only the first container found is attached. Attaching again would connect the signal below
  // twice.
  if (ServiceContainer* ref = ServiceScope::containerOf(services); ref && !ref_) attach(*ref);
  emit changed();
}

void SheetPrinterPageState::attach(ServiceContainer& ref) {
  ref_ = &ref;
  connect(ref.read(printerConfigProvider).get(), &StoredSettingController::changed, this,
          &SheetPrinterPageState::changed);
  emit changed();
}

PrinterConfig SheetPrinterPageState::config() const {
  return ref_ ? ref_->get(printerConfigProvider).value() : PrinterConfig();
}

void SheetPrinterPageState::save(const PrinterConfig::Changes& changes) {
  if (ref_) runDetached(ref_->get(printerConfigProvider).save(config().copyWith(changes)));
}

void SheetPrinterPageState::setSheetA5(bool on) { save({.sheetA5 = on}); }

void SheetPrinterPageState::setAutoPrint(bool on) { save({.autoPrint = on}); }

void SheetPrinterPageState::setSheetPrinter(const QString& name) { save({.sheetPrinter = name}); }

void SheetPrinterPageState::test() { runDetached(testing()); }

QCoro::Task<void> SheetPrinterPageState::testing() {
  // A second press during a running test does nothing, so only one sheet is sent at a time.
  if (!ref_ || busy_) co_return;
  busy_ = true;
  emit changed();
  // The page can be destroyed during the wait, so this pointer is checked before any member is
  // touched again.
  QPointer<SheetPrinterPageState> self(this);
  auto print = printA5TestSheet(ref_->read(systemPrintingProvider), config().sheetPrinter);
  const bool ok = co_await print;
  // The page may have closed meanwhile: then nothing is said.
  if (!self) co_return;
  busy_ = false;
  emit changed();
  if (!ok) emit notice(l10n::MessageKey("printError").toString());
}
