/*
 * Checks printed tickets and report texts, mostly against exact French strings. Tables are built
 * by hand, given to a ReportTicketView and read back through tableLines, where a bar separates the
 * cells; one case also renders the ticket to an image. The last test calls the text helpers
 * directly, covering screen formats that differ from the printed ones.
 */
#include "features/reports/application/report_ticket.h"

#include <gtest/gtest.h>

#include "features/reports/application/report_texts.h"
#include "l10n/app_localizations.h"
#include "shared/printing/printable_view.h"

namespace {

// A fixed time, so that the views get the same input on every run.
const QDateTime kMade(QDate(2024, 6, 3), QTime(18, 30));

ReportTable profitTable() {
  ReportTable t;
  t.columns = {RCol::item, RCol::amount};
  // Cells hold raw units: 123450 centimes print as 1 234,50, while 2534 basis points print as 25.3
  // %.
  t.rows = {{ProfitLine::netSales, qint64(123450)},
            {ProfitLine::grossMargin, qint64(-500)},
            {ProfitLine::marginRate, qint64(2534)}};
  return t;
}

TEST(ReportTicketTest, ProfitTicketWritesTheRateWithAPointAndAmountsWithoutSymbol) {
  ReportTicketView view(profitTable(), QStringLiteral("Épicerie"), QStringLiteral("Profits et pertes"),
                        QStringLiteral("03/06/2024"), QStringLiteral("fr"), kMade);
  EXPECT_EQ(view.logicalWidth(), 384);
  // No total row for the profit statement.
  EXPECT_EQ(view.tableLines(),
            (QStringList{QStringLiteral(" | Montant"), QStringLiteral("Ventes nettes | 1\u00A0234,50"),
                         QStringLiteral("Marge brute | -5,00"), QStringLiteral("Taux de marge | 25.3 %")}));
  // At scale 1 the picture is as wide as the logical width; the height has just a lower bound.
  const QImage picture = renderPrintable(view, 1);
  EXPECT_EQ(picture.width(), 384);
  EXPECT_GT(picture.height(), 150);
}

TEST(ReportTicketTest, DailyTicketKeepsTheServiceDaysAndEndsWithTheTotal) {
  ReportTable t;
  t.columns = {RCol::day, RCol::tickets, RCol::sales};
  t.rows = {{QStringLiteral("2024-06-03"), qint64(2), qint64(1500)}};
  t.total = reportTotal(t.rows, t.columns);
  ReportTicketView view(t, {}, {}, {}, QStringLiteral("fr"), kMade);
  EXPECT_EQ(view.tableLines(),
            (QStringList{QStringLiteral("Jour | Nombre de ventes | Ventes"), QStringLiteral("2024-06-03 | 2 | 15,00"),
                         QStringLiteral("Σ | 2 | 15,00")}));
  // Nothing in the period: the empty line and no total.
  t.rows.clear();
  // t.total still holds the sums taken before the clear, so this also shows that the view leaves
  // out a total when there are no rows.
  ReportTicketView empty(t, {}, {}, {}, QStringLiteral("fr"), kMade);
  EXPECT_EQ(empty.tableLines().value(1), QStringLiteral("Rien sur cette période"));
  EXPECT_EQ(empty.tableLines().size(), 2);
}

TEST(ReportTextsTest, ScreenCellsCarryTheSymbolAndRewriteTheDailyDays) {
  const auto l = lookupAppLocalizations(QLocale(QStringLiteral("fr")));
  EXPECT_EQ(screenCell(*l, QStringLiteral("fr"), ReportKind::daily, QStringLiteral("2024-06-03"), ColType::text),
            QStringLiteral("03/06/2024"));
  // The same text under another kind stays unchanged, so the rewriting depends on the kind and not
  // on the text looking like a date.
  EXPECT_EQ(screenCell(*l, QStringLiteral("fr"), ReportKind::products, QStringLiteral("2024-06-03"), ColType::text),
            QStringLiteral("2024-06-03"));
  EXPECT_TRUE(screenCell(*l, QStringLiteral("fr"), ReportKind::daily, qint64(1500), ColType::money)
                  .endsWith(QStringLiteral("DH")));
  EXPECT_EQ(screenCell(*l, QStringLiteral("fr"), ReportKind::products, qint64(1500), ColType::qty),
            QStringLiteral("1,5"));
  // 2525 stands for 25.25 %, a half that rounds up to 25.3.
  EXPECT_EQ(basisPointsPercent(2525), QStringLiteral("25.3 %"));
  EXPECT_EQ(basisPointsPercent(-1250), QStringLiteral("-12.5 %"));
  EXPECT_EQ(reportColumnLabel(*lookupAppLocalizations(QLocale(QStringLiteral("ar"))), QStringLiteral("ar"), RCol::day),
            lookupAppLocalizations(QLocale(QStringLiteral("ar")))->todayLabel());
}

}  // namespace
