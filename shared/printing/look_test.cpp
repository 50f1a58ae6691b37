// Writes the documents and pictures to look at into the folder TALVORIN_PRINTING_LOOK names
// (nothing without it): an A4 invoice and an A5 sheet in French and in Arabic.

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <gtest/gtest.h>

#include "shared/printing/document_info.h"
#include "shared/printing/document_pdf.h"

namespace {

// Builds one sample invoice from fixed texts. The flag picks the language of the labels, names and
// notes and sets rtl, while the document number, dates and amounts are the same in both, so that
// the two layouts can be compared side by side.
DocData lookDocument(bool arabic) {
  DocData d;
  d.rtl = arabic;
  d.title = arabic ? QStringLiteral("فاتورة") : QStringLiteral("Facture");
  d.numberPrefix = arabic ? QStringLiteral("رقم :") : QStringLiteral("N° :");
  d.number = QStringLiteral("FA-2025-0042");
  d.dateLine = arabic ? QStringLiteral("الرباط، 14/03/2025") : QStringLiteral("Rabat, le 14/03/2025");
  d.shopName = arabic ? QStringLiteral("بقالة الأمل") : QStringLiteral("Épicerie Al Amal");
  // The shop's details pass through DocumentInfo instead of being typed as finished lines, so the
  // sheet shows the lines that class makes of them, with the phone label of the chosen language.
  d.shopLines = DocumentInfo()
                    .copyWith({.address = arabic ? QStringLiteral("12 زنقة البرتقال، الرباط")
                                                 : QStringLiteral("12 rue des Orangers, Rabat"),
                               .phone = QStringLiteral("0522 00 00 00"),
                               .email = QStringLiteral("contact@alamal.ma"),
                               .ice = QStringLiteral("001234567000089"),
                               .rc = QStringLiteral("12345"),
                               .taxId = QStringLiteral("77")})
                    .lines(documentPhoneLabel(arabic));
  d.partyTitle = arabic ? QStringLiteral("الزبون") : QStringLiteral("Client");
  d.partyLines = {arabic ? QStringLiteral("مقهى الأطلس") : QStringLiteral("Café Atlas"),
                  QStringLiteral("ICE 000111222000033")};
  // The leading space is part of the unit, since it is joined straight onto the figures.
  const QString unit = arabic ? QStringLiteral(" درهم") : QStringLiteral(" DH");
  const QStringList names =
      arabic ? QStringList{QStringLiteral("خبز"), QStringLiteral("حليب"), QStringLiteral("شاي أخضر")}
             : QStringList{QStringLiteral("Pain"), QStringLiteral("Lait demi-écrémé"), QStringLiteral("Thé vert")};
  // Each row holds amount, name, quantity and unit price, in that order. With i = 1 the row reads
  // 24,00 for 2 at 12,00. The ",00" is plain text, so this works for whole amounts alone.
  for (int i = 0; i < names.size(); ++i) {
    d.rows.push_back({QStringLiteral("%1,00").arg(12 * (i + 1)) + unit, names[i], QString::number(i + 1),
                      QStringLiteral("12,00") + unit});
  }
  // A discount has neither quantity nor unit price: the first is an empty text, the second
  // nullopt. The amounts then add up to the total below: 12 + 24 + 36 - 2 = 70.
  d.rows.push_back({QStringLiteral("- 2,00") + unit, arabic ? QStringLiteral("تخفيض") : QStringLiteral("Remise"),
                    QString(), std::nullopt});
  d.taxHead = DocTaxRow{QStringLiteral("HT"), arabic ? QStringLiteral("الضريبة") : QStringLiteral("TVA"),
                        arabic ? QStringLiteral("المبلغ") : QStringLiteral("Taxe"), QStringLiteral("TTC")};
  // With a single rate the closing row repeats its figures: 57,50 at 20 % gives 11,50 of tax and
  // 69,00 with it.
  d.taxRows = {{QStringLiteral("57,50"), QStringLiteral("20 %"), QStringLiteral("11,50"), QStringLiteral("69,00")},
               {QStringLiteral("57,50"), arabic ? QStringLiteral("المجموع") : QStringLiteral("Total"),
                QStringLiteral("11,50"), QStringLiteral("69,00")}};
  d.total = QStringLiteral("70,00") + unit;
  d.notes = arabic ? QStringLiteral("شكرا على ثقتكم") : QStringLiteral("Merci de votre confiance");
  d.headings = arabic ? DocHeadings{QStringLiteral("البيان"), QStringLiteral("الكمية"), QStringLiteral("الثمن"),
                                    QStringLiteral("المبلغ"), QStringLiteral("المجموع")}
                      : DocHeadings{QStringLiteral("Désignation"), QStringLiteral("Qté"), QStringLiteral("P.U."),
                                    QStringLiteral("Montant"), QStringLiteral("Total")};
  return d;
}

// Checks only that the files can be opened; the pages themselves are judged by eye. Without the
// variable the test counts as skipped, not as passed.
TEST(LookTest, DocumentsToLookAt) {
  const QString folder = qEnvironmentVariable("TALVORIN_PRINTING_LOOK");
  if (folder.isEmpty()) GTEST_SKIP() << "TALVORIN_PRINTING_LOOK names no folder";
  QDir().mkpath(folder);
  for (bool arabic : {false, true}) {
    for (bool a5 : {false, true}) {
      // Language and size both go into the name, so the four passes write four files, from
      // document_fr_a4.pdf to document_ar_a5.pdf.
      QFile file(QDir(folder).filePath(QStringLiteral("document_%1_%2.pdf")
                                           .arg(arabic ? QStringLiteral("ar") : QStringLiteral("fr"),
                                                a5 ? QStringLiteral("a5") : QStringLiteral("a4"))));
      // WriteOnly empties an existing file, so a new run replaces the old pages. The first file
      // that cannot be opened ends the test.
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(DocumentPdf::buildNow(lookDocument(arabic), a5 ? DocumentPdf::a5 : DocumentPdf::a4));
    }
  }
}

}  // namespace
