#pragma once

// The products table's view settings (compact rows, hidden columns), kept in the platform's
// preferences store between runs, and the stock situation the products tab shows.

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <optional>
#include <vector>

#include "core/container/service_container.h"
#include "features/stock/domain/product_models.h"

class PlatformPreferences;

// The optional columns of the products table, in this order; stored by name.
enum class CatalogColumn { category, price, tax, stock, code };

QString catalogColumnName(CatalogColumn column);
// None for a name of no column.
std::optional<CatalogColumn> catalogColumnNamed(const QString& name);

struct CatalogView {
  bool compact = false;
  // The hidden columns, each once, in the order they were hidden.
  std::vector<CatalogColumn> hidden{};

  bool shows(CatalogColumn column) const;
  CatalogView copyWith(std::optional<bool> compact, std::optional<std::vector<CatalogColumn>> hidden) const;

  bool operator==(const CatalogView&) const = default;
};

// Holds the view for the whole run. It starts with every column shown and rows not compact,
// then takes what the store holds ("catalog.compact", "catalog.hidden"; names of no column are
// left out). Every toggle stores both keys. A store that cannot be read or written changes
// nothing but that: the default view, or the toggled one for this run only.
class CatalogViewController : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool compact READ compact NOTIFY changed)
  Q_PROPERTY(QStringList hiddenColumns READ hiddenColumns NOTIFY changed)

 public:
  explicit CatalogViewController(std::shared_ptr<PlatformPreferences> store, QObject* parent = nullptr);

  const CatalogView& value() const { return view_; }
  bool compact() const { return view_.compact; }
  QStringList hiddenColumns() const;

  Q_INVOKABLE void toggleCompact();
  // Hides a shown column (at the end of the hidden ones), shows a hidden one.
  void toggleColumn(CatalogColumn column);
  // The same by the column's name; a name of no column does nothing.
  Q_INVOKABLE void toggleColumnNamed(const QString& name);

 signals:
  void changed();

 private:
  void load();
  void save();
  void apply(CatalogView view);

  std::shared_ptr<PlatformPreferences> store_;
  CatalogView view_;
};

// What the products tab shows of the list: every product, those out of stock (they track
// stock and hold 0 or less), or those low on stock (they track stock, have a minimum above 0
// and hold more than 0 and at most the minimum).
enum class StockFilter { all, out, low };

QString stockFilterName(StockFilter filter);
// None for a name of no member.
std::optional<StockFilter> stockFilterNamed(const QString& name);
// Whether the row belongs to what the filter shows.
bool stockFilterKeeps(StockFilter filter, const ProductWithStock& row);

// The stock situation shown, set directly by the products tab; all at first.
class StockFilterController : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString state READ stateName WRITE setStateName NOTIFY changed)

 public:
  using QObject::QObject;

  StockFilter state() const { return state_; }
  // Tells only of a different value.
  void setState(StockFilter state);
  QString stateName() const { return stockFilterName(state_); }
  // A name of no member does nothing.
  void setStateName(const QString& name);

 signals:
  void changed();

 private:
  StockFilter state_ = StockFilter::all;
};

extern const Provider<CatalogViewController> catalogViewProvider;
extern const Provider<StockFilterController> stockFilterProvider;
