#pragma once

// The period the home dashboards show: a day, a week, a month, a year or a range of whole days.
//
// Every bound is a local midnight found on the calendar (QDate::addDays, then startOfDay), never
// by adding 86,400 seconds: on the days the clocks change a day still runs from one midnight to
// the next, and stepping by days always lands on a midnight. Ranges are half-open, [start, end).

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <optional>

#include "core/container/service_container.h"

enum class DashSpan { day, week, month, year, custom };
enum class DashBucket { hour, day, month };

struct DashRange {
  QDateTime start;
  QDateTime end;

  // Calendar days from start to end ([1 March, 4 March) is 3).
  qint64 lengthInDays() const { return start.date().daysTo(end.date()); }
  bool contains(const QDateTime& t) const { return start <= t && t < end; }
  friend bool operator==(const DashRange& a, const DashRange& b) { return a.start == b.start && a.end == b.end; }
};

class DashPeriod {
 public:
  // The local midnight of the calendar day n days after t's day (n may be negative).
  static QDateTime addDays(const QDateTime& t, qint64 n);
  static QDateTime midnightOf(const QDate& day) { return day.startOfDay(); }

  // A day period on the day of `now`.
  static DashPeriod today(const QDateTime& now);
  DashPeriod(DashSpan span, QDateTime anchor, std::optional<DashRange> customRange = std::nullopt)
      : span_(span), anchor_(std::move(anchor)), customRange_(std::move(customRange)) {}

  DashSpan span() const { return span_; }
  const QDateTime& anchor() const { return anchor_; }
  const std::optional<DashRange>& customRange() const { return customRange_; }

  DashRange range() const;
  DashBucket bucket() const;
  // The range the period is compared with.
  DashRange previous() const;
  // The period n spans later (earlier when n is negative).
  DashPeriod shift(int n) const;
  bool isCurrent(const QDateTime& now) const { return range().contains(now); }
  // The text that names the period in that language.
  QString label(const QString& language) const;

  friend bool operator==(const DashPeriod& a, const DashPeriod& b) {
    return a.span_ == b.span_ && a.anchor_ == b.anchor_ && a.customRange_ == b.customRange_;
  }

 private:
  DashSpan span_;
  QDateTime anchor_;
  std::optional<DashRange> customRange_;
};

class Clock;

// The selected period for the whole run, shared by both dashboards. Not saved: every run
// starts on today. Each operation replaces the value and tells `changed`.
class DashPeriodController : public QObject {
  Q_OBJECT

 public:
  explicit DashPeriodController(std::shared_ptr<const Clock> clock, QObject* parent = nullptr);

  const DashPeriod& value() const { return value_; }
  QDateTime now() const;

  // Same span, on today, custom range dropped.
  void today();
  void shift(int n);
  // A period of that span on today (also when it is the selected span).
  void span(DashSpan span);
  // The days picked, the last one included.
  void custom(const QDate& first, const QDate& last);

 signals:
  void changed();

 private:
  void set(DashPeriod next);

  std::shared_ptr<const Clock> clock_;
  DashPeriod value_;
};

// Made on first use and kept for the run, so the selection survives navigation.
extern const Provider<DashPeriodController> dashPeriodProvider;
