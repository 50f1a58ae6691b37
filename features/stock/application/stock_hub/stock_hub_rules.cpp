/*
 * Decides, from plain values, what the stock page shows and what its quick edits accept. The
 * functions keep no state and return new values, so the caller holds the current filter, sort and
 * selection. The filter and the counters share one predicate and therefore agree. Typed text is
 * checked by readTypedNumber first; readTypedRate then works on the digits themselves, and
 * bulkEditAsk turns both fields into a single outcome. The selection flag behind selectingProvider
 * is the one piece of shared, changing state.
 */
#include "features/stock/application/stock_hub/stock_hub_rules.h"

#include <QtCore/QRegularExpression>

#include <algorithm>
#include <cmath>

#include "features/stock/application/stock_views/document_tile_look.h"
#include "features/stock/application/stock_views/stock_texts.h"
#include "l10n/app_localizations.h"

// The cast does not check its range: a number that names no tab matches no case and ends at the
// empty string, like the tabs without a button.
QString stockFab(int tab, bool selecting, bool expanded) {
  switch (StockTab(tab)) {
    case StockTab::products:
      return selecting || expanded ? QString() : QStringLiteral("product");
    case StockTab::documents:
      return QStringLiteral("document");
    case StockTab::categories:
    case StockTab::options:
      break;
  }
  return {};
}

QVariantList newDocumentChoices() {
  QVariantList out;
  for (StockDocType type : {StockDocType::entry, StockDocType::exit, StockDocType::delivery, StockDocType::transfer}) {
    out << QVariantMap{{QStringLiteral("type"), stockDocTypeName(type)},
                       {QStringLiteral("icon"), stockDocTypeIcon(type)},
                       {QStringLiteral("titleKey"), StockDocTypeL10n::titleKey(type).toString()},
                       {QStringLiteral("helpKey"), StockDocTypeL10n::helpKey(type).toString()}};
  }
  return out;
}

std::vector<ProductWithStock> filterByStock(const std::vector<ProductWithStock>& rows, StockFilter filter) {
  if (filter == StockFilter::all) return rows;
  std::vector<ProductWithStock> out;
  for (const ProductWithStock& row : rows)
    if (stockFilterKeeps(filter, row)) out.push_back(row);
  return out;
}

StockCounts stockCounts(const std::vector<ProductWithStock>& rows) {
  StockCounts counts;
  counts.total = qint64(rows.size());
  for (const ProductWithStock& row : rows) {
    if (stockFilterKeeps(StockFilter::out, row)) ++counts.out;
    if (stockFilterKeeps(StockFilter::low, row)) ++counts.low;
  }
  return counts;
}

StockFilter stockStatTap(StockFilter current, StockFilter button) {
  return current == button ? StockFilter::all : button;
}

TableSort nextTableSort(TableSort sort, int key) {
  // An empty key equals no int, so the first tap starts ascending. Tapping key 2 repeatedly gives
  // {2, true}, {2, false}, then an empty sort.
  if (sort.key == key) {
    if (sort.ascending) return {key, false};
    return {};
  }
  return {key, true};
}

namespace {

// Gives an empty string for no category or an unknown id, which puts such rows ahead of the named
// categories in ascending order.
QString categoryNameOf(const Product& product, const QMap<QString, QString>& names) {
  return product.categoryId ? names.value(*product.categoryId) : QString();
}

}  // namespace

std::vector<ProductWithStock> sortedRows(const std::vector<ProductWithStock>& rows, TableSort sort,
                                         const QMap<QString, QString>& categoryNames) {
  if (!sort.key) return rows;
  std::vector<ProductWithStock> out = rows;
  const int key = *sort.key;
  // Must stay a strict ordering, as std::stable_sort requires. Texts compare by character code,
  // not by language rules, so "Épicerie" comes after "Zinc"; only product names ignore case.
  const auto less = [&](const ProductWithStock& a, const ProductWithStock& b) {
    switch (key) {
      case 0:
        return a.product.nameFr.toLower() < b.product.nameFr.toLower();
      case 1:
        return categoryNameOf(a.product, categoryNames) < categoryNameOf(b.product, categoryNames);
      case 2:
        return a.product.salePrice < b.product.salePrice;
      case 3:
        return a.product.taxRateBp < b.product.taxRateBp;
      case 4:
        return a.qtyMilli < b.qtyMilli;
      default:
        return a.product.barcode.value_or(QString()) < b.product.barcode.value_or(QString());
    }
  };
  // Stable, so rows with equal keys keep their incoming order when ascending. The reversal turns
  // ties around too: equal prices a, b come out as b, a.
  std::stable_sort(out.begin(), out.end(), less);
  if (!sort.ascending) std::reverse(out.begin(), out.end());
  return out;
}

QString tableCountText(qint64 rows, bool hasMore) {
  return QString::number(rows) + (hasMore ? QStringLiteral("+") : QString());
}

QString taxCellText(qint64 taxRateBp) {
  if (taxRateBp == 0) return QStringLiteral("—");
  // Integer division drops the fraction: 550 gives "5 %" and 1 gives "0 %", so only an exact 0
  // gets the dash.
  return QString::number(taxRateBp / 100) + QStringLiteral(" %");
}

QString codeCellText(const ProductWithStock& row, const AppLocalizations& l10n) {
  if (row.variantCount >= 1) return l10n.variantsCount(int(row.variantCount));
  const QString code = row.product.barcode.value_or(QString());
  return code.isEmpty() ? QStringLiteral("—") : code;
}

QString categoryCellText(const Product& product, const QMap<QString, QString>& categoryNames) {
  if (!product.categoryId || !categoryNames.contains(*product.categoryId)) return QStringLiteral("—");
  return categoryNames.value(*product.categoryId);
}

bool canCorrectStock(const ProductWithStock& row) {
  // A pack is told by the presence of packItems alone, whatever the text in it.
  return row.product.trackStock && row.variantCount < 1 && !row.product.packItems.has_value();
}

std::optional<double> readTypedNumber(const QString& text) {
  QString t = text.trimmed();
  t.replace(QLatin1Char(','), QLatin1Char('.'));
  // Wants at least one digit, on either side of the point, and allows no exponent or second
  // separator: "7." and ".5" pass, "1,2,3" and "1e3" do not.
  static const QRegularExpression number(QStringLiteral("^[-+]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)$"));
  if (!number.match(t).hasMatch()) return std::nullopt;
  bool ok = false;
  const double value = t.toDouble(&ok);
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<TypedRate> readTypedRate(const QString& text) {
  // After this check the text holds at most one sign and one point, which the slicing below relies
  // on.
  if (!readTypedNumber(text)) return std::nullopt;
  QString t = text.trimmed();
  t.replace(QLatin1Char(','), QLatin1Char('.'));
  const bool negative = t.startsWith(QLatin1Char('-'));
  if (negative || t.startsWith(QLatin1Char('+'))) t.remove(0, 1);
  const qsizetype point = t.indexOf(QLatin1Char('.'));
  // Loses its leading zeros below so that its length tells its size: "0020" counts as 20, while
  // four digits or more are above 100 without being parsed, which could overflow.
  QString whole = point < 0 ? t : t.left(point);
  const QString fraction = point < 0 ? QString() : t.mid(point + 1);
  while (whole.size() > 1 && whole.startsWith(QLatin1Char('0'))) whole.remove(0, 1);
  // Also true for an empty fraction, so "100" and "100,0" are both exactly 100, and "-0" is
  // accepted as 0.
  const bool fractionZero = std::all_of(fraction.begin(), fraction.end(), [](QChar c) { return c == u'0'; });
  const bool zero = (whole.isEmpty() || whole == QLatin1String("0")) && fractionZero;
  TypedRate rate;
  // Above 100 %: more than three whole digits, above 100, or 100 with a fraction that is not 0.
  const qint64 units = whole.size() > 3 ? 1000 : whole.toLongLong();
  if ((negative && !zero) || units > 100 || (units == 100 && !fractionZero)) {
    rate.outOfRange = true;
    return rate;
  }
  // Hundredths from the first two decimals; the third decides the rounding (5 or more goes up,
  // away from zero, which is up for a rate that is not negative).
  const QString padded = (fraction + QStringLiteral("000")).left(3);
  // "4,115" pads to "115": 400 + 11 + 1 = 412. "99,999" gives 9900 + 99 + 1 = 10000, so rounding
  // cannot pass the upper limit.
  rate.basisPoints = units * 100 + padded.left(2).toLongLong() + (padded.at(2) >= u'5' ? 1 : 0);
  return rate;
}

QString tileSwipeOutcome(double position, bool snappedOpen) {
  // Tested before the fling, so a fling to the left still gives "none"; the delete bound also
  // comes first, so a fling at 0.75 gives "delete".
  if (position <= 0) return QStringLiteral("none");
  if (position >= 0.75) return QStringLiteral("delete");
  // The pane takes 30 % of the tile: past half of it, it opens.
  if (snappedOpen || position > 0.15) return QStringLiteral("open");
  return QStringLiteral("close");
}

BulkEditAsk bulkEditAsk(const QString& percentText, const QString& taxText) {
  const std::optional<double> percent = readTypedNumber(percentText);
  const std::optional<TypedRate> tax = readTypedRate(taxText);
  BulkEditAsk ask;
  // An unreadable field counts as absent: "abc" with "20" goes on and writes only the rate.
  if (!percent && !tax) return ask;
  if ((percent && *percent <= -100) || (tax && tax->outOfRange)) {
    ask.outcome = BulkEditAsk::Outcome::refused;
    return ask;
  }
  ask.outcome = BulkEditAsk::Outcome::write;
  // A 0 is left out while the outcome stays write, so the caller can tell an applied change of
  // nothing from empty fields.
  if (percent && *percent != 0) ask.percent = percent;
  if (tax) ask.taxRateBp = tax->basisPoints;
  return ask;
}

std::vector<LabelAsk> labelAsks(const std::vector<ProductWithStock>& picked,
                                const std::vector<ProductWithStock>& allProducts) {
  std::vector<LabelAsk> out;
  const auto add = [&](const Product& p) { out.push_back({p.barcode.value_or(QString()), p.nameFr, p.salePrice}); };
  for (const ProductWithStock& row : picked) {
    if (row.variantCount < 1) {
      add(row.product);
      continue;
    }
    // A parent whose variants are not in allProducts gives no label at all, so the caller must
    // pass the loaded full list, not the filtered rows.
    for (const ProductWithStock& variant : ProductLists::variantsOf(allProducts, row.product)) add(variant.product);
  }
  return out;
}

const Provider<SelectingFlag> selectingProvider{"selectingProvider",
                                                [](ServiceContainer&) { return std::make_shared<SelectingFlag>(); }};
