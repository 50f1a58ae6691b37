#include "features/display/application/keyed_rows_model.h"

namespace {

QString idOf(const QVariant& row) { return row.toMap().value(QStringLiteral("id")).toString(); }

}  // namespace

KeyedRowsModel::KeyedRowsModel(QStringList roleNames, QObject* parent)
    : QAbstractListModel(parent), roles_(std::move(roleNames)) {}

int KeyedRowsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant KeyedRowsModel::data(const QModelIndex& index, int role) const {
  const int r = role - Qt::UserRole;
  if (!index.isValid() || index.row() >= rows_.size() || r < 0 || r >= roles_.size()) return {};
  return rows_[index.row()].toMap().value(roles_[r]);
}

QHash<int, QByteArray> KeyedRowsModel::roleNames() const {
  QHash<int, QByteArray> out;
  for (int i = 0; i < roles_.size(); ++i) out.insert(Qt::UserRole + i, roles_[i].toUtf8());
  return out;
}

QString KeyedRowsModel::idAt(int row) const { return row >= 0 && row < rows_.size() ? idOf(rows_[row]) : QString(); }

void KeyedRowsModel::setRows(const QVariantList& rows) {
  const int before = count();
  QSet<QString> wanted;
  for (const QVariant& row : rows) wanted.insert(idOf(row));
  // The rows that go (from the end, so the places stay right).
  for (int i = int(rows_.size()) - 1; i >= 0; --i) {
    if (wanted.contains(idOf(rows_[i]))) continue;
    beginRemoveRows({}, i, i);
    rows_.removeAt(i);
    endRemoveRows();
  }
  // Then each place in turn: the row already there, one moved up from further down, or a new one.
  for (int i = 0; i < rows.size(); ++i) {
    const QString id = idOf(rows[i]);
    int at = -1;
    for (int j = i; j < rows_.size(); ++j)
      if (idOf(rows_[j]) == id) {
        at = j;
        break;
      }
    if (at < 0) {
      beginInsertRows({}, i, i);
      rows_.insert(i, rows[i]);
      endInsertRows();
      continue;
    }
    if (at != i) {
      beginMoveRows({}, at, at, {}, i);
      rows_.move(at, i);
      endMoveRows();
    }
    if (rows_[i] != rows[i]) {
      rows_[i] = rows[i];
      emit dataChanged(index(i), index(i));
    }
  }
  // Rows named twice in the new list: the later copies were inserted, the leftovers go.
  if (rows_.size() > rows.size()) {
    beginRemoveRows({}, int(rows.size()), int(rows_.size()) - 1);
    rows_.erase(rows_.begin() + rows.size(), rows_.end());
    endRemoveRows();
  }
  if (count() != before) emit countChanged();
}
