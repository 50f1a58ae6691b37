#pragma once

// The stock page's documents tab: the type chips over the store's stock documents (the 300
// newest, the type filter kept for the run) and one tile per document. DocumentsTab.qml lays
// it out.

#include <QtCore/QAbstractListModel>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <memory>
#include <vector>

#include "core/container/service_container.h"
#include "features/stock/data/stock_queries.h"

// The documents as tiles (documentTileMap), each made when a delegate asks for it.
class DocumentTilesModel : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(int count READ count NOTIFY countChanged)

 public:
  enum Role { TileRole = Qt::UserRole + 1, IdRole };

  using QAbstractListModel::QAbstractListModel;

  void setItems(std::vector<DocumentListItem> items);
  int count() const { return int(items_.size()); }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 signals:
  void countChanged();

 private:
  std::vector<DocumentListItem> items_;
};

class DocumentsTabState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY changed)
  // "" for every type, else "entry", "exit", "delivery" or "transfer".
  Q_PROPERTY(QString type READ type WRITE setType NOTIFY changed)
  // "loading", "failed", "empty" or "ready".
  Q_PROPERTY(QString status READ status NOTIFY changed)
  Q_PROPERTY(DocumentTilesModel* documents READ documents CONSTANT)

 public:
  explicit DocumentsTabState(QObject* parent = nullptr);
  explicit DocumentsTabState(ServiceContainer& container, QObject* parent = nullptr);

  QObject* services() const { return services_; }
  void setServices(QObject* services);
  QString type() const;
  // An unknown name does nothing; choosing the chip that is on keeps it.
  void setType(const QString& type);
  QString status() const;
  DocumentTilesModel* documents() const { return documents_; }

 signals:
  void changed();

 private:
  void attach(ServiceContainer& ref);
  void rebuild();

  QPointer<QObject> services_;
  ServiceContainer* ref_ = nullptr;
  DocumentTilesModel* documents_;
  std::shared_ptr<void> keep_;
};
