#pragma once

// A list model of rows (QVariantMap, one role per key) named by their "id": a new list keeps the
// rows whose id stays (updated in place, moved when their place changed), removes the others and
// inserts the new ones, so a view keeps its delegates and its scroll position and only a new row
// enters.

#include <QtCore/QAbstractListModel>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>

class KeyedRowsModel : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(int count READ count NOTIFY countChanged)

 public:
  // roleNames: the keys of the rows, in role order ("id" among them).
  explicit KeyedRowsModel(QStringList roleNames, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;
  int count() const { return int(rows_.size()); }

  void setRows(const QVariantList& rows);
  QString idAt(int row) const;

 signals:
  void countChanged();

 private:
  QStringList roles_;
  QVariantList rows_;
};
