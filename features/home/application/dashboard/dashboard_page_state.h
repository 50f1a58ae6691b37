#pragma once

// The home page ("/home") and its two bodies: the phone dashboard (period bar, summary card,
// new sale, quick actions, watch list, first steps) and, on a wide window, the desktop
// dashboard (key figures, trend, payment mix, best sellers, latest sales, watch list).
//
// The page keeps no state of its own: everything is read from the run's values (the selected
// period, the period's statistics, today's totals, the debts, the products, the latest sales)
// and turned into texts here, so that the views only lay them out.

#include <QtCore/QDate>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <memory>

#include "core/container/service_container.h"
#include "features/home/application/dashboard/dash_stats.h"

class DashboardPageState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY changed)
  // The interface's language: money and dates on screen.
  Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY changed)

  Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)
  Q_PROPERTY(QString storeName READ storeName NOTIFY changed)
  Q_PROPERTY(QString todayText READ todayText NOTIFY changed)
  Q_PROPERTY(int badgeCount READ badgeCount NOTIFY changed)

  // The period: its span (0 day … 4 custom), its texts, and whether it holds now.
  Q_PROPERTY(int spanIndex READ spanIndex NOTIFY changed)
  Q_PROPERTY(QString periodText READ periodText NOTIFY changed)
  Q_PROPERTY(QString compactPeriodText READ compactPeriodText NOTIFY changed)
  Q_PROPERTY(bool isCurrent READ isCurrent NOTIFY changed)
  Q_PROPERTY(bool isCustom READ isCustom NOTIFY changed)
  // A key that changes with the period only: the charts start afresh on it.
  Q_PROPERTY(QString periodKey READ periodKey NOTIFY changed)
  // The range picker's limits and its initial selection (invalid: none), at local midnight.
  Q_PROPERTY(QDateTime pickerFirstDayTime READ pickerFirstDayTime NOTIFY changed)
  Q_PROPERTY(QDateTime pickerLastDayTime READ pickerLastDayTime NOTIFY changed)
  Q_PROPERTY(QDateTime pickedFirstTime READ pickedFirstTime NOTIFY changed)
  Q_PROPERTY(QDateTime pickedLastTime READ pickedLastTime NOTIFY changed)

  // The figures: the period's statistics once there are any, today's before.
  Q_PROPERTY(bool hasStats READ hasStats NOTIFY changed)
  Q_PROPERTY(bool showDetails READ showDetails NOTIFY changed)
  Q_PROPERTY(double revenue READ revenue NOTIFY changed)
  Q_PROPERTY(QString revenueText READ revenueText NOTIFY changed)
  Q_PROPERTY(QString averageLine READ averageLine NOTIFY changed)
  Q_PROPERTY(QString costText READ costText NOTIFY changed)
  Q_PROPERTY(QString marginText READ marginText NOTIFY changed)
  Q_PROPERTY(bool marginNegative READ marginNegative NOTIFY changed)
  Q_PROPERTY(QString marginPill READ marginPill NOTIFY changed)
  Q_PROPERTY(QString ticketsText READ ticketsText NOTIFY changed)
  Q_PROPERTY(QString averageText READ averageText NOTIFY changed)
  Q_PROPERTY(QStringList chartLabels READ chartLabels NOTIFY changed)
  Q_PROPERTY(QVariantList chartValues READ chartValues NOTIFY changed)

  // The watch list.
  Q_PROPERTY(QString lowStockText READ lowStockText NOTIFY changed)
  Q_PROPERTY(bool lowStockAlert READ lowStockAlert NOTIFY changed)
  Q_PROPERTY(QString expiringText READ expiringText NOTIFY changed)
  Q_PROPERTY(bool expiringAlert READ expiringAlert NOTIFY changed)
  // {id, title, subtitle, expired}
  Q_PROPERTY(QVariantList expiringItems READ expiringItems NOTIFY changed)
  Q_PROPERTY(QString debtsText READ debtsText NOTIFY changed)
  Q_PROPERTY(bool debtsAlert READ debtsAlert NOTIFY changed)
  Q_PROPERTY(bool showFirstSteps READ showFirstSteps NOTIFY changed)

  // The desktop dashboard. Key figures: {icon, label, value, change, changeUp}.
  Q_PROPERTY(QVariantList keyFigures READ keyFigures NOTIFY changed)
  Q_PROPERTY(QString trendTitle READ trendTitle NOTIFY changed)
  // The trend is drawn (statistics with sales other than 0).
  Q_PROPERTY(bool trendShown READ trendShown NOTIFY changed)
  // {rank, title, subtitle, trailing}
  Q_PROPERTY(QVariantList topProducts READ topProducts NOTIFY changed)
  // {label, value, text}
  Q_PROPERTY(QVariantList paymentItems READ paymentItems NOTIFY changed)
  // {id, title, subtitle, trailing, struck}
  Q_PROPERTY(QVariantList recentSales READ recentSales NOTIFY changed)

 public:
  explicit DashboardPageState(QObject* parent = nullptr);
  ~DashboardPageState() override;

  QObject* services() const { return services_; }
  void setServices(QObject* services);
  void attach(ServiceContainer& ref);
  const QString& language() const { return language_; }
  void setLanguage(const QString& language);

  bool signedIn() const;
  QString storeName() const;
  QString todayText() const;
  int badgeCount() const;

  int spanIndex() const;
  QString periodText() const;
  QString compactPeriodText() const;
  bool isCurrent() const;
  bool isCustom() const { return spanIndex() == int(DashSpan::custom); }
  QString periodKey() const;
  QDate pickerFirstDay() const;
  QDateTime pickerFirstDayTime() const {
    return pickerFirstDay().isValid() ? pickerFirstDay().startOfDay() : QDateTime();
  }
  QDate pickerLastDay() const;
  QDateTime pickerLastDayTime() const { return pickerLastDay().isValid() ? pickerLastDay().startOfDay() : QDateTime(); }
  QDate pickedFirst() const;
  QDateTime pickedFirstTime() const { return pickedFirst().isValid() ? pickedFirst().startOfDay() : QDateTime(); }
  QDate pickedLast() const;
  QDateTime pickedLastTime() const { return pickedLast().isValid() ? pickedLast().startOfDay() : QDateTime(); }

  bool hasStats() const { return stats() != nullptr; }
  bool showDetails() const;
  double revenue() const { return double(figures().sales); }
  QString revenueText() const;
  QString averageLine() const;
  QString costText() const;
  QString marginText() const;
  bool marginNegative() const;
  QString marginPill() const;
  QString ticketsText() const;
  QString averageText() const;
  QStringList chartLabels() const;
  QVariantList chartValues() const;

  QString lowStockText() const;
  bool lowStockAlert() const;
  QString expiringText() const;
  bool expiringAlert() const;
  QVariantList expiringItems() const;
  QString debtsText() const;
  bool debtsAlert() const;
  bool showFirstSteps() const;

  QVariantList keyFigures() const;
  QString trendTitle() const;
  bool trendShown() const;
  QVariantList topProducts() const;
  QVariantList paymentItems() const;
  QVariantList recentSales() const;

  // The period's controls.
  Q_INVOKABLE void selectSpan(int span);
  Q_INVOKABLE void shift(int n);
  Q_INVOKABLE void backToToday();
  void pickRange(const QDate& first, const QDate& last);
  // The same from the picker's calendar fields (month 1 to 12), free of any zone conversion.
  Q_INVOKABLE void pickDays(int firstYear, int firstMonth, int firstDay, int lastYear, int lastMonth, int lastDay) {
    pickRange(QDate(firstYear, firstMonth, firstDay), QDate(lastYear, lastMonth, lastDay));
  }

  // Amounts as the page writes them (chart chips).
  Q_INVOKABLE QString money(double centimes) const;
  // The desktop trend's axis: 2.5 k, 1.5 M, 950 (a point in every language).
  Q_INVOKABLE static QString axisText(double centimes);
  // The phone trend's axis: 12,5 k in French, 12.5 k in English.
  Q_INVOKABLE QString compactAxis(double centimes) const;
  // The phone layout's sizes for the height below the header: {gap, chartHeight, rowHeight,
  // compact}.
  Q_INVOKABLE static QVariantMap fit(double height);
  // part × 100 / whole with one decimal below 100 and none from 100 on, "," except in English,
  // then " %".
  Q_INVOKABLE static QString percent(double part, double whole, const QString& language);
  // Where the page's buttons lead ("pos", "newProduct", "stockEntry", "delivery", "customers",
  // "reports", "sales", "stock").
  Q_INVOKABLE static QString routeTo(const QString& name);
  // The offered languages in their order: {code, name, current}.
  Q_INVOKABLE QVariantList languages() const;
  Q_INVOKABLE static QString saleRoute(const QString& saleId);
  Q_INVOKABLE static QString productRoute(const QString& productId);

  // What the figures are made of (tests).
  struct Figures {
    qint64 sales = 0;
    qint64 cost = 0;
    qint64 tickets = 0;
  };
  Figures figures() const;
  const DashStats* stats() const;

 signals:
  void changed();

 private:
  QPointer<QObject> services_;
  ServiceContainer* ref_ = nullptr;
  QString language_ = QStringLiteral("fr");
  std::shared_ptr<DashStatsModel> stats_;
  std::vector<QMetaObject::Connection> links_;
};
