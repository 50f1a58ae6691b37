#pragma once

// The Z report as shown, printed and shared: the figures of one period (the open one, or a
// stored closing) as lines of label and value, the plain text sent through the messaging
// service, and the one drawing that the screen shows and the receipt printer prints.

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <optional>
#include <vector>

#include "core/db/tables/sales_tables.h"
#include "features/pos/application/chat_base.h"
#include "features/pos/domain/day_report_models.h"
#include "shared/printing/printable_view.h"

class AppLocalizations;
class MoneyFormatter;

struct ZReportData {
  QString title;
  QString storeName;
  QString period;
  std::optional<QString> closedBy;
  DayReport report;
  // Cost and margin are shown.
  bool showMargin = false;

  bool operator==(const ZReportData&) const = default;
};

enum class ZTone { plain, danger, success };

struct ZFigure {
  QString label;
  QString value;
  ZTone tone = ZTone::plain;
  bool large = false;
  // A divider comes before the line.
  bool divider = false;

  bool operator==(const ZFigure&) const = default;
};

// Cost and margin appear when the setting "z.printMargin" is on and the employee at the till
// may see reports.
bool zShowMargin(bool settingOn, bool mayReport);

// The net (total less refunds), the cost shown (less the refunds' cost) and the margin.
qint64 zNet(const DayReport& report);
// The same net of a stored closing, from its own columns.
qint64 zNet(const DayClosure& closure);
qint64 zCostShown(const DayReport& report);

// The figure lines of the report card: tickets, cancelled, then gross, discounts and the
// deductions that are above 0, the net, and cost and margin when shown. deskPanel puts a
// divider before the net (the desktop's summary panel).
std::vector<ZFigure> zFigures(const ZReportData& data, const AppLocalizations& l10n, const MoneyFormatter& money,
                              bool deskPanel = false);

// The export text, one line each ending with a line break; deductions without a minus sign and
// written even at 0; cost and margin only when shown.
QString zReportText(const ZReportData& data, const AppLocalizations& l10n, const MoneyFormatter& money);

// "Since" and the start of the open period ("—" before the first closing). In Arabic each date
// is isolated left to right, so that its day stays before its time.
QString zOpenPeriod(const QDateTime& since, const AppLocalizations& l10n);
// Opened-at " → " closed-at.
QString zClosurePeriod(const DayClosure& closure, bool rightToLeft = false);

// The report is shared through chatTextUrlFor (chat_share.h).

// The compact report: title, store and period, the closer, the card of figures, then the
// payments by method. Drawn the same on screen and on paper; printed, it always uses the light
// colours, whose tones stay black on a one-bit printer.
class ZReportView final : public PrintableView {
  Q_OBJECT

 public:
  ZReportView(ZReportData data, QString language, bool dark, QObject* parent = nullptr);

  void setData(ZReportData data, QString language);
  void setDark(bool dark);
  const ZReportData& data() const { return data_; }
  const QString& language() const { return language_; }
  bool dark() const { return dark_; }

  qreal logicalWidth() const override { return 384; }
  qreal heightForWidth(qreal width) const override;
  void paint(QPainter& painter, qreal width) const override;

 private:
  qreal layout(QPainter* painter, qreal width) const;

  ZReportData data_;
  QString language_;
  bool dark_ = false;
};
