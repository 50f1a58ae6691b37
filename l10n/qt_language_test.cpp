#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QLocale>
#include <QtCore/QRegularExpression>

#include "l10n/qt_language.h"

namespace {

QString u8(const char* text) { return QString::fromUtf8(text); }

TEST(QtLanguageTest, QtTextsAndLocaleFollowTheLanguage) {
  const QLocale before;
  const struct {
    const char* code;
    QLocale::Language language;
    const char* cancel;  // Qt's own word on its Cancel buttons
  } cases[] = {
      {"ar", QLocale::Arabic, "ألغِ"},       {"fr", QLocale::French, "Annuler"},  {"tr", QLocale::Turkish, "İptal"},
      {"es", QLocale::Spanish, "Cancelar"}, {"it", QLocale::Italian, "Annulla"}, {"en", QLocale::English, "Cancel"},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(l10n::applyQtLanguage(QString::fromLatin1(c.code))) << c.code;
    EXPECT_EQ(QLocale().language(), c.language) << c.code;
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), u8(c.cancel)) << c.code;
    // Numbers Qt writes for us keep Latin digits in every language, Arabic included.
    EXPECT_EQ(QLocale().toString(1234567).remove(QRegularExpression(QStringLiteral("\\D"))), QStringLiteral("1234567"))
        << c.code;
  }
  // The same language again changes nothing.
  EXPECT_FALSE(l10n::applyQtLanguage(QStringLiteral("en")));
  QLocale::setDefault(before);
}

}  // namespace
