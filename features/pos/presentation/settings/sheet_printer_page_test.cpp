/*
 * Tests the page that chooses the printer for A4 or A5 sheets and prints a test sheet. The page
 * writes its choices to the shared printer config and sends its PDF to a fake of the system's
 * printing, which records jobs or fails on demand. Problems come back as message keys through the
 * notice signal, so tests must connect to it before they start the test print. The function that
 * builds the printer rows is tested alone, without a page.
 */
#include "features/pos/application/settings/sheet_printer_page_state.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include "core/db/app_database.h"
#include "l10n/message_keys.h"
#include "shared/printing/pdf_tools_test.h"
#include "tests/fakes/fake_system_printing.h"
#include "tests/support/event_loop.h"

namespace {

// The message keys the page asked to show.
QStringList* noticesOf(SheetPrinterPageState& page) {
  // The page's destroyed signal frees this list, so callers don't delete it and must not use it
  // after the page is gone.
  auto* keys = new QStringList;
  QObject::connect(&page, &SheetPrinterPageState::notice, &page, [keys](const QString& key) { keys->append(key); });
  QObject::connect(&page, &QObject::destroyed, [keys] { delete keys; });
  return keys;
}

class SheetPrinterPageTest : public ::testing::Test {
 protected:
  SheetPrinterPageTest() {
    c.override(appDatabaseProvider, db);
    c.override(systemPrintingProvider, std::static_pointer_cast<SystemPrinting>(printing));
    // Both overrides are in place before this first read. The page is attached after loading, so
    // it starts from the stored config.
    EXPECT_TRUE(processEventsUntil([&] { return c.get(printerConfigProvider).loaded(); }));
    page.attach(c);
  }

  const PrinterConfig& config() { return c.get(printerConfigProvider).value(); }

  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  std::shared_ptr<FakeSystemPrinting> printing = std::make_shared<FakeSystemPrinting>();
  ServiceContainer c;
  SheetPrinterPageState page;
};

TEST(SystemPrinterRowsTest, TheDefaultRowComesFirstAndOnlyAnExactNameIsChecked) {
  const std::vector<SystemPrinter> printers{FakeSystemPrinting::printer(QStringLiteral("HP Bureau"), true),
                                            FakeSystemPrinting::printer(QStringLiteral("Canon"))};
  using Row = SystemPrinterRow;
  // The last value of a row is the checked mark. An empty stored name checks the default row, not
  // the printer the system marks as its default, HP Bureau.
  EXPECT_EQ(systemPrinterRows(printers, QString(), true),
            (std::vector<Row>{{QString(), true, false, true},
                              {QStringLiteral("HP Bureau"), false, true, false},
                              {QStringLiteral("Canon"), false, false, false}}));
  // Another letter case is another name.
  EXPECT_EQ(systemPrinterRows(printers, QStringLiteral("canon"), true)[2].checked, false);
  // The default row takes index 0, which moves Canon from index 1 to 2.
  EXPECT_EQ(systemPrinterRows(printers, QStringLiteral("Canon"), true)[2].checked, true);
  EXPECT_EQ(systemPrinterRows(printers, QStringLiteral("Canon"), true)[0].checked, false);
  // The thermal printer page lists the printers only.
  EXPECT_EQ(systemPrinterRows(printers, QString(), false).size(), 2u);
  EXPECT_FALSE(systemPrinterRows(printers, QString(), false)[0].checked);
  // No printer: no sheet at all, not even the default row.
  EXPECT_TRUE(systemPrinterRows({}, QString(), true).empty());
}

TEST_F(SheetPrinterPageTest, TheSwitchesAndThePrinterAreSavedInTheReceiptPrinter) {
  page.setSheetA5(true);
  page.setAutoPrint(true);
  page.setSheetPrinter(QStringLiteral("HP Bureau"));
  // The setters are not awaited, so the new values must be readable as soon as they return.
  EXPECT_TRUE(config().sheetA5);
  EXPECT_TRUE(config().autoPrint);
  EXPECT_EQ(page.sheetPrinter(), QStringLiteral("HP Bureau"));
  // The default row saves the empty name.
  page.setSheetPrinter(QString());
  EXPECT_EQ(config().sheetPrinter, QString());
  // The sheet settings share one config with the receipt printer, and saving them must not switch
  // that printer on.
  EXPECT_EQ(config().kind, PrinterKind::none);
}

TEST_F(SheetPrinterPageTest, WithoutAnyPrinterTheTestFails) {
  QStringList& notices = *noticesOf(page);
  awaitTask(page.testing());
  EXPECT_FALSE(page.busy());
  EXPECT_EQ(notices, QStringList{l10n::MessageKey("printError").toString()});
  EXPECT_TRUE(printing->jobs.empty());
}

TEST_F(SheetPrinterPageTest, TheTestSheetGoesToTheStoredPrinterElseTheDefaultOne) {
  printing->printers = {FakeSystemPrinting::printer(QStringLiteral("Canon")),
                        FakeSystemPrinting::printer(QStringLiteral("HP Bureau"), true)};
  QStringList& notices = *noticesOf(page);
  page.setSheetPrinter(QStringLiteral("Canon"));
  awaitTask(page.testing());
  // This name is not in the list, so the job goes to the printer marked as default. That one is
  // second in the list, which shows that the position does not decide.
  page.setSheetPrinter(QStringLiteral("Brother (removed)"));
  awaitTask(page.testing());
  ASSERT_EQ(printing->jobs.size(), 2u);
  EXPECT_EQ(printing->jobs[0].printer, QStringLiteral("Canon"));
  EXPECT_EQ(printing->jobs[1].printer, QStringLiteral("HP Bureau"));
  EXPECT_EQ(printing->jobs[0].name, QStringLiteral("TALVORIN test"));
  EXPECT_TRUE(notices.isEmpty());
  // The page count, size and text are checked only where the Poppler tools exist; the checks above
  // run everywhere.
  if (havePoppler()) {
    EXPECT_EQ(pdfPages(printing->jobs[0].pdf).count, 1);
    EXPECT_TRUE(pdfPages(printing->jobs[0].pdf).size.contains(QStringLiteral("(A5)")))
        << pdfPages(printing->jobs[0].pdf).size.toStdString();
    EXPECT_TRUE(pdfTextHas(pdfText(printing->jobs[0].pdf), QStringLiteral("TALVORIN - A5")));
  }
}

TEST_F(SheetPrinterPageTest, AFailedJobShowsPrintError) {
  printing->printers = {FakeSystemPrinting::printer(QStringLiteral("HP Bureau"), true)};
  // A default printer exists here, so the error comes from the job itself. It shows the same key
  // as having no printer.
  printing->printFails = true;
  QStringList& notices = *noticesOf(page);
  awaitTask(page.testing());
  EXPECT_EQ(notices, QStringList{l10n::MessageKey("printError").toString()});
}

}  // namespace
