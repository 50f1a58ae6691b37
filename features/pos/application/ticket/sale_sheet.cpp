/*
 * Turns a recorded sale into the texts of a document and sends its PDF to a system printer.
 * saleDocData() only converts: it takes the sale, the shop's details and a language and formats
 * every text. printSaleSheet() waits in turn for the printer settings, the document details and
 * the PDF, then chooses between a printer found by name and the print dialog. An exception from
 * any of these steps is logged and becomes false.
 */
#include "features/pos/application/ticket/sale_sheet.h"

#include <QtCore/QDebug>
#include <QtCore/QLocale>
#include <QtCore/QStringList>

#include "core/money/money.h"
#include "core/money/qty.h"
#include "core/text/text.h"
#include "features/auth/application/auth_controller.h"
#include "l10n/app_localizations.h"
#include "shared/printing/print_entry_points.h"
#include "shared/printing/printer_config.h"
#include "shared/printing/system_printers.h"

DocData saleDocData(const SaleView& view, const QString& language, const QString& city, const DocumentInfo& info,
                    const QString& shopName) {
  const auto l = lookupAppLocalizations(QLocale(language));
  const bool rtl = language == QLatin1String("ar");
  const MoneyFormatter money(language);
  const Sale& sale = view.sale;
  DocData d;
  d.rtl = rtl;
  // Arabic script has no capitals, so only the other languages get the upper-case title.
  d.title = rtl ? l->saleSheetTitle() : l->saleSheetTitle().toUpper();
  d.numberPrefix = l->docNumberPrefix();
  d.number = sale.number;
  const QDate date = sale.createdAt.date();
  // Day and month are padded to two digits: 5 March 2024 gives "05/03/2024".
  const QString bare = QStringLiteral("%1/%2/%3")
                           .arg(date.day(), 2, 10, QLatin1Char('0'))
                           .arg(date.month(), 2, 10, QLatin1Char('0'))
                           .arg(date.year());
  d.dateLine = trimWhiteSpace(city).isEmpty() ? bare : l->docPlaceDate(city, bare);
  d.shopName = shopName;
  d.shopLines = info.lines(documentPhoneLabel(rtl));
  if (sale.customerName) d.partyTitle = l->docCustomer();
  if (sale.customerName) d.partyLines << *sale.customerName;
  if (sale.customerPhone) d.partyLines << *sale.customerPhone;
  for (const SaleLine& line : view.lines) {
    DocLineRow row;
    row.name = line.note ? line.name + QStringLiteral(" (") + *line.note + QLatin1Char(')') : line.name;
    row.qty = Qty::format(line.qtyMilli);
    row.unitPrice = money.format(line.unitPrice, false);
    row.amount = money.format(line.lineTotal, false);
    d.rows.push_back(row);
  }
  // The ticket discount is a row of its own after the sale's lines. The total further down is the
  // recorded one, not a sum of these rows.
  if (sale.discount > 0)
    d.rows.push_back(
        {QStringLiteral("- ") + money.format(sale.discount, false), l->discountLabel(), QString(), QString()});
  d.headings = {l->docDesignation(), l->docQty(), l->docUnitPrice(), l->docAmount(), l->docTotal()};
  d.total = money.format(sale.total);
  QStringList payments;
  for (const SalePayment& p : view.payments) payments << p.methodName + QStringLiteral(" : ") + money.format(p.amount);
  QStringList notes{payments.join(QStringLiteral("  \u00B7  "))};
  if (sale.sellerName) notes << *sale.sellerName;
  if (sale.note) notes << *sale.note;
  notes << info.footer;
  // Takes out the empty entries, so that a sale without payments or a shop without a footer leaves
  // no blank line in the notes.
  notes.removeAll(QString());
  d.notes = notes.join(QLatin1Char('\n'));
  return d;
}

// The view and language are taken by value because the coroutine can outlive the caller's own
// objects; the container is a reference and must stay alive until the task ends.
QCoro::Task<bool> printSaleSheet(ServiceContainer& ref, SaleView view, QString language) {
  // Copied before the first wait, so the sheet carries the shop of whoever was signed in when
  // printing was asked for.
  const std::optional<AuthUser> user = ref.get(authControllerProvider).currentUser();
  if (!user) co_return false;
  try {
    auto configTask = loadedPrinterConfig(ref.read(printerConfigProvider));
    const PrinterConfig config = co_await configTask;
    auto infoTask = loadedDocumentInfo(ref.read(documentInfoProvider));
    const DocumentInfo info = co_await infoTask;
    // Always A5 here, whatever the shop's document paper says.
    auto buildTask =
        DocumentPdf::build(saleDocData(view, language, user->storeCity, info, user->storeName), DocumentPdf::a5);
    const QByteArray pdf = co_await buildTask;
    const QString job = view.sale.number + QStringLiteral(".pdf");
    // The shared pointer keeps the printing service alive across the waits below.
    std::shared_ptr<SystemPrinting> printing = ref.read(systemPrintingProvider);
    const std::optional<SystemPrinter> printer = systemPrinterNamed(*printing, config.sheetPrinter);
    // True here means that printTo() ended without an exception; the dialog path returns the
    // dialog's own answer instead.
    if (printer) {
      auto printTask = printing->printTo(*printer, job, pdf);
      co_await printTask;
      co_return true;
    }
    // The document is already A5: the dialog prints it as it is.
    auto dialogTask = printing->printWithDialog(job, pdf);
    const bool printed = co_await dialogTask;
    co_return printed;
  } catch (...) {
    qDebug().noquote() << QStringLiteral("Sale sheet print failed: ") + printFailureText(std::current_exception());
    co_return false;
  }
}
