#pragma once

// The till's product list, seen from the active register's depot: with a register active, the
// account's active products with their stock in that register's depot; without one (the
// multi-register mode off, no register chosen, or none defined), with their stock summed
// over all depots. Empty while nobody is signed in.

#include <QtCore/QObject>
#include <QtCore/QString>

#include <memory>
#include <optional>
#include <vector>

#include "core/container/service_container.h"
#include "features/stock/application/stock_providers.h"

class ActiveRegister;

// The account's active products with their stock in that depot. One list per depot while
// somebody holds it: a depot nobody shows is not read again after every sale.
std::shared_ptr<ProductList> depotProductsProvider(ServiceContainer& c, QString depotId);

class PosProducts : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool loading READ loading NOTIFY changed)

 public:
  using DepotLists = std::function<std::shared_ptr<ProductList>(const QString& depotId)>;

  PosProducts(std::shared_ptr<ActiveRegister> active, DepotLists depotLists, std::shared_ptr<ProductList> all,
              QObject* parent = nullptr);

  // The rows of the present source (empty until its first list has arrived).
  const std::vector<ProductWithStock>& value() const { return source_->value(); }
  bool loading() const { return source_->loading(); }
  const QString& error() const { return source_->error(); }
  // The last list received from the present source; none before its first.
  std::optional<std::vector<ProductWithStock>> now() const;
  // The depot whose stock the quantities are; none for all depots.
  const std::optional<QString>& depotId() const { return depotId_; }

 signals:
  void changed();

 private:
  void follow();

  std::shared_ptr<ActiveRegister> active_;
  DepotLists depotLists_;
  std::shared_ptr<ProductList> all_;
  std::shared_ptr<ProductList> source_;
  std::optional<QString> depotId_;
  QMetaObject::Connection sourceConnection_;
};

extern const Provider<PosProducts> posProductsProvider;

// The till's list to watch: it tells of a change of the active register and of the list.
std::shared_ptr<PosProducts> watchPosProducts(ServiceContainer& ref);
// The same list read once: the last one received, none before the first.
std::optional<std::vector<ProductWithStock>> posProductsNow(ServiceContainer& ref);
