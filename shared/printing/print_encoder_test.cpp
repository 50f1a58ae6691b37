/*
 * Checks the jobs of PrintEncoder byte by byte. Small bitmaps are built from a rule for black
 * pixels, encoded, and compared with bytes written out in the test or with golden files. The
 * written-out cases pin down band limits, headers, copies and label heights; the length sweeps
 * exercise the joins between the vector steps and the byte loop. The golden cases come from two
 * parameter tables, one for pictures and one for test pages.
 */
#include "shared/printing/print_encoder.h"

#include <gtest/gtest.h>

#include <functional>

#include "shared/printing/golden_test.h"

namespace {

// Packs pixels as the encoder reads them: rows padded to whole bytes, leftmost pixel in the top
// bit, 1 for black. With a width of 12 a row has 2 bytes, and x = 9 sets 0x40 in the second.
MonoBitmap bitmapOf(int width, int height, const std::function<bool(int, int)>& black) {
  const int bytesPerRow = (width + 7) / 8;
  QByteArray bits(qsizetype(bytesPerRow) * height, '\0');
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (black(x, y)) bits[y * bytesPerRow + x / 8] = char(bits[y * bytesPerRow + x / 8] | (0x80 >> (x % 8)));
    }
  }
  return MonoBitmap(width, height, bits);
}

// A picture in which every byte differs from its neighbours, so that misplaced bytes show.
MonoBitmap patterned(int width, int height) {
  return bitmapOf(width, height, [](int x, int y) { return (x * 7 + y * 3) % 5 < 2 || x == y; });
}

MonoBitmap white(int width, int height) {
  return bitmapOf(width, height, [](int, int) { return false; });
}

// Takes int, so byte values above 127 can be listed without a cast; the cast to char keeps the bit
// pattern.
QByteArray bytes(std::initializer_list<int> values) {
  QByteArray out;
  for (int v : values) out.append(static_cast<char>(v));
  return out;
}

TEST(PrintEncoderTest, AReceiptIsSentInRasterBandsOfAtMost512Rows) {
  // 576 dots are 72 bytes per row, so the first band holds 512 * 72 = 36864 bytes. The other 488
  // rows are 35136 bytes, with 232, 1 as their height in the header.
  const MonoBitmap receipt = patterned(576, 1000);
  const QByteArray job = PrintEncoder::image(PrinterLanguage::escpos, receipt, 1, 80);
  QByteArray expected = bytes({27, 64});
  expected += bytes({29, 118, 48, 0, 72, 0, 0, 2}) + receipt.bits().left(36864);
  expected += bytes({29, 118, 48, 0, 72, 0, 232, 1}) + receipt.bits().mid(36864);
  expected += bytes({27, 100, 4, 29, 86, 66, 0});
  EXPECT_EQ(receipt.bits().size() - 36864, 35136);
  EXPECT_EQ(job, expected);
}

TEST(PrintEncoderTest, ABitmapWithoutRowsHasNoBand) {
  // Initialise, feed and cut are still sent; only the band loop has nothing to do.
  EXPECT_EQ(PrintEncoder::image(PrinterLanguage::escpos, MonoBitmap(576, 0, {}), 1, 80),
            bytes({27, 64, 27, 100, 4, 29, 86, 66, 0}));
}

TEST(PrintEncoderTest, LegacyColumnsCarry24RowsPerBandWithWhiteBelowThePicture) {
  // 25 rows are one more than a band holds, which forces a second band that is nearly empty. The
  // width 384 is 128 + 1 * 256 in the header, and 384 columns of 3 bytes make 1152.
  const MonoBitmap receipt = bitmapOf(384, 25, [](int, int) { return true; });
  const QByteArray job = PrintEncoder::image(PrinterLanguage::escposLegacy, receipt, 1, 58);
  const QByteArray header = bytes({27, 42, 33, 128, 1});
  // The sum follows the job: initialise, spacing, two bands of header, data and line feed, then
  // spacing reset, feed and cut. It is an ASSERT because the offsets below mean nothing if the
  // size is wrong.
  ASSERT_EQ(job.size(), 2 + 3 + 2 * (5 + 1152 + 1) + 2 + 3 + 4);
  EXPECT_EQ(job.left(5), bytes({27, 64, 27, 51, 24}));
  EXPECT_EQ(job.mid(5, 5), header);
  EXPECT_EQ(job.mid(10, 1152), QByteArray(1152, char(0xff)));
  EXPECT_EQ(job.at(10 + 1152), '\n');
  EXPECT_EQ(job.mid(10 + 1153, 5), header);
  // The second band holds row 24 only: the top bit of each column's first byte.
  const QByteArray second = job.mid(10 + 1153 + 5, 1152);
  for (int x = 0; x < 384; ++x) {
    ASSERT_EQ(second.mid(3 * x, 3), bytes({0x80, 0, 0})) << "column " << x;
  }
  // The tail proves the order: the last band's line feed, the spacing reset, then feed and cut.
  EXPECT_EQ(job.right(10), bytes({'\n', 27, 50, 27, 100, 4, 29, 86, 66, 0}));
}

TEST(PrintEncoderTest, ALabelInTsplIsOneJobForEveryCopyWithInvertedBits) {
  // 320 dots are 40 bytes per row, times 240 rows 9600 bytes. White is 0 in the bitmap and so 0xff
  // in the job; the three copies appear only in the PRINT line.
  const QByteArray job = PrintEncoder::image(PrinterLanguage::tspl, white(320, 240), 3, 40, 30, 2);
  const QByteArray head = "SIZE 40 mm,30 mm\r\nGAP 2 mm,0 mm\r\nDIRECTION 1\r\nCLS\r\nBITMAP 0,0,40,240,0,";
  EXPECT_EQ(job, head + QByteArray(9600, char(0xff)) + "\r\nPRINT 1,3\r\n");
}

TEST(PrintEncoderTest, ALabelInZplAndCpcl) {
  const MonoBitmap label = white(320, 240);
  const QByteArray zpl = PrintEncoder::image(PrinterLanguage::zpl, label, 3, 40, 30, 2);
  // The counts stay at 9600 bytes although 19200 digits follow, and the copies are a number in the
  // command.
  EXPECT_EQ(zpl, "^XA^PW320^LL240^PQ3^FO0,0^GFA,9600,9600,40," + QByteArray(19200, '0') + "^FS^XZ");
  const QByteArray one =
      "! 0 200 200 240 1\r\nPAGE-WIDTH 320\r\nEG 40 240 0 0 " + QByteArray(19200, '0') + "\r\nFORM\r\nPRINT\r\n";
  // CPCL has the copies as three complete jobs in a row, each with its own header and data.
  EXPECT_EQ(PrintEncoder::image(PrinterLanguage::cpcl, label, 3, 40, 30, 2), one + one + one);
}

TEST(PrintEncoderTest, AReceiptInTsplTakesItsHeightFromItsRows) {
  // 1001 rows are not a multiple of 8, so the height must round up to 126 mm; cutting off would
  // give 125.
  const QByteArray job = PrintEncoder::image(PrinterLanguage::tspl, white(576, 1001), 1, 80);
  EXPECT_TRUE(job.startsWith("SIZE 80 mm,126 mm\r\nGAP 0 mm,0 mm\r\nDIRECTION 1\r\nCLS\r\nBITMAP 0,0,72,1001,0,"));
  EXPECT_TRUE(job.endsWith("\r\nPRINT 1,1\r\n"));
}

TEST(PrintEncoderTest, ReceiptsInTheLabelLanguagesUseTheirRowsForTheHeight) {
  const MonoBitmap receipt = white(384, 100);
  // Without a label height the 100 rows are the length in dots; 48 bytes per row make 4800 bytes.
  EXPECT_TRUE(PrintEncoder::image(PrinterLanguage::zpl, receipt, 1, 58)
                  .startsWith("^XA^PW384^LL100^PQ1^FO0,0^GFA,4800,4800,48,"));
  EXPECT_TRUE(PrintEncoder::image(PrinterLanguage::cpcl, receipt, 1, 58)
                  .startsWith("! 0 200 200 100 1\r\nPAGE-WIDTH 384\r\nEG 48 100 0 0 "));
}

TEST(PrintEncoderTest, HexIsUpperCaseHighHalfFirst) {
  QByteArray all;
  for (int i = 0; i < 256; ++i) all.append(static_cast<char>(i));
  QByteArray expected;
  // The expected text comes from Qt's own number formatting, independent of the encoder's digit
  // tables. Values below 16 give one digit and need the padding: 5 becomes "05".
  for (int i = 0; i < 256; ++i) expected += QByteArray::number(i, 16).rightJustified(2, '0').toUpper();
  // Lengths around the 16-byte blocks.
  for (int n : {0, 1, 15, 16, 17, 31, 32, 33, 47, 63, 64, 65, 100, 127, 128, 129, 200, 256})
    EXPECT_EQ(PrintEncoder::hex(all.left(n)), expected.left(2 * n)) << n;
}

TEST(PrintEncoderTest, TsplInvertsEveryByteWhateverTheLength) {
  // Rows of 1 to 25 bytes: pictures of 8 to 200 bytes, around the 16-, 32- and 64-byte steps.
  for (int bytesPerRow : {1, 2, 3, 4, 5, 8, 9, 15, 16, 17, 25}) {
    QByteArray bits;
    // Since 37 is odd, i * 37 + 11 runs through 256 different byte values before repeating. The
    // longest picture has 200 bytes, so no two are equal and a block written to the wrong place
    // shows.
    for (int i = 0; i < 8 * bytesPerRow; ++i) bits.append(static_cast<char>(i * 37 + 11));
    QByteArray inverted = bits;
    for (char& b : inverted) b = static_cast<char>(~b);
    const QByteArray job = PrintEncoder::image(PrinterLanguage::tspl, MonoBitmap(8 * bytesPerRow, 8, bits), 1, 40);
    const QByteArray head = "BITMAP 0,0," + QByteArray::number(bytesPerRow) + ",8,0,";
    // The picture starts right behind the BITMAP header. Comparing the rest of the job as well
    // shows that not one byte too many was written.
    const qsizetype at = job.indexOf(head) + head.size();
    EXPECT_EQ(job.mid(at, bits.size()), inverted) << bytesPerRow;
    EXPECT_EQ(job.mid(at + bits.size()), "\r\nPRINT 1,1\r\n") << bytesPerRow;
  }
}

TEST(PrintEncoderTest, TheDrawerPulse) { EXPECT_EQ(PrintEncoder::drawerPulse(), bytes({27, 112, 0, 25, 250})); }

// One picture job and the golden file it must match. The fields are filled by position in the
// table below; empty optionals mean a receipt, without label height or gap.
struct GoldenJob {
  const char* file;
  PrinterLanguage language;
  int width;
  int height;
  int copies;
  int widthMm;
  std::optional<int> labelHeightMm;
  std::optional<int> gapMm;
};

class PrintEncoderGoldenTest : public ::testing::TestWithParam<GoldenJob> {};

TEST_P(PrintEncoderGoldenTest, JobBytes) {
  const GoldenJob& c = GetParam();
  // The picture is rebuilt from its size alone, so a change to patterned() changes the expected
  // bytes of all the golden files in this table.
  const QByteArray job =
      PrintEncoder::image(c.language, patterned(c.width, c.height), c.copies, c.widthMm, c.labelHeightMm, c.gapMm);
  EXPECT_TRUE(matchesGoldenBytes(QString::fromLatin1(c.file), job));
}

INSTANTIATE_TEST_SUITE_P(
    Languages, PrintEncoderGoldenTest,
    ::testing::Values(
        // The band boundary: 512 rows are one band, 513 rows a band of 512 and one of 1.
        GoldenJob{"escpos_512_rows.golden", PrinterLanguage::escpos, 12, 512, 1, 80, {}, {}},
        GoldenJob{"escpos_513_rows.golden", PrinterLanguage::escpos, 12, 513, 1, 80, {}, {}},
        // Two copies repeat picture, feed and cut after one initialise.
        GoldenJob{"escpos_two_copies.golden", PrinterLanguage::escpos, 20, 9, 2, 58, {}, {}},
        GoldenJob{"escpos_legacy_25_rows.golden", PrinterLanguage::escposLegacy, 10, 25, 1, 58, {}, {}},
        GoldenJob{"escpos_legacy_two_copies.golden", PrinterLanguage::escposLegacy, 9, 3, 2, 80, {}, {}},
        GoldenJob{"tspl_label_40x30.golden", PrinterLanguage::tspl, 20, 12, 2, 40, 30, 2},
        GoldenJob{"tspl_receipt.golden", PrinterLanguage::tspl, 20, 17, 1, 80, {}, {}},
        GoldenJob{"cpcl_label_50x25.golden", PrinterLanguage::cpcl, 20, 12, 2, 50, 25, 3},
        GoldenJob{"cpcl_receipt.golden", PrinterLanguage::cpcl, 20, 12, 1, 58, {}, {}},
        GoldenJob{"zpl_label_40x30.golden", PrinterLanguage::zpl, 20, 12, 4, 40, 30, 2},
        GoldenJob{"zpl_receipt.golden", PrinterLanguage::zpl, 20, 12, 1, 80, {}, {}}),
    [](const auto& info) {
      // GoogleTest allows only letters, digits and underscores in these names, so the part from
      // the dot on is dropped: "escpos_512_rows.golden" becomes "escpos_512_rows". File names must
      // stay distinct, as duplicate test names are refused.
      QString name = QString::fromLatin1(info.param.file).section(QLatin1Char('.'), 0, 0);
      return name.toStdString();
    });

// One test page and its golden file; no picture size is needed because the page is text only.
struct TestPageCase {
  const char* file;
  PrinterLanguage language;
  int widthMm;
};

class PrintEncoderTestPageGoldenTest : public ::testing::TestWithParam<TestPageCase> {};

TEST_P(PrintEncoderTestPageGoldenTest, TestPageBytes) {
  const TestPageCase& c = GetParam();
  EXPECT_TRUE(matchesGoldenBytes(QString::fromLatin1(c.file), PrintEncoder::testPage(c.language, c.widthMm)));
}

INSTANTIATE_TEST_SUITE_P(Languages, PrintEncoderTestPageGoldenTest,
                         ::testing::Values(TestPageCase{"test_page_escpos_58.golden", PrinterLanguage::escpos, 58},
                                           TestPageCase{"test_page_escpos_legacy_80.golden",
                                                        PrinterLanguage::escposLegacy, 80},
                                           TestPageCase{"test_page_tspl_40.golden", PrinterLanguage::tspl, 40},
                                           TestPageCase{"test_page_cpcl_50.golden", PrinterLanguage::cpcl, 50},
                                           TestPageCase{"test_page_zpl_60.golden", PrinterLanguage::zpl, 60}),
                         [](const auto& info) {
                           // Cuts the name at the first dot, for the same naming rule as in the
                           // table of picture jobs.
                           return QString::fromLatin1(info.param.file).section(QLatin1Char('.'), 0, 0).toStdString();
                         });

// Both ESC/POS variants share one branch of testPage(), so the language name is the only thing
// that tells their pages apart at equal width.
TEST(PrintEncoderTest, TheLegacyTestPageNamesItsLanguage) {
  EXPECT_EQ(PrintEncoder::testPage(PrinterLanguage::escposLegacy, 80),
            bytes({27, 64}) + "TALVORIN\nTest OK - 80 mm - ESCPOSLEGACY\n" + bytes({27, 100, 4, 29, 86, 66, 0}));
}

}  // namespace
