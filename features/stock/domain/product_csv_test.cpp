/*
 * Checks the product CSV in both directions, comparing written files byte by byte and read files
 * value by value. Small helpers build a product, a row of one cell or a local date, and most tests
 * run a table of cases through one function. Others take whole files through readProductsCsv, and
 * the last two carry rows on into csvToInput, for a new product and for a stored one. The expected
 * title line is spelled out here instead of being taken from the code, so a changed or moved title
 * makes the byte comparisons fail.
 */
#include "features/stock/domain/product_csv.h"

#include <gtest/gtest.h>

namespace {

// Precedes each expected file, as the writer puts it before the titles.
const QByteArray kBom("\xEF\xBB\xBF");
// The literal is split inside "Référence" because a hex escape takes every hex digit that follows:
// "\xA9f" would be read as one escape and not as the byte A9 and the letter f.
const QByteArray kTitles(
    "Nom;Nom arabe;Cat\xC3\xA9gorie;Code-barres;R\xC3\xA9"
    "f\xC3\xA9rence;Unit\xC3\xA9;Prix de vente;Prix d'achat;"
    "TVA %;Stock;Stock minimum;Suivre le stock;Date d'expiration\n");

// Price and cost are in centimes, tax in basis points, stock and minimum in thousandths. Each
// product starts as a tracked "piece"; a test changes what it needs afterwards.
ProductWithStock product(const QString& name, qint64 price, qint64 cost, qint64 taxBp, qint64 stock, qint64 min) {
  ProductWithStock row;
  row.product.id = name;
  row.product.nameFr = name;
  row.product.unit = QStringLiteral("piece");
  row.product.salePrice = price;
  row.product.purchasePrice = cost;
  row.product.taxRateBp = taxBp;
  row.product.minStockMilli = min;
  row.product.trackStock = true;
  row.qtyMilli = stock;
  return row;
}

// A row with a single cell, to try one getter at a time. The line number is arbitrary, as the
// getters do not look at it.
CsvProduct cellRow(CsvField field, const QString& text) { return CsvProduct(2, {{field, text}}, std::nullopt); }

// Local midnight, the value parseDate gives for a date without a time.
QDateTime day(int y, int m, int d) { return QDate(y, m, d).startOfDay(); }

// Compares the whole template, so the mark, the title order, the empty cells and the final line
// feed are all covered.
TEST(ProductCsvTest, TemplateBytesAreExact) {
  EXPECT_EQ(csvTemplate(),
            kBom + kTitles + "Coca-Cola 33 cl;;Boissons;6111234567890;COCA33;piece;7;5,2;20;48;12;oui;\n");
}

TEST(ProductCsvTest, ExportWritesEveryCellInItsForm) {
  // Amounts with nothing after the comma: 700 centimes become "7", 2000 basis points "20" and
  // 48000 thousandths "48". The cost of 520 keeps both decimals, "5,20".
  ProductWithStock cola = product(QStringLiteral("Coca-Cola 33 cl"), 700, 520, 2000, 48000, 12000);
  cola.product.categoryId = QStringLiteral("c1");
  cola.product.barcode = QStringLiteral("6111234567890");
  cola.product.sku = QStringLiteral("COCA33");
  cola.product.nameAr = QStringLiteral("كوكا");
  // An expiry in the afternoon, to show that only the day reaches the file.
  cola.product.expiresOn = day(2026, 3, 5).addSecs(15 * 3600);

  // No tax, no minimum, no stock, not tracked, a category the map does not hold.
  ProductWithStock rice = product(QStringLiteral("Riz; \"extra\""), -250, 5, 550, 0, 0);
  // With a price of -250 and a cost of 5 this row shows the sign and the padded decimals, "-2,50"
  // and "0,05". Its stock of 0 is written as "0", while its minimum of 0 leaves an empty cell.
  rice.product.unit = QStringLiteral("kg");
  rice.product.trackStock = false;
  rice.product.categoryId = QStringLiteral("archived");

  // The smallest steps: 1 basis point is "0,01", 250 thousandths are "0,25" and 1500 are "1,5".
  ProductWithStock loose = product(QStringLiteral("Olives"), 1234, 99, 1, 250, 1500);
  loose.product.sku = QStringLiteral("a,b\tc");  // commas and tabs need no quotes

  const QHash<QString, QString> categories{{QStringLiteral("c1"), QStringLiteral("Boissons")}};
  const QByteArray expected = kBom + kTitles +
                              "Coca-Cola 33 cl;\xD9\x83\xD9\x88\xD9\x83\xD8\xA7;Boissons;6111234567890;COCA33;piece;7;"
                              "5,20;20;48;12;oui;05/03/2026\n"
                              "\"Riz; \"\"extra\"\"\";;;;;kg;-2,50;0,05;5,5;0;;non;\n"
                              "Olives;;;;a,b\tc;piece;12,34;0,99;0,01;0,25;1,5;oui;\n";
  EXPECT_EQ(productsToCsv({cola, rice, loose}, categories), expected);
  // Without products the file still has its mark and its title line.
  EXPECT_EQ(productsToCsv({}, categories), kBom + kTitles);
}

TEST(ProductCsvTest, ExportGuardsFormulaTextsButNotNumbers) {
  // The name needs both treatments, the apostrophe for "=" and the quotes for the quotes inside
  // it. The negative price and stock of the same row stay bare, "-2,50" and "-1,5".
  ProductWithStock risky = product(QStringLiteral("=HYPERLINK(\"x\")"), -250, 0, 0, -1500, 0);
  risky.product.nameAr = QStringLiteral("+212");
  risky.product.categoryId = QStringLiteral("c1");
  risky.product.barcode = QStringLiteral("-123");
  // A carriage return in first place also calls for both: the apostrophe because of its position,
  // the quotes because it is a line break.
  risky.product.sku = QStringLiteral("\rA");
  // Only the first character counts, so "a=b" is written as it is.
  ProductWithStock plain = product(QStringLiteral("a=b"), 100, 0, 0, 0, 0);
  // A text with an apostrophe of its own gets a second one; otherwise the reader could not tell
  // which of them the writer had added.
  plain.product.sku = QStringLiteral("'quoted");

  const QHash<QString, QString> categories{{QStringLiteral("c1"), QStringLiteral("@cat")}};
  EXPECT_EQ(productsToCsv({risky, plain}, categories),
            kBom + kTitles +
                "\"'=HYPERLINK(\"\"x\"\")\";'+212;'@cat;'-123;\"'\rA\";piece;-2,50;0;;-1,5;;oui;\n"
                "a=b;;;;''quoted;piece;1;0;;0;;oui;\n");
}

TEST(ProductCsvTest, ExportedTextsComeBackUnchanged) {
  // The names hold what could get lost on the way: separators, quotes, a line break, formula signs
  // and leading apostrophes. The lone "'" is written as "''" and loses one again on reading.
  const QStringList names{QStringLiteral("Thé; \"menthe\""),
                          QStringLiteral("=1+1"),
                          QStringLiteral("-5 % promo"),
                          QStringLiteral("@home"),
                          QStringLiteral("Deux\nlignes"),
                          QStringLiteral("'déjà cité"),
                          QStringLiteral("'=x"),
                          QStringLiteral("''+1"),
                          QStringLiteral("'")};
  std::vector<ProductWithStock> rows;
  for (const QString& name : names) {
    ProductWithStock row = product(name, 1250, 0, 0, 1500, 0);
    // Starts with "+", so the guard is also tested on a column other than the name.
    row.product.barcode = QStringLiteral("+33") + QString::number(rows.size());
    rows.push_back(row);
  }
  // The full circle through bytes, text and rows. The category map can be empty because no product
  // has a category.
  const CsvRead read = readProductsCsv(decodeCsvBytes(productsToCsv(rows, {})));
  // Must stop the test on a mismatch, as the loop indexes read.rows by the number of products.
  ASSERT_EQ(read.rows.size(), rows.size());
  EXPECT_TRUE(read.ignoredTitles.isEmpty());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const CsvProduct& back = read.rows[i];
    // Lines count rows, not line breaks, so the name that spans two lines does not shift the rows
    // after it.
    EXPECT_EQ(back.line(), int(i) + 2);
    EXPECT_EQ(back.error(), std::nullopt);
    EXPECT_EQ(back.name(), names[qsizetype(i)]);
    EXPECT_EQ(back.text(CsvField::barcode), rows[i].product.barcode);
    EXPECT_EQ(back.money(CsvField::salePrice), 1250);
    EXPECT_EQ(back.milli(CsvField::stock), 1500);
    EXPECT_EQ(back.unit(), ProductUnit::piece);
    EXPECT_EQ(back.trackStock(), true);
  }
}

// A file that is not UTF-8 is Latin-1, whatever the number of bad bytes: a single "é" written
// by a spreadsheet never becomes a replacement character in a stored name.
TEST(ProductCsvTest, AFileThatIsNotUtf8IsReadAsLatinOne) {
  // A file may end without a line break, even in the middle of what would be a UTF-8 sequence.
  const struct {
    QByteArray bytes;
    // A byte-order mark is expected to stay in the text as U+FEFF, since taking it off is the work
    // of parseCsv.
    QString text;
  } cases[] = {
      {"Nom\nCaf\xE9\n", QStringLiteral("Nom\nCafé\n")},
      {"Nom\nCaf\xE9", QStringLiteral("Nom\nCafé")},
      {"Nom\nCaf\xE9\nTh\xE9\n", QStringLiteral("Nom\nCafé\nThé\n")},
      {"Nom\nCaf\xE9\nTh\xE9\nCr\xE8me\n", QStringLiteral("Nom\nCafé\nThé\nCrème\n")},
      {"Nom\nTh\xE9\nCr\xE8me\nCaf\xC3", QStringLiteral("Nom\nThé\nCrème\nCaf\u00C3")},
      {"Nom\nCaf\xC3", QStringLiteral("Nom\nCaf\u00C3")},
      // UTF-8 stays UTF-8, a byte-order mark and a replacement character it really holds too.
      {kBom + "Nom\nCafé\n", QStringLiteral("\uFEFFNom\nCafé\n")},
      {"Nom\nCaf\xC3\xA9 \xEF\xBF\xBD\n", QStringLiteral("Nom\nCafé \uFFFD\n")},
  };
  for (const auto& c : cases) EXPECT_EQ(decodeCsvBytes(c.bytes), c.text) << c.bytes.toStdString();

  // The same rule through the whole reader: the byte E9 on its own is not valid UTF-8, so the file
  // is read as Latin-1 and the name keeps its accent.
  const CsvRead read = readProductsCsv(decodeCsvBytes("Nom;Prix\nCaf\xE9;12\n"));
  ASSERT_EQ(read.rows.size(), 1u);
  EXPECT_EQ(read.rows[0].name(), QStringLiteral("Café"));
}

TEST(ProductCsvTest, ParseSplitsOnTheCommonestSeparatorOfTheFirstLine) {
  struct Case {
    QString text;
    std::vector<QStringList> rows;
  };
  // The separator is chosen on the first line alone and then holds for the whole text: in the
  // second case the comma wins, so "1;2" stays one cell further down. The case with the unclosed
  // quote runs to the end of the text, its separator and line break included.
  const Case cases[] = {
      {"a,b,c;d;e\n1,2;3", {{"a,b,c", "d", "e"}, {"1,2", "3"}}},         // two commas, two semicolons
      {"a,b,c,d;e;f\n1;2,3", {{"a", "b", "c", "d;e;f"}, {"1;2", "3"}}},  // three commas win
      {"a\tb\tc;d\n1\t2", {{"a", "b", "c;d"}, {"1", "2"}}},
      {"a\tb;c\n1\t2", {{"a\tb", "c"}, {"1\t2"}}},  // a tie goes to ";"
      {"abc\n1;2,3", {{"abc"}, {"1", "2,3"}}},      // none at all: ";"
      {"a;b\r\n1;2\r3;4", {{"a", "b"}, {"1", "2"}, {"3", "4"}}},
      {"\uFEFFa;b", {{"a", "b"}}},
      // One cell with a semicolon, a doubled quote and a line break.
      {"Nom;Prix\n\"a;b \"\"c\"\"\r\nd\";2", {{"Nom", "Prix"}, {"a;b \"c\"\r\nd", "2"}}},
      // Rows of blanks and separators are dropped; characters after a closing quote stay.
      {"a;b\n ; \t;\n\n\"x\"y;z\"w\n", {{"a", "b"}, {"xy", "z\"w"}}},
      {"a;\"\"\n\"open;\nstill", {{"a", ""}, {"open;\nstill"}}},
      {"", {}},
  };
  for (const Case& c : cases) {
    std::vector<QStringList> rows = parseCsv(c.text);
    EXPECT_EQ(rows, c.rows) << c.text.toStdString();
  }
}

TEST(ProductCsvTest, TitlesInEveryAcceptedSpelling) {
  struct Case {
    QString title;
    std::optional<CsvField> field;
  };
  // The cases vary case, accents, outer blanks and separators, the curly apostrophe among them. An
  // unknown title and an empty one name no field.
  const Case cases[] = {
      {"NOM", CsvField::name},
      {"  designation ", CsvField::name},
      {"المنتج", CsvField::name},
      {"Name_AR", CsvField::nameAr},
      {"categorie", CsvField::category},
      {"Code_barres", CsvField::barcode},
      {"CODE BARRE", CsvField::barcode},
      {"REFERENCE", CsvField::sku},
      {"unite", CsvField::unit},
      {"prix", CsvField::salePrice},
      {"Prix d’achat", CsvField::purchasePrice},
      {"tva", CsvField::tax},
      {"Quantite", CsvField::stock},
      {"Min-Stock", CsvField::minStock},
      {"تتبع المخزون", CsvField::trackStock},
      {"Date d'Expiration", CsvField::expiresOn},
      {"Couleur", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(csvFieldOf(c.title), c.field) << c.title.toStdString();
}

TEST(ProductCsvTest, ReadsASpreadsheetFileWithEnglishTitlesAndTabs) {
  // The four tabs make the tab the separator. "Colour" names no field, and the last title is a
  // single blank.
  const CsvRead read = readProductsCsv(QStringLiteral("name\tprice\tqty\tColour\t \nTea\t12.50 DH\t3\tred\n"));
  ASSERT_EQ(read.rows.size(), 1u);
  const CsvProduct& tea = read.rows[0];
  EXPECT_EQ(tea.name(), QStringLiteral("Tea"));
  // The letters and the blank of "12.50 DH" are dropped before the number is read.
  EXPECT_EQ(tea.money(CsvField::salePrice), 1250);
  EXPECT_EQ(tea.milli(CsvField::stock), 3000);
  // Name, price and quantity; "red" stands under a title that names no field and is not kept.
  EXPECT_EQ(tea.cells().size(), 3u);
  // The blank title is left out of the list, as it has nothing to show the user.
  EXPECT_EQ(read.ignoredTitles, QStringList{QStringLiteral("Colour")});
}

TEST(ProductCsvTest, RowsKeepTheirLineAndFirstError) {
  // Both "Nom" and "name" name the name column and the second wins, so the "x" cells never appear.
  // The ";;;" row is dropped and takes no line number. The first data row has a sixth cell under a
  // blank title, and the last row stops after its name.
  const CsvRead read =
      readProductsCsv(QStringLiteral("Nom;name;Prix;Unité;Date d'expiration;\n"
                                     "x;Thé;12,50;kg;05/03/2026;ignored\n"
                                     ";;;\n"
                                     "x;\"Deux\nlignes\";abc;dozen;2026/03/05\n"
                                     ";;1;kg\n"
                                     "x;Café;;dozen;nope\n"
                                     "x;Lait;;;nope\n"
                                     "x;Eau\n"));
  struct Expected {
    int line;
    QString name;
    std::optional<QString> error;
  };
  const Expected expected[] = {
      {2, "Thé", std::nullopt}, {3, "Deux\nlignes", "price"}, {4, "", "name"},
      {5, "Café", "unit"},      {6, "Lait", "date"},          {7, "Eau", std::nullopt},
  };
  ASSERT_EQ(read.rows.size(), std::size(expected));
  for (std::size_t i = 0; i < read.rows.size(); ++i) {
    EXPECT_EQ(read.rows[i].line(), expected[i].line);
    EXPECT_EQ(read.rows[i].name(), expected[i].name);
    EXPECT_EQ(read.rows[i].error(), expected[i].error) << expected[i].line;
  }
  // A short row lacks the fields of its missing cells.
  EXPECT_EQ(read.rows.back().cells().count(CsvField::salePrice), 0u);
  // The date stands before the cell under the blank title, so that cell does not disturb it.
  EXPECT_EQ(read.rows.front().expiresOn(), day(2026, 3, 5));
}

TEST(ProductCsvTest, FilesWithoutRowsOrWithoutANameColumnAreRefused) {
  // The second text is blank once its mark is removed, so it counts as empty and not as lacking a
  // name. "Nom arabe" is a column of its own and does not stand in for the name.
  const std::pair<QString, QString> cases[] = {
      {"", "empty"}, {"\uFEFF \n ; ;\n", "empty"}, {"Prix;Stock\n1;2", "no_name"}, {"Nom arabe\nx", "no_name"}};
  for (const auto& [text, message] : cases) {
    try {
      readProductsCsv(text);
      // Without this a text that is read without an exception would pass unnoticed.
      ADD_FAILURE() << "read " << text.toStdString();
    } catch (const CsvFormatError& e) {
      EXPECT_EQ(e.message(), message);
    }
  }
  // Titles without data rows are a valid file with nothing in it.
  EXPECT_TRUE(readProductsCsv(QStringLiteral("Nom\n")).rows.empty());
}

TEST(ProductCsvTest, NumbersInEveryCommonWriting) {
  struct Case {
    QString text;
    std::optional<qint64> centimes;
    std::optional<qint64> milli;
  };
  // Each text is read at both scales. The largest centimes value, 92233720368547758,07, fits
  // exactly when multiplied by 100 and is beyond 64 bits when multiplied by 1000. One centime more
  // fits only with a minus sign, as the range goes one further below zero.
  const Case cases[] = {
      {"12,50", 1250, 12500},
      {"12.50", 1250, 12500},
      {" 12.50 DH", 1250, 12500},
      {"1.234,50", 123450, 1234500},
      {"1,234.50", 123450, 1234500},
      {"1,234", 123, 1234},  // a lone comma is a decimal comma
      {"1\u00A0234,5", 123450, 1234500},
      {"+3", 300, 3000},
      {"-2,50", -250, -2500},
      {"1,005", 101, 1005},  // halves away from zero, on the digits
      {"-0,005", -1, -5},
      {"0,0005", 0, 1},
      {".5", 50, 500},
      {"12.", 1200, 12000},
      {"92233720368547758,07", std::numeric_limits<qint64>::max(), std::nullopt},
      {"-92233720368547758,08", std::numeric_limits<qint64>::min(), std::nullopt},
      {"92233720368547758,08", std::nullopt, std::nullopt},
      {"123456789012345678901234567890", std::nullopt, std::nullopt},
      {"abc", std::nullopt, std::nullopt},
      {"1.2.3", std::nullopt, std::nullopt},
      {"5-", std::nullopt, std::nullopt},
      {"-", std::nullopt, std::nullopt},
      {".", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cellRow(CsvField::salePrice, c.text).money(CsvField::salePrice), c.centimes) << c.text.toStdString();
    EXPECT_EQ(cellRow(CsvField::minStock, c.text).milli(CsvField::minStock), c.milli) << c.text.toStdString();
  }
  // Percent cells are scaled by 100: "5,5" is 550 basis points, and in "20 %" the sign and the
  // blank are dropped.
  EXPECT_EQ(cellRow(CsvField::tax, QStringLiteral("5,5")).taxBp(), 550);
  EXPECT_EQ(cellRow(CsvField::tax, QStringLiteral("20 %")).taxBp(), 2000);
  EXPECT_EQ(cellRow(CsvField::tax, QStringLiteral("TVA")).taxBp(), std::nullopt);

  // Only the sale price refuses its row; other unreadable cells count as empty.
  const CsvRead read =
      readProductsCsv(QStringLiteral("Nom;Prix de vente;Prix d'achat;TVA %;Stock minimum;Stock;Suivre le stock\n"
                                     "a;99999999999999999999;x;y;z;w;peut-être\n"
                                     "b;;99999999999999999999;;;;\n"));
  // Twenty nines are a number in form but exceed 64 bits, so the sale price cell is filled and yet
  // gives no value.
  EXPECT_EQ(read.rows[0].error(), QStringLiteral("price"));
  EXPECT_EQ(read.rows[1].error(), std::nullopt);
  // In row b the purchase price is the oversized one. The row is accepted, and with no stored
  // product to fall back on the price becomes 0.
  const ProductInput b = csvToInput(read.rows[1], std::nullopt, std::nullopt);
  EXPECT_EQ(b.salePrice, 0);
  EXPECT_EQ(b.purchasePrice, 0);
}

TEST(ProductCsvTest, DatesTruthWordsAndUnits) {
  // The day-first form allows mixed separators and rolls over, 31/04 to 1 May and 00/13/2025 to 31
  // December 2025. The ISO form does neither, and a year of two digits fits no form. The case with
  // "Z" is compared as an instant, so it holds in whatever time zone the test runs.
  const std::pair<QString, std::optional<QDateTime>> dates[] = {
      {"5/3/2026", day(2026, 3, 5)},
      {"05.03.2026", day(2026, 3, 5)},
      {"05-03-2026", day(2026, 3, 5)},
      {" 5/03-2026 ", day(2026, 3, 5)},
      {"2026-03-05", day(2026, 3, 5)},
      {"31/04/2026", day(2026, 5, 1)},
      {"00/13/2025", day(2025, 12, 31)},
      {"2026-03-05T14:30:00", day(2026, 3, 5).addSecs(14 * 3600 + 1800)},
      {"2026-03-05 14:30", day(2026, 3, 5).addSecs(14 * 3600 + 1800)},
      {"2026-03-05T14:30Z", QDateTime(QDate(2026, 3, 5), QTime(14, 30), Qt::UTC)},
      {"2026-02-30", std::nullopt},
      {"2026-03-05x", std::nullopt},
      {"2026/03/05", std::nullopt},
      {"5/3/26", std::nullopt},
      {"demain", std::nullopt},
  };
  for (const auto& [text, date] : dates)
    EXPECT_EQ(cellRow(CsvField::expiresOn, text).expiresOn(), date) << text.toStdString();

  // Case and outer blanks do not matter, and an unknown word is neither true nor false.
  const std::pair<QString, std::optional<bool>> truths[] = {
      {"OUI", true},  {"Yes", true}, {"1", true},      {"نعم", true}, {" o ", true},
      {"Non", false}, {"0", false},  {"FALSE", false}, {"لا", false}, {"maybe", std::nullopt},
  };
  for (const auto& [text, truth] : truths)
    EXPECT_EQ(cellRow(CsvField::trackStock, text).trackStock(), truth) << text.toStdString();

  // Covers the units' own names and the other words, with capitals, accents and a final point that
  // norm() removes.
  const std::pair<QString, std::optional<ProductUnit>> units[] = {
      {"Kg", ProductUnit::kg},         {"KG.", ProductUnit::kg},      {"kilo", ProductUnit::kg},
      {"Kilogramme", ProductUnit::kg}, {"Pièce", ProductUnit::piece}, {"pcs", ProductUnit::piece},
      {"Unité", ProductUnit::piece},   {"Boîte", ProductUnit::box},   {"LITRE", ProductUnit::l},
      {"paquet", ProductUnit::pack},   {"ml", ProductUnit::ml},       {"dozen", std::nullopt},
  };
  for (const auto& [text, unit] : units) EXPECT_EQ(cellRow(CsvField::unit, text).unit(), unit) << text.toStdString();
}

TEST(ProductCsvTest, ANewProductTakesTheFileAndTheDefaults) {
  // The first row fills every column and the second has only a name and an unreadable truth word.
  // The barcode carries the export's apostrophe before its minus sign, and the name has blanks to
  // trim.
  const CsvRead read = readProductsCsv(
      QStringLiteral("Nom;Nom arabe;Code-barres;Référence;Unité;Prix de vente;Prix d'achat;TVA %;Stock minimum;"
                     "Suivre le stock;Date d'expiration\n"
                     " Thé ; شاي ;'-611;T1;kg;12,5;8;5,5;2;non;31/12/2026\n"
                     "Eau;;;;;;;;;maybe;\n"));
  // The category id is handed in by the caller; the file has no category column at all.
  ProductInput full = csvToInput(read.rows[0], QStringLiteral("c1"), std::nullopt);
  ProductInput expected;
  expected.nameFr = QStringLiteral("Thé");
  expected.nameAr = QStringLiteral("شاي");
  expected.categoryId = QStringLiteral("c1");
  expected.sku = QStringLiteral("T1");
  expected.barcode = QStringLiteral("-611");
  expected.unit = ProductUnit::kg;
  expected.salePrice = 1250;
  expected.purchasePrice = 800;
  expected.taxRateBp = 550;
  expected.priceIncludesTax = true;
  expected.minStockMilli = 2000;
  expected.trackStock = false;
  expected.expiresOn = day(2026, 12, 31);
  EXPECT_EQ(full, expected);

  // Fields not set here keep the defaults of ProductInput, so the fallbacks of csvToInput for a
  // new product, such as the unit, must agree with those. "maybe" counts as blank and leaves
  // tracking on.
  ProductInput bare;
  bare.nameFr = QStringLiteral("Eau");
  bare.priceIncludesTax = true;
  bare.trackStock = true;
  EXPECT_EQ(csvToInput(read.rows[1], std::nullopt, std::nullopt), bare);
}

TEST(ProductCsvTest, AnUpdateKeepsWhatTheFileLeavesEmpty) {
  // The values differ from those a new product would get, for instance tracking off and prices
  // without tax, so a field that wrongly fell back to the defaults would show.
  Product stored;
  stored.nameFr = QStringLiteral("Ancien nom");
  stored.nameAr = QStringLiteral("قديم");
  stored.categoryId = QStringLiteral("c-old");
  stored.sku = QStringLiteral("S1");
  stored.barcode = QStringLiteral("611");
  stored.unit = QStringLiteral("l");
  stored.salePrice = 900;
  stored.purchasePrice = 600;
  stored.taxRateBp = 1000;
  stored.priceIncludesTax = false;
  stored.minStockMilli = 3000;
  stored.trackStock = false;
  stored.imagePath = QStringLiteral("p_1.jpg");
  stored.expiresOn = day(2027, 1, 1);
  stored.tracksLots = true;
  stored.askPrice = true;
  stored.askQty = true;
  stored.color = qint64(0xFF336699);
  stored.packItems = QStringLiteral("[{\"p\":\"a\",\"q\":2000}]");
  // Price levels, variant groups and the catalogue flag are set on the stored product but not in
  // the expected input: csvToInput does not copy them.
  stored.priceLevels = QStringLiteral("{\"2\":800}");
  stored.variantGroups = QStringLiteral("[{\"name\":\"Taille\",\"options\":[\"S\"]}]");
  stored.inCatalogue = false;

  // The first row gives only a name, besides a truth word that cannot be read. The second replaces
  // some fields and leaves the others blank.
  const CsvRead read = readProductsCsv(QStringLiteral(
      "Nom;Nom arabe;Code-barres;Référence;Unité;Prix de vente;Prix d'achat;TVA %;Stock minimum;Suivre le stock;"
      "Date d'expiration\n"
      "Nouveau nom;;;;;;;;;maybe;\n"
      "Nouveau nom;;;S2;kg;10;;0;;oui;\n"));

  ProductInput kept = csvToInput(read.rows[0], std::nullopt, stored);
  ProductInput expected;
  expected.nameFr = QStringLiteral("Nouveau nom");
  expected.nameAr = stored.nameAr;
  expected.categoryId = stored.categoryId;
  expected.sku = stored.sku;
  expected.barcode = stored.barcode;
  // Stored as the text "l" and parsed back into a unit, since the unit cell is empty.
  expected.unit = ProductUnit::l;
  expected.salePrice = 900;
  expected.purchasePrice = 600;
  expected.taxRateBp = 1000;
  expected.priceIncludesTax = false;
  expected.minStockMilli = 3000;
  expected.trackStock = false;
  expected.imagePath = stored.imagePath;
  expected.expiresOn = stored.expiresOn;
  expected.tracksLots = true;
  expected.askPrice = true;
  expected.askQty = true;
  expected.color = stored.color;
  // The stored text becomes a list again, with its quantity of 2000 unchanged.
  expected.packItems = {PackItem{QStringLiteral("a"), 2000}};
  EXPECT_EQ(kept, expected);

  // Goes on from the same expected input, changing only what the second row or the caller
  // provides. The fields left alone, such as the purchase price of 600, must still come from the
  // stored product.
  ProductInput changed = csvToInput(read.rows[1], QStringLiteral("c-new"), stored);
  expected.categoryId = QStringLiteral("c-new");
  expected.sku = QStringLiteral("S2");
  expected.unit = ProductUnit::kg;
  expected.salePrice = 1000;
  // The file says "0", which is a value and replaces the stored 1000; an empty cell would have
  // kept it.
  expected.taxRateBp = 0;
  expected.trackStock = true;
  EXPECT_EQ(changed, expected);
}

}  // namespace
