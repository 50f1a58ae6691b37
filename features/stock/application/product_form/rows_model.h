#pragma once

// A list model of plain rows (maps of role name to value), for the editors' repeated parts and
// lists that grow by pages. Setting rows that begin with the keys shown, in the same order,
// changes their values in place and adds the rest after them, so the views of the rows stay
// (a field being typed in keeps its focus, a list keeps its place); any other change starts
// the list afresh.

#include <QtCore/QAbstractListModel>
#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

class RowsModel : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(int count READ count NOTIFY countChanged)

 public:
  // roles: the names the views read; key: the role that tells rows apart.
  RowsModel(QStringList roles, QString key, QObject* parent = nullptr);

  void setRows(QList<QVariantMap> rows);
  const QList<QVariantMap>& rows() const { return rows_; }
  int count() const { return int(rows_.size()); }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 signals:
  void countChanged();

 private:
  QStringList roles_;
  QString key_;
  QList<QVariantMap> rows_;
};
