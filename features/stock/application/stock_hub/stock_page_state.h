#pragma once

// The stock page's frame ("/stock"): its four tabs, the floating button of the tab shown (add a
// product, a new slip, or none), the add button of a wide window's title bar, the new-document
// choices and the state of the product CSV menu. StockPage.qml lays it out.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariantList>

#include <memory>

#include "core/container/service_container.h"

#include "features/stock/application/product_transfer/product_transfer_menu_state.h"
class SelectingFlag;

class StockPageState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY changed)
  Q_PROPERTY(int tab READ tab WRITE setTab NOTIFY changed)
  // A window of the expanded breakpoint (1024 wide or more).
  Q_PROPERTY(bool expanded READ expanded WRITE setExpanded NOTIFY changed)
  Q_PROPERTY(bool selecting READ selecting NOTIFY changed)
  // "product", "document" or "" (none).
  Q_PROPERTY(QString fab READ fab NOTIFY changed)
  Q_PROPERTY(bool titleAddsProduct READ expanded NOTIFY changed)
  // {type, icon, titleKey, helpKey}: entry, exit, delivery, transfer.
  Q_PROPERTY(QVariantList newDocumentChoices READ newDocumentChoices CONSTANT)
  Q_PROPERTY(ProductTransferMenuState* transferMenu READ transferMenu NOTIFY changed)

 public:
  explicit StockPageState(QObject* parent = nullptr);
  explicit StockPageState(ServiceContainer& container, QObject* parent = nullptr);
  ~StockPageState() override;

  QObject* services() const { return services_; }
  void setServices(QObject* services);
  int tab() const { return tab_; }
  void setTab(int tab);
  bool expanded() const { return expanded_; }
  void setExpanded(bool expanded);
  bool selecting() const;
  QString fab() const;
  QVariantList newDocumentChoices() const;
  ProductTransferMenuState* transferMenu() const { return menu_; }

  // The form of a new document of that type ("/bon/new?type=…"); empty for an unknown type.
  Q_INVOKABLE QString newDocumentRoute(const QString& type) const;

 signals:
  void changed();

 private:
  void attach(ServiceContainer& ref);

  QPointer<QObject> services_;
  ServiceContainer* ref_ = nullptr;
  std::shared_ptr<SelectingFlag> selecting_;
  ProductTransferMenuState* menu_ = nullptr;
  int tab_ = 0;
  bool expanded_ = false;
};
