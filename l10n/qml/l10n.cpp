#include "l10n/qml/l10n.h"

#include <QtQml/QJSEngine>

L10nMessages::L10nMessages(L10n& owner) : QObject(&owner), owner_(owner) {}

L10n::L10n() : catalogue_(lookupAppLocalizations(QLocale(QLocale::French))), messages_(new L10nMessages(*this)) {}

L10n& L10n::instance() {
  // Lives as long as the process: engines and views may still refer to it while they close.
  static L10n* const object = new L10n;
  return *object;
}

L10n* L10n::create(QQmlEngine*, QJSEngine*) {
  L10n* object = &instance();
  QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership);
  return object;
}

bool L10n::setLocale(const QLocale& locale) {
  const auto& delegate = AppLocalizations::delegate;
  if (!delegate.isSupported(locale)) return false;
  // The same language is never loaded twice.
  if (QLocale::languageToCode(locale.language()) == localeCode()) return true;
  catalogue_ = delegate.load(locale);
  emit languageChanged();
  return true;
}

bool L10n::setLanguage(const QString& languageCode) { return setLocale(QLocale(languageCode)); }
