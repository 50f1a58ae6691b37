#include <gtest/gtest.h>

#include <QtGui/QImage>

#include "features/pos/application/end_of_day/z_report.h"

namespace {

ZReportData sample() {
  ZReportData d;
  d.title = QStringLiteral("Fin de journée");
  d.storeName = QStringLiteral("Épicerie");
  d.period = QStringLiteral("Depuis —");
  d.report.ticketCount = 3;
  d.report.payments = {{6000, PaymentKind::cash, QStringLiteral("Espèces")},
                       {3500, PaymentKind::card, QStringLiteral("Carte")}};
  d.showMargin = true;
  return d;
}

TEST(ZReportTest, TheDrawingGrowsWithItsPaymentsAndIsDrawnOnItsSurface) {
  ZReportData d = sample();
  ZReportView view(d, QStringLiteral("fr"), false);
  const qreal withTwo = view.heightForWidth(384);
  d.report.payments.clear();
  view.setData(d, QStringLiteral("fr"));
  EXPECT_LT(view.heightForWidth(384), withTwo);
  const QImage picture = renderPrintable(view, 1);
  ASSERT_FALSE(picture.isNull());
  EXPECT_EQ(picture.pixelColor(2, 2), QColor(Qt::white));
}

}  // namespace
