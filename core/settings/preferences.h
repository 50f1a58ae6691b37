#pragma once

// The user's preferences: the interface language and the theme mode. A change is applied at
// once (every screen follows the state) and then stored as "prefs.locale" / "prefs.themeMode".

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <QCoro/QCoroTask>

#include <memory>

#include "core/container/service_container.h"

class AppDatabase;

enum class ThemeMode { system, light, dark };

QString themeModeName(ThemeMode mode);
// nullopt for anything but "system", "light" and "dark".
std::optional<ThemeMode> themeModeNamed(const QString& name);

struct AppPreferences {
  QString locale = QStringLiteral("fr");
  ThemeMode themeMode = ThemeMode::system;
  // Someone picked the language on this device (it was stored, or set in this run): the
  // language step of a new shop then offers its suggestion without imposing it.
  bool localeChosen = false;

  // "prefs.locale" (absent, or not one of the offered languages: "fr", not chosen), then
  // "prefs.themeMode" (absent or unknown: system).
  static QCoro::Task<AppPreferences> load(std::shared_ptr<AppDatabase> db);

  bool operator==(const AppPreferences&) const = default;
};

// The languages offered, French first: "fr", "ar", "en", "es", "it", "tr".
const QStringList& supportedLocales();

// A language's own name for the pickers ("Français", "العربية", …); the code in capitals for
// a code outside the list.
QString languageName(const QString& code);

// The canonical form of a language code ("iw" is "he", "FR" or "fr_CA" is "fr").
QString canonicalLanguageCode(const QString& code);

class PreferencesController : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString locale READ locale NOTIFY changed)
  Q_PROPERTY(QString themeMode READ themeModeText NOTIFY changed)
  Q_PROPERTY(bool rightToLeft READ rightToLeft NOTIFY changed)

 public:
  PreferencesController(std::shared_ptr<AppDatabase> db, AppPreferences initial, QObject* parent = nullptr);

  const AppPreferences& state() const { return state_; }
  QString locale() const { return state_.locale; }
  QString themeModeText() const { return themeModeName(state_.themeMode); }
  bool rightToLeft() const { return state_.locale == QLatin1String("ar"); }
  bool localeChosen() const { return state_.localeChosen; }

  // The state changes at once; the stored value follows (a failure to store leaves the new
  // value in effect and goes to the crash log).
  Q_INVOKABLE void setLocale(const QString& locale);
  Q_INVOKABLE void setThemeModeByName(const QString& mode);
  void setThemeMode(ThemeMode mode);

  // The same, for callers that wait for the write.
  QCoro::Task<void> changeLocale(QString locale);
  QCoro::Task<void> changeThemeMode(ThemeMode mode);

 signals:
  void changed();

 private:
  std::shared_ptr<AppDatabase> db_;
  AppPreferences state_;
};

// The preferences loaded by start-up (French and system when not overridden).
extern const Provider<AppPreferences> initialPreferencesProvider;
extern const Provider<PreferencesController> preferencesProvider;
