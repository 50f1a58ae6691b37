#include "l10n/qml/l10n.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>
#include <QtQml/QJSEngine>
#include <QtQml/QQmlEngine>

#include <vector>

#include "l10n/qt_language.h"

namespace {

// The engines that show the catalogue: Qt's own texts in their bindings are refreshed when
// Qt's language changes.
std::vector<QPointer<QQmlEngine>>& engines() {
  static std::vector<QPointer<QQmlEngine>> list;
  return list;
}

Q_LOGGING_CATEGORY(lcMessageKeys, "qml.l10n")

}  // namespace

L10nMessages::L10nMessages(L10n& owner) : QObject(&owner), owner_(owner) {}

QString L10nMessages::text(const QString& key) const {
  if (key.isEmpty()) return {};
  if (std::optional<QString> text = catalogue().plainByKey(key)) return *text;
  qCWarning(lcMessageKeys).noquote() << QStringLiteral("no plain message has the key \"%1\"").arg(key);
  return {};
}

L10n::L10n() : catalogue_(lookupAppLocalizations(QLocale(QLocale::French))), messages_(new L10nMessages(*this)) {}

L10n& L10n::instance() {
  // Lives as long as the process: engines and views may still refer to it while they close.
  static L10n* const object = new L10n;
  return *object;
}

L10n* L10n::create(QQmlEngine* engine, QJSEngine*) {
  std::erase_if(engines(), [](const QPointer<QQmlEngine>& e) { return e.isNull(); });
  if (engine) engines().emplace_back(engine);
  L10n* object = &instance();
  QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership);
  return object;
}

bool L10n::setLocale(const QLocale& locale) {
  const auto& delegate = AppLocalizations::delegate;
  if (!delegate.isSupported(locale)) return false;
  const QString code = QLocale::languageToCode(locale.language());
  // Qt's texts too, from the first language set (the catalogue starts in French without it).
  if (l10n::applyQtLanguage(code)) {
    for (const QPointer<QQmlEngine>& engine : engines()) {
      if (engine) engine->retranslate();
    }
  }
  // The same language is never loaded twice.
  if (code == localeCode()) return true;
  catalogue_ = delegate.load(locale);
  emit languageChanged();
  return true;
}

bool L10n::setLanguage(const QString& languageCode) { return setLocale(QLocale(languageCode)); }
