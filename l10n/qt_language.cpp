#include "l10n/qt_language.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QLibraryInfo>
#include <QtCore/QLocale>
#include <QtCore/QTranslator>

#include <memory>

namespace l10n {

namespace {

struct QtLanguage {
  QString code;
  std::unique_ptr<QTranslator> translator;
};

QtLanguage& current() {
  static QtLanguage language;
  return language;
}

}  // namespace

bool applyQtLanguage(const QString& languageCode) {
  QtLanguage& language = current();
  if (languageCode == language.code) return false;
  // Arabic texts keep Latin digits: Morocco's Arabic writes them, plain "ar" (Egypt) would not.
  const QLocale locale =
      languageCode == QStringLiteral("ar") ? QLocale(QLocale::Arabic, QLocale::Morocco) : QLocale(languageCode);
  QLocale::setDefault(locale);
  if (language.translator) QCoreApplication::removeTranslator(language.translator.get());
  // "qt_<language>" names Qt's translations of every module (base, declarative, multimedia…).
  auto translator = std::make_unique<QTranslator>();
  if (translator->load(locale, QStringLiteral("qt"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
      QCoreApplication::installTranslator(translator.get()))
    language.translator = std::move(translator);
  else
    language.translator.reset();
  language.code = languageCode;
  return true;
}

}  // namespace l10n
