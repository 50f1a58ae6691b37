/*
 * Computes the time window a dashboard covers and moves it. A DashPeriod is a span with an anchor
 * day, or an explicit range for a custom one. range() turns it into midnights from start up to,
 * but not including, end, and the bucket size, the previous window and the label are derived from
 * that. DashPeriodController holds the current period; its operations build a new value and pass
 * it to set(), which notifies the listeners.
 */
#include "features/home/application/dashboard/dash_period.h"

#include "core/format/tv_dates.h"
#include "core/time/clock.h"

namespace {

QDate firstOfMonth(const QDate& d) { return QDate(d.year(), d.month(), 1); }

}  // namespace

// Counts calendar days and takes midnight again instead of adding 24 hours, so a clock change
// cannot shift the result. The time of day in t is dropped.
QDateTime DashPeriod::addDays(const QDateTime& t, qint64 n) { return midnightOf(t.date().addDays(n)); }

DashPeriod DashPeriod::today(const QDateTime& now) { return DashPeriod(DashSpan::day, midnightOf(now.date())); }

DashRange DashPeriod::range() const {
  const QDate day = anchor_.date();
  switch (span_) {
    case DashSpan::day:
      break;
    case DashSpan::week: {
      // dayOfWeek() is 1 for Monday to 7 for Sunday, so a Wednesday (3) goes back two days and
      // weeks start on Monday.
      const QDateTime start = addDays(anchor_, 1 - day.dayOfWeek());
      return {start, addDays(start, 7)};
    }
    case DashSpan::month:
      return {midnightOf(firstOfMonth(day)), midnightOf(firstOfMonth(day).addMonths(1))};
    case DashSpan::year:
      return {midnightOf(QDate(day.year(), 1, 1)), midnightOf(QDate(day.year() + 1, 1, 1))};
    case DashSpan::custom:
      // Without an explicit range, a custom period covers the anchor's day.
      if (customRange_) return *customRange_;
      break;
  }
  const QDateTime start = midnightOf(day);
  return {start, addDays(start, 1)};
}

DashBucket DashPeriod::bucket() const {
  // The length decides, not the span: a custom range of one day gets hours, 62 days still get days
  // and 63 get months.
  const qint64 days = range().lengthInDays();
  if (days <= 1) return DashBucket::hour;
  if (days > 62) return DashBucket::month;
  return DashBucket::day;
}

DashRange DashPeriod::previous() const {
  const DashRange r = range();
  const QDate start = r.start.date();
  switch (span_) {
    case DashSpan::month:
      // Months differ in length: before March comes 1 February to 1 March, where going back
      // March's 31 days would start in January.
      return {midnightOf(firstOfMonth(start).addMonths(-1)), r.start};
    case DashSpan::year:
      return {midnightOf(QDate(start.year() - 1, 1, 1)), r.start};
    case DashSpan::day:
    case DashSpan::week:
    case DashSpan::custom:
      break;
  }
  // The window of equal length that ends where this one starts: ten days are compared with the ten
  // before them.
  return {addDays(r.start, -r.lengthInDays()), r.start};
}

DashPeriod DashPeriod::shift(int n) const {
  const QDate day = anchor_.date();
  switch (span_) {
    case DashSpan::day:
      return DashPeriod(span_, addDays(anchor_, n));
    case DashSpan::week:
      return DashPeriod(span_, addDays(anchor_, 7 * qint64(n)));
    case DashSpan::month:
      // Going to the first of the month before adding avoids the clamp that turns 31 January into
      // 28 February.
      return DashPeriod(span_, midnightOf(firstOfMonth(day).addMonths(n)));
    case DashSpan::year:
      return DashPeriod(span_, midnightOf(QDate(day.year() + n, 1, 1)));
    case DashSpan::custom:
      break;
  }
  const DashRange r = range();
  // Moves by whole lengths, so neighbouring windows touch: five days from the 10th, shifted by 1,
  // start on the 15th.
  const qint64 step = r.lengthInDays() * n;
  return DashPeriod(span_, anchor_, DashRange{addDays(r.start, step), addDays(r.end, step)});
}

QString DashPeriod::label(const QString& language) const {
  const DashRange r = range();
  const QDate start = r.start.date();
  switch (span_) {
    case DashSpan::day:
      return TvDates::longDay(start, language) + QLatin1Char(' ') + QString::number(start.year());
    case DashSpan::month:
      return TvDates::monthYear(start, language);
    case DashSpan::year:
      return QString::number(start.year());
    case DashSpan::week:
    case DashSpan::custom:
      break;
  }
  // The end is exclusive, so a week from the 1st ends at midnight on the 8th and is labelled up to
  // the 7th.
  const QDate last = r.end.date().addDays(-1);
  const QString first =
      start.year() == last.year() ? TvDates::dayMonth(start, language) : TvDates::dayMonthYear(start, language);
  return first + QStringLiteral(" → ") + TvDates::dayMonthYear(last, language);
}

DashPeriodController::DashPeriodController(std::shared_ptr<const Clock> clock, QObject* parent)
    : QObject(parent), clock_(std::move(clock)), value_(DashPeriod::today(clock_->now())) {}

QDateTime DashPeriodController::now() const { return clock_->now(); }

// Keeps the span: in the week view this returns to the current week.
void DashPeriodController::today() { set(DashPeriod(value_.span(), DashPeriod::midnightOf(now().date()))); }

void DashPeriodController::shift(int n) { set(value_.shift(n)); }

// A new span starts from today, not from the period on show.
void DashPeriodController::span(DashSpan span) { set(DashPeriod(span, DashPeriod::midnightOf(now().date()))); }

// last is included: the 3rd to the 5th is stored as ending at midnight on the 6th, three days
// long.
void DashPeriodController::custom(const QDate& first, const QDate& last) {
  const QDateTime start = DashPeriod::midnightOf(first);
  set(DashPeriod(DashSpan::custom, start, DashRange{start, DashPeriod::midnightOf(last.addDays(1))}));
}

void DashPeriodController::set(DashPeriod next) {
  // Every operation gives a new value and tells the listeners, also when it equals the last.
  value_ = std::move(next);
  emit changed();
}

const Provider<DashPeriodController> dashPeriodProvider{
    "dashPeriodProvider",
    [](ServiceContainer& c) { return std::make_shared<DashPeriodController>(c.read(clockProvider)); }};
