#pragma once

// Dates as screens and documents write them, in the interface language. Arabic takes its
// month and weekday names from fixed Moroccan lists rather than the locale data; every other
// language takes them from its locale. Numbers are ASCII digits in every language.
//
// Every operation reads the fields of the value it is given: callers pass local times. An
// invalid date, or a month outside 1 to 12, gives an empty text.

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QString>

class TvDates {
 public:
  // 05/03/2026: day and month with two digits, the year as is.
  static QString short_(const QDate& date);

  // The month's name; `short_` picks the abbreviated form (Arabic has one form only).
  static QString month(int month, const QString& language, bool short_ = false);

  // 5 mars
  static QString dayMonth(const QDate& date, const QString& language);
  // 5 mars 2026
  static QString dayMonthYear(const QDate& date, const QString& language);
  // mars 2026
  static QString monthYear(const QDate& date, const QString& language);
  // dimanche 8 mars
  static QString longDay(const QDate& date, const QString& language);
  // dim. 8
  static QString weekdayDay(const QDate& date, const QString& language);

  static QString short_(const QDateTime& time) { return short_(time.date()); }
  static QString dayMonth(const QDateTime& time, const QString& language) { return dayMonth(time.date(), language); }
  static QString dayMonthYear(const QDateTime& time, const QString& language) {
    return dayMonthYear(time.date(), language);
  }
  static QString monthYear(const QDateTime& time, const QString& language) { return monthYear(time.date(), language); }
  static QString longDay(const QDateTime& time, const QString& language) { return longDay(time.date(), language); }
  static QString weekdayDay(const QDateTime& time, const QString& language) {
    return weekdayDay(time.date(), language);
  }
};
