/*
 * Checks the document layout at two levels: positions, sizes and flags are read from the Layout,
 * while page counts and visible texts are read back from the finished PDF. Two sample invoices,
 * one French and one Arabic, feed the tests, which change single fields to reach the optional
 * parts. The expected numbers follow from the margins, column widths and row counts of the two
 * size sets.
 */
#include "shared/printing/document_pdf.h"

#include <gtest/gtest.h>

#include "shared/printing/document_info.h"
#include "shared/printing/pdf_tools_test.h"
#include "tests/support/event_loop.h"

namespace {

DocHeadings frenchHeadings() {
  return {QStringLiteral("Désignation"), QStringLiteral("Qté"), QStringLiteral("P.U."), QStringLiteral("Montant"),
          QStringLiteral("Total")};
}

// The texts are samples and need not add up: row 5 reads 60,00 DH for a quantity of 2 at 12,00 DH,
// and the tax and total boxes stay the same whatever the number of rows. With 0 rows no unit price
// is left, so the table loses its price columns.
DocData frenchInvoice(int rows) {
  DocData d;
  d.title = QStringLiteral("Facture");
  d.numberPrefix = QStringLiteral("N° :");
  d.number = QStringLiteral("FA-2025-0042");
  d.dateLine = QStringLiteral("Rabat, le 14/03/2025");
  d.shopName = QStringLiteral("Épicerie Al Amal");
  d.shopLines = DocumentInfo()
                    .copyWith({.address = QStringLiteral("12 rue des Orangers, Rabat"),
                               .phone = QStringLiteral("0522 00 00 00"),
                               .ice = QStringLiteral("001234567000089"),
                               .rc = QStringLiteral("12345")})
                    .lines(documentPhoneLabel(false));
  d.partyTitle = QStringLiteral("Client");
  d.partyLines = {QStringLiteral("Café Atlas"), QStringLiteral("ICE 000111222000033")};
  for (int i = 0; i < rows; ++i) {
    // The values follow the field order of DocLineRow: amount, name, quantity, unit price. For i =
    // 1 that gives 24,00 DH, article 2, quantity 2 and 12,00 DH.
    d.rows.push_back({QStringLiteral("%1,00 DH").arg(12 * (i + 1)), QStringLiteral("Article numéro %1").arg(i + 1),
                      QStringLiteral("%1").arg(i % 3 + 1), QStringLiteral("12,00 DH")});
  }
  // DocTaxRow takes ht before rate, while the box shows the rate first; the test of the box's
  // cells relies on that difference.
  d.taxHead = DocTaxRow{QStringLiteral("HT"), QStringLiteral("TVA"), QStringLiteral("Taxe"), QStringLiteral("TTC")};
  d.taxRows = {{QStringLiteral("100,00"), QStringLiteral("20 %"), QStringLiteral("20,00"), QStringLiteral("120,00")},
               {QStringLiteral("100,00"), QStringLiteral("Total"), QStringLiteral("20,00"), QStringLiteral("120,00")}};
  d.total = QStringLiteral("120,00 DH");
  d.notes = QStringLiteral("Merci de votre confiance");
  d.headings = frenchHeadings();
  return d;
}

// Starts from the French sample and replaces most of its texts. The document number and the tax
// rows keep their Latin text, so the right-to-left page mixes both scripts.
DocData arabicInvoice() {
  DocData d = frenchInvoice(3);
  d.rtl = true;
  d.title = QStringLiteral("فاتورة");
  d.numberPrefix = QStringLiteral("رقم :");
  d.dateLine = QStringLiteral("الرباط، 14/03/2025");
  d.shopName = QStringLiteral("بقالة الأمل");
  d.shopLines =
      DocumentInfo()
          .copyWith({.address = QStringLiteral("12 زنقة البرتقال، الرباط"), .phone = QStringLiteral("0522 00 00 00")})
          .lines(documentPhoneLabel(true));
  d.partyTitle = QStringLiteral("الزبون");
  d.partyLines = {QStringLiteral("مقهى الأطلس")};
  d.rows = {{QStringLiteral("24,00 درهم"), QStringLiteral("خبز"), QStringLiteral("2"), QStringLiteral("12,00 درهم")},
            {QStringLiteral("30,00 درهم"), QStringLiteral("حليب"), QStringLiteral("3"), QStringLiteral("10,00 درهم")}};
  d.headings = {QStringLiteral("البيان"), QStringLiteral("الكمية"), QStringLiteral("الثمن"), QStringLiteral("المبلغ"),
                QStringLiteral("المجموع")};
  d.notes = QStringLiteral("شكرا على ثقتكم");
  d.total = QStringLiteral("54,00 درهم");
  return d;
}

TEST(DocumentPdfTest, SizesChangeBelow450Points) {
  EXPECT_EQ(DocumentPdf::sizesFor(419.53).base, 8.5);
  // Just under the boundary is still compact; 450 itself, below, is already full.
  EXPECT_EQ(DocumentPdf::sizesFor(449.99).minRows, 14);
  EXPECT_EQ(DocumentPdf::sizesFor(450).base, 10);
  EXPECT_EQ(DocumentPdf::sizesFor(595.28).taxBoxWidth, 300);
  EXPECT_EQ(DocumentPdf::layout(frenchInvoice(1), DocumentPdf::a5).sizes.margin, 22);
  // This page is shorter than A4 but 450 wide, and it gets the full margin: the height plays no
  // part in the choice.
  EXPECT_EQ(DocumentPdf::layout(frenchInvoice(1), QSizeF(450, 700)).sizes.margin, 34);
}

// The filler is the number of missing rows × base size × 1.6. On A4, 0 rows give 22 × 10 × 1.6 =
// 352 and 5 rows give 17 × 16 = 272. From the minimum count on, 22 on A4 and 14 on A5, it is 0.
TEST(DocumentPdfTest, AShortTableKeepsTheHeightOfAFullOne) {
  struct Case {
    QSizeF page;
    int rows;
    double filler;
  };
  for (const Case& c :
       {Case{DocumentPdf::a4, 0, 352}, Case{DocumentPdf::a4, 5, 272}, Case{DocumentPdf::a4, 22, 0},
        Case{DocumentPdf::a4, 25, 0}, Case{DocumentPdf::a5, 0, 14 * 8.5 * 1.6}, Case{DocumentPdf::a5, 14, 0}}) {
    const DocumentPdf::Layout layout = DocumentPdf::layout(frenchInvoice(c.rows), c.page);
    EXPECT_NEAR(layout.fillerHeight, c.filler, 1e-9) << c.page.width() << " " << c.rows;
  }
}

TEST(DocumentPdfTest, AnEmptyTableHasItsHeadingRowAndItsRulesThroughTheEmptyBody) {
  const DocumentPdf::Layout layout = DocumentPdf::layout(frenchInvoice(0), DocumentPdf::a4);
  // Without prices: designation and quantity only.
  EXPECT_EQ(layout.columnRules.size(), 1u);
  // With no rows, the body below the heading is the filler alone.
  EXPECT_NEAR(layout.tableBox.bottom() - layout.headingBottom, 352, 1e-9);
  const auto& rules = layout.pages[0].rules;
  // Column rules are stored in two pieces, one behind the heading row and one behind the body.
  // Only the second starts at the heading's bottom, so this looks for the piece that runs through
  // the empty space.
  const bool through = std::any_of(rules.begin(), rules.end(), [&](const QLineF& r) {
    return r.x1() == layout.columnRules[0] && r.y1() == layout.headingBottom && r.y2() == layout.tableBox.bottom();
  });
  EXPECT_TRUE(through);
}

TEST(DocumentPdfTest, PricesMakeFourColumnsAndADiscountRowKeepsItsEmptyCells) {
  DocData d = frenchInvoice(2);
  // The discount row has an amount but no unit price. The other two rows have one, which is enough
  // to keep the price columns for the whole table.
  d.rows.push_back({QStringLiteral("- 5,00 DH"), QStringLiteral("Remise"), QString(), std::nullopt});
  const DocumentPdf::Layout layout = DocumentPdf::layout(d, DocumentPdf::a4);
  EXPECT_EQ(layout.columnRules.size(), 3u);
  // 595.28 less 2 × 34, less 55 + 80 + 90 for the fixed columns, from the left margin.
  EXPECT_NEAR(layout.columnRules[0], 34 + 527.28 - 225, 1e-9);
  // Amounts alone do not bring the price columns: without any unit price there is a single rule,
  // and neither of the two headings is printed.
  DocData amountsOnly = frenchInvoice(2);
  for (auto& row : amountsOnly.rows) row.unitPrice.reset();
  EXPECT_EQ(DocumentPdf::layout(amountsOnly, DocumentPdf::a4).columnRules.size(), 1u);
  const QString text = pdfText(DocumentPdf::buildNow(amountsOnly, DocumentPdf::a4));
  EXPECT_FALSE(text.contains(QStringLiteral("P.U.")));
  EXPECT_FALSE(text.contains(QStringLiteral("Montant")));
}

TEST(DocumentPdfTest, TheTaxAndTotalBoxesAppearOnlyWithTheirContent) {
  DocData d = frenchInvoice(3);
  EXPECT_TRUE(DocumentPdf::layout(d, DocumentPdf::a4).taxBox.has_value());
  d.taxHead.reset();
  EXPECT_FALSE(DocumentPdf::layout(d, DocumentPdf::a4).taxBox.has_value());
  // The sample is made afresh before each removal, so only one part is missing at a time.
  d = frenchInvoice(3);
  d.taxRows.clear();
  EXPECT_FALSE(DocumentPdf::layout(d, DocumentPdf::a4).taxBox.has_value());
  d = frenchInvoice(3);
  d.total.reset();
  const DocumentPdf::Layout noTotal = DocumentPdf::layout(d, DocumentPdf::a4);
  EXPECT_FALSE(noTotal.totalBox.has_value());
  ASSERT_TRUE(noTotal.taxBox.has_value());
  // The tax box is the last thing of the body.
  for (const QRectF& box : noTotal.pages[0].panels) EXPECT_LE(box.bottom(), noTotal.taxBox->bottom() + 1e-9);
}

TEST(DocumentPdfTest, TheTaxBoxHasItsHeadAndTotalsRowsBold) {
  const DocumentPdf::Layout layout = DocumentPdf::layout(frenchInvoice(1), DocumentPdf::a4);
  ASSERT_TRUE(layout.taxBox);
  std::vector<std::pair<QString, bool>> cells;
  for (const auto& t : layout.pages[0].texts) {
    // A cell belongs to the box when the centre of its rect lies inside it. The texts keep the
    // order in which they were placed, row by row.
    if (layout.taxBox->contains(t.rect.center())) cells.emplace_back(t.text, t.bold);
  }
  // Three rows of four cells: the head, one rate and the totals. Cell c of row r is at index 4r +
  // c, so index 8 is the first cell of the totals row.
  ASSERT_EQ(cells.size(), 12u);
  // Reading order: rate, HT, tax, TTC.
  EXPECT_EQ(cells[0], std::make_pair(QStringLiteral("TVA"), true));
  EXPECT_EQ(cells[1], std::make_pair(QStringLiteral("HT"), true));
  EXPECT_EQ(cells[4], std::make_pair(QStringLiteral("20 %"), false));
  EXPECT_EQ(cells[8], std::make_pair(QStringLiteral("Total"), true));
  EXPECT_NEAR(layout.taxBox->width(), 300, 1e-9);
  // Left to right, the box ends at the right margin.
  EXPECT_NEAR(layout.taxBox->right(), 595.28 - 34, 1e-9);
}

// Goes through build, so the coroutine is covered as well as the layout; the Arabic A5 test calls
// buildNow directly.
TEST(DocumentPdfTest, AnA4DocumentInFrench) {
  ASSERT_TRUE(havePoppler());
  const QByteArray pdf = awaitTask(DocumentPdf::build(frenchInvoice(5), DocumentPdf::a4));
  const PdfPages pages = pdfPages(pdf);
  EXPECT_EQ(pages.count, 1);
  // The writer keeps page sizes in whole points.
  EXPECT_EQ(pages.size, QStringLiteral("595 x 842 pts (A4)"));
  const QString text = pdfText(pdf);
  // The title box joins title, prefix and number with spaces, which gives "Facture N° :
  // FA-2025-0042". The row amounts stop at 60,00 DH here, so 120,00 DH can only come from the
  // total box.
  for (const char* expected :
       {"Épicerie Al Amal", "Tél. 0522 00 00 00", "ICE 001234567000089  ·  RC 12345", "Facture N° : FA-2025-0042",
        "Client", "Café Atlas", "Rabat, le 14/03/2025", "Désignation", "Article numéro 5", "Montant", "TTC",
        "120,00 DH", "Merci de votre confiance"}) {
    EXPECT_TRUE(pdfTextHas(text, QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
  }
  // One page: no page number.
  EXPECT_FALSE(pdfTextHas(text, QStringLiteral("1 / 1")));
}

TEST(DocumentPdfTest, AnA5DocumentInArabic) {
  ASSERT_TRUE(havePoppler());
  const QByteArray pdf = DocumentPdf::buildNow(arabicInvoice(), DocumentPdf::a5);
  const PdfPages pages = pdfPages(pdf);
  EXPECT_EQ(pages.count, 1);
  EXPECT_EQ(pages.size, QStringLiteral("420 x 595 pts (A5)"));
  const QString text = pdfText(pdf);
  // Arabic words come out in their order. The figures inside an Arabic line are drawn with the
  // font's Arabic-context glyphs, which carry no text of their own (they are looked at instead).
  for (const char* expected : {"بقالة الأمل", "الهاتف", "فاتورة", "رقم", "FA-2025-0042", "الزبون", "مقهى الأطلس",
                               "البيان", "الكمية", "حليب", "المجموع", "شكرا على ثقتكم"}) {
    EXPECT_TRUE(pdfTextHas(text, QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
  }
}

TEST(DocumentPdfTest, RightToLeftPutsTheEndSideOnTheLeft) {
  const DocumentPdf::Layout layout = DocumentPdf::layout(arabicInvoice(), DocumentPdf::a4);
  ASSERT_TRUE(layout.taxBox && layout.totalBox && layout.dateLine);
  // Both boxes sit at the end side, which is the left margin of 34 when the document is mirrored.
  EXPECT_NEAR(layout.taxBox->left(), 34, 1e-9);
  EXPECT_NEAR(layout.totalBox->left(), 34, 1e-9);
  const auto& texts = layout.pages[0].texts;
  // Gives the first text that matches exactly. The result is dereferenced without a check, so the
  // string asked for must be on the first page.
  auto find = [&](const QString& s) {
    return *std::find_if(texts.begin(), texts.end(), [&](const DocumentPdf::Text& t) { return t.text == s; });
  };
  // The date line and the prices are set at the end side and so align left; the shop name and the
  // designations start on the right.
  EXPECT_EQ(find(QStringLiteral("الرباط، 14/03/2025")).align, Qt::AlignLeft);
  EXPECT_EQ(find(QStringLiteral("خبز")).align, Qt::AlignRight);
  EXPECT_EQ(find(QStringLiteral("12,00 درهم")).align, Qt::AlignLeft);
  EXPECT_EQ(find(QStringLiteral("بقالة الأمل")).align, Qt::AlignRight);
  // The designation is the rightmost column; each rule sits at its column's right edge.
  ASSERT_EQ(layout.columnRules.size(), 3u);
  // Edges are counted from the right: 34 + 527.28 - 302.28 = 259 for the designation, then 55 less
  // for the quantity and 80 less for the unit price.
  EXPECT_NEAR(layout.columnRules[0], 34 + 225, 1e-9);
  EXPECT_NEAR(layout.columnRules[1], 34 + 170, 1e-9);
  EXPECT_NEAR(layout.columnRules[2], 34 + 90, 1e-9);
  EXPECT_GT(find(QStringLiteral("خبز")).rect.left(), layout.columnRules[0]);
}

TEST(DocumentPdfTest, ALongDocumentGoesOnOverPagesWithItsFooters) {
  ASSERT_TRUE(havePoppler());
  // 40 rows are more than one A4 page holds, so the table breaks and the second layout pass, with
  // page numbers, takes place.
  const DocData d = frenchInvoice(40);
  const DocumentPdf::Layout layout = DocumentPdf::layout(d, DocumentPdf::a4);
  // An ASSERT, because the checks below read page 2 and mean nothing without it.
  ASSERT_EQ(layout.pages.size(), 2u);
  const QByteArray pdf = DocumentPdf::buildNow(d, DocumentPdf::a4);
  EXPECT_EQ(pdfPages(pdf).count, 2);
  const QString first = pdfText(pdf, 1);
  const QString second = pdfText(pdf, 2);
  // The footer texts are added to a page after its body, notes first and then the number, so they
  // close the text of both pages.
  EXPECT_TRUE(withoutSpaces(first).endsWith(QStringLiteral("Mercidevotreconfiance1/2"))) << first.toStdString();
  EXPECT_TRUE(withoutSpaces(second).endsWith(QStringLiteral("Mercidevotreconfiance2/2"))) << second.toStdString();
  // The header is on the first page only; the table goes on under its heading row.
  for (const char* header : {"Épicerie Al Amal", "FA-2025-0042", "Café Atlas", "Rabat, le 14/03/2025"}) {
    EXPECT_TRUE(pdfTextHas(first, QString::fromUtf8(header))) << header;
    EXPECT_FALSE(pdfTextHas(second, QString::fromUtf8(header))) << header;
  }
  // The heading row is laid again at the top of the continued table, unlike the shop, title, party
  // and date texts checked above.
  EXPECT_TRUE(second.contains(QStringLiteral("Désignation")));
  EXPECT_TRUE(pdfTextHas(second, QStringLiteral("Article numéro 40")));
  EXPECT_FALSE(pdfTextHas(first, QStringLiteral("Article numéro 40\n")));
  // The total box follows the end of the table, so it lands on the second page.
  EXPECT_TRUE(second.contains(QStringLiteral("120,00 DH")));
}

}  // namespace
