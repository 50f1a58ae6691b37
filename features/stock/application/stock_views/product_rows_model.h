#pragma once

// Product rows for a QML list: each row's map (productRowMap) is made only when a delegate
// asks for it, so long lists cost nothing until they scroll into view.

#include <QtCore/QAbstractListModel>

#include <vector>

#include "features/stock/domain/product_models.h"

class ProductRowsModel : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(int count READ count NOTIFY countChanged)

 public:
  enum Role { RowRole = Qt::UserRole + 1, IdRole };

  explicit ProductRowsModel(QObject* parent = nullptr);

  void setRows(std::vector<ProductWithStock> rows);
  const std::vector<ProductWithStock>& rows() const { return rows_; }
  int count() const { return int(rows_.size()); }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 signals:
  void countChanged();

 private:
  std::vector<ProductWithStock> rows_;
};
