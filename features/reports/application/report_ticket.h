#pragma once

// The printable ticket of a report: one column 384 wide, black on white; the shop, the title,
// the period and the unit of amounts, then the headings, the rows and the total row, and the
// moment it was made. The first column takes three shares of the width and may wrap; the
// others take two each and shrink a text that would not fit rather than wrap it.

#include <QtCore/QDateTime>

#include "features/reports/domain/report_models.h"
#include "shared/printing/printable_view.h"

class ReportTicketView final : public PrintableView {
  Q_OBJECT

 public:
  ReportTicketView(ReportTable table, QString shopName, QString title, QString periodText, QString language,
                   QDateTime madeAt, QObject* parent = nullptr);

  qreal logicalWidth() const override { return 384; }
  qreal heightForWidth(qreal width) const override;
  void paint(QPainter& painter, qreal width) const override;

  // The texts of each printed line of the table part, cells joined by " | " (tests).
  QStringList tableLines() const;

 private:
  qreal layout(QPainter* painter, qreal width) const;

  ReportTable table_;
  QString shopName_;
  QString title_;
  QString periodText_;
  QString language_;
  QDateTime madeAt_;
};
