#pragma once

// The one product CSV format: what the catalogue export and the empty template write, and
// what the import reads back, including files saved by spreadsheets (other separators,
// English and Arabic titles, Latin-1 text, decimal points or commas). Pure functions: nothing
// here touches the database.
//
// As written: UTF-8 with a byte-order mark, lines ended by a line feed, ";" between cells, a
// decimal comma, thirteen French titles, "oui"/"non", dates as day/month/year. A free-text
// cell that a spreadsheet would run as a formula ("=", "+", "-", "@", tab or carriage return
// first), or that begins with an apostrophe itself, is written behind an apostrophe, and the
// reader takes that one apostrophe off again.

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <map>
#include <optional>
#include <vector>

#include "core/db/tables/stock_tables.h"
#include "core/diagnostics/stack_trace.h"
#include "features/stock/domain/product_models.h"

// The thirteen columns, in the order they are written.
enum class CsvField {
  name,
  nameAr,
  category,
  barcode,
  sku,
  unit,
  salePrice,
  purchasePrice,
  tax,
  stock,
  minStock,
  trackStock,
  expiresOn,
};

// A file the reader cannot use at all: message() is "empty" (no row that is not blank) or
// "no_name" (no title names the name column).
class CsvFormatError : public TracedError {
 public:
  explicit CsvFormatError(const QString& message);
  const QString& message() const { return message_; }

 private:
  QString message_;
};

// One data row of a file. Rows that fail a check are kept with their error, so the import
// can count and list them.
class CsvProduct {
 public:
  CsvProduct(int line, std::map<CsvField, QString> cells, std::optional<QString> error);

  // Position among the rows kept by parseCsv, the title row being line 1.
  int line() const { return line_; }
  // The raw cells of the recognised columns the row reaches.
  const std::map<CsvField, QString>& cells() const { return cells_; }
  // The first failed check: "name", "price", "unit" or "date"; none for a usable row.
  const std::optional<QString>& error() const { return error_; }

  // The cell trimmed; none when absent or blank. A free-text cell loses the apostrophe the
  // export put before a formula character or another apostrophe.
  std::optional<QString> text(CsvField field) const;
  QString name() const;
  // The cell's number in centimes (× 100), thousandths (× 1000) or basis points (the tax
  // cell × 100), rounded half away from zero; none when blank, no number, or beyond 64 bits.
  std::optional<qint64> money(CsvField field) const;
  std::optional<qint64> milli(CsvField field) const;
  std::optional<qint64> taxBp() const;
  // None when blank or no known unit word.
  std::optional<ProductUnit> unit() const;
  // Local midnight of the day; none when blank or no date.
  std::optional<QDateTime> expiresOn() const;
  // None when blank or no truth word.
  std::optional<bool> trackStock() const;

  bool operator==(const CsvProduct&) const = default;

 private:
  int line_;
  std::map<CsvField, QString> cells_;
  std::optional<QString> error_;
};

// The data rows of a file and the titles that name no column (trimmed, in column order).
struct CsvRead {
  std::vector<CsvProduct> rows;
  QStringList ignoredTitles;
};

// The export: one line per product in the given order; the category cell is the name the map
// holds for the product's category_id (empty when it holds none).
QByteArray productsToCsv(const std::vector<ProductWithStock>& products, const QHash<QString, QString>& categoryNames);
// The titles and one sample line.
QByteArray csvTemplate();

// A file's bytes as text: UTF-8, unless they are not valid UTF-8 (a single bad byte, one cut
// off by the end of the file too), then Latin-1.
QString decodeCsvBytes(const QByteArray& bytes);

// Rows of cells. The separator is the most frequent of ";", tab and "," in the first line
// (";" on a tie or when none occurs); rows without a visible character are dropped.
std::vector<QStringList> parseCsv(const QString& text);

// The column a title names, in any of the accepted spellings; none when it names none.
std::optional<CsvField> csvFieldOf(const QString& title);

// Whether the text reads as a number, however large (the rule of the numeric cells).
bool isCsvNumber(const QString& text);

// Throws CsvFormatError ("empty", "no_name").
CsvRead readProductsCsv(const QString& text);

// What saving the row takes: the file's values, else those of the product the row updates
// (none for a new product), else the defaults of a new product. Columns the file has no
// column for are left as they are.
ProductInput csvToInput(const CsvProduct& row, const std::optional<QString>& categoryId,
                        const std::optional<Product>& existing);
