#include "features/stock/application/product_form/rows_model.h"

#include <iterator>

RowsModel::RowsModel(QStringList roles, QString key, QObject* parent)
    : QAbstractListModel(parent), roles_(std::move(roles)), key_(std::move(key)) {}

void RowsModel::setRows(QList<QVariantMap> rows) {
  // The rows shown begin the new list (the same rows, or rows added after them): they are
  // updated in place and the rest goes in after them, so a list that grows keeps its place.
  bool shownFirst = rows.size() >= rows_.size();
  for (qsizetype i = 0; shownFirst && i < rows_.size(); ++i) shownFirst = rows[i].value(key_) == rows_[i].value(key_);
  if (!shownFirst) {
    const bool countChanges = rows.size() != rows_.size();
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
    if (countChanges) emit countChanged();
    return;
  }
  const qsizetype shown = rows_.size();
  for (qsizetype i = 0; i < shown; ++i) {
    if (rows[i] == rows_[i]) continue;
    rows_[i] = std::move(rows[i]);
    emit dataChanged(index(int(i)), index(int(i)));
  }
  if (rows.size() == shown) return;
  beginInsertRows({}, int(shown), int(rows.size()) - 1);
  rows_.append(QList<QVariantMap>(std::make_move_iterator(rows.begin() + shown), std::make_move_iterator(rows.end())));
  endInsertRows();
  emit countChanged();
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
