/*
 * Tests barcode checks, label drawing, the filter for labels without a barcode, and the sheet that
 * prints the kept ones. Label requests pass through the filter, the sheet turns them into
 * previews, and printing sends one job per label with the number of copies inside the job. The
 * outcome comes back through signals, which the fixture records. Printer settings live in a config
 * provider backed by a temporary database, so tests change the printer by saving that config and
 * not through the sheet.
 */
#include "features/pos/application/labels/label_sheet_state.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include "core/db/app_database.h"
#include "features/stock/domain/ean13.h"
#include "shared/printing/printer_config.h"
#include "shared/printing/tcp_listener_test.h"
#include "shared/printing/thermal_printer.h"
#include "tests/support/event_loop.h"

namespace {

TEST(Ean13Test, ThirteenDigitsEndingInTheirCheckDigit) {
  const struct {
    const char* code;
    bool valid;
  } cases[] = {{"4006381333931", true},   {"4006381333932", false}, {"400638133393", false},
               {"40063813339311", false}, {"400638133393A", false}, {"", false}};
  for (const auto& k : cases) EXPECT_EQ(Ean13::isValid(QString::fromLatin1(k.code)), k.valid) << k.code;
  // Weights 1 and 3 alternate from the left: 4+0+3+1+3+9 = 20 and 3 × (0+6+8+3+3+3) = 69, together
  // 89, so 1 is missing to reach 90.
  EXPECT_EQ(Ean13::checkDigit(u"400638133393"), 1);
}

TEST(LabelViewTest, FourPixelsPerMillimetreAndABarcodeBoxOfAtMost184) {
  const LabelView small(QStringLiteral("4006381333931"), QStringLiteral("Thé"), QStringLiteral("15,00 DH"), 40, 30);
  EXPECT_EQ(small.logicalWidth(), 160);
  EXPECT_EQ(small.heightForWidth(160), 120);
  // 40 mm at 4 px is 160 px, and a 7.2 px margin on both sides leaves 145.6 px for the barcode.
  // The 60 mm label below is 240 px wide, and there the cap of 184 applies.
  EXPECT_NEAR(small.margin(), 7.2, 1e-9);
  EXPECT_NEAR(small.barcodeBox().width(), 145.6, 1e-9);
  EXPECT_NEAR(small.barcodeBox().height(), 50.4, 1e-9);
  const LabelView wide(QStringLiteral("X"), std::nullopt, std::nullopt, 60, 40);
  EXPECT_EQ(wide.barcodeBox().width(), 184);
  // A valid EAN-13 is drawn as EAN-13; anything else as Code 128.
  EXPECT_EQ(small.symbology(), BarcodeSymbology::ean13);
  for (const char* code : {"4006381333932", "400638133393", "ABC-123"})
    EXPECT_EQ(LabelView(QString::fromLatin1(code), {}, {}, 40, 30).symbology(), BarcodeSymbology::code128) << code;
  // The barcode is drawn: the picture is not all white.
  const QImage picture = renderPrintable(small, 1);
  EXPECT_EQ(picture.size(), QSize(160, 120));
  EXPECT_NE(picture.pixelColor(80, 80), QColor(Qt::white));
}

TEST(LabelRequestsTest, LabelsWithoutABarcodeAreLeftOut) {
  // The blank barcode counts as missing once trimmed, so two of the three labels stay, in their
  // order, and one is counted as skipped.
  const KeptLabels kept = keepLabelsWithBarcode({{QStringLiteral(" 123 "), QStringLiteral("Thé"), 1500},
                                                 {QStringLiteral("   "), QStringLiteral("Sucre"), 1250},
                                                 {QStringLiteral("456"), QStringLiteral("Café"), 3000}});
  ASSERT_EQ(kept.labels.size(), 2u);
  EXPECT_EQ(kept.labels[0].barcode, QStringLiteral("123"));  // trimmed
  EXPECT_EQ(kept.labels[1].name, QStringLiteral("Café"));
  EXPECT_EQ(kept.skipped, 1);
  EXPECT_TRUE(keepLabelsWithBarcode({{QString(), QStringLiteral("Thé"), 1}}).labels.empty());
}

TEST(LabelRequestsTest, OneProductGivesItsBarcodeFrenchNameAndSalePrice) {
  Product p;
  p.nameFr = QStringLiteral("Thé vert");
  p.nameAr = QStringLiteral("شاي أخضر");
  p.barcode = QStringLiteral(" 6111245590012 ");
  p.salePrice = 1500;
  const LabelRequest r = labelRequestOf(p);
  EXPECT_EQ(r.name, QStringLiteral("Thé vert"));
  EXPECT_EQ(r.price, 1500);
  // Trimmed when the sheet keeps it.
  EXPECT_EQ(keepLabelsWithBarcode({r}).labels[0].barcode, QStringLiteral("6111245590012"));
  // A product without a barcode still gives a request, with an empty barcode. It is the filter
  // that drops and counts it.
  p.barcode.reset();
  EXPECT_EQ(labelRequestOf(p).barcode, QString());
  EXPECT_EQ(keepLabelsWithBarcode({labelRequestOf(p)}).skipped, 1);
}

class LabelSheetTest : public ::testing::Test {
 protected:
  // The database override comes before the first read of the printer config, which loads
  // asynchronously. The sheet is attached only once that config is there.
  LabelSheetTest() {
    c.override(appDatabaseProvider, db);
    EXPECT_TRUE(processEventsUntil([&] { return c.get(labelPrinterConfigProvider).loaded(); }));
    sheet.attach(c);
    sheet.setLabels(keepLabelsWithBarcode({{QStringLiteral("4006381333931"), QStringLiteral("Thé vert 500 g"), 1500},
                                           {QStringLiteral("SKU-0042"), QStringLiteral("Sucre 1 kg"), 1250}}));
    QObject::connect(&sheet, &LabelSheetState::printed, [this](bool all) { results.push_back(all); });
    QObject::connect(&sheet, &LabelSheetState::needsPrinter, [this] { ++needsPrinter; });
  }
  // copyWith keeps the fields that the changes don't name, so a test states only what it needs.
  void setLabelPrinter(PrinterConfig::Changes changes) {
    PrinterConfigController& printer = c.get(labelPrinterConfigProvider);
    awaitTask(printer.save(printer.value().copyWith(changes)));
  }

  // Members are destroyed in reverse order: the sheet goes before the container it is attached to,
  // and the directory goes last, after the database inside it.
  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  ServiceContainer c;
  LabelSheetState sheet;
  std::vector<bool> results;
  int needsPrinter = 0;
};

TEST_F(LabelSheetTest, CopiesStayBetween1And999) {
  EXPECT_EQ(sheet.copies(), 1);
  sheet.stepCopies(-1);
  EXPECT_EQ(sheet.copies(), 1);
  // 998 steps lead from 1 to 999; the remaining ones must have no effect.
  for (int i = 0; i < 1200; ++i) sheet.stepCopies(1);
  EXPECT_EQ(sheet.copies(), 999);
}

TEST_F(LabelSheetTest, TheSwitchesAndTheLabelSizeRedrawThePreviews) {
  ASSERT_EQ(sheet.previews().size(), 2);
  const QImage full = renderPrintable(*sheet.preview(0), 1);
  sheet.setShowName(false);
  sheet.setShowPrice(false);
  EXPECT_NE(renderPrintable(*sheet.preview(0), 1), full);
  setLabelPrinter({.labelWidthMm = 50, .labelHeightMm = 25});
  // 50 mm at 4 px gives 200 px. Only the config was saved, so the sheet follows it without a call
  // of its own.
  EXPECT_EQ(sheet.preview(0)->logicalWidth(), 200);
  EXPECT_EQ(sheet.widthMm(), 50);
}

TEST_F(LabelSheetTest, WithoutALabelPrinterNothingIsPrinted) {
  awaitTask(sheet.printing());
  EXPECT_EQ(needsPrinter, 1);
  // The printed signal must not fire at all here, not even with false.
  EXPECT_TRUE(results.empty());
}

// Two labels with 3 copies: two TSPL jobs reach the network label printer, each of 3 copies.
TEST_F(LabelSheetTest, TwoLabelsOfThreeCopiesAreTwoJobs) {
  TcpJobListener printer;
  ASSERT_TRUE(printer.listen());
  setLabelPrinter({.kind = PrinterKind::network, .address = QStringLiteral("127.0.0.1:%1").arg(printer.port())});
  // The count starts at 1, so a step of 2 gives 3 copies.
  sheet.stepCopies(2);
  awaitTask(sheet.printing());
  EXPECT_TRUE(processEventsUntil([&] { return printer.jobs.size() == 2; }));
  ASSERT_EQ(printer.jobs.size(), 2u);
  for (const QByteArray& job : printer.jobs) {
    EXPECT_TRUE(job.startsWith("SIZE 40 mm,30 mm")) << job.left(40).toStdString();
    // The copies are the second number of TSPL's PRINT command, so the printer repeats the label
    // and the picture is sent once.
    EXPECT_TRUE(job.contains("PRINT 1,3")) << job.right(40).toStdString();
  }
  EXPECT_NE(printer.jobs[0], printer.jobs[1]);
  // One signal reports the whole run, not one per label.
  EXPECT_EQ(results, std::vector<bool>{true});
  EXPECT_FALSE(sheet.busy());
}

// The first label fails, the second is still sent, and the run counts as failed.
TEST_F(LabelSheetTest, OneFailedLabelFailsTheRunButTheOthersAreSent) {
  struct FailFirst final : PrinterTransport {
    int sends = 0;
    QCoro::Task<void> send(PrinterConfig, QByteArray) override {
      // The co_return makes send a coroutine, so this exception reaches whoever awaits the task.
      if (++sends == 1) throw std::runtime_error("paper out");
      co_return;
    }
  };
  auto transport = std::make_shared<FailFirst>();
  c.override(printerTransportProvider, std::static_pointer_cast<PrinterTransport>(transport));
  // Nothing connects to this address: the transport above ignores the config it is given.
  setLabelPrinter({.kind = PrinterKind::network, .address = QStringLiteral("127.0.0.1:9100")});
  awaitTask(sheet.printing());
  EXPECT_EQ(transport->sends, 2);
  EXPECT_EQ(results, std::vector<bool>{false});
}

}  // namespace
