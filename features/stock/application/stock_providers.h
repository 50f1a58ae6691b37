#pragma once

// The stock page's list state, kept for the whole run: the depot, category and search filters,
// the row limit, and the product list that follows them. None of it is stored: every run
// starts from the initial values.

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <optional>
#include <vector>

#include "core/container/service_container.h"
#include "features/stock/application/signed_in_watch.h"
#include "features/stock/domain/product_models.h"

class StockFilterController;

// One value that screens set and watch. QML reads and writes it as `value` (null for none).
class ValueHolderBase : public QObject {
  Q_OBJECT
  Q_PROPERTY(QVariant value READ variant WRITE setVariant NOTIFY changed)

 public:
  virtual QVariant variant() const = 0;
  virtual void setVariant(const QVariant& value) = 0;

 signals:
  void changed();

 protected:
  using QObject::QObject;
};

template <class T>
class ValueHolder : public ValueHolderBase {
 public:
  explicit ValueHolder(T initial = T{}, QObject* parent = nullptr) : ValueHolderBase(parent), value_(initial) {}

  const T& value() const { return value_; }
  // Replaces the value (watchers hear of a different one only) and gives it back.
  const T& set(T value) {
    if (!(value == value_)) {
      value_ = std::move(value);
      emit changed();
    }
    return value_;
  }

  QVariant variant() const override;
  void setVariant(const QVariant& value) override;

 private:
  T value_;
};

template <>
QVariant ValueHolder<QString>::variant() const;
template <>
void ValueHolder<QString>::setVariant(const QVariant& value);
template <>
QVariant ValueHolder<std::optional<QString>>::variant() const;
template <>
void ValueHolder<std::optional<QString>>::setVariant(const QVariant& value);

// The number of rows the products tab asks for: 200 while the stock filter shows every
// product, none (no limit) for out and low, so that the filter sees every match. It starts
// again from there whenever the search text, the category filter or the stock filter change;
// a depot change keeps it.
class ProductsLimit : public QObject {
  Q_OBJECT
  Q_PROPERTY(QVariant value READ variant NOTIFY changed)

 public:
  static constexpr qint64 kStep = 200;

  ProductsLimit(std::shared_ptr<ValueHolder<QString>> search,
                std::shared_ptr<ValueHolder<std::optional<QString>>> category,
                std::shared_ptr<StockFilterController> stockFilter, QObject* parent = nullptr);

  const std::optional<qint64>& value() const { return value_; }
  QVariant variant() const { return value_ ? QVariant(*value_) : QVariant(); }
  // 200 more rows when a limit is set; nothing without one.
  Q_INVOKABLE void more();
  void set(std::optional<qint64> value);

 signals:
  void changed();

 private:
  void rebuild();

  std::shared_ptr<ValueHolder<QString>> search_;
  std::shared_ptr<ValueHolder<std::optional<QString>>> category_;
  std::shared_ptr<StockFilterController> stockFilter_;
  std::optional<qint64> value_;
};

using ProductList = SignedInWatch<std::vector<ProductWithStock>>;

// The depot whose stock the list shows; none for every depot.
extern const Provider<ValueHolder<std::optional<QString>>> selectedDepotIdProvider;
// The category shown; none for every category.
extern const Provider<ValueHolder<std::optional<QString>>> categoryFilterProvider;
extern const Provider<ValueHolder<QString>> productSearchProvider;
extern const Provider<ProductsLimit> productsLimitProvider;
// The stock page's rows: the signed-in account's top-level products (a parent's stock summing
// its active variants) of the category and search, with the stock of the selected depot (or
// of all), at most the limit, by French name; read again when any of these change. Empty
// while nobody is signed in.
extern const Provider<ProductList> productsProvider;
