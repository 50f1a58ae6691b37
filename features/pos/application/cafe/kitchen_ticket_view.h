#pragma once

// The printed kitchen ticket of one printer: the title, the time with the station and the
// sender, a rule, one entry per line (a cancelled quantity struck through after the word
// for cancelled), each line's note, and the order's note under a second rule. Black on white,
// laid out at the printer's width (288 for 58 mm paper, 384 otherwise).

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <optional>
#include <vector>

#include "features/pos/domain/cafe_models.h"
#include "shared/printing/printable_view.h"

struct KitchenTicketText {
  QString text;
  qreal size = 0;
  int weight = 400;
  bool italic = false;
  bool struck = false;
  bool operator==(const KitchenTicketText&) const = default;
};

class KitchenTicketView final : public PrintableView {
  Q_OBJECT

 public:
  // `cancelledWord` is the catalogue's word for a cancelled line in the interface's language.
  KitchenTicketView(QString title, std::vector<KitchenLine> lines, std::optional<QString> sentBy,
                    std::optional<QString> note, std::optional<QString> station, QDateTime at, QString cancelledWord,
                    qreal width, QObject* parent = nullptr);

  qreal logicalWidth() const override { return width_; }
  qreal heightForWidth(qreal width) const override;
  void paint(QPainter& painter, qreal width) const override;
  // Every text from the top down, as drawn.
  std::vector<KitchenTicketText> texts() const;
  const std::vector<KitchenLine>& lines() const { return lines_; }
  const std::optional<QString>& station() const { return station_; }

  // 288 for 58 mm paper, else 384.
  static qreal widthFor(int paperMm) { return paperMm == 58 ? 288 : 384; }

 private:
  qreal layout(QPainter* painter, qreal width, std::vector<KitchenTicketText>* texts) const;

  QString title_;
  std::vector<KitchenLine> lines_;
  std::optional<QString> sentBy_;
  std::optional<QString> note_;
  std::optional<QString> station_;
  QDateTime at_;
  QString cancelledWord_;
  qreal width_;
};
