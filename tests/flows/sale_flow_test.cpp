// A newcomer's first sales in the running program: the demo shop signed up, two products tapped
// into the cart, the ticket paid partly by card and the rest in cash, the receipt printed by
// itself and again from the ticket page on the network receipt printer, then as an A5 sheet and as
// the receipt's picture through the print dialog; a second sale, found in the history, is
// cancelled.

#include <QtCore/QLocale>

#include "features/pos/application/pos_providers.h"
#include "features/pos/application/sale_providers.h"
#include "l10n/app_localizations.h"
#include "shared/printing/pdf_tools_test.h"
#include "talvorin_qml_modules.h"
#include "tests/flows/app_flow.h"

namespace {

class SaleFlowTest : public AppFlow {
 protected:
  QString methodOfKind(const QString& kind) {
    for (const PaymentMethod& m : c().get(paymentMethodsProvider).value())
      if (m.kind == kind) return m.id;
    return {};
  }
  std::size_t cartSize() { return c().get(cartProvider).value().size(); }
  // The id of the sale the ticket page shows, once the router is there.
  QString shownSale() {
    QString id;
    processEventsUntil([&] {
      const QString at = router().location();
      if (!at.startsWith(QLatin1String("/sale/"))) return false;
      id = at.mid(6).section(QLatin1Char('?'), 0, 0);
      return true;
    });
    return id;
  }
};

TEST_F(SaleFlowTest, ANewcomerSellsPrintsTheReceiptAndCancelsASale) {
  const auto l = lookupAppLocalizations(QLocale(QStringLiteral("fr")));
  TcpJobListener printer;
  ASSERT_TRUE(printer.listen());
  receiptPrinterAt(printer, true);

  // At the till: a tea and two colas.
  router().go(QStringLiteral("/pos"));
  click(QStringLiteral("tillProduct_") + products.tea);
  click(QStringLiteral("tillProduct_") + products.cola);
  click(QStringLiteral("tillProduct_") + products.cola);
  ASSERT_TRUE(processEventsUntil([&] { return cartSize() == 2; }));
  ASSERT_TRUE(processEventsUntil([&] { return c().get(cartProvider).value()[1].qtyMilli == 2000; }));
  EXPECT_TRUE(showsText(QStringLiteral("38,50"), item(QStringLiteral("cartTotal"))));

  // Paid 20,00 by card, the rest in cash.
  click(QStringLiteral("cartCharge"));
  ASSERT_TRUE(waitFor(QStringLiteral("paymentSheet")));
  ASSERT_TRUE(processEventsUntil([&] { return c().get(paymentMethodsProvider).value().size() >= 2; }));
  click(QStringLiteral("paymentMethod_") + methodOfKind(QStringLiteral("card")));
  typeInto(QStringLiteral("paymentAmount"), QStringLiteral("20"));
  click(QStringLiteral("paymentSplit"));
  click(QStringLiteral("paymentMethod_") + methodOfKind(QStringLiteral("cash")));
  QQuickItem* amount = waitFor(QStringLiteral("paymentAmount"));
  ASSERT_TRUE(amount);
  EXPECT_TRUE(processEventsUntil([&] { return amount->property("text").toString() == QLatin1String("18,50"); }))
      << amount->property("text").toString().toStdString();
  click(QStringLiteral("paymentConfirm"));

  // The ticket page of the sale, whose rows are stored.
  const QString first = shownSale();
  ASSERT_FALSE(first.isEmpty());
  EXPECT_TRUE(gone(QStringLiteral("paymentSheet")));
  EXPECT_EQ(cartSize(), 0u);
  const QString number = text(QStringLiteral("SELECT number FROM sales WHERE id = ?"), {first});
  ASSERT_FALSE(number.isEmpty());
  EXPECT_EQ(text(QStringLiteral("SELECT status FROM sales WHERE id = ?"), {first}), QStringLiteral("completed"));
  EXPECT_EQ(integer(QStringLiteral("SELECT total FROM sales WHERE id = ?"), {first}), 3850);
  EXPECT_EQ(integer(QStringLiteral("SELECT COUNT(*) FROM sale_lines WHERE sale_id = ?"), {first}), 2);
  EXPECT_EQ(integer(QStringLiteral("SELECT SUM(qty_milli) FROM sale_lines WHERE sale_id = ?"), {first}), 3000);
  EXPECT_EQ(integer(QStringLiteral("SELECT amount FROM sale_payments WHERE sale_id = ? AND kind = 'card'"), {first}),
            2000);
  EXPECT_EQ(integer(QStringLiteral("SELECT amount FROM sale_payments WHERE sale_id = ? AND kind = 'cash'"), {first}),
            1850);
  QQuickItem* page = waitFor(QStringLiteral("saleDetailPage"));
  ASSERT_TRUE(page);
  ASSERT_TRUE(processEventsUntil([&] { return page->property("ready").toBool(); }));
  EXPECT_TRUE(page->property("justDone").toBool());
  EXPECT_TRUE(showsText(l->saleDone(), page));
  EXPECT_TRUE(showsText(number, page));
  EXPECT_TRUE(waitFor(QStringLiteral("ticketReceipt"), page));

  // The receipt prints by itself, once, and reads back as the sale's number.
  ASSERT_TRUE(jobsArrive(printer, 1)) << printer.jobs.size();
  EXPECT_TRUE(printer.jobs[0].startsWith("\x1B@"));
  EXPECT_EQ(barcodesOfJob(printer.jobs[0]), QStringList{number});

  // The print button prints it again, once.
  click(QStringLiteral("ticketDeskPrint"), page);
  ASSERT_TRUE(jobsArrive(printer, 2)) << printer.jobs.size();
  EXPECT_EQ(printer.connections, 2);
  EXPECT_EQ(barcodesOfJob(printer.jobs[1]), QStringList{number});

  // Printed on sheets, with no sheet printer and no default one: the print dialog gets the A5
  // sheet of the sale.
  receiptPrinterWith({.sheetA5 = true});
  const QByteArray pdf = printedThroughDialog(QStringLiteral("ticketDeskPrint"), page);
  ASSERT_TRUE(pdf.startsWith("%PDF"));
  if (havePoppler()) {
    EXPECT_EQ(pdfPages(pdf).count, 1);
    const QString sheet = pdfText(pdf);
    for (const QString& expected : {number, QStringLiteral("Thé vert Sultan 200 g"), QStringLiteral("Coca-Cola 33 cl"),
                                    QStringLiteral("38,50"), QStringLiteral("Épicerie du Port")})
      EXPECT_TRUE(pdfTextHas(sheet, expected)) << expected.toStdString() << " in " << sheet.toStdString();
  }
  EXPECT_EQ(printer.jobs.size(), 2u);
  // Without a receipt printer the receipt itself goes to the print dialog, as a picture whose bars
  // read back as the number.
  receiptPrinterWith({.kind = PrinterKind::none, .sheetA5 = false});
  const QByteArray receiptPdf = printedThroughDialog(QStringLiteral("ticketDeskPrint"), page);
  ASSERT_TRUE(receiptPdf.startsWith("%PDF"));
  EXPECT_EQ(printing->dialogs.back().name, number);
  if (havePoppler()) {
    EXPECT_EQ(barcodesOfPdf(receiptPdf), QStringList{number});
  }
  EXPECT_EQ(printer.jobs.size(), 2u);
  receiptPrinterAt(printer, true);

  // The next sale, from the ticket page: a bread, paid in cash with the total as it stands.
  click(QStringLiteral("ticketDeskNewSale"), page);
  ASSERT_TRUE(processEventsUntil([&] { return router().location() == QLatin1String("/pos"); }));
  ASSERT_TRUE(gone(QStringLiteral("saleDetailPage")));
  click(QStringLiteral("tillProduct_") + products.bread);
  ASSERT_TRUE(processEventsUntil([&] { return cartSize() == 1; }));
  click(QStringLiteral("cartCharge"));
  ASSERT_TRUE(waitFor(QStringLiteral("paymentSheet")));
  click(QStringLiteral("paymentConfirm"));
  ASSERT_TRUE(processEventsUntil([&] { return router().location().startsWith(QLatin1String("/sale/")); }));
  const QString second = shownSale();
  ASSERT_NE(second, first);
  ASSERT_TRUE(jobsArrive(printer, 3)) << printer.jobs.size();

  // In the history, the newest sale comes first; its page cancels it after a confirmation.
  router().go(QStringLiteral("/sales"));
  QQuickItem* history = waitFor(QStringLiteral("salesPage"));
  ASSERT_TRUE(history);
  ASSERT_TRUE(gone(QStringLiteral("saleDetailPage")));
  const QString secondNumber = text(QStringLiteral("SELECT number FROM sales WHERE id = ?"), {second});
  EXPECT_TRUE(showsText(secondNumber, history));
  EXPECT_TRUE(showsText(number, history));
  click(itemShowing(QStringLiteral("saleRow"), secondNumber, history));
  ASSERT_EQ(shownSale(), second);
  ASSERT_TRUE(processEventsUntil([&] {
    page = item(QStringLiteral("saleDetailPage"));
    return page && page->property("ready").toBool() && !page->property("justDone").toBool();
  }));
  click(QStringLiteral("ticketDeskCancel"), page);
  click(QStringLiteral("ticketCancelConfirm"));
  EXPECT_TRUE(processEventsUntil([&] {
    return text(QStringLiteral("SELECT status FROM sales WHERE id = ?"), {second}) == QLatin1String("cancelled");
  }));
  EXPECT_TRUE(showsText(l->saleCancelled(), page));
  EXPECT_TRUE(processEventsUntil([&] { return item(QStringLiteral("ticketDeskCancel"), page) == nullptr; }));
  EXPECT_EQ(text(QStringLiteral("SELECT status FROM sales WHERE id = ?"), {first}), QStringLiteral("completed"));
  // Nothing more was printed.
  EXPECT_EQ(printer.jobs.size(), 3u);
}

// With the thanks skipped, the sale ends in a notice at the till; its action opens the sale's
// ticket page after the payment sheet that made the notice has gone.
TEST_F(SaleFlowTest, WithTheThanksSkippedTheNoticeOpensTheSale) {
  SavedFlag& skip = c().get(skipThanksProvider);
  awaitTask(skip.load());
  if (!skip.value()) awaitTask(skip.toggle());
  ASSERT_TRUE(skip.value());

  router().go(QStringLiteral("/pos"));
  click(QStringLiteral("tillProduct_") + products.bread);
  ASSERT_TRUE(processEventsUntil([&] { return cartSize() == 1; }));
  click(QStringLiteral("cartCharge"));
  ASSERT_TRUE(waitFor(QStringLiteral("paymentSheet")));
  click(QStringLiteral("paymentConfirm"));
  ASSERT_TRUE(processEventsUntil([&] { return integer(QStringLiteral("SELECT COUNT(*) FROM sales")) == 1; }));
  ASSERT_TRUE(gone(QStringLiteral("paymentSheet")));
  EXPECT_EQ(router().location(), QStringLiteral("/pos"));
  const QString id = text(QStringLiteral("SELECT id FROM sales"));
  click(QStringLiteral("noticeAction"));
  EXPECT_EQ(shownSale(), id);
}

}  // namespace
