/*
 * Turns the products tab's shown rows into a sorted table model and says which columns show and
 * how dense the rows are. Changes of the tab's rows, lists or language, and taps on a heading, all
 * go through rebuild, which sorts anew and refills the model. Columns and density are not stored
 * here: they are read from the catalogue view controller, whose change signal is passed on as
 * viewChanged. Without a tab the table is empty.
 */
#include "features/stock/application/stock_hub/product_table_state.h"

#include "core/container/service_scope.h"
#include "core/money/money.h"
#include "features/stock/application/catalog_view.h"
#include "features/stock/application/stock_hub/products_tab_state.h"
#include "features/stock/application/stock_views/product_look.h"
#include "l10n/app_localizations.h"
#include "l10n/message_keys.h"

namespace {

// This order is the order of columns() and allColumns(). The name column is left out because
// shownColumns() puts it in front unconditionally.
const CatalogColumn kColumns[] = {CatalogColumn::category, CatalogColumn::price, CatalogColumn::tax,
                                  CatalogColumn::stock, CatalogColumn::code};

}  // namespace

ProductTableRows::ProductTableRows(QObject* parent) : QAbstractListModel(parent) {}

// The same ids in the same order only emit dataChanged, which lets a view keep its delegates and
// scroll position. Anything else resets: from a, b to a, b with a new price is an update, while b,
// a is a reset without countChanged.
void ProductTableRows::setRows(std::vector<ProductWithStock> rows, QMap<QString, QString> categoryNames,
                               QString language) {
  // The sizes must be compared first, since this form of std::equal would read past the end of a
  // shorter rows_.
  const bool sameShape = rows.size() == rows_.size() &&
                         std::equal(rows.begin(), rows.end(), rows_.begin(),
                                    [](const auto& a, const auto& b) { return a.product.id == b.product.id; });
  // Stored before any signal goes out, because views call data() in response and the cells use
  // both values.
  categoryNames_ = std::move(categoryNames);
  language_ = std::move(language);
  if (sameShape) {
    rows_ = std::move(rows);
    // An empty list has no last row, so there is no range to announce.
    if (!rows_.empty()) emit dataChanged(index(0), index(int(rows_.size()) - 1));
    return;
  }
  const bool countChanges = rows.size() != rows_.size();
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
  if (countChanges) emit countChanged();
}

int ProductTableRows::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant ProductTableRows::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= int(rows_.size())) return {};
  const ProductWithStock& row = rows_[size_t(index.row())];
  switch (role) {
    case IdRole:
      return row.product.id;
    case RowRole:
      return productRowMap(row);
    case NameRole:
      return row.product.nameFr;
    case CategoryRole:
      return categoryCellText(row.product, categoryNames_);
    case PriceRole:
      return MoneyFormatter(language_).format(row.product.salePrice);
    case TaxRole:
      return taxCellText(row.product.taxRateBp);
    case CodeRole:
      return codeCellText(row, *lookupAppLocalizations(QLocale(language_)));
    case CanCorrectRole:
      return canCorrectStock(row);
    default:
      return {};
  }
}

QHash<int, QByteArray> ProductTableRows::roleNames() const {
  return {{IdRole, "productId"}, {RowRole, "row"}, {NameRole, "name"}, {CategoryRole, "category"},
          {PriceRole, "price"},  {TaxRole, "tax"}, {CodeRole, "code"}, {CanCorrectRole, "canCorrect"}};
}

ProductTableState::ProductTableState(QObject* parent) : QObject(parent), rows_(new ProductTableRows(this)) {}

void ProductTableState::setTab(ProductsTabState* tab) {
  if (tab == tab_) return;
  if (tab_) disconnect(tab_, nullptr, this, nullptr);
  tab_ = tab;
  if (tab_) {
    connect(tab_, &ProductsTabState::rowsChanged, this, &ProductTableState::rebuild);
    connect(tab_, &ProductsTabState::listsChanged, this, &ProductTableState::rebuild);
    connect(tab_, &ProductsTabState::languageChanged, this, &ProductTableState::rebuild);
    // The tab may get its services after it was set here, and only then can the controller be
    // found. The unique connection keeps a repeated hook-up from doubling viewChanged.
    connect(tab_, &ProductsTabState::servicesChanged, this, [this] {
      if (CatalogViewController* v = view())
        connect(v, &CatalogViewController::changed, this, &ProductTableState::viewChanged, Qt::UniqueConnection);
      emit viewChanged();
      rebuild();
    });
    if (CatalogViewController* v = view())
      connect(v, &CatalogViewController::changed, this, &ProductTableState::viewChanged, Qt::UniqueConnection);
  }
  emit tabChanged();
  emit viewChanged();
  rebuild();
}

// Tries the container behind the tab's services object, then the one the tab itself holds. Callers
// must expect null, as neither may be there yet.
CatalogViewController* ProductTableState::view() const {
  if (!tab_) return nullptr;
  ServiceContainer* c = ServiceScope::containerOf(tab_->services());
  if (!c) c = tab_->container();
  return c ? c->read(catalogViewProvider).get() : nullptr;
}

void ProductTableState::rebuild() {
  if (!tab_) {
    rows_->setRows({}, {}, QStringLiteral("fr"));
  } else {
    const QMap<QString, QString> names = tab_->categoryNames();
    rows_->setRows(sortedRows(tab_->shown(), sort_, names), names, tab_->language());
  }
  emit rowsChanged();
}

QStringList ProductTableState::columns() const {
  QStringList out;
  CatalogViewController* v = view();
  // Without a controller no column is hidden, so the table starts with all of them.
  for (CatalogColumn column : kColumns)
    if (!v || v->value().shows(column)) out << catalogColumnName(column);
  return out;
}

QStringList ProductTableState::allColumns() const {
  QStringList out;
  for (CatalogColumn column : kColumns) out << catalogColumnName(column);
  return out;
}

bool ProductTableState::compact() const {
  CatalogViewController* v = view();
  return v && v->compact();
}

QString ProductTableState::countText() const {
  return tab_ ? tableCountText(tab_->shownCount(), tab_->hasMore()) : QStringLiteral("0");
}

// Keys 0 to 5 are the positions in columnSortKey's list, from name to code; any other key is
// ignored, including the -1 of an unknown name.
void ProductTableState::sort(int key) {
  if (key < 0 || key > 5) return;
  sort_ = nextTableSort(sort_, key);
  emit sortChanged();
  rebuild();
}

void ProductTableState::toggleColumn(const QString& name) {
  // Nothing is emitted here: the controller's changed signal brings viewChanged.
  if (CatalogViewController* v = view()) v->toggleColumnNamed(name);
}

void ProductTableState::toggleCompact() {
  if (CatalogViewController* v = view()) v->toggleCompact();
}

QString ProductTableState::columnTitleKey(const QString& name) const {
  static constexpr struct {
    const char* name;
    l10n::MessageKey title;
  } kTitles[] = {{"name", "productName"}, {"category", "category"}, {"price", "salePriceLabel"},
                 {"tax", "vatRate"},      {"stock", "colStock"},    {"code", "barcode"}};
  for (const auto& t : kTitles)
    if (name == QLatin1String(t.name)) return t.title.toString();
  return {};
}

// The position in the list is the sort key, so reordering the names would make headings sort on
// other columns. "price" gives 2, an unknown name -1.
int ProductTableState::columnSortKey(const QString& name) const {
  static const QStringList order{QStringLiteral("name"), QStringLiteral("category"), QStringLiteral("price"),
                                 QStringLiteral("tax"),  QStringLiteral("stock"),    QStringLiteral("code")};
  return int(order.indexOf(name));
}

// With all six columns the shares add up to 4+3+3+2+3+3 = 18, of which the name has 4.
int ProductTableState::columnShare(const QString& name) const {
  if (name == QLatin1String("name")) return 4;
  if (name == QLatin1String("tax")) return 2;
  return 3;
}

QStringList ProductTableState::rowMenu(const QString& id) const {
  QStringList out{QStringLiteral("open"), QStringLiteral("edit"), QStringLiteral("price")};
  if (tab_ && tab_->canCorrect(id)) out << QStringLiteral("stock");
  return out;
}
