/*
 * Exercises printer ordering, lookup by name and the receipt's way to the print dialog, with a
 * fake platform in place of the real one. The fake returns a list set by the test or throws, and
 * keeps the PDF given to the dialog, which is then measured with Poppler's tools. An empty kept
 * PDF means that the dialog was never reached.
 */
#include "shared/printing/system_printers.h"

#include <gtest/gtest.h>

#include "shared/printing/pdf_tools_test.h"
#include "shared/printing/test_views_test.h"
#include "tests/support/event_loop.h"

namespace {

class ListedPrinters final : public SystemPrinting {
 public:
  std::vector<SystemPrinter> printers;
  bool fail = false;
  QByteArray dialogPdf;

  std::vector<SystemPrinter> listPrinters() override {
    if (fail) throw std::runtime_error("the print service is down");
    return printers;
  }
  QCoro::Task<bool> printWithDialog(QString, QByteArray pdf) override {
    dialogPdf = pdf;
    co_return true;
  }
  QCoro::Task<void> printTo(SystemPrinter, QString, QByteArray) override { co_return; }
};

SystemPrinter printer(const char* name, bool isDefault) {
  SystemPrinter p;
  p.id = p.name = QLatin1String(name);
  p.isDefault = isDefault;
  return p;
}

QStringList names(const std::vector<SystemPrinter>& printers) {
  QStringList out;
  for (const auto& p : printers) out << p.name;
  return out;
}

TEST(SystemPrintersTest, DefaultPrintersComeFirst) {
  ListedPrinters platform;
  platform.printers = {printer("A", false), printer("B", true), printer("C", false), printer("D", true)};
  EXPECT_EQ(names(systemPrinters(platform)), (QStringList{"B", "D", "A", "C"}));
}

TEST(SystemPrintersTest, AListingFailureGivesNoPrinters) {
  ListedPrinters platform;
  platform.fail = true;
  QStringList debug;
  // A Qt message handler is a plain function pointer, so the lambda cannot capture; it reaches the
  // local list through this static pointer instead.
  static QStringList* lines = nullptr;
  lines = &debug;
  const QtMessageHandler previous =
      qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) { lines->append(m); });
  EXPECT_TRUE(systemPrinters(platform).empty());
  // Put back before the test ends, since lines points at a local that dies with it and a later
  // message would write to freed memory.
  qInstallMessageHandler(previous);
  EXPECT_EQ(debug, QStringList{QStringLiteral("Listing printers failed: the print service is down")});
}

TEST(SystemPrintersTest, TheSheetPrinterByItsExactNameElseTheDefault) {
  ListedPrinters platform;
  platform.printers = {printer("Bureau", false), printer("HP LaserJet", true), printer("Canon", false)};
  struct Case {
    const char* stored;
    const char* found;
  };
  // The match is case-sensitive: "canon" does not find "Canon" and falls to the default, just as
  // an empty or vanished name does.
  for (const Case& c :
       {Case{"Canon", "Canon"}, Case{"", "HP LaserJet"}, Case{"Gone", "HP LaserJet"}, Case{"canon", "HP LaserJet"}}) {
    EXPECT_EQ(systemPrinterNamed(platform, QLatin1String(c.stored))->name, QLatin1String(c.found)) << c.stored;
  }
  // With no default printer an unknown name finds nothing, even though a printer is installed.
  platform.printers = {printer("Bureau", false)};
  EXPECT_FALSE(systemPrinterNamed(platform, QStringLiteral("Canon")).has_value());
  platform.printers.clear();
  EXPECT_FALSE(systemPrinterNamed(platform, QString()).has_value());
}

TEST(SystemPrintersTest, AReceiptGoesToTheDialogOnAnEightyMillimetrePage) {
  // The page size and embedded image are read by external tools, so the test stops here when they
  // are absent.
  ASSERT_TRUE(havePoppler());
  auto platform = std::make_shared<ListedPrinters>();
  BoxView receipt(300, 1000);
  auto boundary = boundaryOf(&receipt);
  EXPECT_TRUE(awaitTask(printBoundary(platform, boundary, QStringLiteral("TK-1"))));
  // A single paint shows that the view is rendered once, without the retries of a thermal capture.
  EXPECT_EQ(receipt.paints, 1);
  const PdfPages pages = pdfPages(platform->dialogPdf);
  EXPECT_EQ(pages.count, 1);
  // 226.77 × 755.91 points, which the writer keeps in whole points.
  EXPECT_EQ(pages.size, QStringLiteral("227 x 756 pts"));
  EXPECT_NEAR(1000 * kFallbackPageWidthPt / 300, 755.91, 0.005);
  // The picture was rendered at three pixels per logical pixel.
  const QString images = runPoppler(QStringLiteral("pdfimages"), {QStringLiteral("-list")}, platform->dialogPdf);
  // 300 × 1000 logical pixels at ratio 3 make an embedded image of 900 × 3000, so the PDF holds
  // the picture at full resolution.
  EXPECT_TRUE(images.contains(QRegularExpression(QStringLiteral("\\s900\\s+3000\\s")))) << images.toStdString();
}

TEST(SystemPrintersTest, AViewThatIsGoneIsNotPrinted) {
  auto platform = std::make_shared<ListedPrinters>();
  auto receipt = std::make_unique<BoxView>(300, 100);
  auto boundary = boundaryOf(receipt.get());
  // The boundary outlives its view here; printBoundary must notice that it is detached and return
  // false before rendering.
  receipt.reset();
  EXPECT_FALSE(awaitTask(printBoundary(platform, boundary, QStringLiteral("TK-1"))));
  EXPECT_TRUE(platform->dialogPdf.isEmpty());
}

}  // namespace
