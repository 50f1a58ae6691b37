/*
 * Holds the product rows of a list and swaps them whole under a model reset, building a row's map
 * afresh at each request for RowRole.
 */
#include "features/stock/application/stock_views/product_rows_model.h"

#include "features/stock/application/stock_views/product_look.h"

ProductRowsModel::ProductRowsModel(QObject* parent) : QAbstractListModel(parent) {}

void ProductRowsModel::setRows(std::vector<ProductWithStock> rows) {
  // Equal rows cause no reset, so a view keeps its delegates.
  if (rows == rows_) return;
  // Compared before the move, which gives rows_ the new size.
  const bool sizeChanged = rows.size() != rows_.size();
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
  if (sizeChanged) emit countChanged();
}

// The list is flat: a valid parent has no children.
int ProductRowsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QVariant ProductRowsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= count()) return {};
  const ProductWithStock& row = rows_[size_t(index.row())];
  switch (role) {
    case RowRole:
      return productRowMap(row);
    case IdRole:
      return row.product.id;
    default:
      return {};
  }
}

QHash<int, QByteArray> ProductRowsModel::roleNames() const { return {{RowRole, "row"}, {IdRole, "productId"}}; }
