/*
 * Turns products into CSV bytes and CSV text back into the values a save takes. Going out,
 * productsToCsv writes the title line and then one line per product, each cell formed by its kind.
 * Coming in, decodeCsvBytes makes text of the bytes, parseCsv splits it, readProductsCsv matches
 * the titles to fields and checks each row, and csvToInput merges one row with the stored product,
 * if there is one. A CsvProduct holds raw cells and converts them again at each call, so the
 * checks and the later reading follow the same rules. Both directions depend on the title table
 * and on the apostrophe guard.
 */
#include "features/stock/domain/product_csv.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QStringDecoder>

#include <algorithm>
#include <array>
#include <limits>

#include "core/money/money.h"
#include "core/text/text.h"

namespace {

// Must equal the number of entries in fieldTitles(). With a larger count the array would end in
// entries without titles, and titleLine() would call front() on an empty vector.
constexpr int kFieldCount = 13;

struct FieldTitles {
  CsvField field;
  std::vector<const char16_t*> titles;  // the first is the one written
};

// The order of the entries is the order of the written columns, and productsToCsv lists its cells
// by hand in that same order, so the two must change together. csvFieldOf returns the first entry
// that matches, so a spelling must stand under one field only. Spellings that differ just in case,
// accents or separators need no entry of their own, because both sides go through norm().
const std::array<FieldTitles, kFieldCount>& fieldTitles() {
  static const std::array<FieldTitles, kFieldCount> titles{{
      {CsvField::name, {u"Nom", u"name", u"produit", u"product", u"designation", u"الاسم", u"المنتج"}},
      {CsvField::nameAr, {u"Nom arabe", u"name ar", u"arabic name", u"الاسم بالعربية"}},
      {CsvField::category, {u"Catégorie", u"category", u"famille", u"الفئة", u"التصنيف"}},
      {CsvField::barcode, {u"Code-barres", u"barcode", u"code barre", u"ean", u"الباركود"}},
      {CsvField::sku, {u"Référence", u"sku", u"ref", u"reference", u"المرجع"}},
      {CsvField::unit, {u"Unité", u"unit", u"الوحدة"}},
      {CsvField::salePrice, {u"Prix de vente", u"price", u"sale price", u"prix", u"ثمن البيع"}},
      {CsvField::purchasePrice, {u"Prix d'achat", u"cost", u"purchase price", u"ثمن الشراء"}},
      {CsvField::tax, {u"TVA %", u"tva", u"tax", u"vat", u"الضريبة"}},
      {CsvField::stock, {u"Stock", u"quantité", u"quantity", u"qty", u"المخزون", u"الكمية"}},
      {CsvField::minStock, {u"Stock minimum", u"min stock", u"alerte", u"الحد الأدنى"}},
      {CsvField::trackStock, {u"Suivre le stock", u"track stock", u"تتبع المخزون"}},
      {CsvField::expiresOn, {u"Date d'expiration", u"expiry", u"expiration", u"تاريخ الانتهاء"}},
  }};
  return titles;
}

QString textOf(const char16_t* text) { return QString::fromUtf16(text); }

// U+2019 is the curly apostrophe that word processors put in, so "Prix d’achat" is found like
// "Prix d'achat".
bool isTitleSeparator(QChar c) {
  return isWhiteSpace(c) || c == u'_' || c == u'-' || c == u'\'' || c == u'\u2019' || c == u'.' || c == u'%';
}

// Titles, unit words and truth words are compared in this form: lower case, the common
// accented letters folded, and blanks, underscores, hyphens, apostrophes, points and percent
// signs read as one blank.
QString norm(const QString& text) {
  // The two strings run in parallel: the letter at one index of the first becomes the letter at
  // the same index of the second. A letter added to one needs its partner at the same place in the
  // other.
  static const QString accented = QStringLiteral("àâäáãéèêëíìîïóòôöõúùûüçñ");
  static const QString plain = QStringLiteral("aaaaaeeeeiiiiooooouuuucn");
  // Lower case comes first because the table holds lower-case letters only: "É" becomes "é" here
  // and "e" in the loop.
  QString folded = trimWhiteSpace(text.toLower());
  for (QChar& c : folded) {
    const qsizetype at = accented.indexOf(c);
    if (at >= 0) c = plain[at];
  }
  QString out;
  out.reserve(folded.size());
  // True while inside a run of separators, so that the run gives one blank: "Date d'Expiration"
  // becomes "date d expiration".
  bool inRun = false;
  for (QChar c : folded) {
    if (isTitleSeparator(c)) {
      if (!inRun) out.append(u' ');
      inRun = true;
    } else {
      out.append(c);
      inRun = false;
    }
  }
  // The second trim takes off the blank that an outer sign leaves behind: "TVA %" is "tva " at
  // this point and "KG." is "kg ".
  return trimWhiteSpace(out);
}

// Free texts typed by users: the only cells that get, and lose, the formula apostrophe. The
// numeric cells stay as they are ("-2,50" is a price).
bool isFreeText(CsvField field) {
  // These must be the very columns that productsToCsv passes through guardFormula. A field guarded
  // there but absent here would come back with an extra apostrophe.
  return field == CsvField::name || field == CsvField::nameAr || field == CsvField::category ||
         field == CsvField::barcode || field == CsvField::sku;
}

bool startsFormula(QChar c) { return c == u'=' || c == u'+' || c == u'-' || c == u'@' || c == u'\t' || c == u'\r'; }

// A text that begins with an apostrophe is guarded too, so the reader can take off exactly the
// apostrophe the writer added and every text comes back as it was.
bool needsGuard(QChar c) { return startsFormula(c) || c == u'\''; }

// Has to run before cell(): once a text is wrapped in quotes its first character is the quote, and
// the formula sign behind it would no longer be seen.
QString guardFormula(const QString& text) {
  return !text.isEmpty() && needsGuard(text[0]) ? QStringLiteral("'") + text : text;
}

// Commas and tabs need no quotes, since the written title line holds twelve semicolons and neither
// of those two, so parseCsv settles on ";". A quote inside is doubled: Riz; "extra" is written as
// "Riz; ""extra""".
QString cell(const QString& text) {
  if (!text.contains(u';') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r')) return text;
  QString quoted = text;
  quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
  return u'"' + quoted + u'"';
}

// The unsigned magnitude, so that the smallest 64-bit value has one too.
quint64 magnitude(qint64 value) { return value < 0 ? quint64(0) - quint64(value) : quint64(value); }

// value ÷ 10^scale with a comma and the decimals kept (all of them, or only up to the last
// one that is not zero); none of them when they are all zero.
QString decimalForm(qint64 value, int scale, bool trimZeros) {
  quint64 divisor = 1;
  for (int i = 0; i < scale; ++i) divisor *= 10;
  const quint64 m = magnitude(value);
  // The sign is written apart from the digits because the whole part may be 0: -5 centimes gives 0
  // and 5, and must still read "-0,05".
  QString out = value < 0 ? QStringLiteral("-") : QString();
  out += QString::number(m / divisor);
  const quint64 fraction = m % divisor;
  if (fraction == 0) return out;
  // Restores the zeros that the number form loses on the left: 5 centimes leave the fraction 5,
  // which has to become "05" and not "5".
  QString digits = QString::number(fraction).rightJustified(scale, u'0');
  // Ends before the digits run out, because a fraction of 0 has already returned: "250"
  // thousandths becomes "25".
  if (trimZeros)
    while (digits.endsWith(u'0')) digits.chop(1);
  return out + u',' + digits;
}

// Prices keep both decimals once one of them is not zero, so 520 is "5,20" while 700 is "7".
// Percentages and quantities drop the last zeros, so 550 basis points are "5,5".
QString moneyForm(qint64 centimes) { return decimalForm(centimes, 2, false); }
QString percentForm(qint64 basisPoints) { return decimalForm(basisPoints, 2, true); }
QString quantityForm(qint64 milli) { return decimalForm(milli, 3, true); }

// The titles are joined without passing through cell(), so the first spelling of a field must hold
// no semicolon, quote or line break.
QString titleLine() {
  QStringList titles;
  for (const FieldTitles& f : fieldTitles()) titles << textOf(f.titles.front());
  return titles.join(u';');
}

// The mark lets spreadsheets recognise the text as UTF-8. On the way back decodeCsvBytes keeps it
// as U+FEFF and parseCsv takes it off.
QByteArray withByteOrderMark(const QString& text) { return QByteArray("\xEF\xBB\xBF") + text.toUtf8(); }

// The cell as a plain decimal text ("-1234.5"), or none: everything but ASCII digits, ",",
// "." and "-" is dropped first; with both "," and ".", the later of the two is the decimal
// separator and the other groups thousands; a lone "," is a decimal comma.
std::optional<QString> numberText(const QString& text) {
  QString s;
  for (QChar c : text)
    if ((c >= u'0' && c <= u'9') || c == u',' || c == u'.' || c == u'-') s.append(c);
  if (s.isEmpty()) return std::nullopt;
  if (s.contains(u',') && s.contains(u'.')) {
    // "1,234.50" loses its comma, and "1.234,50" loses its point before the comma becomes one;
    // both end as "1234.50".
    if (s.lastIndexOf(u'.') > s.lastIndexOf(u',')) {
      s.remove(u',');
    } else {
      s.remove(u'.');
      s.replace(u',', u'.');
    }
  } else {
    // Each comma becomes a point, so "1,234" is 1.234, and "1,234,567" gets two points and is
    // refused below.
    s.replace(u',', u'.');
  }
  int digits = 0;
  int points = 0;
  for (qsizetype i = 0; i < s.size(); ++i) {
    const QChar c = s[i];
    if (c == u'-') {
      // A minus is accepted in first place only, which refuses "5-" and "1-2".
      if (i != 0) return std::nullopt;
    } else if (c == u'.') {
      ++points;
    } else {
      ++digits;
    }
  }
  // Refuses "-" and "." for want of a digit and "1.2.3" for its second point. ".5" and "12." pass,
  // so scaled() has to cope with an empty whole part or an empty fraction.
  if (digits == 0 || points > 1) return std::nullopt;
  return s;
}

// The number × 10^scale rounded half away from zero, computed on the decimal digits so that
// 1,005 is 101 centimes. None beyond 64 bits: such a cell holds no usable number.
std::optional<qint64> scaled(const std::optional<QString>& cellText, int scale) {
  if (!cellText) return std::nullopt;
  const std::optional<QString> number = numberText(*cellText);
  if (!number) return std::nullopt;
  const bool negative = number->startsWith(u'-');
  const QString body = negative ? number->mid(1) : *number;
  const qsizetype point = body.indexOf(u'.');
  const QString whole = point < 0 ? body : body.left(point);
  const QString fraction = point < 0 ? QString() : body.mid(point + 1);
  // 2^63, the magnitude of the smallest qint64 and one more than the largest. The sign is not
  // applied yet, so this value must still get through.
  constexpr WideInt kLimit = WideInt(std::numeric_limits<qint64>::max()) + 1;
  WideInt value = 0;
  for (QChar c : whole) {
    value = value * 10 + (c.unicode() - u'0');
    // Checked after each digit because a cell may hold any number of them; stopping here bounds
    // the value before the next multiplication.
    if (value > kLimit) return std::nullopt;
  }
  // Decimals the text lacks count as 0: "12,5" at scale 2 goes 12, 125, 1250.
  for (int i = 0; i < scale; ++i) value = value * 10 + (i < fraction.size() ? fraction[i].unicode() - u'0' : 0);
  // The first dropped digit alone decides: "1,005" at scale 2 is 100 with a 5 after it, hence 101.
  // The sign follows later, so halves move away from zero on both sides and "-0,005" becomes -1.
  if (fraction.size() > scale && fraction[scale] >= u'5') value += 1;
  if (negative) value = -value;
  // Tested with the sign in place, as the range reaches one further below zero: 2^63 is refused
  // while -2^63 is kept.
  if (value > std::numeric_limits<qint64>::max() || value < std::numeric_limits<qint64>::min()) return std::nullopt;
  return qint64(value);
}

// Day, month and year with "/", "." or "-" between them, by calendar arithmetic (31/04 is
// 1 May); otherwise an ISO 8601 date, with or without a time.
std::optional<QDateTime> parseDate(const QString& text) {
  static const QRegularExpression dayMonthYear(QStringLiteral("^([0-9]{1,2})[/.-]([0-9]{1,2})[/.-]([0-9]{4})$"));
  const QString t = trimWhiteSpace(text);
  const QRegularExpressionMatch m = dayMonthYear.match(t);
  if (m.hasMatch()) {
    // Counts from 1 January, months first and then days, so a day or month out of range rolls
    // over: 31/04 is 1 April plus 30 days, and 00/13/2025 is 1 January 2026 less one day, 31
    // December 2025.
    const QDate date =
        QDate(m.captured(3).toInt(), 1, 1).addMonths(m.captured(2).toInt() - 1).addDays(m.captured(1).toInt() - 1);
    // Year 0000 ends here, since QDate has no year 0 and adding to an invalid date leaves it
    // invalid.
    if (!date.isValid()) return std::nullopt;
    return date.startOfDay();
  }
  // Qt's own ISO reading does not look at the separators, so the shape is checked first.
  static const QRegularExpression isoShape(QStringLiteral(
      "^[0-9]{4}-[0-9]{2}-[0-9]{2}([T ][0-9]{2}:[0-9]{2}(:[0-9]{2}([.,][0-9]+)?)?(Z|[+-][0-9]{2}(:?[0-9]{2})?)?)?$"));
  if (!isoShape.match(t).hasMatch()) return std::nullopt;
  const QDateTime iso = QDateTime::fromString(t, Qt::ISODate);
  // The shape says nothing of the calendar: 2026-02-30 matches it and fails here. An ISO date does
  // not roll over as the day-first form does.
  if (!iso.isValid()) return std::nullopt;
  // A time with "Z" or an offset is turned into local time; one without is local already. The time
  // of day is kept.
  return iso.toLocalTime();
}

std::optional<bool> truthOf(const QString& text) {
  const QString w = norm(text);
  // Only the cell goes through norm(), so the words in both lists must already be lower case and
  // without accents.
  static const QStringList yes{"oui", "yes", "o", "y", "1", "true", QStringLiteral("نعم")};
  static const QStringList no{"non", "no", "n", "0", "false", QStringLiteral("لا")};
  if (yes.contains(w)) return true;
  if (no.contains(w)) return false;
  return std::nullopt;
}

std::optional<ProductUnit> unitOf(const QString& text) {
  const QString w = norm(text);
  // The unit's own names are tried first, then the other words. "Pièce" is found here, because
  // norm() has made it "piece".
  for (ProductUnit u : {ProductUnit::piece, ProductUnit::kg, ProductUnit::g, ProductUnit::l, ProductUnit::ml,
                        ProductUnit::m, ProductUnit::box, ProductUnit::pack})
    if (w == productUnitName(u)) return u;
  // Written in the form norm() gives: "Unité" arrives as "unite" and "Boîte" as "boite". A word
  // added here with an accent or a capital would never match.
  static const std::array<std::pair<const char*, ProductUnit>, 12> words{{
      {"pc", ProductUnit::piece},
      {"pcs", ProductUnit::piece},
      {"pieces", ProductUnit::piece},
      {"unite", ProductUnit::piece},
      {"u", ProductUnit::piece},
      {"kilo", ProductUnit::kg},
      {"kilogramme", ProductUnit::kg},
      {"litre", ProductUnit::l},
      {"liter", ProductUnit::l},
      {"boite", ProductUnit::box},
      {"carton", ProductUnit::box},
      {"paquet", ProductUnit::pack},
  }};
  for (const auto& [word, unit] : words)
    if (w == QLatin1String(word)) return unit;
  return std::nullopt;
}

}  // namespace

CsvFormatError::CsvFormatError(const QString& message) : TracedError(message), message_(message) {}

// Does not check anything itself: the error is whatever the caller found. readProductsCsv first
// builds a row without one, to run the checks through its getters.
CsvProduct::CsvProduct(int line, std::map<CsvField, QString> cells, std::optional<QString> error)
    : line_(line), cells_(std::move(cells)), error_(std::move(error)) {}

std::optional<QString> CsvProduct::text(CsvField field) const {
  const auto it = cells_.find(field);
  if (it == cells_.end()) return std::nullopt;
  QString t = trimWhiteSpace(it->second);
  if (t.isEmpty()) return std::nullopt;
  // Takes off one apostrophe, and only before a character the writer guards: "'=x" gives "=x" and
  // "''a" gives "'a", while "'abc" and a lone "'" stay whole.
  if (isFreeText(field) && t.size() > 1 && t[0] == u'\'' && needsGuard(t[1])) t.remove(0, 1);
  return t;
}

QString CsvProduct::name() const { return text(CsvField::name).value_or(QString()); }

bool isCsvNumber(const QString& text) { return numberText(text).has_value(); }

// None stands both for a blank cell and for an unreadable one. A caller that must tell them apart
// asks text() as well, as readProductsCsv does.
std::optional<qint64> CsvProduct::money(CsvField field) const { return scaled(text(field), 2); }

std::optional<qint64> CsvProduct::milli(CsvField field) const { return scaled(text(field), 3); }

std::optional<qint64> CsvProduct::taxBp() const { return scaled(text(CsvField::tax), 2); }

std::optional<ProductUnit> CsvProduct::unit() const {
  const std::optional<QString> t = text(CsvField::unit);
  return t ? unitOf(*t) : std::nullopt;
}

std::optional<QDateTime> CsvProduct::expiresOn() const {
  const std::optional<QString> t = text(CsvField::expiresOn);
  return t ? parseDate(*t) : std::nullopt;
}

std::optional<bool> CsvProduct::trackStock() const {
  const std::optional<QString> t = text(CsvField::trackStock);
  return t ? truthOf(*t) : std::nullopt;
}

QByteArray productsToCsv(const std::vector<ProductWithStock>& products, const QHash<QString, QString>& categoryNames) {
  QString out = titleLine() + u'\n';
  for (const ProductWithStock& row : products) {
    const Product& p = row.product;
    // Guard first, quotes second: =A;B becomes '=A;B and then "'=A;B". The reader undoes them in
    // reverse, parseCsv the quotes and CsvProduct::text the apostrophe.
    const auto text = [](const std::optional<QString>& value) { return cell(guardFormula(value.value_or(QString()))); };
    const QString category = p.categoryId ? categoryNames.value(*p.categoryId) : QString();
    // Only the local calendar day is written. An expiry at 15:00 on 5 March 2026 gives 05/03/2026,
    // which reads back as midnight.
    const QString expiry =
        p.expiresOn ? p.expiresOn->toLocalTime().date().toString(QStringLiteral("dd/MM/yyyy")) : QString();
    // One cell per title, in the order of fieldTitles(); nothing but this list keeps them aligned.
    // The unit is quoted if need be but not guarded, as text() takes no apostrophe off it. A tax
    // or minimum of 0 is written as an empty cell, which the reader takes as no value.
    const QStringList cells{
        text(p.nameFr),
        text(p.nameAr),
        text(category),
        text(p.barcode),
        text(p.sku),
        cell(p.unit),
        moneyForm(p.salePrice),
        moneyForm(p.purchasePrice),
        p.taxRateBp == 0 ? QString() : percentForm(p.taxRateBp),
        quantityForm(row.qtyMilli),
        p.minStockMilli == 0 ? QString() : quantityForm(p.minStockMilli),
        p.trackStock ? QStringLiteral("oui") : QStringLiteral("non"),
        expiry,
    };
    out += cells.join(u';') + u'\n';
  }
  return withByteOrderMark(out);
}

// The sample line is written by hand and needs its thirteen cells, the empty ones included. Its
// "5,2" reads as 520 centimes, the same as the "5,20" of an export.
QByteArray csvTemplate() {
  return withByteOrderMark(
      titleLine() + QStringLiteral("\nCoca-Cola 33 cl;;Boissons;6111234567890;COCA33;piece;7;5,2;20;48;12;oui;\n"));
}

QString decodeCsvBytes(const QByteArray& bytes) {
  // Stateless: the whole file is at hand, so a sequence cut off by its end is a bad byte like
  // any other rather than held back for more input. One bad byte is enough: a file that is not
  // UTF-8 was written in Latin-1, and reading it as UTF-8 would store its accented letters as
  // replacement characters. A replacement character that valid UTF-8 holds is no error.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom | QStringDecoder::Flag::Stateless);
  // The type must be QString: decode() returns an object that does its work when converted to a
  // string, and hasError() knows of a bad byte only after that.
  const QString text = utf8.decode(bytes);
  if (utf8.hasError()) return QString::fromLatin1(bytes);
  return text;
}

std::vector<QStringList> parseCsv(const QString& source) {
  const QString text = source.startsWith(QChar(0xFEFF)) ? source.mid(1) : source;

  // Finds the end of the first line, without its carriage return, for the separator count alone;
  // the loop below starts again from the first character.
  qsizetype firstEnd = text.indexOf(u'\n');
  if (firstEnd < 0) firstEnd = text.size();
  if (firstEnd > 0 && text[firstEnd - 1] == u'\r') --firstEnd;
  const QStringView firstLine = QStringView(text).left(firstEnd);
  QChar separator = u';';
  // A candidate must beat this count, not equal it, so ";" wins every tie. Tab is tried before
  // comma and so wins a tie between those two.
  qsizetype most = firstLine.count(u';');
  for (QChar candidate : {QChar(u'\t'), QChar(u',')}) {
    const qsizetype n = firstLine.count(candidate);
    if (n > most) {
      most = n;
      separator = candidate;
    }
  }

  std::vector<QStringList> rows;
  QStringList row;
  QString current;
  bool quoted = false;
  // Closes the pending cell and the row. A row of blanks alone is not stored and so does not count
  // in line(); the row is cleared in either case.
  const auto endRow = [&] {
    row.append(current);
    current.clear();
    for (const QString& c : row) {
      if (std::any_of(c.begin(), c.end(), [](QChar ch) { return !isWhiteSpace(ch); })) {
        rows.push_back(row);
        break;
      }
    }
    row.clear();
  };
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (quoted) {
      if (c == u'"') {
        // Inside quotes a doubled quote stands for one, and both are consumed here. A single one
        // ends the quoted part, and what follows up to the separator still joins the cell: "x"y
        // reads as xy.
        if (i + 1 < text.size() && text[i + 1] == u'"') {
          current.append(u'"');
          ++i;
        } else {
          quoted = false;
        }
      } else {
        current.append(c);
      }
    } else if (c == u'"' && current.isEmpty()) {
      // A quote opens a quoted part only while the cell is still empty; in z"w it is an ordinary
      // character.
      quoted = true;
    } else if (c == separator) {
      row.append(current);
      current.clear();
    } else if (c == u'\n' || c == u'\r') {
      // Takes the line feed along with its carriage return, so the pair ends one row. A carriage
      // return alone ends a row too.
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      endRow();
    } else {
      current.append(c);
    }
  }
  // Stores a last row that has no line break after it, or whose quote was never closed. After a
  // final line break the row is empty and endRow drops it.
  endRow();
  return rows;
}

std::optional<CsvField> csvFieldOf(const QString& title) {
  // The accepted spellings are normalised once, at the first call, and kept for the later ones.
  static const std::vector<std::pair<CsvField, QStringList>> normalised = [] {
    std::vector<std::pair<CsvField, QStringList>> out;
    for (const FieldTitles& f : fieldTitles()) {
      QStringList forms;
      for (const char16_t* t : f.titles) forms << norm(textOf(t));
      out.emplace_back(f.field, forms);
    }
    return out;
  }();
  const QString wanted = norm(title);
  for (const auto& [field, forms] : normalised)
    if (forms.contains(wanted)) return field;
  return std::nullopt;
}

CsvRead readProductsCsv(const QString& text) {
  // Blank rows are gone already, so a file of blanks and separators counts as empty, and the first
  // row left is the title row.
  const std::vector<QStringList> rows = parseCsv(text);
  if (rows.empty()) throw CsvFormatError(QStringLiteral("empty"));
  const QStringList& titles = rows.front();
  // One entry per title, none for an unknown one, so that an index into this list is also the
  // index of the cell in a data row.
  std::vector<std::optional<CsvField>> columns;
  bool hasName = false;
  CsvRead read;
  for (const QString& title : titles) {
    columns.push_back(csvFieldOf(title));
    if (columns.back() == CsvField::name) hasName = true;
    const QString trimmed = trimWhiteSpace(title);
    if (!columns.back() && !trimmed.isEmpty()) read.ignoredTitles << trimmed;
  }
  if (!hasName) throw CsvFormatError(QStringLiteral("no_name"));

  for (std::size_t r = 1; r < rows.size(); ++r) {
    std::map<CsvField, QString> cells;
    const QStringList& values = rows[r];
    // A row may be shorter or longer than the title row: missing cells get no entry and surplus
    // ones are passed over. When two titles name the same field the later column wins, even with
    // an empty cell.
    for (qsizetype c = 0; c < values.size() && c < qsizetype(columns.size()); ++c)
      if (columns[std::size_t(c)]) cells[*columns[std::size_t(c)]] = values[c];
    // A provisional row over a copy of the cells, so the checks use the same getters as the import
    // and the original can be moved into the final row.
    const CsvProduct unchecked(int(r) + 1, cells, std::nullopt);
    std::optional<QString> error;
    // The first failure is the one reported, name before price, unit and date. A blank price, unit
    // or date is no error, and an unreadable purchase price, tax, minimum or truth word does not
    // mark the row.
    if (unchecked.name().isEmpty())
      error = QStringLiteral("name");
    else if (unchecked.text(CsvField::salePrice) && !unchecked.money(CsvField::salePrice))
      error = QStringLiteral("price");
    else if (unchecked.text(CsvField::unit) && !unchecked.unit())
      error = QStringLiteral("unit");
    else if (unchecked.text(CsvField::expiresOn) && !unchecked.expiresOn())
      error = QStringLiteral("date");
    read.rows.emplace_back(int(r) + 1, std::move(cells), std::move(error));
  }
  return read;
}

ProductInput csvToInput(const CsvProduct& row, const std::optional<QString>& categoryId,
                        const std::optional<Product>& existing) {
  // Serves the optional text columns: the pointer to member names the stored value to use when the
  // cell is blank.
  const auto kept = [&](CsvField field, std::optional<QString> Product::*column) -> std::optional<QString> {
    if (auto t = row.text(field)) return t;
    return existing ? (*existing).*column : std::nullopt;
  };
  // The stock cell is not carried over; a caller that wants it reads row.milli(CsvField::stock).
  ProductInput input;
  // The name has no fallback to the stored one, so a row whose error is "name" would give an empty
  // name here.
  input.nameFr = row.name();
  input.nameAr = kept(CsvField::nameAr, &Product::nameAr);
  // The id comes from the caller, since the cell holds a category name and not an id.
  input.categoryId = categoryId ? categoryId : (existing ? existing->categoryId : std::nullopt);
  input.sku = kept(CsvField::sku, &Product::sku);
  input.barcode = kept(CsvField::barcode, &Product::barcode);
  input.unit = row.unit().value_or(existing ? parseProductUnit(existing->unit) : ProductUnit::piece);
  // A 0 in the file is a value and replaces the stored one; only a blank or unreadable cell falls
  // back.
  input.salePrice = row.money(CsvField::salePrice).value_or(existing ? existing->salePrice : 0);
  input.purchasePrice = row.money(CsvField::purchasePrice).value_or(existing ? existing->purchasePrice : 0);
  input.taxRateBp = row.taxBp().value_or(existing ? existing->taxRateBp : 0);
  input.priceIncludesTax = existing ? existing->priceIncludesTax : true;
  input.minStockMilli = row.milli(CsvField::minStock).value_or(existing ? existing->minStockMilli : 0);
  input.trackStock = row.trackStock().value_or(existing ? existing->trackStock : true);
  input.imagePath = existing ? existing->imagePath : std::nullopt;
  input.expiresOn = row.expiresOn() ? row.expiresOn() : (existing ? existing->expiresOn : std::nullopt);
  input.tracksLots = existing && existing->tracksLots;
  input.askPrice = existing && existing->askPrice;
  input.askQty = existing && existing->askQty;
  // Not copied from the stored product even when it has them, and the same goes for priceLevels,
  // variantGroups and variants. packItems differs: its stored text is parsed back into a list.
  input.inCatalogue = std::nullopt;
  input.color = existing ? existing->color : std::nullopt;
  input.priceLevels = std::nullopt;
  input.packItems = existing ? PackItem::parse(existing->packItems) : std::vector<PackItem>{};
  input.variantGroups = {};
  input.variants = std::nullopt;
  return input;
}
