/*
 * Builds date texts by joining a weekday name, a day number, a month name and a year as each form
 * needs. Names come from the fixed tables for Arabic and from QLocale otherwise, while numbers are
 * formatted without a locale. month() supplies the month name to all the forms that show one, and
 * the forms differ in whether they ask it for the short or the long name.
 */
#include "core/format/tv_dates.h"

#include <QtCore/QLocale>

#include <array>

namespace {

// Moroccan usage, not the locale's Middle-Eastern names.
const std::array<QString, 12> kArabicMonths = {
    QStringLiteral("يناير"), QStringLiteral("فبراير"), QStringLiteral("مارس"),   QStringLiteral("أبريل"),
    QStringLiteral("ماي"),   QStringLiteral("يونيو"),  QStringLiteral("يوليوز"), QStringLiteral("غشت"),
    QStringLiteral("شتنبر"), QStringLiteral("أكتوبر"), QStringLiteral("نونبر"),  QStringLiteral("دجنبر"),
};

// Monday first, as QDate::dayOfWeek counts.
const std::array<QString, 7> kArabicWeekdays = {
    QStringLiteral("الاثنين"), QStringLiteral("الثلاثاء"), QStringLiteral("الأربعاء"), QStringLiteral("الخميس"),
    QStringLiteral("الجمعة"),  QStringLiteral("السبت"),    QStringLiteral("الأحد"),
};

// Must keep the Monday-first order of the long names, because weekdayDay uses the same dayOfWeek()
// - 1 index.
const std::array<QString, 7> kArabicShortWeekdays = {
    QStringLiteral("اثن"), QStringLiteral("ثلا"), QStringLiteral("أرب"), QStringLiteral("خمي"),
    QStringLiteral("جمع"), QStringLiteral("سبت"), QStringLiteral("أحد"),
};

// Only the language is compared, so "ar" and "ar_MA" both take the fixed names.
bool isArabic(const QLocale& locale) { return locale.language() == QLocale::Arabic; }

// The names come from the locale, the numbers are written here: QLocale would write an
// Arabic-script locale's own digits.
QString dayNumber(const QDate& date) { return QString::number(date.day()); }

}  // namespace

QString TvDates::short_(const QDate& date) {
  if (!date.isValid()) return {};
  // Width 2 with a "0" fill turns 5 into "05"; the year has no width.
  return QStringLiteral("%1/%2/%3")
      .arg(date.day(), 2, 10, QLatin1Char('0'))
      .arg(date.month(), 2, 10, QLatin1Char('0'))
      .arg(date.year());
}

QString TvDates::month(int month, const QString& language, bool short_) {
  // Guards the table index below: months 1 to 12 map to entries 0 to 11.
  if (month < 1 || month > 12) return {};
  const QLocale locale(language);
  if (isArabic(locale)) return kArabicMonths[month - 1];
  return locale.monthName(month, short_ ? QLocale::ShortFormat : QLocale::LongFormat);
}

QString TvDates::dayMonth(const QDate& date, const QString& language) {
  if (!date.isValid()) return {};
  // Asks for the short name, so dayMonthYear, which builds on this, is abbreviated too: "1 févr.
  // 2026".
  return dayNumber(date) + QLatin1Char(' ') + month(date.month(), language, true);
}

QString TvDates::dayMonthYear(const QDate& date, const QString& language) {
  if (!date.isValid()) return {};
  return dayMonth(date, language) + QLatin1Char(' ') + QString::number(date.year());
}

QString TvDates::monthYear(const QDate& date, const QString& language) {
  if (!date.isValid()) return {};
  // Leaves the short flag at its default, so the name is written in full: "février 2026".
  return month(date.month(), language) + QLatin1Char(' ') + QString::number(date.year());
}

QString TvDates::longDay(const QDate& date, const QString& language) {
  // An invalid date has dayOfWeek() 0, which would index the Arabic table at -1, so it has to
  // leave here.
  if (!date.isValid()) return {};
  const QLocale locale(language);
  // The locale pattern "weekday day month", assembled so that the day stays in ASCII digits.
  const QString weekday =
      isArabic(locale) ? kArabicWeekdays[date.dayOfWeek() - 1] : locale.dayName(date.dayOfWeek(), QLocale::LongFormat);
  return weekday + QLatin1Char(' ') + dayNumber(date) + QLatin1Char(' ') + month(date.month(), language);
}

QString TvDates::weekdayDay(const QDate& date, const QString& language) {
  if (!date.isValid()) return {};
  const QLocale locale(language);
  // Sunday is day 7 and takes entry 6 of the table. QLocale::dayName counts from 1 itself, so its
  // argument is not shifted.
  const QString weekday = isArabic(locale) ? kArabicShortWeekdays[date.dayOfWeek() - 1]
                                           : locale.dayName(date.dayOfWeek(), QLocale::ShortFormat);
  return weekday + QLatin1Char(' ') + dayNumber(date);
}
