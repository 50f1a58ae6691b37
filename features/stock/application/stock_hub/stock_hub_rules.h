#pragma once

// The decisions of the stock page that need no screen: which floating button shows, the new
// document choices, the stock filter and the counters, the table's sort and cells, what the
// quick edits accept, and the label requests of a selection.

#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariantList>

#include <optional>
#include <vector>

#include "core/container/service_container.h"
#include "features/stock/application/catalog_view.h"
#include "features/stock/domain/product_models.h"

class AppLocalizations;

// The stock page's tabs, in their order.
enum class StockTab { products = 0, categories = 1, options = 2, documents = 3 };

// The floating button of a tab: "product" (add a product), "document" (new slip) or "" (none).
// The products tab shows none while products are selected or on a wide window, whose title bar
// holds the add button.
QString stockFab(int tab, bool selecting, bool expanded);

// The four choices of the new-document sheet, always entry, exit, delivery, transfer: maps
// {type, icon, titleKey, helpKey}.
QVariantList newDocumentChoices();

// The rows the stock filter keeps, in their order.
std::vector<ProductWithStock> filterByStock(const std::vector<ProductWithStock>& rows, StockFilter filter);

struct StockCounts {
  qint64 total = 0;
  qint64 out = 0;
  qint64 low = 0;

  bool operator==(const StockCounts&) const = default;
};
// The counters over every row given, with the conditions of filterByStock.
StockCounts stockCounts(const std::vector<ProductWithStock>& rows);
// A counter's tap: back to every product when its filter is the current one, else its filter.
StockFilter stockStatTap(StockFilter current, StockFilter button);

// --- The desktop table ---

// The sort keys of the table's headings: 0 name, 1 category, 2 sale price, 3 VAT, 4 stock,
// 5 barcode.
struct TableSort {
  std::optional<int> key{};
  bool ascending = true;

  bool operator==(const TableSort&) const = default;
};
// A tap on a heading: ascending, then descending, then the rows' own order again.
TableSort nextTableSort(TableSort sort, int key);
// The rows in display order: unchanged without a key, else sorted ascending by the key and
// reversed as a whole when descending.
std::vector<ProductWithStock> sortedRows(const std::vector<ProductWithStock>& rows, TableSort sort,
                                         const QMap<QString, QString>& categoryNames);
// The header's count: the number of rows, then "+" while more may exist.
QString tableCountText(qint64 rows, bool hasMore);
// The VAT cell: the whole percent and " %", "—" for no VAT.
QString taxCellText(qint64 taxRateBp);
// The code cell: the barcode ("—" without one), or the variant count of a parent.
QString codeCellText(const ProductWithStock& row, const AppLocalizations& l10n);
// The category cell: its name, "—" for none or one not in the map.
QString categoryCellText(const Product& product, const QMap<QString, QString>& categoryNames);

// --- The quick edits ---

// Only a product that tracks stock, has no variants and is no pack can be corrected.
bool canCorrectStock(const ProductWithStock& row);
// A typed number: trimmed, commas read as points, whole or decimal; none for empty or
// anything else.
std::optional<double> readTypedNumber(const QString& text);

// A typed percentage, read the same way, in basis points: the decimal as typed (never through
// a binary fraction: 1,005 is 100.5 basis points, not 100.4999…), rounded half away from zero;
// none for what readTypedNumber refuses. outOfRange tells a rate below 0 or above 100 %.
struct TypedRate {
  qint64 basisPoints = 0;
  bool outOfRange = false;
};
std::optional<TypedRate> readTypedRate(const QString& text);

// A tile of the narrow list let go after a swipe to the right, at `position` (how far it was
// dragged, as a share of its width; negative to the left) and with `snappedOpen` when the swipe
// opened on its own (a fling): "delete" past 75 % (the delete confirmation), "open" past half the
// delete pane or after a fling (the pane stays open), "close" otherwise; "none" for a swipe to
// the left or none at all, which the tile leaves as it is.
QString tileSwipeOutcome(double position, bool snappedOpen);

// What the bulk-edit sheet's two fields ask for.
struct BulkEditAsk {
  enum class Outcome { nothing, refused, write } outcome = Outcome::nothing;
  std::optional<double> percent{};    // none: prices unchanged (0 counts as none)
  std::optional<qint64> taxRateBp{};  // none: rates unchanged

  bool operator==(const BulkEditAsk&) const = default;
};
// nothing when both fields are empty or unreadable; refused for a percentage of -100 or less
// or a rate outside 0..100; otherwise what to write (the rate in basis points, halves away from
// zero).
BulkEditAsk bulkEditAsk(const QString& percentText, const QString& taxText);

// One label of a selection: barcode (empty without one), French name, sale price.
struct LabelAsk {
  QString barcode;
  QString name;
  qint64 price = 0;

  bool operator==(const LabelAsk&) const = default;
};
// The picked rows in order: a product without variants gives its own label, a parent one per
// variant found in allProducts (in the order of its labels), none for itself.
std::vector<LabelAsk> labelAsks(const std::vector<ProductWithStock>& picked,
                                const std::vector<ProductWithStock>& allProducts);

// Whether the products tab holds a selection; the stock page hides its add button meanwhile.
class SelectingFlag : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool value READ value NOTIFY changed)

 public:
  using QObject::QObject;
  bool value() const { return value_; }
  void set(bool value) {
    if (value == value_) return;
    value_ = value;
    emit changed();
  }

 signals:
  void changed();

 private:
  bool value_ = false;
};

extern const Provider<SelectingFlag> selectingProvider;
