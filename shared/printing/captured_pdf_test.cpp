/*
 * Checks the way from a picture to a shared PDF. slicePicture is run on pictures made by pngOf,
 * and its slices are decoded again or unpacked by rowFilters to see how their rows were written.
 * shareBoundaryAsPdf is run on real views with lambdas as the share step, which keep, accept or
 * refuse the file, and pdfPages reads the resulting pages.
 */
#include "shared/printing/captured_pdf.h"

#include <QtCore/QBuffer>
#include <QtGui/QImage>

#include <zlib.h>

#include <gtest/gtest.h>

#include "shared/printing/pdf_tools_test.h"
#include "shared/printing/test_views_test.h"
#include "tests/support/event_loop.h"

namespace {

QByteArray pngOf(int width, int height) {
  QImage picture(width, height, QImage::Format_ARGB32);
  picture.fill(Qt::white);
  // Puts a black dot in every tenth row. The remainder keeps x inside pictures taller than wide:
  // row 20 of a picture 10 wide has its dot at x = 0.
  for (int y = 0; y < height; y += 10) picture.setPixelColor(y % width, y, Qt::black);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  return png;
}

// The filter byte of every row of a PNG (one IDAT stream, 8-bit RGBA).
std::vector<int> rowFilters(const QByteArray& png, int width, int height) {
  QByteArray compressed;
  // Skips the 8-byte PNG signature. Each chunk is a big-endian length, a type, the data and a
  // checksum.
  for (qsizetype at = 8; at + 8 <= png.size();) {
    const quint32 length =
        (quint8(png[at]) << 24) | (quint8(png[at + 1]) << 16) | (quint8(png[at + 2]) << 8) | quint8(png[at + 3]);
    // The compressed stream may be split over several IDAT chunks, so they are joined before
    // unpacking.
    if (png.mid(at + 4, 4) == "IDAT") compressed += png.mid(at + 8, length);
    // 12 counts the length, type and checksum, four bytes each.
    at += 12 + length;
  }
  // Each unpacked row is its filter byte followed by four bytes per pixel: 161 bytes for a width
  // of 40.
  std::vector<unsigned char> raw(std::size_t(height) * (1 + 4 * width));
  uLongf size = raw.size();
  if (uncompress(raw.data(), &size, reinterpret_cast<const Bytef*>(compressed.constData()), compressed.size()) != Z_OK)
    return {};
  std::vector<int> filters;
  for (int y = 0; y < height; ++y) filters.push_back(raw[std::size_t(y) * (1 + 4 * width)]);
  return filters;
}

TEST(CapturedPdfTest, SlicesOfOnePageEachFromTheTop) {
  struct Case {
    int width;
    int height;
    std::vector<int> heights;
  };
  // 1200 pixels wide (a view 400 wide at three pixels a point): slices of 1748 rows.
  for (const Case& c : {Case{1200, 1748, {1748}}, Case{1200, 1000, {1000}}, Case{1200, 3496, {1748, 1748}},
                        Case{1200, 4370, {1748, 1748, 874}}, Case{10, 30, {14, 14, 2}}}) {
    // A width of 10 gives 14.57, cut to 14 rows, so 30 rows split into 14, 14 and 2.
    const std::vector<QByteArray> slices = slicePicture(pngOf(c.width, c.height), kSliceRatio);
    std::vector<int> heights;
    for (const QByteArray& s : slices) {
      QImage slice;
      ASSERT_TRUE(slice.loadFromData(s, "PNG"));
      EXPECT_EQ(slice.width(), c.width);
      heights.push_back(slice.height());
    }
    EXPECT_EQ(heights, c.heights) << c.width << "x" << c.height;
  }
}

TEST(CapturedPdfTest, SlicesAreWrittenWithThePaethFilter) {
  const std::vector<QByteArray> slices = slicePicture(pngOf(40, 20), kSliceRatio);
  ASSERT_EQ(slices.size(), 1u);
  // 4 is PNG's number for the Paeth filter. A width of 40 allows 58 rows per slice, so the 20 rows
  // stay in one.
  EXPECT_EQ(rowFilters(slices[0], 40, 20), std::vector<int>(20, 4));
}

TEST(CapturedPdfTest, APictureThatDoesNotDecodeFails) {
  EXPECT_THROW(slicePicture("not a picture", kSliceRatio), std::runtime_error);
}

TEST(CapturedPdfTest, OneA4PagePerSliceWithTheRestAtTheTopOfTheLast) {
  ASSERT_TRUE(havePoppler());
  struct Case {
    qreal height;  // logical, for a view 400 wide
    int pages;
  };
  // At three pixels per logical unit, a height of 1748 / 3 fills one slice. 500 gives 1500 rows
  // and fits on one page, while two and a half slices need three.
  for (const Case& c : {Case{500, 1}, Case{2 * 1748 / 3.0, 2}, Case{2.5 * 1748 / 3.0, 3}}) {
    BoxView view(400, c.height);
    QByteArray shared;
    QString sharedName;
    const bool offered = awaitTask(shareBoundaryAsPdf(boundaryOf(&view), QStringLiteral("rapport.pdf"),
                                                      [&](QByteArray bytes, QString name) -> QCoro::Task<bool> {
                                                        shared = bytes;
                                                        sharedName = name;
                                                        co_return true;
                                                      }));
    EXPECT_TRUE(offered);
    EXPECT_EQ(sharedName, QStringLiteral("rapport.pdf"));
    const PdfPages pages = pdfPages(shared);
    EXPECT_EQ(pages.count, c.pages) << c.height;
    // A4 is 595.28 × 841.89 points, expected here in whole points.
    EXPECT_EQ(pages.size, QStringLiteral("595 x 842 pts (A4)"));
  }
}

TEST(CapturedPdfTest, AViewThatIsGoneIsNotShared) {
  auto view = std::make_unique<BoxView>(400, 100);
  auto boundary = boundaryOf(view.get());
  // The boundary stays but is no longer attached, so the function returns before it renders or
  // calls the share step.
  view.reset();
  bool asked = false;
  EXPECT_FALSE(
      awaitTask(shareBoundaryAsPdf(boundary, QStringLiteral("r.pdf"), [&](QByteArray, QString) -> QCoro::Task<bool> {
        asked = true;
        co_return true;
      })));
  EXPECT_FALSE(asked);
}

TEST(CapturedPdfTest, TheShareSheetsAnswerIsTheResult) {
  BoxView view(400, 100);
  // The view is alive and drawn, so this false is the share step's own answer, not a failed
  // capture.
  EXPECT_FALSE(awaitTask(shareBoundaryAsPdf(boundaryOf(&view), QStringLiteral("r.pdf"),
                                            [](QByteArray, QString) -> QCoro::Task<bool> { co_return false; })));
}

}  // namespace
