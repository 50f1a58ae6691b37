#pragma once

// The product picker sheet: one sellable product chosen by search, by a typed or scanned code,
// or by a tap. The sellable rows are the active products that are not parents of variants
// (each variant is listed). A code is looked up among all of them, whatever the search shows:
// the first whose barcode or reference is exactly the code.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <memory>
#include <optional>
#include <vector>

#include "core/container/service_container.h"
#include "features/stock/application/stock_providers.h"
#include "features/stock/application/stock_views/product_rows_model.h"
#include "l10n/message_keys.h"

// Whether a sellable row shows for a query (already trimmed and lower-cased, not empty): its
// lower-cased name or reference contains it, its Arabic name as stored contains it, or its
// barcode is exactly it.
bool pickerKeeps(const ProductWithStock& row, const QString& query);
// The row a code picks: the first whose barcode or reference equals it exactly.
std::optional<ProductWithStock> pickerLookup(const std::vector<ProductWithStock>& items, const QString& code);

class ProductPickerState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY servicesChanged)
  Q_PROPERTY(ProductRowsModel* rows READ rows CONSTANT)
  // "noProductsTitle" with nothing to sell, "noResultsTitle" when nothing matches, else empty.
  Q_PROPERTY(QString emptyKey READ emptyKeyName NOTIFY changed)
  Q_PROPERTY(bool loading READ loading NOTIFY changed)

 public:
  explicit ProductPickerState(QObject* parent = nullptr);
  explicit ProductPickerState(ServiceContainer& container, QObject* parent = nullptr);

  QObject* services() const { return services_; }
  void setServices(QObject* services);
  ProductRowsModel* rows() { return &rows_; }
  l10n::MessageKey emptyKey() const;
  QString emptyKeyName() const { return emptyKey().toString(); }
  bool loading() const;

  // The search field's text, as typed.
  Q_INVOKABLE void setQuery(const QString& text);
  // A tapped row, by id.
  Q_INVOKABLE void choose(const QString& productId);
  // Enter in the field, or a scan.
  Q_INVOKABLE void submitCode(const QString& code);

  const std::vector<ProductWithStock>& items() const { return items_; }
  const std::vector<ProductWithStock>& shown() const { return rows_.rows(); }

 signals:
  void servicesChanged();
  void changed();
  // Close the sheet with this product (its row map).
  void chosen(const QVariantMap& product);
  // No item has that code: the notice barcodeNotFound(code).
  void notFound(const QString& code);

 private:
  void attach(ServiceContainer& container);
  void rebuild();

  QPointer<QObject> services_;
  std::shared_ptr<ProductList> all_;
  std::vector<ProductWithStock> items_;
  QString query_;
  ProductRowsModel rows_;
};
