// A product CSV file as the import reads it: decoded, split into rows, every cell read the way
// the preview and the save read it.
#include <QtCore/QByteArray>

#include "features/stock/domain/product_csv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const QString text = decodeCsvBytes(bytes);
  parseCsv(text);
  try {
    const CsvRead read = readProductsCsv(text);
    for (const CsvProduct& row : read.rows) {
      for (int f = 0; f <= int(CsvField::expiresOn); ++f) {
        row.text(CsvField(f));
        row.money(CsvField(f));
        row.milli(CsvField(f));
      }
      row.taxBp();
      row.unit();
      row.expiresOn();
      row.trackStock();
      csvToInput(row, std::nullopt, std::nullopt);
    }
  } catch (const CsvFormatError&) {
    // "empty" or "no_name": the import shows its notice.
  }
  return 0;
}
