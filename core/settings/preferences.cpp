/*
 * Loads, changes and stores the interface language and the theme mode. AppPreferences::load reads
 * both settings from the database and keeps the defaults for what it does not recognize.
 * PreferencesController then holds the state, and each accepted change follows one order: state,
 * changed() signal, database write. Language codes are brought to their canonical form before they
 * are compared with the supported ones, both on loading and on changing.
 */
#include "core/settings/preferences.h"

#include <QtCore/QLocale>

#include "core/async/detached.h"
#include "core/db/app_database.h"

// These words are what the database stores and themeModeNamed reads back, so the two functions
// must change together. The system case leaves the switch and shares the final return, which also
// covers a value outside the enum.
QString themeModeName(ThemeMode mode) {
  switch (mode) {
    case ThemeMode::light:
      return QStringLiteral("light");
    case ThemeMode::dark:
      return QStringLiteral("dark");
    case ThemeMode::system:
      break;
  }
  return QStringLiteral("system");
}

// The comparison is exact: "Dark" gives nullopt.
std::optional<ThemeMode> themeModeNamed(const QString& name) {
  if (name == QLatin1String("system")) return ThemeMode::system;
  if (name == QLatin1String("light")) return ThemeMode::light;
  if (name == QLatin1String("dark")) return ThemeMode::dark;
  return std::nullopt;
}

const QStringList& supportedLocales() {
  static const QStringList locales{QStringLiteral("fr"), QStringLiteral("ar"), QStringLiteral("en"),
                                   QStringLiteral("es"), QStringLiteral("it"), QStringLiteral("tr")};
  return locales;
}

// Knows more languages than supportedLocales() offers, for instance "de". The lookup is exact, so
// "fr_CA" gives "FR_CA" unless it is made canonical first.
QString languageName(const QString& code) {
  static const QHash<QString, QString> names{
      {QStringLiteral("fr"), QStringLiteral("Français")},  {QStringLiteral("ar"), QStringLiteral("العربية")},
      {QStringLiteral("en"), QStringLiteral("English")},   {QStringLiteral("es"), QStringLiteral("Español")},
      {QStringLiteral("de"), QStringLiteral("Deutsch")},   {QStringLiteral("it"), QStringLiteral("Italiano")},
      {QStringLiteral("pt"), QStringLiteral("Português")}, {QStringLiteral("tr"), QStringLiteral("Türkçe")},
      {QStringLiteral("nl"), QStringLiteral("Nederlands")}};
  return names.value(code, code.toUpper());
}

QString canonicalLanguageCode(const QString& code) {
  // Cuts at the first "_" or "-" and then lowers the case, so "PT-br" becomes "pt".
  QString language = code.section(QLatin1Char('_'), 0, 0).section(QLatin1Char('-'), 0, 0).toLower();
  // The old codes that some systems still report.
  if (language == QLatin1String("iw")) return QStringLiteral("he");
  if (language == QLatin1String("in")) return QStringLiteral("id");
  if (language == QLatin1String("ji")) return QStringLiteral("yi");
  return language;
}

QCoro::Task<AppPreferences> AppPreferences::load(std::shared_ptr<AppDatabase> db) {
  AppPreferences prefs;
  auto readLocale = db->readSetting(QStringLiteral("prefs.locale"));
  const auto locale = co_await readLocale;
  // A stored language outside the six would leave every screen without texts.
  if (locale && supportedLocales().contains(canonicalLanguageCode(*locale))) {
    // The canonical code goes into the state while the stored text stays as it is: "es_ES" loads
    // as "es". For "de" this block is skipped, which leaves "fr" and localeChosen false.
    prefs.locale = canonicalLanguageCode(*locale);
    prefs.localeChosen = true;
  }
  auto readMode = db->readSetting(QStringLiteral("prefs.themeMode"));
  const auto mode = co_await readMode;
  if (mode) prefs.themeMode = themeModeNamed(*mode).value_or(ThemeMode::system);
  co_return prefs;
}

// The initial state is taken over unchecked and without a signal; the language check belongs to
// load and changeLocale.
PreferencesController::PreferencesController(std::shared_ptr<AppDatabase> db, AppPreferences initial, QObject* parent)
    : QObject(parent), db_(std::move(db)), state_(std::move(initial)) {}

// A QCoro task starts running at the call, so the state is changed and the signal sent by the time
// the caller gets the task back. Only the write may still be pending.
QCoro::Task<void> PreferencesController::changeLocale(QString locale) {
  const QString code = canonicalLanguageCode(locale);
  // An unsupported language ends the task normally, with no change, no signal and no write.
  if (!supportedLocales().contains(code)) co_return;
  state_.locale = code;
  state_.localeChosen = true;
  // Sent after both fields are set, so that a slot never sees the new language with the old flag.
  // Picking the current language again sends it too.
  emit changed();
  auto write = db_->writeSetting(QStringLiteral("prefs.locale"), code);
  co_await write;
}

QCoro::Task<void> PreferencesController::changeThemeMode(ThemeMode mode) {
  state_.themeMode = mode;
  emit changed();
  auto write = db_->writeSetting(QStringLiteral("prefs.themeMode"), themeModeName(mode));
  co_await write;
}

void PreferencesController::setLocale(const QString& locale) { runDetached(changeLocale(locale)); }

void PreferencesController::setThemeMode(ThemeMode mode) { runDetached(changeThemeMode(mode)); }

void PreferencesController::setThemeModeByName(const QString& mode) {
  // An unknown name is ignored and the current mode stays.
  if (auto m = themeModeNamed(mode)) setThemeMode(*m);
}

const Provider<AppPreferences> initialPreferencesProvider{
    "initialPreferencesProvider", [](ServiceContainer&) { return std::make_shared<AppPreferences>(); }};

const Provider<PreferencesController> preferencesProvider{
    "preferencesProvider", [](ServiceContainer& c) {
      // The controller receives a copy of the initial preferences, so later changes do not reach
      // the object held by initialPreferencesProvider.
      return std::make_shared<PreferencesController>(c.read(appDatabaseProvider), *c.read(initialPreferencesProvider));
    }};
