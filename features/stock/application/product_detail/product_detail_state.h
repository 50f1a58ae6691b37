#pragma once

// The product detail page's state ("/product/:id"): the product, its stock per depot or its
// variants, its lots, its figures and a paged history, all following the database while the
// page is open. ProductDetailPage.qml lays it out; every text and figure is made here.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <memory>
#include <optional>

#include "core/container/service_container.h"
#include "core/router/routes.h"
#include "features/stock/application/product_providers.h"

class AppLocalizations;

class ProductDetailPageState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY changed)
  Q_PROPERTY(QString productId READ productId WRITE setProductId NOTIFY changed)
  Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY changed)

  // "loading", "failed", "missing" or "ready".
  Q_PROPERTY(QString status READ status NOTIFY changed)

  // The header: the product row for its avatar, its name, the variant line (empty for none),
  // the price with its tax suffix, the category, the stock pill (empty for none) and its low
  // flag, the barcode (empty for none), and the product the edit button opens.
  Q_PROPERTY(QVariantMap product READ product NOTIFY changed)
  Q_PROPERTY(QString name READ name NOTIFY changed)
  Q_PROPERTY(QString imagePath READ imagePath NOTIFY changed)
  Q_PROPERTY(QString variantLine READ variantLine NOTIFY changed)
  Q_PROPERTY(QString priceText READ priceText NOTIFY changed)
  Q_PROPERTY(QString categoryName READ categoryName NOTIFY changed)
  Q_PROPERTY(QString stockText READ stockText NOTIFY changed)
  Q_PROPERTY(bool low READ low NOTIFY changed)
  Q_PROPERTY(QString barcode READ barcode NOTIFY changed)
  Q_PROPERTY(QString editTarget READ editTarget NOTIFY changed)

  // The stock card: {name, isDefault, qty} per depot, the total and the value.
  Q_PROPERTY(bool hasVariants READ hasVariants NOTIFY changed)
  Q_PROPERTY(QVariantList levels READ levels NOTIFY changed)
  Q_PROPERTY(QString totalText READ totalText NOTIFY changed)
  Q_PROPERTY(QString valueText READ valueText NOTIFY changed)
  // The new entry and exit documents of the product.
  Q_PROPERTY(QString entryRoute READ entryRoute NOTIFY changed)
  Q_PROPERTY(QString exitRoute READ exitRoute NOTIFY changed)
  // The variants card: {id, title, subtitle, row} per variant, in the order of their labels.
  Q_PROPERTY(QVariantList variants READ variants NOTIFY changed)

  // The lots card: {number, expiry (empty for none), state, qty}; state is "expired", "soon",
  // "ok" or "none".
  Q_PROPERTY(bool tracksLots READ tracksLots NOTIFY changed)
  Q_PROPERTY(QVariantList lots READ lots NOTIFY changed)

  // The details card: {label, value, tag, tagState} in their order, those that apply.
  Q_PROPERTY(QVariantList details READ details NOTIFY changed)

  // The history card: {title, subtitle, qty, incoming, route} of the page shown.
  Q_PROPERTY(int page READ page NOTIFY changed)
  Q_PROPERTY(QVariantList history READ history NOTIFY changed)
  Q_PROPERTY(bool showsPaging READ showsPaging NOTIFY changed)
  Q_PROPERTY(bool canPrevious READ canPrevious NOTIFY changed)
  Q_PROPERTY(bool canNext READ canNext NOTIFY changed)
  Q_PROPERTY(QString range READ range NOTIFY changed)

 public:
  explicit ProductDetailPageState(QObject* parent = nullptr);
  ProductDetailPageState(ServiceContainer& container, QString productId, QObject* parent = nullptr);
  ~ProductDetailPageState() override;

  QObject* services() const { return services_; }
  void setServices(QObject* services);
  const QString& productId() const { return productId_; }
  void setProductId(const QString& id);
  const QString& language() const { return language_; }
  void setLanguage(const QString& language);

  QString status() const;
  QVariantMap product() const;
  QString name() const;
  QString imagePath() const;
  QString variantLine() const;
  QString priceText() const;
  QString categoryName() const;
  QString stockText() const;
  bool low() const;
  QString barcode() const;
  QString editTarget() const;

  bool hasVariants() const;
  QVariantList levels() const;
  QString totalText() const;
  QString valueText() const;
  QString entryRoute() const { return Routes::documentNew(QStringLiteral("entry"), productId_); }
  QString exitRoute() const { return Routes::documentNew(QStringLiteral("exit"), productId_); }
  QVariantList variants() const;

  bool tracksLots() const;
  QVariantList lots() const;
  QVariantList details() const;

  int page() const { return int(page_); }
  QVariantList history() const;
  bool showsPaging() const;
  bool canPrevious() const;
  bool canNext() const;
  QString range() const;
  Q_INVOKABLE void previousPage();
  Q_INVOKABLE void nextPage();

  // The labels the print action prints ({barcode, name, price}): one per variant in the
  // variants card's order, else the product's own.
  Q_INVOKABLE QVariantList labels() const;

 signals:
  void changed();

 private:
  void attach(ServiceContainer& container);
  void watch();
  void watchHistory();
  void watchLots();
  const Product* row() const;
  std::vector<ProductWithStock> variantRows() const;
  qint64 totalQty() const;
  std::unique_ptr<AppLocalizations> l10n() const;

  ServiceContainer* c_ = nullptr;
  QPointer<QObject> services_;
  QString productId_;
  QString language_ = QStringLiteral("fr");
  qint64 page_ = 0;
  std::shared_ptr<SignedInWatch<std::optional<Product>>> product_;
  std::shared_ptr<SignedInWatch<std::vector<LevelRow>>> levels_;
  std::shared_ptr<SignedInWatch<std::vector<LotStock>>> lots_;
  std::shared_ptr<SignedInWatch<std::vector<MovementRow>>> movements_;
  std::shared_ptr<void> lists_;
};
