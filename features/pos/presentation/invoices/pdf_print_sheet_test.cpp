/*
 * Tests sharing and printing a document's PDF with both outputs captured: a lambda given to the
 * sheet takes the share, and the fixture's printing object records the print jobs. The detail
 * state must have loaded before it becomes the sheet's source, and the sheet is attached to the
 * container first.
 */
#include "features/pos/application/invoices/pdf_print_sheet_state.h"

#include <gtest/gtest.h>

#include "features/pos/application/invoices/invoices_state.h"
#include "features/pos/application/invoices/invoices_test_fixture.h"

// The PDF is laid out with the bundled fonts: these run in the UI test program.
namespace {

using namespace SalesWorld;

class PdfPrintSheetTest : public invoices_test::InvoicesStateTest {
 protected:
  void loadedIn(InvoiceDetailState& detail) {
    // ASSERT_TRUE needs a function that returns void, so this helper reports a timeout itself
    // instead of returning a result.
    ASSERT_TRUE(processEventsUntil([&] { return detail.loaded(); }));
  }
};

// --- The print sheet ---

TEST_F(PdfPrintSheetTest, ThePrintSheetSharesAndPrintsThePdfUnderTheDocumentsNumber) {
  const Invoice q = quote({line("a", QStringLiteral("P1"), 1000, 1200)});
  InvoiceDetailState detail(c, q.id);
  loadedIn(detail);
  PdfPrintSheetState sheet;
  sheet.attach(c);
  sheet.setSource(&detail);
  std::vector<std::pair<QString, QByteArray>> shared;
  sheet.setShare([&shared](QByteArray bytes, QString name) -> QCoro::Task<bool> {
    shared.emplace_back(name, bytes);
    co_return true;
  });
  awaitTask(sheet.sharePdf());
  ASSERT_EQ(shared.size(), 1u);
  EXPECT_EQ(shared[0].first, q.number + QStringLiteral(".pdf"));
  EXPECT_TRUE(shared[0].second.startsWith("%PDF"));
  sheet.setPaperA5(true);
  awaitTask(sheet.printPdf());
  ASSERT_EQ(printing->jobs.size(), 1u);
  EXPECT_EQ(printing->jobs[0].first, q.number + QStringLiteral(".pdf"));
  EXPECT_TRUE(printing->jobs[0].second.startsWith("%PDF"));
  EXPECT_FALSE(sheet.busy());
}

TEST_F(PdfPrintSheetTest, APrintSheetFailureIsToldAndTheSheetIsFreeAgain) {
  const Invoice q = quote({line("a", QStringLiteral("P1"), 1000, 1200)});
  InvoiceDetailState detail(c, q.id);
  loadedIn(detail);
  PdfPrintSheetState sheet;
  sheet.attach(c);
  sheet.setSource(&detail);
  int failures = 0;
  QObject::connect(&sheet, &PdfPrintSheetState::failed, [&] { ++failures; });
  sheet.setShare([](QByteArray, QString) -> QCoro::Task<bool> {
    // The co_return below is not reached, but it makes the lambda a coroutine, so the exception is
    // kept in the task and surfaces where that task is awaited.
    throw std::runtime_error("disk full");
    co_return false;
  });
  awaitTask(sheet.sharePdf());
  EXPECT_EQ(failures, 1);
  EXPECT_FALSE(sheet.busy());
  // Signed out: nothing happens.
  auth->setSession(AuthSession{});
  // The share lambda would still throw, so a count that stays at 1 means the sheet stopped before
  // a second failure.
  awaitTask(sheet.sharePdf());
  EXPECT_EQ(failures, 1);
}

}  // namespace
