// The demo shop's back office in the running program: a sale found by its number and refunded in
// two parts (to cash, then off the customer's debt); the day closed and its Z report printed on
// the network receipt printer and through the print dialog; a customer's debt collected; a
// quote saved from the till and turned into a sale; the invoice of a sale printed as a PDF.

#include <QtCore/QLocale>

#include "features/pos/application/pos_providers.h"
#include "features/pos/application/sale_providers.h"
#include "features/pos/data/customer_repository.h"
#include "features/pos/data/sale_service.h"
#include "features/registers/application/pos_products.h"
#include "l10n/app_localizations.h"
#include "shared/files/file_exchange.h"
#include "shared/printing/pdf_tools_test.h"
#include "talvorin_qml_modules.h"
#include "tests/flows/app_flow.h"

namespace {

// Sales and customers are put in place through the program's own providers, then the pages are
// driven by item name, and the result is checked both on screen and in the database. The cart
// lines take their prices from the loaded product list, so SetUp has to wait for that list before
// a test can record a sale. Amounts are in hundredths (3850 is 38,50) and quantities in
// thousandths (1000 is one piece). The tests that record a sale with sale() call paymentMethods()
// first, and what a press sets going is awaited before the test reads it.
class BackOfficeFlowTest : public AppFlow {
 protected:
  // A failed ASSERT in the base SetUp only leaves that function, hence the check before going on.
  // line() reads the product list without waiting, so a test started before the list is loaded
  // would find no product.
  void SetUp() override {
    AppFlow::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(processEventsUntil([&] { return posProductsNow(c()).has_value(); }));
  }

  // Goes through the repository for the signed-in user's tenant and runs the task to its end, so
  // the id in the result can be used at once. The phone may be empty.
  Customer customer(const QString& name, const QString& phone) {
    CustomerInput input;
    input.name = name;
    input.phone = phone;
    return awaitTask(c().get(customerRepositoryProvider).create(user().tenantId, input));
  }
  // An unknown product marks the test as failed but does not stop it: the caller gets an empty
  // line and goes on.
  CartLine line(const QString& productId, qint64 qtyMilli) {
    // value_or gives a vector of its own, which the loop keeps alive. A list that is not loaded
    // counts as empty and ends in the failure below.
    for (const ProductWithStock& row : posProductsNow(c()).value_or(std::vector<ProductWithStock>{}))
      if (row.product.id == productId) {
        CartLine cartLine;
        cartLine.key = productId;
        cartLine.productId = productId;
        cartLine.name = row.product.nameFr;
        cartLine.qtyMilli = qtyMilli;
        // The catalogue's price is taken as it is, so a changed demo price also changes the totals
        // written out in the tests.
        cartLine.unitPrice = row.product.salePrice;
        return cartLine;
      }
    ADD_FAILURE() << "no product " << productId.toStdString();
    return {};
  }
  // A recorded sale of a tea and two colas (38,50), paid `cash` in cash and the rest on the
  // customer's account when one is given.
  QString sale(qint64 cash, const std::optional<Customer>& buyer = std::nullopt) {
    CheckoutInput input;
    input.depotId = products.depot;
    // One tea at 24,50 and two colas at 7,00 make 38,50. The 3850 used below and in the tests is
    // this sum written by hand and must follow these lines.
    input.lines = {line(products.tea, 1000), line(products.cola, 2000)};
    input.payments = {PaymentInput{methodOfKind(QStringLiteral("cash")), l->payCash(), PaymentKind::cash, cash}};
    if (buyer) {
      input.customerId = buyer->id;
      input.customerName = buyer->name;
      input.customerPhone = buyer->phone;
      // The credit payment is added only when something is left to pay: 1000 in cash gives a
      // credit of 2850, while 3850 in cash gives none, even with a buyer. Without a buyer the rest
      // goes nowhere, so such calls pay the full 3850.
      if (cash < 3850)
        input.payments.push_back(
            PaymentInput{QStringLiteral("credit"), l->payCredit(), PaymentKind::credit, 3850 - cash});
    }
    return awaitTask(c().get(saleServiceProvider).checkout(user(), input));
  }
  // Opens a new watch on each call and waits for its first result, so the debt is the one stored
  // now. A customer who is not found gives -1, which no test expects as a debt.
  qint64 debtOf(const QString& customerId) {
    auto query = c().get(customerRepositoryProvider).watchCustomer(user().tenantId, customerId);
    EXPECT_TRUE(processEventsUntil([&] { return query->loaded(); }));
    // The reference points into the query, which stays alive until the return. The outer level is
    // empty without a result, the inner one without such a customer.
    const auto& found = query->value();
    return found && *found ? (*found)->debt : -1;
  }
  // The item is looked up again on each round, as it may not exist yet when the route has just
  // changed. Being on screen is not enough: the page also has to say it is ready before its
  // buttons are pressed.
  QQuickItem* ticketPageReady() {
    QQuickItem* page = nullptr;
    processEventsUntil([&] {
      page = item(QStringLiteral("saleDetailPage"));
      return page && page->property("ready").toBool();
    });
    return page;
  }

  // The French texts give the payments their labels and are what the tests look for on screen, so
  // they hold only while the program runs in French.
  std::unique_ptr<AppLocalizations> l = lookupAppLocalizations(QLocale(QStringLiteral("fr")));
};

// The sums: 38,50 less 10,00 in cash leaves a debt of 28,50. The tea's 24,50 goes back in cash and
// leaves the debt alone; one cola's 7,00 comes off it, which leaves 21,50.
TEST_F(BackOfficeFlowTest, ASaleFoundByItsNumberIsRefundedToCashAndOffTheDebt) {
  paymentMethods();
  const Customer samira = customer(QStringLiteral("Samira Bennani"), QStringLiteral("0612345678"));
  // A second sale gives the search something to leave out, and at the end shows that the refunds
  // touched only the sale that was opened.
  const QString other = sale(3850);
  const QString id = sale(1000, samira);
  // The program gives out the number, so it is read back and not assumed.
  const QString number = text(QStringLiteral("SELECT number FROM sales WHERE id = ?"), {id});
  ASSERT_EQ(debtOf(samira.id), 2850);

  // The history narrowed to the number typed in its search field.
  router().go(QStringLiteral("/sales"));
  QQuickItem* history = waitFor(QStringLiteral("salesPage"));
  ASSERT_TRUE(history);
  typeInto(QStringLiteral("salesSearch"), number, history);
  // One day and one sale left in the list.
  QObject* entries = history->findChild<QObject*>(QStringLiteral("salesState"))->property("entries").value<QObject*>();
  ASSERT_TRUE(entries);
  EXPECT_TRUE(processEventsUntil([&] { return entries->property("count").toInt() == 2; }));
  ASSERT_TRUE(itemShowing(QStringLiteral("saleRow"), number, history));
  click(itemShowing(QStringLiteral("saleRow"), number, history));
  ASSERT_TRUE(processEventsUntil([&] { return router().location() == QStringLiteral("/sale/") + id; }));
  QQuickItem* page = ticketPageReady();
  ASSERT_TRUE(page);

  // The tea back in cash.
  click(QStringLiteral("ticketDeskRefund"), page);
  QQuickItem* sheet = waitFor(QStringLiteral("refundSheet"));
  ASSERT_TRUE(sheet);
  // One press adds one piece. That is the whole tea line here, and later one of the two colas.
  click(itemShowing(QStringLiteral("refundMore"), QStringLiteral("Thé vert Sultan"), sheet));
  click(QStringLiteral("refundWay_") + methodOfKind(QStringLiteral("cash")), sheet);
  click(QStringLiteral("refundConfirm"), sheet);
  ASSERT_TRUE(processEventsUntil([&] { return integer(QStringLiteral("SELECT COUNT(*) FROM sale_refunds")) == 1; }));
  // The next press is on the page under the sheet, so the sheet has to be gone first.
  ASSERT_TRUE(gone(QStringLiteral("refundSheet")));

  // One cola off the debt: the way the sheet offers first for a sale partly on credit.
  click(QStringLiteral("ticketDeskRefund"), page);
  // Looked up anew: the pointer from the first refund belongs to a sheet that has closed.
  sheet = waitFor(QStringLiteral("refundSheet"));
  ASSERT_TRUE(sheet);
  QQuickItem* debtWay = waitFor(QStringLiteral("refundWay_credit"), sheet);
  ASSERT_TRUE(debtWay);
  // No way is pressed for this refund, so the confirmation below relies on the debt being selected
  // already.
  EXPECT_TRUE(processEventsUntil([&] { return debtWay->property("selected").toBool(); }));
  EXPECT_TRUE(showsText(l->refundToDebt(), sheet));
  click(itemShowing(QStringLiteral("refundMore"), QStringLiteral("Coca-Cola"), sheet));
  click(QStringLiteral("refundConfirm"), sheet);
  ASSERT_TRUE(processEventsUntil([&] { return integer(QStringLiteral("SELECT COUNT(*) FROM sale_refunds")) == 2; }));
  ASSERT_TRUE(gone(QStringLiteral("refundSheet")));

  // Reads one column of the sale's refund at the given place, oldest first; the number settles the
  // order when both have the same time. A column name cannot be bound as a value, so it goes into
  // the text, while the sale's id is bound.
  const auto refund = [&](const QString& column, int index) {
    return value(QStringLiteral("SELECT %1 FROM sale_refunds WHERE sale_id = ? ORDER BY created_at, number LIMIT 1 "
                                "OFFSET %2")
                     .arg(column)
                     .arg(index),
                 {id});
  };
  EXPECT_EQ(refund(QStringLiteral("kind"), 0), SqlValue(QStringLiteral("cash")));
  EXPECT_EQ(refund(QStringLiteral("total"), 0), SqlValue(qint64(2450)));
  EXPECT_EQ(refund(QStringLiteral("kind"), 1), SqlValue(QStringLiteral("credit")));
  EXPECT_EQ(refund(QStringLiteral("total"), 1), SqlValue(qint64(700)));
  // One tea and one cola, 1000 each. The sum runs over the whole table, which holds only this
  // sale's refunds.
  EXPECT_EQ(integer(QStringLiteral("SELECT SUM(qty_milli) FROM sale_refund_lines")), 2000);
  EXPECT_EQ(debtOf(samira.id), 2150);
  // With refunds, the sale is no longer cancelled from its page; it is still refunded from it.
  EXPECT_TRUE(processEventsUntil([&] { return item(QStringLiteral("ticketDeskCancel"), page) == nullptr; }));
  EXPECT_TRUE(item(QStringLiteral("ticketDeskRefund"), page));
  EXPECT_EQ(integer(QStringLiteral("SELECT COUNT(*) FROM sale_refunds WHERE sale_id = ?"), {other}), 0);
}

// Two sales of 38,50 make the 77,00 looked for before the closing, in the stored closing and on
// its Z report.
TEST_F(BackOfficeFlowTest, TheDayIsClosedAndItsZReportPrintedOnTheNetworkAndAsAPdf) {
  paymentMethods();
  sale(3850);
  sale(3850);
  // Read after both sales, so neither can be stored in a later second. Once the clock has passed
  // this value, both fall inside the closing.
  const qint64 soldAt = QDateTime::currentSecsSinceEpoch();
  TcpJobListener printer;
  ASSERT_TRUE(printer.listen());
  receiptPrinterAt(printer, false);

  router().go(QStringLiteral("/pos/end-of-day"));
  QQuickItem* page = waitFor(QStringLiteral("endOfDayPage"));
  ASSERT_TRUE(page);
  EXPECT_TRUE(showsText(QStringLiteral("77,00"), page));
  // A closing leaves out the second it is made in, where the sales were just stored.
  ASSERT_TRUE(processEventsUntil([&] { return QDateTime::currentSecsSinceEpoch() > soldAt; }, 3000));
  click(QStringLiteral("closeDayWide"), page);
  click(QStringLiteral("closeDayYes"));
  // With exactly one closing stored, the queries below can do without a WHERE.
  ASSERT_TRUE(processEventsUntil([&] { return integer(QStringLiteral("SELECT COUNT(*) FROM day_closures")) == 1; }));
  const QString closing = text(QStringLiteral("SELECT id FROM day_closures"));
  const QString number = text(QStringLiteral("SELECT number FROM day_closures"));
  EXPECT_EQ(integer(QStringLiteral("SELECT total FROM day_closures")), 7700);
  EXPECT_TRUE(processEventsUntil([&] { return router().location() == QStringLiteral("/pos/z/") + closing; }));
  // The end-of-day page and the Z report share one item name, so the name alone could still find
  // the page from before. The Z report is the one without the closing button and with the print
  // button.
  ASSERT_TRUE(processEventsUntil([&] {
    page = item(QStringLiteral("endOfDayPage"));
    return page && item(QStringLiteral("closeDayWide"), page) == nullptr && item(QStringLiteral("zPrintWide"), page);
  }));
  EXPECT_TRUE(showsText(number, page));
  EXPECT_TRUE(showsText(QStringLiteral("77,00"), page));

  // On the network receipt printer, once.
  click(QStringLiteral("zPrintWide"), page);
  ASSERT_TRUE(jobsArrive(printer, 1)) << printer.jobs.size();
  // A single connection shows that the report was not sent in several goes.
  EXPECT_EQ(printer.connections, 1);
  // ESC @ is the ESC/POS command that resets the printer, and GS v 0 below starts a raster image:
  // the report goes out as a picture, not as text.
  EXPECT_TRUE(printer.jobs[0].startsWith("\x1B@"));
  EXPECT_TRUE(printer.jobs[0].contains(QByteArray("\x1Dv0", 3)));

  // Without a receipt printer, the print dialog gets the report's picture on one page.
  receiptPrinterWith({.kind = PrinterKind::none});
  // The same button as before; only the printer setting has changed, and that sends the report to
  // the dialog.
  const QByteArray pdf = printedThroughDialog(QStringLiteral("zPrintWide"), page);
  ASSERT_TRUE(pdf.startsWith("%PDF"));
  // The Poppler tools may not be installed. Without them only the start of the PDF is checked.
  if (havePoppler()) {
    EXPECT_EQ(pdfPages(pdf).count, 1);
    EXPECT_TRUE(
        runPoppler(QStringLiteral("pdfimages"), {QStringLiteral("-list")}, pdf).contains(QStringLiteral("image")));
  }
  // Still the one job from before: the print dialog's report did not go to the network printer as
  // well.
  EXPECT_EQ(printer.jobs.size(), 1u);

  // Back from the Z report: the new period can be closed again.
  ASSERT_TRUE(router().canPop());
  router().pop();
  // Looked up by name again, as the Z report just left had the same one. The button must also be
  // enabled, not merely present.
  ASSERT_TRUE(processEventsUntil([&] {
    page = item(QStringLiteral("endOfDayPage"));
    QQuickItem* close = page ? item(QStringLiteral("closeDayWide"), page) : nullptr;
    return close && close->isEnabled();
  }));
}

// Of the 38,50, 10,00 is paid and 28,50 owed; collecting 20,00 leaves 8,50.
TEST_F(BackOfficeFlowTest, ACustomersDebtIsCollected) {
  paymentMethods();
  const Customer samira = customer(QStringLiteral("Samira Bennani"), QStringLiteral("0612345678"));
  // A second customer, without a phone or a debt, so that the row has to be found by name and is
  // not simply the only one.
  customer(QStringLiteral("Youssef Alami"), QString());
  sale(1000, samira);
  ASSERT_EQ(debtOf(samira.id), 2850);

  router().go(QStringLiteral("/customers"));
  QQuickItem* list = waitFor(QStringLiteral("customersPage"));
  ASSERT_TRUE(list);
  click(itemShowing(QStringLiteral("customerRow"), samira.name, list));
  ASSERT_TRUE(processEventsUntil([&] { return router().location() == QStringLiteral("/customers/") + samira.id; }));
  QQuickItem* page = waitFor(QStringLiteral("customerDetailPage"));
  ASSERT_TRUE(page);
  EXPECT_TRUE(showsText(QStringLiteral("28,50"), page));

  // Esc closes the sheet without a payment.
  click(QStringLiteral("collectButton"), page);
  ASSERT_TRUE(waitFor(QStringLiteral("collectAmount")));
  key(Qt::Key_Escape);
  ASSERT_TRUE(gone(QStringLiteral("collectAmount")));
  EXPECT_EQ(integer(QStringLiteral("SELECT COUNT(*) FROM customer_payments")), 0);

  click(QStringLiteral("collectButton"), page);
  ASSERT_TRUE(waitFor(QStringLiteral("collectAmount")));
  click(QStringLiteral("collectMethod_") + methodOfKind(QStringLiteral("cash")));
  // Typed in whole units and stored in hundredths: 20 becomes 2000.
  typeInto(QStringLiteral("collectAmount"), QStringLiteral("20"));
  click(QStringLiteral("collectSave"));
  ASSERT_TRUE(
      processEventsUntil([&] { return integer(QStringLiteral("SELECT COUNT(*) FROM customer_payments")) == 1; }));
  EXPECT_EQ(integer(QStringLiteral("SELECT amount FROM customer_payments WHERE customer_id = ?"), {samira.id}), 2000);
  EXPECT_EQ(text(QStringLiteral("SELECT kind FROM customer_payments")), QStringLiteral("cash"));
  EXPECT_TRUE(gone(QStringLiteral("collectSave")));
  EXPECT_EQ(debtOf(samira.id), 850);
  EXPECT_TRUE(showsText(QStringLiteral("8,50"), item(QStringLiteral("customerDebtWide"), page)));
}

// The cart goes from the till to a quote, back to the till and into a sale. Its two lines and the
// customer's name must come through each step.
TEST_F(BackOfficeFlowTest, AQuoteSavedFromTheTillBecomesASale) {
  router().go(QStringLiteral("/pos"));
  click(QStringLiteral("tillProduct_") + products.tea);
  click(QStringLiteral("tillProduct_") + products.rice);
  // Two different products make two cart lines. The wait makes sure both presses have reached the
  // cart before it is saved.
  ASSERT_TRUE(processEventsUntil([&] { return c().get(cartProvider).value().size() == 2; }));

  // The till's actions tab saves the cart as a quote for a customer typed in.
  clickText(l->tillTabButtons(), item(QStringLiteral("tillTabs")));
  clickText(l->quoteTitle(), item(QStringLiteral("posPage")));
  // Enter in the name field saves it.
  typeInto(QStringLiteral("quoteCustomer"), QStringLiteral("Hotel Atlas"));
  key(Qt::Key_Return);
  ASSERT_TRUE(processEventsUntil(
      [&] { return integer(QStringLiteral("SELECT COUNT(*) FROM invoices WHERE kind = 'quote'")) == 1; }));
  // The quote is the only row in the table, so this query and those for its name and number need
  // no WHERE.
  const QString quote = text(QStringLiteral("SELECT id FROM invoices"));
  EXPECT_EQ(text(QStringLiteral("SELECT customer_name FROM invoices")), QStringLiteral("Hotel Atlas"));
  // Saving it empties the till.
  EXPECT_TRUE(processEventsUntil([&] { return c().get(cartProvider).value().empty(); }));

  // The quote, from the list of quotes, into the till and paid.
  router().go(QStringLiteral("/invoices"));
  QQuickItem* invoices = waitFor(QStringLiteral("invoicesPage"));
  ASSERT_TRUE(invoices);
  click(QStringLiteral("quotesTab"), invoices);
  const QString quoteNumber = text(QStringLiteral("SELECT number FROM invoices"));
  EXPECT_TRUE(showsText(quoteNumber, invoices));
  EXPECT_TRUE(showsText(QStringLiteral("Hotel Atlas"), invoices));
  click(itemShowing(QStringLiteral("invoiceRow"), quoteNumber, invoices));
  ASSERT_TRUE(processEventsUntil([&] { return router().location() == QStringLiteral("/invoices/") + quote; }));
  QQuickItem* detail = waitFor(QStringLiteral("invoiceDetailPage"));
  ASSERT_TRUE(detail);
  click(QStringLiteral("quoteToSale"), detail);
  ASSERT_TRUE(processEventsUntil([&] { return router().location() == QLatin1String("/pos"); }));
  // Read without waiting, so the quote has to be stored as converted by the time the till is
  // shown.
  EXPECT_EQ(text(QStringLiteral("SELECT status FROM invoices WHERE id = ?"), {quote}), QStringLiteral("converted"));
  ASSERT_TRUE(processEventsUntil([&] { return c().get(cartProvider).value().size() == 2; }));
  // The quote's page has to be off the screen before the till's charge button is pressed.
  ASSERT_TRUE(gone(QStringLiteral("invoiceDetailPage")));
  click(QStringLiteral("cartCharge"));
  ASSERT_TRUE(waitFor(QStringLiteral("paymentSheet")));
  // Confirmed with what the sheet proposes: the test picks no payment method and types no amount.
  click(QStringLiteral("paymentConfirm"));
  ASSERT_TRUE(processEventsUntil([&] { return integer(QStringLiteral("SELECT COUNT(*) FROM sales")) == 1; }));
  const QString saleId = text(QStringLiteral("SELECT id FROM sales"));
  // One tea at 24,50 and one rice at 18,00, 42,50 in all.
  EXPECT_EQ(integer(QStringLiteral("SELECT total FROM sales")), 2450 + 1800);
  EXPECT_EQ(integer(QStringLiteral("SELECT COUNT(*) FROM sale_lines WHERE sale_id = ?"), {saleId}), 2);
  EXPECT_EQ(text(QStringLiteral("SELECT customer_name FROM sales")), QStringLiteral("Hotel Atlas"));
}

TEST_F(BackOfficeFlowTest, TheInvoiceOfASaleIsMadeAndPrintedAsAPdf) {
  paymentMethods();
  // Paid in full, so the customer owes nothing and is there only to fill in the invoice dialog.
  const QString id = sale(3850, customer(QStringLiteral("Samira Bennani"), QStringLiteral("0612345678")));
  const QString number = text(QStringLiteral("SELECT number FROM sales WHERE id = ?"), {id});
  router().go(QStringLiteral("/sale/") + id);
  QQuickItem* page = ticketPageReady();
  ASSERT_TRUE(page);

  click(QStringLiteral("ticketDeskInvoice"), page);
  // The dialog starts with the sale's customer; the name is typed over, the phone kept.
  const auto field = [&](const QString& name) {
    // The named item may wrap the real input, so the editable part is taken from it. A missing
    // field gives an empty text, which fails the comparisons below instead of crashing.
    QQuickItem* input = editable(waitFor(name));
    return input ? input->property("text").toString() : QString();
  };
  EXPECT_EQ(field(QStringLiteral("invoiceCustomer")), QStringLiteral("Samira Bennani"));
  EXPECT_EQ(field(QStringLiteral("invoicePhone")), QStringLiteral("0612345678"));
  typeInto(QStringLiteral("invoiceCustomer"), QStringLiteral("Hotel Atlas"));
  click(QStringLiteral("invoiceMakeButton"));
  ASSERT_TRUE(processEventsUntil(
      [&] { return integer(QStringLiteral("SELECT COUNT(*) FROM invoices WHERE kind = 'invoice'")) == 1; }));
  const QString invoice = text(QStringLiteral("SELECT id FROM invoices"));
  const QString invoiceNumber = text(QStringLiteral("SELECT number FROM invoices"));
  EXPECT_EQ(text(QStringLiteral("SELECT sale_id FROM invoices")), id);
  EXPECT_EQ(text(QStringLiteral("SELECT customer_phone FROM invoices")), QStringLiteral("0612345678"));
  ASSERT_TRUE(processEventsUntil([&] { return router().location() == QStringLiteral("/invoices/") + invoice; }));
  QQuickItem* detail = waitFor(QStringLiteral("invoiceDetailPage"));
  ASSERT_TRUE(detail);
  EXPECT_TRUE(showsText(invoiceNumber, detail));

  click(QStringLiteral("invoicePrint"), detail);
  const QByteArray pdf = printedThroughDialog(QStringLiteral("pdfPrint"));
  // This must stop the test when it fails, because the next line reads the first dialog.
  ASSERT_EQ(printing->dialogs.size(), 1u);
  EXPECT_EQ(printing->dialogs[0].name, invoiceNumber + QStringLiteral(".pdf"));
  ASSERT_TRUE(pdf.startsWith("%PDF"));
  if (havePoppler()) {
    // The text is taken out of the PDF to show that the typed name, both products and the 38,50
    // total reached the document, not only the screen.
    const QString document = pdfText(pdf);
    for (const QString& expected :
         {invoiceNumber, QStringLiteral("Hotel Atlas"), QStringLiteral("Thé vert Sultan 200 g"),
          QStringLiteral("Coca-Cola 33 cl"), QStringLiteral("38,50")})
      EXPECT_TRUE(pdfTextHas(document, expected)) << expected.toStdString() << " in " << document.toStdString();
  }
  (void)number;
}

// The save dialog answered with a file of the test's folder.
class SaveInto : public FileDialogs {
 public:
  explicit SaveInto(QString path) : path_(std::move(path)) {}
  // The suggested name is ignored and the answer comes at once, so no window opens that the test
  // would have to handle.
  QCoro::Task<std::optional<QString>> askSavePath(QString) override { co_return path_; }
  // No path is the answer of a dialog that was cancelled.
  QCoro::Task<std::optional<QString>> askOpenPath(QStringList) override { co_return std::nullopt; }

 private:
  QString path_;
};

// The day's report after two sales: on screen, saved as a PDF where the save dialog says, and
// printed on the network receipt printer.
TEST_F(BackOfficeFlowTest, AReportIsSavedAsAPdfAndPrintedOnTheReceiptPrinter) {
  paymentMethods();
  sale(3850);
  sale(3850);
  TcpJobListener printer;
  ASSERT_TRUE(printer.listen());
  receiptPrinterAt(printer, false);
  const QString saved = folder.filePath(QStringLiteral("rapport.pdf"));
  // Put in place before the report page opens, so that its save goes through the test's dialog and
  // not a real one.
  c().override(fileExchangeProvider, std::make_shared<FileExchange>(std::make_shared<SaveInto>(saved)));

  router().go(QStringLiteral("/reports/daily"));
  QQuickItem* page = waitFor(QStringLiteral("reportPage"));
  ASSERT_TRUE(page);
  EXPECT_TRUE(showsText(QStringLiteral("77,00"), page));
  click(QStringLiteral("reportPrint"), page);
  click(QStringLiteral("reportPdf"));
  ASSERT_TRUE(processEventsUntil([&] { return QFile::exists(saved); }));
  QFile file(saved);
  // A file can exist before anything is written to it, so its presence alone is not enough to
  // start reading.
  ASSERT_TRUE(processEventsUntil([&] { return file.size() > 0; }));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray pdf = file.readAll();
  EXPECT_TRUE(pdf.startsWith("%PDF"));
  if (havePoppler()) {
    EXPECT_EQ(pdfPages(pdf).count, 1);
  }

  // Pressed without going through reportPrint again: the test counts on this choice still being on
  // screen after the save.
  click(QStringLiteral("reportTicket"));
  ASSERT_TRUE(jobsArrive(printer, 1)) << printer.jobs.size();
  EXPECT_TRUE(printer.jobs[0].startsWith("\x1B@"));
  EXPECT_TRUE(printer.jobs[0].contains(QByteArray("\x1Dv0", 3)));
}

// An expense typed in, stored and counted in the month's total, then removed (kept in the table
// as inactive, left out of the list).
TEST_F(BackOfficeFlowTest, AnExpenseIsAddedAndRemoved) {
  paymentMethods();
  router().go(QStringLiteral("/expenses"));
  QQuickItem* page = waitFor(QStringLiteral("expensesPage"));
  ASSERT_TRUE(page);
  click(QStringLiteral("newExpenseButton"), page);
  typeInto(QStringLiteral("expenseCategory"), QStringLiteral("Loyer"));
  typeInto(QStringLiteral("expenseAmount"), QStringLiteral("1500"));
  click(QStringLiteral("expenseMethod_") + methodOfKind(QStringLiteral("cash")));
  click(QStringLiteral("expenseSave"));
  ASSERT_TRUE(processEventsUntil(
      [&] { return integer(QStringLiteral("SELECT COUNT(*) FROM expenses WHERE category = 'Loyer'")) == 1; }));
  // The 1500 typed in is stored in hundredths.
  EXPECT_EQ(integer(QStringLiteral("SELECT amount FROM expenses WHERE category = 'Loyer'")), 150000);
  // Only the end of the 1 500,00 is looked for, so the check does not depend on which kind of
  // space separates the thousands.
  EXPECT_TRUE(showsText(QStringLiteral("500,00"), item(QStringLiteral("expensesTotal"), page)));

  // The sheet closes first; the row under it then takes the press.
  ASSERT_TRUE(gone(QStringLiteral("expenseSave")));
  click(QStringLiteral("expenseRow"), page);
  click(QStringLiteral("expenseDelete"));
  // The removal takes a second press to confirm; the row is changed only after it.
  click(QStringLiteral("expenseRemoveConfirm"));
  ASSERT_TRUE(processEventsUntil([&] {
    return integer(QStringLiteral("SELECT COUNT(*) FROM expenses WHERE category = 'Loyer' AND is_active = 0")) == 1;
  }));
  // The list held this one expense, so no row at all may be left in it.
  EXPECT_TRUE(gone(QStringLiteral("expenseRow")));
}

}  // namespace
