#pragma once

// The linked products picker of the option group editor: the catalogue's top-level products
// (a product with variants once, its variants not at all) with a check box each, narrowed by
// the name typed. It works on its own copy of the editor's set, handed back on confirm.

#include <QtCore/QAbstractListModel>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <vector>

#include "core/container/service_container.h"
#include "features/stock/application/stock_providers.h"

// Whether a product shows for a query already trimmed and lower-cased: an empty query keeps
// every product, any other is looked for in the lower-cased name.
bool linkedPickerKeeps(const Product& product, const QString& query);

// The picker's rows: row (the product's map), productId and ticked.
class PickedProductsModel : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(int count READ count NOTIFY countChanged)

 public:
  enum Role { RowRole = Qt::UserRole + 1, IdRole, CheckedRole };

  explicit PickedProductsModel(const QSet<QString>& checked, QObject* parent = nullptr);

  void setRows(std::vector<ProductWithStock> rows);
  const std::vector<ProductWithStock>& rows() const { return rows_; }
  int count() const { return int(rows_.size()); }
  // The row of that product shows its box afresh.
  void refresh(const QString& productId);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 signals:
  void countChanged();

 private:
  const QSet<QString>& checked_;
  std::vector<ProductWithStock> rows_;
};

class ProductsPickerState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY servicesChanged)
  Q_PROPERTY(PickedProductsModel* rows READ rows CONSTANT)
  Q_PROPERTY(bool loading READ loading NOTIFY changed)

 public:
  explicit ProductsPickerState(QObject* parent = nullptr);
  explicit ProductsPickerState(ServiceContainer& container, QObject* parent = nullptr);

  QObject* services() const { return services_; }
  void setServices(QObject* services);
  PickedProductsModel* rows() { return &rows_; }
  bool loading() const;

  // The editor's set, copied once.
  Q_INVOKABLE void start(const QStringList& ids);
  Q_INVOKABLE void setQuery(const QString& text);
  Q_INVOKABLE void toggle(const QString& productId);
  // The set to hand back on confirm.
  Q_INVOKABLE QStringList chosen() const;

  const std::vector<ProductWithStock>& shown() const { return rows_.rows(); }

 signals:
  void servicesChanged();
  void changed();

 private:
  void attach(ServiceContainer& container);
  void rebuild();

  QPointer<QObject> services_;
  std::shared_ptr<ProductList> all_;
  bool started_ = false;
  QSet<QString> ids_;
  QString query_;
  PickedProductsModel rows_{ids_};
};
