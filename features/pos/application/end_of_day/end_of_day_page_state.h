#pragma once

// The end-of-day page: the takings of the open period of the till (since the last Z closing of
// the store and the active register) with the closing button and the history of closings, or
// one past closing read only. The report is one drawing (ZReportView) that the phone layout
// shows and the receipt printer prints; the desktop layout shows the same figures as cards,
// panels and a table.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtCore/QVariant>

#include <QCoro/QCoroTask>

#include <optional>

#include "core/container/service_container.h"
#include "features/pos/application/end_of_day/z_report.h"

class EndOfDayPageState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY changed)
  Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY changed)
  Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY changed)
  // Empty: the open period; else the id of a stored closing.
  Q_PROPERTY(QString closingId READ closingId WRITE setClosingId NOTIFY changed)
  Q_PROPERTY(bool onScreen READ onScreen WRITE setOnScreen NOTIFY changed)
  Q_PROPERTY(bool isClosure READ isClosure NOTIFY changed)
  // The report is known (else the placeholder shows).
  Q_PROPERTY(bool ready READ ready NOTIFY changed)
  Q_PROPERTY(QString pageTitle READ pageTitle NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  // The store's name, " · " and the period (and the closer): the desktop header's text.
  Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  Q_PROPERTY(bool showMargin READ showMargin NOTIFY changed)
  // {label, value, tone ("plain", "danger", "success"), large, divider}
  Q_PROPERTY(QVariantList figures READ figures NOTIFY changed)
  Q_PROPERTY(QVariantList deskFigures READ deskFigures NOTIFY changed)
  // {icon, name, amount}
  Q_PROPERTY(QVariantList payments READ payments NOTIFY changed)
  // {id, number, closedAt, closedBy ("—" when none), subtitle, net (the total less refunds)}
  Q_PROPERTY(QVariantList history READ history NOTIFY changed)
  // The history as the desktop table's cells: number, closed at, closed by, net.
  Q_PROPERTY(QVariantList historyCells READ historyCells NOTIFY changed)
  Q_PROPERTY(QString netText READ netText NOTIFY changed)
  Q_PROPERTY(QString ticketsText READ ticketsText NOTIFY changed)
  Q_PROPERTY(QString expensesText READ expensesText NOTIFY changed)
  Q_PROPERTY(QString marginText READ marginText NOTIFY changed)
  Q_PROPERTY(ZReportView* report READ report CONSTANT)

 public:
  // From this width the desktop layout shows.
  static constexpr qreal kWideFrom = 760;

  explicit EndOfDayPageState(QObject* parent = nullptr);
  ~EndOfDayPageState() override;

  QObject* services() const { return services_; }
  void setServices(QObject* services);
  void attach(ServiceContainer& ref);
  const QString& language() const { return language_; }
  void setLanguage(const QString& language);
  bool dark() const { return report_->dark(); }
  void setDark(bool dark);
  const QString& closingId() const { return closingId_; }
  void setClosingId(const QString& id);
  bool onScreen() const { return onScreen_; }
  void setOnScreen(bool onScreen);

  bool isClosure() const { return !closingId_.isEmpty(); }
  bool ready() const { return data_.has_value(); }
  QString pageTitle() const;
  QString title() const { return data_ ? data_->title : QString(); }
  QString subtitle() const;
  bool busy() const { return busy_; }
  bool showMargin() const;
  QVariantList figures() const;
  QVariantList deskFigures() const;
  QVariantList payments() const;
  QVariantList history() const;
  QVariantList historyCells() const;
  QString netText() const;
  QString ticketsText() const;
  QString expensesText() const;
  QString marginText() const;
  ZReportView* report() const { return report_; }
  const std::optional<ZReportData>& data() const { return data_; }
  // The share text of the report on screen.
  QString shareText() const;

  Q_INVOKABLE static bool wideAt(qreal width) { return width >= kWideFrom; }
  // The report's height laid out at that width.
  Q_INVOKABLE qreal reportHeight(qreal width) const { return width > 0 ? report_->heightForWidth(width) : 0; }

  // After the manager's PIN and the confirmation: the closing. The new Z page opens; busy stays
  // until it is left (zPageLeft) or the closing fails.
  Q_INVOKABLE void closeDay();
  QCoro::Task<void> closing();
  Q_INVOKABLE void zPageLeft();
  Q_INVOKABLE void printReport();
  QCoro::Task<void> printing();
  Q_INVOKABLE void shareReport();
  QCoro::Task<void> sharing();

 signals:
  void changed();
  void navigate(const QString& location);
  // tone: "done" or "problem".
  void notice(const QString& text, const QString& tone);
  // The share address, an https address built here, for the desktop to open.
  void openExternally(const QUrl& url);

 private:
  void follow();
  void rebuild();
  QVariantList figureRows(bool deskPanel) const;
  std::optional<DayClosure> shownClosure() const;

  QPointer<QObject> services_;
  ServiceContainer* ref_ = nullptr;
  QString language_ = QStringLiteral("fr");
  QString closingId_;
  bool onScreen_ = true;
  bool busy_ = false;
  bool waitingForZ_ = false;
  std::optional<ZReportData> data_;
  ZReportView* report_;
};
