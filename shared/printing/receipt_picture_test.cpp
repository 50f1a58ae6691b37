// The printed pictures of a receipt in French and Arabic and of a label, as the printer gets
// them (one bit at the printer's dots), compared with golden pictures with a small tolerance:
// text rendering may move a few dots between font engine versions.

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include "shared/printing/capture.h"
#include "shared/printing/document_pdf.h"
#include "shared/printing/golden_test.h"
#include "shared/printing/mono_bitmap.h"
#include "shared/printing/ticket_logo.h"
#include "tests/fakes/sample_receipt_view.h"
#include "tests/support/event_loop.h"

namespace {

// The bitmap as a black-and-white picture.
QImage pictureOf(const MonoBitmap& bitmap) {
  // A set dot becomes black (0) and a clear one white (255), so the result holds just these two
  // values and stays far from the 128 threshold used when comparing.
  QImage picture(bitmap.width(), bitmap.height(), QImage::Format_Grayscale8);
  for (int y = 0; y < bitmap.height(); ++y) {
    // Rows are addressed through scanLine because QImage pads each row to a multiple of four
    // bytes: a row 6 dots wide takes 8 bytes, so one running index over the pixels would drift.
    uchar* line = picture.scanLine(y);
    for (int x = 0; x < bitmap.width(); ++x) line[x] = bitmap.dot(x, y) ? 0 : 255;
  }
  return picture;
}

// Draws a shaded disc on a transparent ground, then sends it as PNG bytes through
// convertTicketLogo and decodes the answer, so the receipt carries a logo that went through the
// real conversion at this dot width.
QImage sampleLogo(int dots) {
  QImage source(600, 300, QImage::Format_ARGB32);
  // A new QImage has uninitialised pixels; without this fill the area around the disc would be
  // random and the golden comparison unstable.
  source.fill(Qt::transparent);
  QPainter p(&source);
  p.setRenderHint(QPainter::Antialiasing);
  QRadialGradient gradient(QPointF(300, 150), 150);
  gradient.setColorAt(0, QColor(20, 60, 160));
  gradient.setColorAt(1, QColor(230, 200, 40));
  p.setBrush(gradient);
  p.setPen(Qt::NoPen);
  p.drawEllipse(QPointF(300, 150), 140, 140);
  p.end();
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  source.save(&buffer, "PNG");
  QImage logo;
  logo.loadFromData(convertTicketLogo(png, dots), "PNG");
  return logo;
}

// Keeps a copy for viewing when the variable names a folder, and does nothing when it is unset or
// empty. The result of saving is ignored, so a failed write cannot fail a test.
void writeLook(const QString& name, const QImage& picture) {
  const QString folder = qEnvironmentVariable("TALVORIN_PRINTING_LOOK");
  if (folder.isEmpty()) return;
  QDir().mkpath(folder);
  picture.save(QDir(folder).filePath(name));
}

// Compares with the golden picture: the same size, and at most one dot in 200 different.
::testing::AssertionResult looksLikeGolden(const QString& name, const QImage& picture) {
  const QString path = goldenPath(name);
  // In update mode the picture replaces the golden and nothing is compared. The text "cannot
  // write" binds to the failure branch alone, since << comes before ?: in precedence.
  if (updatingGoldens()) {
    return picture.save(path) ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "cannot write";
  }
  // The conversion gives one byte per dot, which the loop below relies on. A file that does not
  // load stays null through it, so the null check can follow.
  const QImage golden = QImage(path).convertToFormat(QImage::Format_Grayscale8);
  if (golden.isNull()) return ::testing::AssertionFailure() << path.toStdString() << " is missing";
  // Sizes must agree before the dots are read: the loop takes its bounds from the golden and would
  // run past the end of a smaller picture.
  if (golden.size() != picture.size()) {
    return ::testing::AssertionFailure() << "size " << picture.width() << "x" << picture.height() << ", golden "
                                         << golden.width() << "x" << golden.height();
  }
  qint64 different = 0;
  for (int y = 0; y < golden.height(); ++y) {
    const uchar* a = golden.constScanLine(y);
    const uchar* b = picture.constScanLine(y);
    for (int x = 0; x < golden.width(); ++x) different += (a[x] < 128) != (b[x] < 128);
  }
  const qint64 total = qint64(golden.width()) * golden.height();
  // Multiplying instead of dividing keeps the limit exact in whole numbers. For a 320 × 240 label,
  // total is 76800: 384 different dots pass (384 × 200 = 76800), 385 fail.
  if (different * 200 > total) return ::testing::AssertionFailure() << different << " of " << total << " dots differ";
  return ::testing::AssertionSuccess();
}

struct ReceiptCase {
  const char* file;
  bool arabic;
  int paperMm;
};

class ReceiptPictureGoldenTest : public ::testing::TestWithParam<ReceiptCase> {};

TEST_P(ReceiptPictureGoldenTest, PrintedPicture) {
  const ReceiptCase& c = GetParam();
  // The same dot count sizes the logo, sets the capture's pixel ratio (dots / width) and fixes the
  // bitmap's width, so the three must stay derived from one value.
  const int dots = receiptDots(c.paperMm);
  const qreal width = c.paperMm == 58 ? 288 : 384;
  SampleReceiptView receipt(c.arabic, 4, width, sampleLogo(dots));
  std::vector<int> waits;
  auto picture =
      awaitTask(captureWithRetries(boundaryOf(&receipt), dots / width, [&waits](int ms) -> QCoro::Task<void> {
        // Records the requested wait and returns at once, so a retried capture costs the test no
        // real time.
        waits.push_back(ms);
        co_return;
      }));
  ASSERT_TRUE(picture.has_value());
  const MonoBitmap bitmap = MonoBitmap::of(*picture, dots);
  EXPECT_EQ(bitmap.width(), dots);
  const QImage printed = pictureOf(bitmap);
  // Written before the comparison, so the picture can be looked at even when it does not match.
  writeLook(QString::fromLatin1(c.file), printed);
  EXPECT_TRUE(looksLikeGolden(QString::fromLatin1(c.file), printed));
}

INSTANTIATE_TEST_SUITE_P(Receipts, ReceiptPictureGoldenTest,
                         ::testing::Values(ReceiptCase{"receipt_fr_80mm.png", false, 80},
                                           ReceiptCase{"receipt_ar_80mm.png", true, 80},
                                           ReceiptCase{"receipt_fr_58mm.png", false, 58}),
                         [](const auto& info) {
                           // The test name is the file name up to its first dot, "receipt_fr_80mm"
                           // for the first case, because GoogleTest accepts only letters, digits
                           // and underscores there.
                           return QString::fromLatin1(info.param.file).section(QLatin1Char('.'), 0, 0).toStdString();
                         });

// A 40 × 30 mm shelf label, 4 logical pixels per millimetre, printed at 8 dots per millimetre.
class LabelView final : public PrintableView {
 public:
  qreal logicalWidth() const override { return 160; }
  qreal heightForWidth(qreal) const override { return 120; }
  void paint(QPainter& p, qreal width) const override {
    p.fillRect(QRectF(0, 0, width, 120), Qt::white);
    QFont name(DocumentPdf::fontFamily());
    name.setPixelSize(14);
    p.setFont(name);
    p.setPen(Qt::black);
    p.drawText(QRectF(4, 4, width - 8, 36), Qt::AlignHCenter | Qt::TextWordWrap,
               QStringLiteral("Thé vert à la menthe"));
    // Bars start every 3 pixels with widths 1, 2, 3 in turn: the first spans 20 to 21, the second
    // 23 to 25, the third 26 to 29, where it touches the fourth.
    for (int i = 0; i < 40; ++i) p.fillRect(QRectF(20 + i * 3, 44, (i % 3) + 1, 40), Qt::black);
    QFont price = name;
    price.setPixelSize(22);
    price.setWeight(QFont::DemiBold);
    p.setFont(price);
    p.drawText(QRectF(4, 86, width - 8, 30), Qt::AlignHCenter, QStringLiteral("12,50 DH"));
  }
};

TEST(LabelPictureGoldenTest, PrintedPictureTurnedForAFlippedPrinter) {
  LabelView label;
  auto boundary = boundaryOf(&label);
  const QImage picture = awaitTask(boundary->render(labelDots(40) / boundary->logicalWidth()));
  const MonoBitmap upright = MonoBitmap::of(picture, labelDots(40));
  // The third argument asks for a half turn: dot (0, 0) of this bitmap must equal dot (319, 239)
  // of the upright one. The loop below samples that relation, and only the upright picture has a
  // golden.
  const MonoBitmap flipped = MonoBitmap::of(picture, labelDots(40), true);
  EXPECT_EQ(upright.width(), 320);
  EXPECT_EQ(upright.height(), 240);
  for (int y = 0; y < 240; y += 7)
    for (int x = 0; x < 320; x += 5) ASSERT_EQ(flipped.dot(x, y), upright.dot(319 - x, 239 - y));
  writeLook(QStringLiteral("label_40x30.png"), pictureOf(upright));
  EXPECT_TRUE(looksLikeGolden(QStringLiteral("label_40x30.png"), pictureOf(upright)));
}

}  // namespace
