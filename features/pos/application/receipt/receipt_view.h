#pragma once

// The receipt, the one picture of a sale: its data (ReceiptData) laid out as one narrow
// column whose content, order and style follow the ticket layout and whose width follows the
// paper (288 logical pixels for 58 mm, 384 otherwise). The same drawing is shown, captured and
// printed. It reads no provider: its inputs are the data, the layout, the paper width, the
// logo file and the interface language.

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <optional>
#include <vector>

#include "features/pos/domain/sale_models.h"
#include "shared/printing/printable_view.h"
#include "shared/printing/ticket_layout.h"

struct ReceiptLine {
  QString name;
  std::optional<QString> note;
  qint64 qtyMilli = 0;
  qint64 total = 0;
  qint64 unitPrice = 0;
};

struct ReceiptAmount {
  qint64 amount = 0;
  QString label;
};

struct ReceiptData {
  QString storeName;
  QString number;
  QDateTime date;
  std::optional<QString> customerName;
  std::optional<QString> sellerName;
  std::vector<ReceiptLine> lines;
  qint64 subtotal = 0;
  qint64 discount = 0;
  qint64 total = 0;
  std::vector<ReceiptAmount> payments;
  qint64 change = 0;
  std::vector<ReceiptAmount> refunds;
  bool cancelled = false;
  std::optional<QString> note;
  qint64 pointsEarned = 0;
  // None hides the loyalty block.
  std::optional<qint64> pointsBalance;

  // The receipt of a recorded sale: its number, date, names, lines, amounts, payments, change,
  // cancelled mark and comment, with the caller's shop name and refund lines; no loyalty block.
  static ReceiptData of(const SaleView& view, const QString& storeName, std::vector<ReceiptAmount> refunds);
  ReceiptData withLoyalty(qint64 earned, std::optional<qint64> balance) const;
};

// One text of a laid-out receipt, as drawn: what the tests and the share text read.
struct ReceiptText {
  QString text;
  QRectF rect;
  qreal size = 16;
  int weight = 500;
  bool italic = false;
  bool operator==(const ReceiptText&) const = default;
};

class ReceiptView final : public PrintableView {
  Q_OBJECT

 public:
  ReceiptView(ReceiptData data, TicketLayout layout, int paperMm, QString logoFile, QString interfaceLanguage,
              QObject* parent = nullptr);

  // The layout's language when it has one the catalogue knows, else the interface's.
  static QString languageFor(const TicketLayout& layout, const QString& interfaceLanguage);
  const QString& language() const { return language_; }
  bool rightToLeft() const { return language_ == QLatin1String("ar"); }
  qreal logicalWidth() const override { return paperMm_ == 58 ? 288 : 384; }
  qreal heightForWidth(qreal width) const override;
  void paint(QPainter& painter, qreal width) const override;
  // The box the logo is drawn in, when there is one.
  QRectF logoBox(qreal width) const;
  // Every text from the top down, and where the barcode's bars go (empty without one).
  std::vector<ReceiptText> texts(qreal width) const;
  QRectF barcodeBox(qreal width) const;
  const ReceiptData& data() const { return data_; }

 private:
  qreal layout(QPainter* painter, qreal width, std::vector<ReceiptText>* texts = nullptr,
               QRectF* barcode = nullptr) const;

  ReceiptData data_;
  TicketLayout layout_;
  int paperMm_;
  QImage logo_;
  QString language_;
};
