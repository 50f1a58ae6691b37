/*
 * Checks the document texts, the change from quote to cart and the PDF content on values built in
 * memory, with no database or till. Document lines are written as JSON and go through
 * InvoiceService::linesOf, so its parsing is exercised along the way. Expected texts are mostly
 * literals and depend on the English and French messages. Some tax amounts are instead recomputed
 * with InvoiceService::totals and MoneyFormatter, so those checks cover what is passed on and how
 * it is formatted, not the arithmetic.
 */
#include "features/pos/application/invoices/invoice_texts.h"

#include <gtest/gtest.h>

#include <QtCore/QLocale>

#include "core/money/money.h"
#include "l10n/app_localizations.h"

namespace {

// Customer id, phone, address, ICE and note are left unset, so a test that needs one adds it. The
// id ends up in cart keys such as "qinv7-0". Day 5 and month 3 are single digits that differ,
// which shows both the zero padding and the day-month order.
Invoice document(const QString& kind, const QString& lines, qint64 discount = 0) {
  Invoice invoice;
  invoice.id = QStringLiteral("inv7");
  invoice.kind = kind;
  invoice.number = kind == kQuoteKind ? QStringLiteral("DV-2025-000003") : QStringLiteral("FA-2025-000012");
  invoice.createdAt = QDateTime(QDate(2025, 3, 5), QTime(9, 4));
  invoice.customerName = QStringLiteral("Samira B.");
  invoice.lines = lines;
  invoice.discount = discount;
  invoice.status = kQuoteOpen;
  return invoice;
}

// Two units at 12.00 make 24.00 at 20 %, and one at 10.70 is taxed at 7 %, so the lines come to
// 34.70 tax included. The higher rate stands first so that the order of the tax rows can be told
// from the order of the lines.
const QString kTwoRates =
    QStringLiteral(R"([{"productId":"P1","name":"Thé vert","qty":2000,"unit":1200,"rate":2000,"incl":true},)"
                   R"({"productId":null,"name":"Sucre","qty":1000,"unit":1070,"rate":700,"incl":true}])");

// Lets expected amounts be typed with plain spaces where the formatter puts no-break ones. A text
// without spaces, such as "12,00", passes through unchanged.
QString nb(QString text) { return text.replace(QLatin1Char(' '), QChar(0x00A0)); }

}  // namespace

// The values 505 and 1 need the padded hundredths: 1 has a whole part of 0 and a remainder of 1,
// giving "0,01 %". 1990 shows that a trailing zero is kept.
TEST(InvoiceTextsTest, RateTexts) {
  const struct {
    qint64 bp;
    const char* text;
  } cases[] = {{2000, "20 %"}, {550, "5,50 %"}, {505, "5,05 %"},  {0, "0 %"},
               {1, "0,01 %"},  {700, "7 %"},    {1990, "19,90 %"}};
  for (const auto& c : cases) EXPECT_EQ(invoiceRateText(c.bp), QString::fromUtf8(c.text)) << c.bp;
}

TEST(InvoiceTextsTest, LineAmountsRoundHalfAwayFromZero) {
  // Ties are the point here: 1500 × 101 / 1000 is 151.5 and goes to 152, and the negative quantity
  // goes to -152, not -151. 333 × 100 / 1000 is 33.3 and drops to 33.
  const struct {
    qint64 qty, unit, amount;
  } cases[] = {{333, 100, 33},     {-1500, 101, -152}, {1500, 101, 152},
               {1000, 1999, 1999}, {1500, 1999, 2999}, {0, 500, 0}};
  // InvoiceLine is filled by position, so the quantity must stay fourth and the unit price sixth;
  // a reordered struct could still compile and test the wrong values.
  for (const auto& c : cases)
    EXPECT_EQ(invoiceLineAmount(InvoiceLine{true, QStringLiteral("L"), std::nullopt, c.qty, 0, c.unit}), c.amount)
        << c.qty << " x " << c.unit;
}

TEST(InvoiceTextsTest, StatusWords) {
  const std::unique_ptr<AppLocalizations> en = lookupAppLocalizations(QLocale(QStringLiteral("en")));
  EXPECT_EQ(invoiceStatusLabel(*en, kQuoteConverted), "Turned into a sale");
  EXPECT_EQ(invoiceStatusLabel(*en, kQuoteCancelled), en->statusCancelled());
  // The real open status, an empty text and an unknown word all take the same fallback.
  for (const char* other : {"open", "", "whatever"}) {
    EXPECT_EQ(invoiceStatusLabel(*en, QString::fromLatin1(other)), "Open");
    EXPECT_EQ(invoiceStatusKey(QString::fromLatin1(other)), l10n::MessageKey("quoteOpen"));
  }
  EXPECT_EQ(invoiceStatusKey(kQuoteConverted), l10n::MessageKey("quoteConverted"));
  EXPECT_EQ(invoiceStatusKey(kQuoteCancelled), l10n::MessageKey("statusCancelled"));
}

TEST(InvoiceTextsTest, AQuoteBecomesCartLinesWithKeysOfTheirOwn) {
  // Two free lines, a product twice and a product sold by weight.
  Invoice quote =
      document(kQuoteKind,
               QStringLiteral(R"([{"productId":null,"name":"Libre A","qty":1000,"unit":500,"rate":0,"incl":true},)"
                              R"({"productId":null,"name":"Libre B","qty":2000,"unit":250,"rate":1000,"incl":false},)"
                              R"({"productId":"P1","name":"Thé","qty":1000,"unit":1200,"rate":2000,"incl":true},)"
                              R"({"productId":"P1","name":"Thé","qty":3000,"unit":1100,"rate":2000,"incl":true},)"
                              R"({"productId":"kg","name":"Olives","qty":1500,"unit":3000,"rate":0,"incl":true}])"));
  const std::vector<CartLine> cart = quoteCartLines(quote, InvoiceService::linesOf(quote));
  // Stops the test on a wrong size, since the indexed reads below would otherwise run past the
  // end.
  ASSERT_EQ(cart.size(), 5u);
  QStringList keys;
  for (const CartLine& line : cart) keys << line.key;
  // Indexes count all lines, so the repeated P1 at position 3 gets "qinv7-3" although only two
  // free lines come before it. "kg" is a product id here, not a unit.
  EXPECT_EQ(keys, (QStringList{"qinv7-0", "qinv7-1", "P1", "qinv7-3", "kg"}));
  EXPECT_EQ(cart[0].productId, std::nullopt);
  EXPECT_EQ(cart[1].name, "Libre B");
  EXPECT_EQ(cart[1].qtyMilli, 2000);
  EXPECT_EQ(cart[1].unitPrice, 250);
  EXPECT_EQ(cart[1].taxRateBp, 1000);
  EXPECT_FALSE(cart[1].priceIncludesTax);
  // The second line of P1 stays a line of its own, with its own quantity and price.
  EXPECT_EQ(cart[3].productId, "P1");
  EXPECT_EQ(cart[3].qtyMilli, 3000);
  EXPECT_EQ(cart[3].unitPrice, 1100);
  // 1.5 kg is 1500 thousandths, counted in pieces.
  EXPECT_EQ(cart[4].qtyMilli, 1500);
  // Holds for every line whatever its source: the discount, note and image are not set by
  // quoteCartLines and must keep the defaults of CartLine, while unit and price level are set to
  // fixed values.
  for (const CartLine& line : cart) {
    EXPECT_EQ(line.unit, ProductUnit::piece);
    EXPECT_EQ(line.discountValue, 0);
    EXPECT_FALSE(line.discountIsPercent);
    EXPECT_EQ(line.note, std::nullopt);
    EXPECT_EQ(line.imagePath, std::nullopt);
    EXPECT_EQ(line.priceLevel, 1);
    EXPECT_FALSE(line.levelPicked);
  }
}

TEST(InvoiceTextsTest, AQuoteOnTheTicketBringsItsCustomerAndItsWholeDiscount) {
  // Each field starts with a value that differs from the quote's, so a field that was not
  // replaced, or one replaced by mistake, shows up.
  CartExtras before;
  before.customerId = QStringLiteral("other");
  before.customerName = QStringLiteral("Someone else");
  before.customerPhone = QStringLiteral("0600000000");
  before.sellerName = QStringLiteral("Amine");
  before.note = QStringLiteral("à livrer");
  before.priceLevel = 3;
  before.tableName = QStringLiteral("T4");
  before.discountValue = 1000;
  before.discountIsPercent = true;
  // The quote has no customer id or phone, so the ticket's old ones must go. Keeping "other" would
  // tie the new name to another customer.
  Invoice quote = document(kQuoteKind, kTwoRates, 350);
  const CartExtras after = quoteCartExtras(before, quote);
  EXPECT_EQ(after.customerId, std::nullopt);  // the quote has none, whatever the ticket held
  EXPECT_EQ(after.customerName, "Samira B.");
  EXPECT_EQ(after.customerPhone, QString());  // empty, not absent
  EXPECT_EQ(after.discountValue, 350);
  EXPECT_FALSE(after.discountIsPercent);
  EXPECT_EQ(after.sellerName, "Amine");
  EXPECT_EQ(after.note, "à livrer");
  EXPECT_EQ(after.priceLevel, 3);
  EXPECT_EQ(after.tableName, "T4");
  // The same ticket again, now with a quote that does have an id and a phone.
  quote.customerId = QStringLiteral("c1");
  quote.customerPhone = QStringLiteral("0612");
  EXPECT_EQ(quoteCartExtras(before, quote).customerId, "c1");
  EXPECT_EQ(quoteCartExtras(before, quote).customerPhone, "0612");
}

// The numbers tell the order of discounts apart: 10 % after the line discount is 100.5, rounded to
// 101, while 10 % of the full 1105 would round to 111.
TEST(InvoiceTextsTest, TheTicketDiscountOfAQuote) {
  CartLine line;
  line.key = QStringLiteral("k");
  line.qtyMilli = 1000;
  line.unitPrice = 1105;
  line.discountValue = 100;  // the line's own discount leaves 1005
  CartExtras extras;
  extras.discountValue = 1000;
  extras.discountIsPercent = true;
  EXPECT_EQ(quoteTicketDiscount({line}, extras), 101);  // (1005 × 1000 + 5000) / 10000
  extras.discountIsPercent = false;
  extras.discountValue = 5000;
  EXPECT_EQ(quoteTicketDiscount({line}, extras), 1005);  // held within the subtotal
}

TEST(InvoiceTextsTest, TheCustomerOfAQuote) {
  CartExtras extras;
  extras.customerId = QStringLiteral("c1");
  extras.customerName = QStringLiteral("Samira");
  extras.customerPhone = QStringLiteral("0612");
  // Id and phone both differ from the ticket's, so a mix of the two sources would be noticed.
  const PickedCustomer karim{QStringLiteral("c2"), QStringLiteral("Karim"), QStringLiteral("0700")};
  const struct {
    const char* what;
    const char* typed;
    std::optional<PickedCustomer> picked;
    std::optional<QString> id;
    std::optional<QString> phone;
  } cases[] = {
      {"the ticket's name unchanged", "Samira", std::nullopt, QStringLiteral("c1"), QStringLiteral("0612")},
      {"the ticket's name with spaces around", "  Samira ", std::nullopt, QStringLiteral("c1"), QStringLiteral("0612")},
      {"one letter changed", "Samire", std::nullopt, std::nullopt, QStringLiteral("0612")},
      {"a picked customer", "Karim", karim, QStringLiteral("c2"), QStringLiteral("0700")},
      {"a picked customer without phone", "Karim",
       PickedCustomer{QStringLiteral("c3"), QStringLiteral("K"), std::nullopt}, QStringLiteral("c3"), std::nullopt},
  };
  // In the last case the picked name "K" differs from the typed "Karim", which proves that the
  // typed text is used. Its missing phone must stay missing and not fall back to the ticket's
  // "0612".
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QuoteCustomer out = quoteCustomer(extras, QString::fromUtf8(c.typed), c.picked);
    EXPECT_EQ(out.id, c.id);
    EXPECT_EQ(out.phone, c.phone);
    EXPECT_EQ(out.name, QString::fromUtf8(c.typed));  // as typed: the service trims it
  }
  // With no name on the ticket there is nothing to match, so no id is given.
  EXPECT_EQ(quoteCustomer(CartExtras{}, QStringLiteral("X"), std::nullopt).id, std::nullopt);
}

// Fills every optional part of a document, so that each one is seen to reach its place and in the
// right order.
TEST(InvoiceDocDataTest, AFrenchInvoiceWithTwoRatesAndADiscount) {
  Invoice invoice = document(kInvoiceKind, kTwoRates, 200);
  invoice.customerIce = QStringLiteral("001525");
  invoice.customerAddress = QStringLiteral("12 rue Talaa, Fès");
  invoice.customerPhone = QStringLiteral("0612345678");
  invoice.note = QStringLiteral("Merci");
  DocumentInfo info;
  info.address = QStringLiteral("3 place du Marché");
  info.phone = QStringLiteral("0522000000");
  info.footer = QStringLiteral("RIB 123");
  const DocData d =
      invoiceDocData(invoice, QStringLiteral("fr"), QStringLiteral("Rabat"), info, QStringLiteral("Épicerie"));
  // The message is put in capitals for a left-to-right language.
  EXPECT_EQ(d.title, "FACTURE");
  EXPECT_EQ(d.numberPrefix, "N° :");
  EXPECT_EQ(d.number, "FA-2025-000012");
  EXPECT_EQ(d.dateLine, "Rabat, le 05/03/2025");
  EXPECT_EQ(d.shopName, "Épicerie");
  // Compares with the same call, so this pins the French phone label handed over, not how the shop
  // lines are laid out.
  EXPECT_EQ(d.shopLines, info.lines(QStringLiteral("Tél.")));
  EXPECT_EQ(d.partyTitle, "Client");
  EXPECT_EQ(d.partyLines, (QStringList{"Samira B.", "ICE 001525", "12 rue Talaa, Fès", "0612345678"}));
  // Two product lines and the discount row after them.
  ASSERT_EQ(d.rows.size(), 3u);
  EXPECT_EQ(d.rows[0].name, "Thé vert");
  EXPECT_EQ(d.rows[0].qty, "2");
  EXPECT_EQ(d.rows[0].unitPrice, nb("12,00"));
  EXPECT_EQ(d.rows[0].amount, nb("24,00"));
  EXPECT_EQ(d.rows[2].name, "Remise");
  EXPECT_EQ(d.rows[2].qty, QString());
  EXPECT_EQ(d.rows[2].unitPrice, QString());
  // No nb() here: the space after the minus is a plain one added by invoiceDocData, not by the
  // formatter.
  EXPECT_EQ(d.rows[2].amount, "- 2,00");
  EXPECT_TRUE(d.withPrices());
  EXPECT_EQ(d.headings.name, "Désignation");
  EXPECT_EQ(d.headings.qty, "Qté");
  EXPECT_EQ(d.headings.unitPrice, "P.U");
  EXPECT_EQ(d.headings.amount, "Montant");
  EXPECT_EQ(d.headings.total, "TOTAL TTC");
  ASSERT_TRUE(d.taxHead);
  EXPECT_EQ(d.taxHead->ht, "HT");
  EXPECT_EQ(d.taxHead->tax, "TVA");
  EXPECT_EQ(d.taxHead->ttc, "TTC");
  // 7 % first, then 20 %, then the total row.
  ASSERT_EQ(d.taxRows.size(), 3u);
  // The 7 % line is second in the document but first in the table, so the rows follow the totals'
  // order and not that of the lines.
  EXPECT_EQ(d.taxRows[0].rate, "7 %");
  EXPECT_EQ(d.taxRows[1].rate, "20 %");
  EXPECT_EQ(d.taxRows[2].rate, "TOTAL");
  // Needs the same discount of 200 as the document, or the amounts compared below would not match.
  const InvoiceTotals t = InvoiceService::totals(InvoiceService::linesOf(invoice), 200);
  const MoneyFormatter money(QStringLiteral("fr"));
  EXPECT_EQ(d.taxRows[0].ttc, money.format(t.perRate[0].ttc, false));
  EXPECT_EQ(d.taxRows[2].ht, money.format(t.ht(), false));
  EXPECT_EQ(d.taxRows[2].tax, money.format(t.tax(), false));
  // 24.00 + 10.70 - 2.00 = 32.70, given as a literal so that the discount is checked independently
  // of InvoiceService::totals.
  EXPECT_EQ(d.taxRows[2].ttc, nb("32,70"));
  EXPECT_EQ(d.total, nb("32,70 DH"));  // the last tax row's TTC with the symbol
  // The document's own note comes before the shop's footer, one per line.
  EXPECT_EQ(d.notes, "Merci\nRIB 123");
  EXPECT_FALSE(d.rtl);
}

TEST(InvoiceDocDataTest, AQuoteBareOfExtras) {
  // The productId and incl keys are left out as well, so the parser has to accept a line without
  // them.
  const Invoice quote = document(kQuoteKind, QStringLiteral(R"([{"name":"Libre","qty":1000,"unit":500,"rate":2000}])"));
  const DocData fr =
      invoiceDocData(quote, QStringLiteral("fr"), QStringLiteral("   "), DocumentInfo{}, QStringLiteral("S"));
  EXPECT_EQ(fr.title, "DEVIS");
  // A city of three spaces counts as none, leaving the date without a place.
  EXPECT_EQ(fr.dateLine, "05/03/2025");
  EXPECT_EQ(fr.partyLines, QStringList{"Samira B."});
  EXPECT_EQ(fr.notes, QString());
  ASSERT_EQ(fr.rows.size(), 1u);     // no discount row
  ASSERT_EQ(fr.taxRows.size(), 2u);  // one rate, then the total row all the same
  EXPECT_EQ(fr.taxRows[1].rate, "TOTAL");
  // With one rate, the total row has to repeat that rate's amount.
  EXPECT_EQ(fr.taxRows[1].ttc, fr.taxRows[0].ttc);

  const DocData ar = invoiceDocData(quote, QStringLiteral("ar"), QString(), DocumentInfo{}, QStringLiteral("S"));
  // Expected texts are taken from the Arabic messages themselves, so the title check survives a
  // change of wording.
  const std::unique_ptr<AppLocalizations> l = lookupAppLocalizations(QLocale(QStringLiteral("ar")));
  EXPECT_TRUE(ar.rtl);
  EXPECT_EQ(ar.title, l->quoteTitle());  // as the message gives it
  DocumentInfo withPhone;
  withPhone.phone = QStringLiteral("0522");
  // The phone label must follow the document's language; it is compared through
  // DocumentInfo::lines, as in the French test.
  EXPECT_EQ(invoiceDocData(quote, QStringLiteral("ar"), QString(), withPhone, QString()).shopLines,
            withPhone.lines(QStringLiteral("الهاتف")));
}
