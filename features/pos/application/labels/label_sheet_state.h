#pragma once

// Shelf labels: a product's name, price and barcode drawn at 4 logical pixels per millimetre
// of the label printer's label, and the sheet that previews the labels of one or several
// products, lets the user hide the name or the price, choose the copies and print them one
// label after the other.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringView>
#include <QtCore/QVariant>

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

#include "core/container/service_container.h"
#include "core/db/tables/stock_tables.h"
#include "features/pos/application/receipt/barcode_bars.h"
#include "shared/printing/printable_view.h"

namespace Ean13 {
// Exactly 13 ASCII digits whose last is the check digit of the first twelve (beside
// Ean13::checkDigit of the catalogue).
bool isValid(QStringView code);
}  // namespace Ean13

struct LabelRequest {
  QString barcode;
  QString name;
  qint64 price = 0;
};

// The label of one product (the product detail's action): its barcode (empty without one), its
// French name and its sale price.
LabelRequest labelRequestOf(const Product& product);

// The requests whose trimmed barcode is not empty, in their order, and how many were left out.
struct KeptLabels {
  std::vector<LabelRequest> labels;
  int skipped = 0;
};
KeptLabels keepLabelsWithBarcode(const std::vector<LabelRequest>& requests);

class LabelView final : public PrintableView {
  Q_OBJECT

 public:
  static constexpr qreal kPixelsPerMm = 4;
  static constexpr qreal kBarcodeMaxWidth = 184;

  LabelView(QString barcode, std::optional<QString> name, std::optional<QString> price, int widthMm, int heightMm,
            QObject* parent = nullptr);

  qreal logicalWidth() const override { return widthMm_ * kPixelsPerMm; }
  qreal heightForWidth(qreal) const override { return heightMm_ * kPixelsPerMm; }
  void paint(QPainter& painter, qreal width) const override;

  qreal margin() const { return 0.06 * heightForWidth(0); }
  QSizeF barcodeBox() const;
  BarcodeSymbology symbology() const;
  const QString& barcode() const { return barcode_; }

 private:
  QString barcode_;
  std::optional<QString> name_;
  std::optional<QString> price_;
  int widthMm_;
  int heightMm_;
};

class LabelSheetState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY changed)
  // The interface language: the price is written as money in it.
  Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY changed)
  Q_PROPERTY(int count READ count NOTIFY changed)
  Q_PROPERTY(int skipped READ skipped NOTIFY changed)
  Q_PROPERTY(int copies READ copies NOTIFY changed)
  Q_PROPERTY(bool showName READ showName WRITE setShowName NOTIFY changed)
  Q_PROPERTY(bool showPrice READ showPrice WRITE setShowPrice NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  Q_PROPERTY(int widthMm READ widthMm NOTIFY changed)
  Q_PROPERTY(int heightMm READ heightMm NOTIFY changed)
  // One preview per label, in order.
  Q_PROPERTY(QVariantList previews READ previews NOTIFY previewsChanged)

 public:
  static constexpr int kMaxCopies = 999;

  explicit LabelSheetState(QObject* parent = nullptr);

  QObject* services() const { return services_; }
  void setServices(QObject* services);
  void attach(ServiceContainer& ref);

  // QML: a list of {barcode, name, price}. Kept ones only; the left-out count is reported.
  Q_INVOKABLE void setRequests(const QVariantList& requests);
  // How many of the requests have a barcode: none, and no sheet opens.
  Q_INVOKABLE int countWithBarcode(const QVariantList& requests) const;
  void setLabels(KeptLabels kept);
  const QString& language() const { return language_; }
  void setLanguage(const QString& locale);
  int count() const { return int(labels_.size()); }
  int skipped() const { return skipped_; }
  int copies() const { return copies_; }
  Q_INVOKABLE void stepCopies(int by);
  bool showName() const { return showName_; }
  void setShowName(bool on);
  bool showPrice() const { return showPrice_; }
  void setShowPrice(bool on);
  bool busy() const { return busy_; }
  int widthMm() const;
  int heightMm() const;
  QVariantList previews() const;
  LabelView* preview(int index) const { return views_.at(size_t(index)); }

  // Without a label printer: needsPrinter (the sheet closes). Otherwise every label in turn,
  // each one job of that many copies, then printed(true) or printed(false).
  Q_INVOKABLE void print();
  QCoro::Task<void> printing();

 signals:
  void changed();
  void previewsChanged();
  void needsPrinter();
  void printed(bool allSucceeded);

 private:
  void rebuild();

  QPointer<QObject> services_;
  ServiceContainer* ref_ = nullptr;
  std::vector<LabelRequest> labels_;
  int skipped_ = 0;
  int copies_ = 1;
  bool showName_ = true;
  bool showPrice_ = true;
  bool busy_ = false;
  std::vector<LabelView*> views_;
  QString language_ = QStringLiteral("fr");
};
