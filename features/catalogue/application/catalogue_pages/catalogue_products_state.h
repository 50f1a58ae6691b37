#pragma once

// The page of the products shown on the online catalogue ("/catalogue/products"): the
// account's top-level products with a switch each, a search over their French and Arabic
// names, and "show all" / "hide all" for the products listed. The switches follow the stored
// flag: the list is the live product list, never patched after a write. Each change asks the
// catalogue permission first (a manager's PIN when the employee lacks it).

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <vector>

#include "core/container/service_container.h"
#include "features/employees/application/permission_checks.h"
#include "features/stock/application/product_form/rows_model.h"
#include "features/stock/application/stock_providers.h"

class CatalogueController;

// The top-level products of the list, and how many of them the catalogue shows.
struct CatalogueProductCounts {
  int shown = 0;
  int total = 0;
};
CatalogueProductCounts catalogueProductCounts(const std::vector<ProductWithStock>& products);

class CatalogueProductsState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY changed)
  Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY changed)
  Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY changed)
  // The products listed: {productId, name, imagePath, shown, product: {color, categoryId, parentId}};
  // a change of the flags updates the rows in place, so the list keeps its place.
  Q_PROPERTY(QObject* rows READ rowsModel CONSTANT)
  // Over every top-level product, whatever the search.
  Q_PROPERTY(int shownCount READ shownCount NOTIFY changed)
  Q_PROPERTY(int totalCount READ totalCount NOTIFY changed)
  Q_PROPERTY(bool loading READ loading NOTIFY changed)

 public:
  struct Services {
    std::shared_ptr<CatalogueController> catalogue;
    std::shared_ptr<ProductList> products;
    // What requirePermission decides before any dialog; null: allowed.
    std::function<PermissionAnswer(Permission)> permission;
  };

  explicit CatalogueProductsState(QObject* parent = nullptr);
  ~CatalogueProductsState() override;

  QObject* services() const { return services_; }
  void setServices(QObject* services);
  void attach(ServiceContainer& ref);
  void attach(Services services);

  const QString& language() const { return language_; }
  void setLanguage(const QString& language);
  const QString& search() const { return search_; }
  void setSearch(const QString& text);

  // The top-level products the search keeps, in the list's order.
  std::vector<const ProductWithStock*> listed() const;
  // What the list shows, row by row.
  QList<QVariantMap> rows() const;
  QObject* rowsModel() const;
  int shownCount() const { return counts().shown; }
  int totalCount() const { return counts().total; }
  bool loading() const { return s_ && s_->products && s_->products->loading(); }

  Q_INVOKABLE void setShown(const QString& productId, bool shown);
  // The products listed now (after the search), without asking for a confirmation.
  Q_INVOKABLE void showAll();
  Q_INVOKABLE void hideAll();
  QCoro::Task<void> changing(std::vector<QString> ids, bool shown);
  // The view's answer to permissionWanted.
  Q_INVOKABLE void answerPermission(bool allowed);

 signals:
  void changed();
  void permissionWanted(const QString& permission);

 private:
  QCoro::Task<bool> allowed();
  CatalogueProductCounts counts() const;
  void update();
  void setAll(bool shown);

  QPointer<QObject> services_;
  std::optional<Services> s_;
  QString language_ = QStringLiteral("fr");
  QString search_;
  PermissionQuestion prompt_;
  RowsModel* model_;
};
