/*
 * Pins the exact text of the date forms in Arabic, French and English, using fixed dates so that
 * results do not depend on the day of the run. One table drives the language-dependent forms
 * through function pointers, and separate tests cover the numeric form and the month names. The
 * French and English texts come from Qt's locale data, so a Qt version with other abbreviations
 * can change them.
 */
#include "core/format/tv_dates.h"

#include <gtest/gtest.h>

namespace {

const QDate kThursday(2026, 3, 5);
// Sunday is the last entry of the weekday tables, so it would expose an index that is off by one.
const QDate kSunday(2026, 3, 8);

TEST(TvDatesTest, ShortPadsDayAndMonth) {
  EXPECT_EQ(TvDates::short_(kThursday), QStringLiteral("05/03/2026"));
  EXPECT_EQ(TvDates::short_(QDate(2026, 12, 31)), QStringLiteral("31/12/2026"));
  // A time one minute before midnight must still give its own day, as the overload takes the date
  // without converting the time.
  EXPECT_EQ(TvDates::short_(QDateTime(kThursday, QTime(23, 59))), QStringLiteral("05/03/2026"));
  EXPECT_EQ(TvDates::short_(QDate()), QString());
}

TEST(TvDatesTest, EachFormInEachKindOfLanguage) {
  struct Case {
    const char* language;
    // The parameter types select the QDate overload, since each of these names also has a
    // QDateTime one.
    QString (*format)(const QDate&, const QString&);
    QDate date;
    QString expected;
  };
  // 9 March 2026 is a Monday, so with kSunday the Arabic rows reach both ends of the weekday
  // tables. The French February rows show which forms abbreviate: "févr." beside a day, "février"
  // without one.
  const Case cases[] = {
      // Arabic: the fixed Moroccan names, ASCII digits.
      {"ar", TvDates::dayMonth, kThursday, QStringLiteral("5 \u0645\u0627\u0631\u0633")},  // 5 مارس
      {"ar", TvDates::weekdayDay, kSunday, QStringLiteral("\u0623\u062D\u062F 8")},        // أحد 8
      {"ar", TvDates::dayMonthYear, QDate(2026, 8, 1), QStringLiteral("1 غشت 2026")},
      {"ar", TvDates::monthYear, QDate(2026, 9, 1), QStringLiteral("شتنبر 2026")},
      {"ar", TvDates::longDay, kSunday, QStringLiteral("الأحد 8 مارس")},
      {"ar", TvDates::longDay, QDate(2026, 3, 9), QStringLiteral("الاثنين 9 مارس")},
      {"ar", TvDates::weekdayDay, QDate(2026, 3, 9), QStringLiteral("اثن 9")},
      // Other languages: the locale's names.
      {"fr", TvDates::dayMonth, kThursday, QStringLiteral("5 mars")},
      {"fr", TvDates::dayMonthYear, QDate(2026, 2, 1), QStringLiteral("1 févr. 2026")},
      {"fr", TvDates::monthYear, QDate(2026, 2, 1), QStringLiteral("février 2026")},
      {"fr", TvDates::longDay, kSunday, QStringLiteral("dimanche 8 mars")},
      {"fr", TvDates::weekdayDay, kSunday, QStringLiteral("dim. 8")},
      {"en", TvDates::dayMonth, kThursday, QStringLiteral("5 Mar")},
      {"en", TvDates::monthYear, kThursday, QStringLiteral("March 2026")},
      {"en", TvDates::longDay, kSunday, QStringLiteral("Sunday 8 March")},
      {"en", TvDates::weekdayDay, kSunday, QStringLiteral("Sun 8")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.format(c.date, QString::fromLatin1(c.language)), c.expected)
        << c.language << " " << c.date.toString(Qt::ISODate).toStdString();
  }
}

TEST(TvDatesTest, MonthNames) {
  // Arabic has one form, short or not.
  EXPECT_EQ(TvDates::month(5, QStringLiteral("ar")), QStringLiteral("ماي"));
  // Asking for the short form must change nothing in Arabic, unlike "juil." and "juillet" below.
  EXPECT_EQ(TvDates::month(7, QStringLiteral("ar"), true), QStringLiteral("يوليوز"));
  EXPECT_EQ(TvDates::month(12, QStringLiteral("ar")), QStringLiteral("دجنبر"));
  EXPECT_EQ(TvDates::month(7, QStringLiteral("fr"), true), QStringLiteral("juil."));
  EXPECT_EQ(TvDates::month(7, QStringLiteral("fr")), QStringLiteral("juillet"));
  // 0 and 13 lie just outside the valid months, one on each side.
  EXPECT_EQ(TvDates::month(0, QStringLiteral("ar")), QString());
  EXPECT_EQ(TvDates::month(13, QStringLiteral("fr")), QString());
}

}  // namespace
