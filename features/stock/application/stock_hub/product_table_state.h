#pragma once

// The desktop product table of the products tab: the sort of its headings (ascending,
// descending, the rows' own order), which optional columns show and whether rows are compact
// (the catalogue view, kept between runs), the header's count, and each row's cells. A row's
// cells are made only when a delegate asks for them, so the table costs what its visible rows
// cost. ProductTable.qml lays it out.

#include <QtCore/QAbstractListModel>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>

#include <vector>

#include "features/stock/application/stock_hub/stock_hub_rules.h"
#include "features/stock/domain/product_models.h"

class CatalogViewController;
#include "features/stock/application/stock_hub/products_tab_state.h"

// The table's rows in display order. Roles: id, row (productRowMap), name, category, price,
// tax, code, canCorrect.
class ProductTableRows : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(int count READ count NOTIFY countChanged)

 public:
  enum Role {
    IdRole = Qt::UserRole + 1,
    RowRole,
    NameRole,
    CategoryRole,
    PriceRole,
    TaxRole,
    CodeRole,
    CanCorrectRole
  };

  explicit ProductTableRows(QObject* parent = nullptr);

  void setRows(std::vector<ProductWithStock> rows, QMap<QString, QString> categoryNames, QString language);
  const std::vector<ProductWithStock>& rows() const { return rows_; }
  int count() const { return int(rows_.size()); }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 signals:
  void countChanged();

 private:
  std::vector<ProductWithStock> rows_;
  QMap<QString, QString> categoryNames_;
  QString language_ = QStringLiteral("fr");
};

class ProductTableState : public QObject {
  Q_OBJECT
  // The products tab whose shown rows the table lists.
  Q_PROPERTY(ProductsTabState* tab READ tab WRITE setTab NOTIFY tabChanged)
  Q_PROPERTY(ProductTableRows* rows READ rows CONSTANT)
  // The heading sorted on (-1 for none) and its direction.
  Q_PROPERTY(int sortKey READ sortKey NOTIFY sortChanged)
  Q_PROPERTY(bool ascending READ ascending NOTIFY sortChanged)
  // The optional columns shown, by name, in their order; every optional column for the menu.
  Q_PROPERTY(QStringList columns READ columns NOTIFY viewChanged)
  Q_PROPERTY(QStringList allColumns READ allColumns CONSTANT)
  // The name column, then the optional columns shown.
  Q_PROPERTY(QStringList shownColumns READ shownColumns NOTIFY viewChanged)
  Q_PROPERTY(bool compact READ compact NOTIFY viewChanged)
  Q_PROPERTY(int rowHeight READ rowHeight NOTIFY viewChanged)
  Q_PROPERTY(int photoSize READ photoSize NOTIFY viewChanged)
  Q_PROPERTY(QString countText READ countText NOTIFY rowsChanged)

 public:
  explicit ProductTableState(QObject* parent = nullptr);

  ProductsTabState* tab() const { return tab_; }
  void setTab(ProductsTabState* tab);
  ProductTableRows* rows() const { return rows_; }
  int sortKey() const { return sort_.key.value_or(-1); }
  bool ascending() const { return sort_.ascending; }
  QStringList columns() const;
  QStringList allColumns() const;
  QStringList shownColumns() const { return QStringList{QStringLiteral("name")} + columns(); }
  bool compact() const;
  int rowHeight() const { return compact() ? 44 : 50; }
  int photoSize() const { return compact() ? 30 : 40; }
  QString countText() const;

  // The optional column of that name is shown.
  Q_INVOKABLE bool shows(const QString& name) const { return columns().contains(name); }
  // A tap on the heading of that key.
  Q_INVOKABLE void sort(int key);
  // The column menu.
  Q_INVOKABLE void toggleColumn(const QString& name);
  Q_INVOKABLE void toggleCompact();
  // The title key and sort key of a column by name ("name" included).
  Q_INVOKABLE QString columnTitleKey(const QString& name) const;
  Q_INVOKABLE int columnSortKey(const QString& name) const;
  Q_INVOKABLE int columnShare(const QString& name) const;
  // The row menu's entries ("open", "edit", "price", "stock" when the row can be corrected).
  Q_INVOKABLE QStringList rowMenu(const QString& id) const;

 signals:
  void tabChanged();
  void sortChanged();
  void viewChanged();
  void rowsChanged();

 private:
  void rebuild();
  CatalogViewController* view() const;

  QPointer<ProductsTabState> tab_;
  ProductTableRows* rows_;
  TableSort sort_;
};
