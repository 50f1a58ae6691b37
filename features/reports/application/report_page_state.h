#pragma once

// The report page: one report kind for a chosen period (calendar days: from a local midnight
// to another), optionally one register (the kinds that allow it) or, for the inventory, a
// search text and a category. It computes the table through the report service for the
// signed-in account whenever one of those changes, and turns it into what the page shows: key
// figures, chart items, the lines; it exports the printable ticket as a PDF or prints it.
//
// Screens build it through QML with their `services` (App.services).

#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QVariant>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

#include "core/container/service_container.h"
#include "features/reports/domain/report_models.h"
#include "shared/printing/captured_pdf.h"
#include "shared/printing/printable_view.h"

class ReportTicketView;

// The period chips, in the order shown.
enum class ReportPeriod { today, yesterday, week, month, lastMonth, custom };

struct ReportRange {
  QDateTime start;
  QDateTime end;
  bool operator==(const ReportRange&) const = default;
};

// The half-open range of a period on the calendar of `now`'s local day: every bound is a local
// midnight, so a day of 23 or 25 hours is still one whole day. custom gives today's range.
ReportRange reportRangeOf(ReportPeriod period, const QDateTime& now);
// The range as dates day/month/year: one date, or the first and the last included, " → "
// between.
QString reportPeriodText(const ReportRange& range);
// The exported file's name: the kind's own name, "_", the milliseconds, ".pdf".
QString reportFileName(ReportKind kind, qint64 msSinceEpoch);

class ReportPageState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY changed)
  Q_PROPERTY(bool onScreen READ onScreen WRITE setOnScreen NOTIFY changed)
  Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY changed)
  // The route's kind name; any other text is the daily report.
  Q_PROPERTY(QString kindName READ kindName WRITE setKindName NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(bool inventory READ inventory NOTIFY changed)
  Q_PROPERTY(int period READ period NOTIFY changed)
  Q_PROPERTY(QDateTime rangeStart READ rangeStart NOTIFY changed)
  // The last day included (the range's end less a day), for the date picker.
  Q_PROPERTY(QDateTime rangeLastDay READ rangeLastDay NOTIFY changed)
  Q_PROPERTY(QString periodText READ periodText NOTIFY changed)
  Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY changed)
  Q_PROPERTY(QString categoryId READ categoryId WRITE setCategoryId NOTIFY changed)
  Q_PROPERTY(QString registerId READ registerId WRITE setRegisterId NOTIFY changed)
  // The register chips are shown: a kind that allows one, the multi-register setting on and
  // registers in the store. {id, name} of each.
  Q_PROPERTY(bool showRegisters READ showRegisters NOTIFY changed)
  Q_PROPERTY(QVariantList registers READ registers NOTIFY changed)
  // {id, name} of the account's categories.
  Q_PROPERTY(QVariantList categories READ categories NOTIFY changed)
  Q_PROPERTY(bool loading READ loading NOTIFY changed)
  Q_PROPERTY(bool failed READ failed NOTIFY changed)
  // A table is there (the print button is enabled).
  Q_PROPERTY(bool ready READ ready NOTIFY changed)
  Q_PROPERTY(bool empty READ empty NOTIFY changed)
  Q_PROPERTY(bool profit READ profit NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  // {icon, label, value (text), tone ("", "success", "danger"), number} of each key figure.
  Q_PROPERTY(QVariantList kpis READ kpis NOTIFY changed)
  // "trend", "donut" or "rank": the first chart; the second: "rank", "donut" or "".
  Q_PROPERTY(QString firstChart READ firstChart NOTIFY changed)
  Q_PROPERTY(QString secondChart READ secondChart NOTIFY changed)
  Q_PROPERTY(QString mainLabel READ mainLabel NOTIFY changed)
  Q_PROPERTY(QString firstSubtitle READ firstSubtitle NOTIFY changed)
  Q_PROPERTY(QString secondTitle READ secondTitle NOTIFY changed)
  // {label, value} in table order, and the first 8 (5 for the best days) largest first.
  Q_PROPERTY(QVariantList chartItems READ chartItems NOTIFY changed)
  Q_PROPERTY(QVariantList rankItems READ rankItems NOTIFY changed)
  Q_PROPERTY(QVariantList secondRankItems READ secondRankItems NOTIFY changed)
  // The profit statement's bars: net sales, cost of goods (as a positive amount), gross margin.
  Q_PROPERTY(QVariantList profitRankItems READ profitRankItems NOTIFY changed)
  Q_PROPERTY(QStringList trendLabels READ trendLabels NOTIFY changed)
  Q_PROPERTY(QVariantList trendValues READ trendValues NOTIFY changed)
  // The headings, the main column's position, and per row {cells, title, main, details}.
  Q_PROPERTY(QStringList headings READ headings NOTIFY changed)
  Q_PROPERTY(int mainColumn READ mainColumn NOTIFY changed)
  Q_PROPERTY(QVariantList lines READ lines NOTIFY changed)
  Q_PROPERTY(QStringList totalCells READ totalCells NOTIFY changed)

 public:
  explicit ReportPageState(QObject* parent = nullptr);
  ~ReportPageState() override;

  QObject* services() const { return services_; }
  void setServices(QObject* services);
  void attach(ServiceContainer& ref);
  bool onScreen() const { return onScreen_; }
  void setOnScreen(bool onScreen);
  const QString& language() const { return language_; }
  void setLanguage(const QString& language);
  QString kindName() const { return reportKindName(kind_); }
  void setKindName(const QString& name);
  ReportKind kind() const { return kind_; }
  QString title() const;
  bool inventory() const { return kind_ == ReportKind::inventory; }
  int period() const { return int(period_); }
  QDateTime rangeStart() const { return range_.start; }
  QDateTime rangeLastDay() const { return range_.end.addDays(-1); }
  const ReportRange& range() const { return range_; }
  QString periodText() const;
  const QString& query() const { return query_; }
  void setQuery(const QString& query);
  QString categoryId() const { return categoryId_.value_or(QString()); }
  void setCategoryId(const QString& id);
  QString registerId() const { return registerId_.value_or(QString()); }
  void setRegisterId(const QString& id);
  bool showRegisters() const;
  QVariantList registers() const;
  QVariantList categories() const;
  bool loading() const { return loading_; }
  bool failed() const { return failed_; }
  bool ready() const { return table_.has_value(); }
  bool empty() const { return table_ && table_->rows.empty(); }
  bool profit() const { return kind_ == ReportKind::profit; }
  bool busy() const { return busy_; }
  QVariantList kpis() const;
  QString firstChart() const;
  QString secondChart() const;
  QString mainLabel() const;
  QString firstSubtitle() const;
  QString secondTitle() const;
  QVariantList chartItems() const;
  QVariantList rankItems() const;
  QVariantList secondRankItems() const;
  QVariantList profitRankItems() const;
  QStringList trendLabels() const;
  QVariantList trendValues() const;
  QStringList headings() const;
  int mainColumn() const;
  QVariantList lines() const;
  QStringList totalCells() const;
  const std::optional<ReportTable>& table() const { return table_; }

  // A period chip (custom opens the picker: the page calls pickCustom with its answer).
  Q_INVOKABLE void pick(int period);
  // Both days included.
  Q_INVOKABLE void pickCustom(const QDate& first, const QDate& last);
  // The same from two texts day/month/year, each between 1 January 2020 and today; false (and
  // nothing changes) for a text that is no such day.
  Q_INVOKABLE bool pickCustomText(const QString& first, const QString& last);
  // The money text of an amount with the symbol (the charts' values).
  Q_INVOKABLE QString money(double centimes) const;
  Q_INVOKABLE QString mainText(double value) const;
  Q_INVOKABLE QString axisText(double value) const;
  // The printable ticket of the table, for the export sheet's preview (owned by this state).
  Q_INVOKABLE PrintableView* ticket();
  // Its height when laid out at its own width.
  Q_INVOKABLE qreal ticketHeight();
  Q_INVOKABLE QString fileName() const;
  Q_INVOKABLE void exportPdf();
  Q_INVOKABLE void printTicket();

  // Tests: the moment read as now, and where a PDF goes.
  void setNow(std::function<QDateTime()> now) { now_ = std::move(now); }
  void setShare(ShareFile share) { share_ = std::move(share); }
  QCoro::Task<void> refresh();
  QCoro::Task<void> exporting(bool pdf);

 signals:
  void changed();
  void notice(const QString& text, const QString& tone);

 private:
  void recompute();
  ReportRow mainRowOf() const;
  int mainPosition() const;
  std::vector<int> focus() const;

  QPointer<QObject> services_;
  ServiceContainer* ref_ = nullptr;
  bool onScreen_ = true;
  QString language_ = QStringLiteral("fr");
  ReportKind kind_ = ReportKind::daily;
  ReportPeriod period_ = ReportPeriod::today;
  ReportRange range_;
  QString query_;
  std::optional<QString> categoryId_;
  std::optional<QString> registerId_;
  bool loading_ = false;
  bool failed_ = false;
  bool busy_ = false;
  std::optional<ReportTable> table_;
  quint64 generation_ = 0;
  std::function<QDateTime()> now_;
  ShareFile share_;
  ReportTicketView* ticket_ = nullptr;
  std::shared_ptr<void> keep_;
};
