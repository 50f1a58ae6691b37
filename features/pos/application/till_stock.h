#pragma once

// Where the cart reads the stock it may sell: the till's latest product list with its stock
// (the active register's depot, or every depot summed without one). The cart only looks at
// the list already at hand and never waits for one.

#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/container/service_container.h"
#include "features/auth/application/signed_in.h"
#include "features/stock/domain/product_models.h"

class ActiveRegister;
class AppDatabase;
class AuthController;

class TillStock {
 public:
  virtual ~TillStock() = default;
  // The latest list, valid until the next event; null while none has arrived yet.
  virtual const std::vector<ProductWithStock>* latest() const = 0;
};

// A list that the caller keeps, such as the till's own product list.
class SuppliedTillStock final : public TillStock {
 public:
  using Latest = std::function<const std::vector<ProductWithStock>*()>;
  explicit SuppliedTillStock(Latest latest) : latest_(std::move(latest)) {}
  const std::vector<ProductWithStock>* latest() const override { return latest_ ? latest_() : nullptr; }

 private:
  Latest latest_;
};

// The signed-in account's active products with their stock_levels: in the active register's
// depot, or summed over every depot while no register is active. Read again after every change
// of products or stock levels, and from scratch when the register's depot or the signed-in
// user changes.
class DatabaseTillStock final : public QObject, public TillStock {
  Q_OBJECT
 public:
  DatabaseTillStock(std::shared_ptr<AppDatabase> db, std::shared_ptr<AuthController> auth,
                    std::shared_ptr<ActiveRegister> activeRegister, QObject* parent = nullptr);

  const std::vector<ProductWithStock>* latest() const override;

 signals:
  void changed();

 private:
  void restart();

  std::shared_ptr<AppDatabase> db_;
  std::shared_ptr<AuthController> auth_;
  std::shared_ptr<ActiveRegister> activeRegister_;
  std::optional<QString> depotId_;
  std::unique_ptr<SignedInList<ProductWithStock>> list_;
};

// DatabaseTillStock over the run's database, sign-in and active register; start-up may
// override it with the till's own product lists (SuppliedTillStock).
extern const Provider<TillStock> tillStockProvider;
