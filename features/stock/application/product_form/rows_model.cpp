#include "features/stock/application/product_form/rows_model.h"

RowsModel::RowsModel(QStringList roles, QString key, QObject* parent)
    : QAbstractListModel(parent), roles_(std::move(roles)), key_(std::move(key)) {}

void RowsModel::setRows(QList<QVariantMap> rows) {
  bool sameKeys = rows.size() == rows_.size();
  for (qsizetype i = 0; sameKeys && i < rows.size(); ++i) sameKeys = rows[i].value(key_) == rows_[i].value(key_);
  if (!sameKeys) {
    const bool countChanges = rows.size() != rows_.size();
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
    if (countChanges) emit countChanged();
    return;
  }
  for (qsizetype i = 0; i < rows.size(); ++i) {
    if (rows[i] == rows_[i]) continue;
    rows_[i] = std::move(rows[i]);
    emit dataChanged(index(int(i)), index(int(i)));
  }
}

int RowsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant RowsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_.size()) return {};
  const int at = role - Qt::UserRole;
  if (at < 0 || at >= roles_.size()) return {};
  return rows_[index.row()].value(roles_[at]);
}

QHash<int, QByteArray> RowsModel::roleNames() const {
  QHash<int, QByteArray> names;
  for (int i = 0; i < roles_.size(); ++i) names.insert(Qt::UserRole + i, roles_[i].toUtf8());
  return names;
}
