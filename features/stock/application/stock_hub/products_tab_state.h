#pragma once

// The stock page's products tab: the rows of the shared list state after the stock filter, the
// filters themselves (search, depot, stock, category, all kept for the run by their providers),
// paging 200 rows at a time, the counters of the statistics, the selection and its four actions
// (labels, category, bulk edit, delete), a scanned code, and the quick edits of the desktop
// table's rows. ProductsTab.qml lays it out.
//
// Questions (a manager's PIN, the delete confirmation, the category sheet, the bulk-edit sheet,
// a number) go to the view by permissionWanted / promptWanted and come back by answerPermission /
// answerPrompt; tests give their own answers instead.

#include <QtCore/QHash>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <vector>

#include "core/container/service_container.h"
#include "features/stock/application/stock_hub/catalog_quick_edits.h"
#include "features/stock/application/stock_hub/stock_hub_rules.h"
#include "features/stock/application/stock_views/product_rows_model.h"
#include "features/stock/domain/product_models.h"

class ProductsTabState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY servicesChanged)
  Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY languageChanged)
  // Whether the tab is on screen; a tab that leaves answers its open questions with no.
  Q_PROPERTY(bool shown READ onScreen WRITE setOnScreen NOTIFY onScreenChanged)

  // "loading" (the first result), "failed", "empty" or "ready".
  Q_PROPERTY(QString status READ status NOTIFY rowsChanged)
  // The empty state tells "no results" (a search, a category or a stock filter is set) rather
  // than "no products".
  Q_PROPERTY(bool filtered READ filtered NOTIFY rowsChanged)
  // The rows shown, after the stock filter.
  Q_PROPERTY(ProductRowsModel* rows READ rows CONSTANT)
  Q_PROPERTY(int shownCount READ shownCount NOTIFY rowsChanged)
  // A row limit is set and the rows reach it: more products may exist.
  Q_PROPERTY(bool hasMore READ hasMore NOTIFY rowsChanged)

  Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY filtersChanged)
  // "all", "out" or "low".
  Q_PROPERTY(QString stockFilter READ stockFilter WRITE setStockFilter NOTIFY filtersChanged)
  // Null for every category / every depot.
  Q_PROPERTY(QVariant categoryId READ categoryId WRITE setCategoryId NOTIFY filtersChanged)
  Q_PROPERTY(QVariant depotId READ depotId WRITE setDepotId NOTIFY filtersChanged)
  // {id, name} of each active category, in its order; of each depot.
  Q_PROPERTY(QVariantList categories READ categories NOTIFY listsChanged)
  Q_PROPERTY(QVariantList depots READ depots NOTIFY listsChanged)
  // The depot chip shows only with more than one depot; its label.
  Q_PROPERTY(bool showsDepotFilter READ showsDepotFilter NOTIFY listsChanged)
  Q_PROPERTY(QString depotLabel READ depotLabel NOTIFY filtersChanged)

  // The statistics, over every product and variant whatever the filters.
  Q_PROPERTY(int totalCount READ totalCount NOTIFY countsChanged)
  Q_PROPERTY(int outCount READ outCount NOTIFY countsChanged)
  Q_PROPERTY(int lowCount READ lowCount NOTIFY countsChanged)

  Q_PROPERTY(bool selecting READ selecting NOTIFY selectionChanged)
  Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectionChanged)
  Q_PROPERTY(QStringList selectedIds READ selectedIds NOTIFY selectionChanged)
  // The select-all button reads "None": every shown row is selected.
  Q_PROPERTY(bool allSelected READ allSelected NOTIFY selectionChanged)

 public:
  explicit ProductsTabState(QObject* parent = nullptr);
  ProductsTabState(ServiceContainer& container, ScreenAsk ask = {}, QObject* parent = nullptr);
  ~ProductsTabState() override;

  QObject* services() const { return services_; }
  // The container it reads; null until the services are set.
  ServiceContainer* container() const { return ref_; }
  void setServices(QObject* services);
  const QString& language() const { return language_; }
  void setLanguage(const QString& language);
  bool onScreen() const { return onScreen_; }
  void setOnScreen(bool onScreen);

  QString status() const;
  bool filtered() const;
  ProductRowsModel* rows() const { return rows_; }
  int shownCount() const { return int(shown_.size()); }
  const std::vector<ProductWithStock>& shown() const { return shown_; }
  bool hasMore() const;

  QString searchText() const;
  void setSearchText(const QString& text);
  QString stockFilter() const;
  void setStockFilter(const QString& name);
  QVariant categoryId() const;
  void setCategoryId(const QVariant& id);
  QVariant depotId() const;
  void setDepotId(const QVariant& id);
  QVariantList categories() const;
  QVariantList depots() const;
  bool showsDepotFilter() const;
  QString depotLabel() const;
  // French category names by id, for the table.
  QMap<QString, QString> categoryNames() const;

  int totalCount() const { return int(counts_.total); }
  int outCount() const { return int(counts_.out); }
  int lowCount() const { return int(counts_.low); }

  bool selecting() const { return selected_.has_value(); }
  int selectedCount() const { return selected_ ? int(selected_->size()) : 0; }
  QStringList selectedIds() const;
  bool allSelected() const;

  // A stock chip switched on (its filter) or off (every product).
  Q_INVOKABLE void setStockChip(const QString& name, bool on);
  // A counter of the statistics tapped.
  Q_INVOKABLE void tapStat(const QString& name);
  // The list scrolled: distance left to its end in logical pixels.
  Q_INVOKABLE void scrolled(double distanceToEnd);

  // The select button: every match loaded, then an empty selection.
  Q_INVOKABLE void startSelecting();
  Q_INVOKABLE void endSelecting();
  Q_INVOKABLE void toggle(const QString& id);
  Q_INVOKABLE bool isSelected(const QString& id) const;
  // "All" selects every shown row; "None" empties the selection.
  Q_INVOKABLE void selectAllOrNone();

  // The shown row of that id as a map (productRowMap), empty when it is not shown.
  Q_INVOKABLE QVariantMap rowOf(const QString& id) const;
  // The row offers a stock correction.
  Q_INVOKABLE bool canCorrect(const QString& id) const;
  // A tile's second line: the price with its tax mention, the barcode or the variant count.
  Q_INVOKABLE QString subtitleOf(const QString& id) const;
  // The shown row of that id has active variants.
  Q_INVOKABLE bool hasVariants(const QString& id) const;
  // Where a product's tile or row leads: its page, its form, a new stock entry or exit ("entry",
  // "exit") for it.
  Q_INVOKABLE QString productRoute(const QString& id) const;
  Q_INVOKABLE QString productEditRoute(const QString& id) const;
  Q_INVOKABLE QString newDocumentRoute(const QString& type, const QString& productId) const;
  // What a tile swiped to the right does once let go (tileSwipeOutcome).
  Q_INVOKABLE static QString swipeOutcome(double position, bool snappedOpen) {
    return tileSwipeOutcome(position, snappedOpen);
  }
  // "expired", "soon" or "" for the tile's expiry mention.
  Q_INVOKABLE QString expiryOf(const QString& id) const;

  // The actions; each works on the rows shown at that moment.
  Q_INVOKABLE void onCode(const QString& code);
  Q_INVOKABLE void deleteSelected();
  Q_INVOKABLE void deleteOne(const QString& id);
  Q_INVOKABLE void changeCategory();
  Q_INVOKABLE void labels();
  Q_INVOKABLE void bulkEdit();
  Q_INVOKABLE void editPrice(const QString& id);
  Q_INVOKABLE void correctStock(const QString& id);

  Q_INVOKABLE void answerPermission(bool allowed);
  Q_INVOKABLE void answerPrompt(const QVariant& answer);

  // The same actions, for callers that wait for them.
  QCoro::Task<void> lookUpCode(QString code);
  QCoro::Task<void> deletePicked(std::optional<QString> one = std::nullopt);
  QCoro::Task<void> changePickedCategory();
  QCoro::Task<void> bulkEditPicked();
  QCoro::Task<void> editPriceOf(QString id);
  QCoro::Task<void> correctStockOf(QString id);
  // The label requests of the picked rows ({barcode, name, price}).
  QVariantList labelRequests() const;

 signals:
  void servicesChanged();
  void languageChanged();
  void onScreenChanged();
  void rowsChanged();
  void filtersChanged();
  void listsChanged();
  void countsChanged();
  void selectionChanged();
  void permissionWanted(const QString& permission);
  void permissionAnswered();
  void promptWanted(const QString& kind, const QVariantMap& params);
  void promptAnswered();
  void notice(const QVariantMap& notice);
  // Push this location.
  void openLocation(const QString& location);
  // Open the label sheet with these requests.
  void labelsWanted(const QVariantList& requests);
  // The delete of one product (deleteOne) is over: the product went, or it stays.
  void oneDeleteEnded(const QString& id, bool deleted);

 private:
  void attach(ServiceContainer& ref);
  void rebuildRows();
  void rebuildCounts();
  void setSelected(std::optional<QSet<QString>> selected);
  std::vector<ProductWithStock> picked() const;
  const ProductWithStock* shownRow(const QString& id) const;
  ScreenAsk screenAsk();
  QCoro::Task<bool> askPermission(Permission permission);
  QCoro::Task<QVariant> askPrompt(QString kind, QVariantMap params);
  void failed(const char* action, const std::exception& e);

  QPointer<QObject> services_;
  ServiceContainer* ref_ = nullptr;
  ScreenAsk given_;
  QString language_ = QStringLiteral("fr");
  bool onScreen_ = true;
  ProductRowsModel* rows_;
  std::vector<ProductWithStock> shown_;
  QHash<QString, qsizetype> shownIndex_;
  StockCounts counts_;
  std::optional<QSet<QString>> selected_;
  // A question waiting for the view: its answer once given.
  bool askingPermission_ = false;
  std::optional<bool> permissionAnswer_;
  bool askingPrompt_ = false;
  std::optional<QVariant> promptAnswer_;
  std::shared_ptr<SelectingFlag> selecting_;
  // The providers it reads, held while it lives.
  std::shared_ptr<void> keep_;
};
