// The receipt's content and order under the ticket layout's flags and styles, its widths, its
// language, and its Code 128 read back to the ticket number.

#include "features/pos/application/receipt/receipt_view.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>

// Must be defined before the ZXing header below is read: it selects the interface where
// Result::text() gives a UTF-8 std::string, which the QString::fromStdString call in the Code 128
// test relies on.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include "core/money/money.h"
#include "l10n/app_localizations.h"

namespace {

// Builds expected amounts with the app's own formatter, so the tests check which amount stands
// where and not how money is written. Amounts are in hundredths: 5000 reads 50,00. With symbol
// false the text is the bare amount that the table style's columns hold.
QString money(qint64 c, bool symbol = true, const QString& language = QStringLiteral("fr")) {
  return MoneyFormatter(language).format(c, symbol);
}

SaleView sampleSale() {
  SaleView v;
  v.sale.id = QStringLiteral("s1");
  v.sale.number = QStringLiteral("TK-2026-000042");
  v.sale.createdAt = QDateTime(QDate(2026, 3, 5), QTime(14, 7));
  v.sale.status = QStringLiteral("completed");
  v.sale.customerName = QStringLiteral("Salma");
  v.sale.sellerName = QStringLiteral("Yassine");
  v.sale.subtotal = 11000;
  v.sale.discount = 1000;
  v.sale.total = 10000;
  v.sale.changeGiven = 500;
  v.sale.note = QStringLiteral("Livrer demain");
  SaleLine tea;
  tea.name = QStringLiteral("Thé 500 g");
  // Quantities are in thousandths, so 2000 is 2 units. The gross amount is then 2 × 3000 = 6000,
  // and the line total of 5000 makes the receipt print a discount of 1000 under this line.
  tea.qtyMilli = 2000;
  tea.unitPrice = 3000;
  tea.lineTotal = 5000;  // 1000 below its gross amount
  tea.note = QStringLiteral("sans sucre");
  SaleLine sugar;
  sugar.name = QStringLiteral("Sucre 1 kg");
  sugar.qtyMilli = 1000;
  // One unit at 6000 equals the line total, so this line gets no discount row, in contrast to the
  // first one.
  sugar.unitPrice = 6000;
  sugar.lineTotal = 6000;
  v.lines = {tea, sugar};
  SalePayment cash;
  cash.methodName = QStringLiteral("Espèces");
  cash.kind = QStringLiteral("cash");
  // The payment holds what was handed over, not what was due: 10500 against a total of 10000
  // leaves the change of 500.
  cash.amount = 10500;
  v.payments = {cash};
  return v;
}

TicketLayout allOn(TicketStyle style) {
  TicketLayout t;
  t.header = QStringLiteral("12 rue des Orangers");
  t.footer = QStringLiteral("Merci !");
  t.showStoreName = t.showNumber = t.showDate = t.showSeller = t.showCustomer = t.showUnitPrice = t.showPayments =
      t.showBarcode = true;
  // An empty language lets the language argument given to ReceiptView decide, which is how most
  // tests here get French texts.
  t.language.clear();
  t.style = style;
  return t;
}

// Starts from allOn so that the empty language is kept, then clears both free texts and the eight
// flags. What a receipt still shows with this layout comes from the sale's own data.
TicketLayout allOff() {
  TicketLayout t = allOn(TicketStyle::classic);
  t.header.clear();
  t.footer.clear();
  t.showStoreName = t.showNumber = t.showDate = t.showSeller = t.showCustomer = t.showUnitPrice = t.showPayments =
      t.showBarcode = false;
  return t;
}

// Lays the receipt out at its own logical width and keeps the texts in the order the view returns
// them. The tests compare whole lists, so that order is part of what they fix.
QStringList textsOf(const ReceiptView& v) {
  QStringList out;
  for (const ReceiptText& t : v.texts(v.logicalWidth())) out << t.text;
  return out;
}

// The refunds add up to 2500, which turns the total of 10000 into net sales of 7500. Loyalty is 0
// points earned with a balance of 120, so the balance row appears without a row for earned points.
ReceiptData fullData() {
  return ReceiptData::of(sampleSale(), QStringLiteral("Épicerie Al Amal"),
                         {{2000, QStringLiteral("RF-1  ·  Espèces")}, {500, QStringLiteral("RF-2  ·  Carte")}})
      .withLoyalty(0, 120);
}

TEST(ReceiptDataTest, OfASaleTakesItsFieldsAndTheCallersExtras) {
  SaleView sale = sampleSale();
  // Set on the local copy so that the cancelled flag checked below can be seen to come from the
  // sale's status.
  sale.sale.status = QStringLiteral("cancelled");
  const ReceiptData d = ReceiptData::of(sale, QStringLiteral("Shop"), {{700, QStringLiteral("RF-9  ·  Carte")}});
  EXPECT_EQ(d.storeName, QStringLiteral("Shop"));
  EXPECT_EQ(d.number, sale.sale.number);
  EXPECT_EQ(d.date, sale.sale.createdAt);
  EXPECT_EQ(d.customerName, QStringLiteral("Salma"));
  EXPECT_EQ(d.sellerName, QStringLiteral("Yassine"));
  ASSERT_EQ(d.lines.size(), 2u);
  EXPECT_EQ(d.lines[0].name, QStringLiteral("Thé 500 g"));
  EXPECT_EQ(d.lines[0].note, QStringLiteral("sans sucre"));
  EXPECT_EQ(d.lines[0].qtyMilli, 2000);
  EXPECT_EQ(d.lines[0].total, 5000);
  EXPECT_EQ(d.lines[0].unitPrice, 3000);
  EXPECT_EQ(d.subtotal, 11000);
  EXPECT_EQ(d.discount, 1000);
  EXPECT_EQ(d.total, 10000);
  ASSERT_EQ(d.payments.size(), 1u);
  EXPECT_EQ(d.payments[0].label, QStringLiteral("Espèces"));
  EXPECT_EQ(d.payments[0].amount, 10500);
  EXPECT_EQ(d.change, 500);
  ASSERT_EQ(d.refunds.size(), 1u);
  EXPECT_EQ(d.refunds[0].amount, 700);
  EXPECT_TRUE(d.cancelled);
  EXPECT_EQ(d.note, QStringLiteral("Livrer demain"));
  EXPECT_EQ(d.pointsEarned, 0);
  // A sale alone gives no balance, and that differs from a balance of 0: the field stays unset
  // until withLoyalty fills it.
  EXPECT_FALSE(d.pointsBalance.has_value());
  // The source is const, so withLoyalty hands back a separate value. The number is compared as
  // well, to show that the other fields travel along with the points.
  const ReceiptData loyal = d.withLoyalty(15, 300);
  EXPECT_EQ(loyal.pointsEarned, 15);
  EXPECT_EQ(loyal.pointsBalance, 300);
  EXPECT_EQ(loyal.number, d.number);
}

TEST(ReceiptViewTest, ClassicWithEveryFlagShowsEverythingInOrder) {
  // The empty argument is the logo's path, so no picture is involved, and the last one is the
  // interface language that the empty layout language falls back to.
  const ReceiptView v(fullData(), allOn(TicketStyle::classic), 80, {}, QStringLiteral("fr"));
  const QStringList expected{
      QStringLiteral("Épicerie Al Amal"),
      QStringLiteral("12 rue des Orangers"),
      QStringLiteral("Ticket TK-2026-000042  ·  05/03/2026 14:07"),
      QStringLiteral("Client : Salma"),
      QStringLiteral("Vendeur : Yassine"),
      QStringLiteral("Thé 500 g"),
      QStringLiteral("2 × ") + money(3000),
      QStringLiteral("» sans sucre"),
      QStringLiteral("Remise - ") + money(1000),
      money(5000),
      QStringLiteral("Sucre 1 kg"),
      QStringLiteral("1 × ") + money(6000),
      money(6000),
      QStringLiteral("Sous-total"),
      money(11000),
      QStringLiteral("Remise"),
      QStringLiteral("- ") + money(1000),
      QStringLiteral("Total"),
      money(10000),
      QStringLiteral("Espèces"),
      money(10500),
      QStringLiteral("Monnaie rendue"),
      money(500),
      QStringLiteral("Remboursements"),
      QStringLiteral("RF-1  ·  Espèces"),
      QStringLiteral("- ") + money(2000),
      QStringLiteral("RF-2  ·  Carte"),
      QStringLiteral("- ") + money(500),
      QStringLiteral("Ventes nettes"),
      money(7500),
      QStringLiteral("Carte fidélité"),
      QStringLiteral("120 points"),
      QStringLiteral("Commentaire : Livrer demain"),
      QStringLiteral("Merci !"),
      QStringLiteral("TK-2026-000042"),
  };
  EXPECT_EQ(textsOf(v), expected);
  // The shop name and the total are bold at 21; the unit price line and the note are small.
  const auto texts = v.texts(384);
  // The indexes count through the expected list above: 0 is the shop name, 6 the first unit price
  // line, 7 its note, 17 the total's label and 18 its amount. A row added before them shifts these
  // numbers.
  EXPECT_EQ(texts[0].size, 21);
  EXPECT_EQ(texts[0].weight, 700);
  EXPECT_EQ(texts[6].size, 14);
  EXPECT_TRUE(texts[7].italic);
  EXPECT_EQ(texts[17].size, 21);
  EXPECT_EQ(texts[18].weight, 700);
}

TEST(ReceiptViewTest, EveryFlagOffKeepsOnlyTheSalesOwnBlocks) {
  ReceiptData d = fullData();
  // Adds the cancellation row at the top, which no layout flag governs. With unit prices off, the
  // quantity moves in front of the article name, giving "2 × Thé 500 g" in one text.
  d.cancelled = true;
  const ReceiptView v(d, allOff(), 80, {}, QStringLiteral("fr"));
  const QStringList expected{
      QStringLiteral("Vente annulée"),
      QStringLiteral("2 × Thé 500 g"),
      QStringLiteral("» sans sucre"),
      QStringLiteral("Remise - ") + money(1000),
      money(5000),
      QStringLiteral("1 × Sucre 1 kg"),
      money(6000),
      QStringLiteral("Sous-total"),
      money(11000),
      QStringLiteral("Remise"),
      QStringLiteral("- ") + money(1000),
      QStringLiteral("Total"),
      money(10000),
      QStringLiteral("Remboursements"),
      QStringLiteral("RF-1  ·  Espèces"),
      QStringLiteral("- ") + money(2000),
      QStringLiteral("RF-2  ·  Carte"),
      QStringLiteral("- ") + money(500),
      QStringLiteral("Ventes nettes"),
      money(7500),
      QStringLiteral("Carte fidélité"),
      QStringLiteral("120 points"),
      QStringLiteral("Commentaire : Livrer demain"),
  };
  EXPECT_EQ(textsOf(v), expected);
  // With the barcode flag off the box is empty, and the number is also gone from the end of the
  // texts.
  EXPECT_TRUE(v.barcodeBox(384).isEmpty());
}

TEST(ReceiptViewTest, TableStyleHasAHeaderRowAndBareAmounts) {
  for (bool unitPrice : {true, false}) {
    SCOPED_TRACE(unitPrice);
    TicketLayout t = allOff();
    t.style = TicketStyle::table;
    t.showUnitPrice = unitPrice;
    // No shop name, no refunds and no loyalty, so once the note is reset the list ends at the
    // total row.
    ReceiptData d = ReceiptData::of(sampleSale(), {}, {});
    d.note.reset();
    const ReceiptView v(d, t, 80, {}, QStringLiteral("fr"));
    QStringList expected{QStringLiteral("Qté × Article")};
    if (unitPrice) expected << QStringLiteral("Prix");
    // Within a table row the name, note and line discount come first, then the price if shown,
    // then the amount. The line discount and the totals keep the currency symbol; the price and
    // amount columns do not.
    expected << QStringLiteral("Montant") << QStringLiteral("2 × Thé 500 g") << QStringLiteral("» sans sucre")
             << QStringLiteral("Remise - ") + money(1000);
    if (unitPrice) expected << money(3000, false);
    expected << money(5000, false) << QStringLiteral("1 × Sucre 1 kg");
    if (unitPrice) expected << money(6000, false);
    expected << money(6000, false) << QStringLiteral("Sous-total") << money(11000) << QStringLiteral("Remise")
             << QStringLiteral("- ") + money(1000) << QStringLiteral("Total") << money(10000);
    EXPECT_EQ(textsOf(v), expected);
    const auto texts = v.texts(384);
    EXPECT_EQ(texts[0].weight, 700);
    EXPECT_EQ(texts[0].size, 14);
  }
}

TEST(ReceiptViewTest, TotalsPaymentsAndLoyaltyFollowTheirConditions) {
  struct Case {
    const char* name;
    qint64 discount;
    qint64 change;
    bool showPayments;
    qint64 earned;
    std::optional<qint64> balance;
    QStringList expectedTail;  // from the total row on
  };
  const QString cash = QStringLiteral("Espèces");
  const std::vector<Case> cases{
      {"no discount, payments with change",
       0,
       500,
       true,
       0,
       std::nullopt,
       {QStringLiteral("Total"), money(10000), cash, money(10500), QStringLiteral("Monnaie rendue"), money(500)}},
      {"payments without change",
       0,
       0,
       true,
       0,
       std::nullopt,
       {QStringLiteral("Total"), money(10000), cash, money(10500)}},
      {"payments off", 0, 500, false, 0, std::nullopt, {QStringLiteral("Total"), money(10000)}},
      {"points earned but no balance", 0, 0, false, 12, std::nullopt, {QStringLiteral("Total"), money(10000)}},
      {"points earned with a balance",
       0,
       0,
       false,
       12,
       40,
       {QStringLiteral("Total"), money(10000), QStringLiteral("Points gagnés"), QStringLiteral("+12"),
        QStringLiteral("Carte fidélité"), QStringLiteral("40 points")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SaleView sale = sampleSale();
    // Each case has a discount of 0, which removes the subtotal row even though the stored
    // subtotal still differs from the total. The total stays the stored 10000; it is not worked
    // out again from the lines.
    sale.sale.discount = c.discount;
    sale.sale.changeGiven = c.change;
    // The note would follow the loyalty rows and become part of every tail compared below.
    sale.sale.note.reset();
    TicketLayout t = allOff();
    t.showPayments = c.showPayments;
    const ReceiptView v(ReceiptData::of(sale, {}, {}).withLoyalty(c.earned, c.balance), t, 80, {},
                        QStringLiteral("fr"));
    const QStringList texts = textsOf(v);
    EXPECT_FALSE(texts.contains(QStringLiteral("Sous-total")));
    const qsizetype at = texts.indexOf(QStringLiteral("Total"));
    // indexOf gives -1 when the row is missing, so the test stops here instead of cutting the list
    // at a meaningless position.
    ASSERT_GE(at, 0);
    EXPECT_EQ(texts.mid(at), c.expectedTail);
  }
}

TEST(ReceiptViewTest, WidthAndLogoFollowThePaper) {
  QTemporaryDir dir;
  const QString logo = dir.filePath(QStringLiteral("logo.png"));
  QImage wide(600, 100, QImage::Format_RGB32);
  wide.fill(Qt::black);
  // Stops if the picture was not written, because an unreadable file gives an empty logo box and
  // the checks below would then fail for the wrong reason.
  ASSERT_TRUE(wide.save(logo));
  struct Case {
    int paperMm;
    qreal width;
    qreal logoWidth;
  };
  // The logo takes 60 % of the paper's logical width: 288 × 0.6 = 172.8 and 384 × 0.6 = 230.4. The
  // picture is 600 pixels wide, so it has to be scaled down in both cases.
  for (const Case& c : {Case{58, 288, 172.8}, Case{80, 384, 230.4}}) {
    SCOPED_TRACE(c.paperMm);
    const ReceiptView v(fullData(), allOn(TicketStyle::classic), c.paperMm, logo, QStringLiteral("fr"));
    EXPECT_EQ(v.logicalWidth(), c.width);
    EXPECT_NEAR(v.logoBox(c.width).width(), c.logoWidth, 1e-9);
    EXPECT_NEAR(v.logoBox(c.width).center().x(), c.width / 2, 1e-9);
    // The shop name starts below the logo and its 6-pixel gap.
    EXPECT_GE(v.texts(c.width).front().rect.top(), v.logoBox(c.width).bottom() + 6 - 1e-9);
    // Every text stays inside the inner margins.
    for (const ReceiptText& t : v.texts(c.width)) {
      // The inner margin is 10 on each side. Half a pixel of tolerance allows for text rectangles
      // that do not end on whole units.
      EXPECT_GE(t.rect.left(), 10 - 0.5) << t.text.toStdString();
      EXPECT_LE(t.rect.right(), c.width - 10 + 0.5) << t.text.toStdString();
    }
  }
  // A file that cannot be read shows no picture.
  const ReceiptView missing(fullData(), allOn(TicketStyle::classic), 80, dir.filePath(QStringLiteral("none.png")),
                            QStringLiteral("fr"));
  EXPECT_TRUE(missing.logoBox(384).isEmpty());
}

TEST(ReceiptViewTest, TheLayoutsLanguageWinsOverTheInterfaces) {
  TicketLayout t = allOff();
  t.language = QStringLiteral("ar");
  const ReceiptView arabic(ReceiptData::of(sampleSale(), {}, {}), t, 80, {}, QStringLiteral("fr"));
  EXPECT_TRUE(arabic.rightToLeft());
  // The expected words come from the Arabic localization itself, so a changed translation does not
  // break this test.
  const auto ar = lookupAppLocalizations(QLocale(QStringLiteral("ar")));
  const QStringList texts = textsOf(arabic);
  EXPECT_TRUE(texts.contains(ar->total()));
  EXPECT_TRUE(texts.contains(money(10000, true, QStringLiteral("ar"))));
  // Right to left: the total's label sits at the right, its amount at the left.
  const auto laid = arabic.texts(384);
  const auto label =
      std::find_if(laid.begin(), laid.end(), [&](const ReceiptText& x) { return x.text == ar->total(); });
  ASSERT_NE(label, laid.end());
  // The view returns an amount right after its label, so label + 1 is the total's amount. A text
  // inserted between the two would break this step.
  EXPECT_GT(label->rect.left(), (label + 1)->rect.right());

  // The number and the date read in order: each part isolated.
  TicketLayout dated = allOff();
  dated.language = QStringLiteral("ar");
  dated.showNumber = dated.showDate = true;
  const ReceiptView numbered(ReceiptData::of(sampleSale(), {}, {}), dated, 80, {}, QStringLiteral("fr"));
  // U+2068 opens an isolate and U+2069 closes it. Without them the Latin number and the date could
  // change places around the dot inside a right-to-left line.
  EXPECT_EQ(textsOf(numbered).front(), QStringLiteral("\u2068") + ar->ticketLabel() +
                                           QStringLiteral(" TK-2026-000042\u2069  ·  \u206805/03/2026 14:07\u2069"));

  t.language.clear();
  const ReceiptView french(ReceiptData::of(sampleSale(), {}, {}), t, 80, {}, QStringLiteral("fr"));
  EXPECT_FALSE(french.rightToLeft());
  EXPECT_TRUE(textsOf(french).contains(QStringLiteral("Total")));
}

// The bars under the receipt read back as the ticket number, at the printer's resolution.
TEST(ReceiptViewTest, TheCode128ReadsBackAsTheNumber) {
  for (int paper : {58, 80}) {
    SCOPED_TRACE(paper);
    const ReceiptView v(fullData(), allOn(TicketStyle::table), paper, {}, QStringLiteral("fr"));
    const qreal width = v.logicalWidth();
    // Scales from logical units to printer dots: 384 / 288 is about 1.33 on 58 mm paper and 576 /
    // 384 = 1.5 on 80 mm paper.
    const qreal ratio = (paper == 58 ? 384.0 : 576.0) / width;
    const QImage picture = renderPrintable(v, ratio);
    const QRectF box = v.barcodeBox(width);
    ASSERT_FALSE(box.isEmpty());
    EXPECT_NEAR(box.width(), width * 0.75, 1e-9);
    EXPECT_EQ(box.height(), 56);
    // The bars with a quiet zone, on white.
    QImage bars(picture.size(), QImage::Format_RGB32);
    bars.fill(Qt::white);
    {
      // The painter lives in its own block so that it has finished with the image before the copy
      // below. Drawing over white gives a light ground wherever the picture is transparent.
      QPainter p(&bars);
      p.drawImage(0, 0, picture);
    }
    // Takes the full paper width at the height of the bars. The bars fill three quarters of it,
    // which leaves an eighth blank on each side: 48 units, or 72 dots, on 80 mm paper.
    const QRect crop = QRectF(0, box.top() * ratio, width * ratio, box.height() * ratio).toAlignedRect();
    const QImage grey = bars.copy(crop).convertToFormat(QImage::Format_Grayscale8);
    // The view borrows the pixels, so grey has to outlive the reading. The row length is passed
    // because QImage pads its rows and they can be longer than the width.
    const ZXing::ImageView image(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                                 int(grey.bytesPerLine()));
    ZXing::DecodeHints hints;
    // Limits the reader to one symbology, so a valid result also shows that the bars are Code 128.
    hints.setFormats(ZXing::BarcodeFormat::Code128);
    const ZXing::Result result = ZXing::ReadBarcode(image, hints);
    ASSERT_TRUE(result.isValid());
    EXPECT_EQ(QString::fromStdString(result.text()), QStringLiteral("TK-2026-000042"));
  }
}

}  // namespace
