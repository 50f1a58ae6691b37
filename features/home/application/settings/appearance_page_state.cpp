/*
 * Turns the stored preferences into two lists of choices for the view and passes a choice back to
 * the preferences' controller. A choice does not touch the lists itself: the controller's changed
 * signal runs rebuild, which makes both afresh, so they follow changes made elsewhere too.
 */
#include "features/home/application/settings/appearance_page_state.h"

#include "core/settings/preferences.h"
#include "l10n/app_localizations.h"

AppearancePageState::AppearancePageState(QObject* parent) : LocalizedPageState(parent) {}

AppearancePageState::~AppearancePageState() = default;

void AppearancePageState::attached(ServiceContainer& ref) {
  preferences_ = ref.read(preferencesProvider);
  // No first rebuild is needed here, since the base class calls it right after attached.
  connect(preferences_.get(), &PreferencesController::changed, this, &AppearancePageState::rebuild);
}

// Uses preferences_ unchecked: the base class calls rebuild only after attached has set it.
void AppearancePageState::rebuild() {
  const AppLocalizations& l = l10n();
  // Brought to the canonical form so that it can equal one of the plain codes below; otherwise no
  // language would be marked as current.
  const QString current = canonicalLanguageCode(preferences_->locale());
  languages_.clear();
  for (const char* c : {"ar", "en", "es", "fr", "it", "tr"}) {
    const QString code = QString::fromLatin1(c);
    languages_.append(QVariantMap{{QStringLiteral("code"), code},
                                  {QStringLiteral("badge"), code.toUpper()},
                                  {QStringLiteral("name"), languageName(code)},
                                  {QStringLiteral("current"), code == current}});
  }
  const ThemeMode mode = preferences_->state().themeMode;
  auto theme = [mode](ThemeMode m, const char* icon, const QString& label, const QString& hint) {
    // The mode travels as its name: the view hands it back to chooseTheme, which looks it up by
    // that name.
    return QVariantMap{{QStringLiteral("mode"), themeModeName(m)},
                       {QStringLiteral("icon"), QString::fromLatin1(icon)},
                       {QStringLiteral("label"), label},
                       {QStringLiteral("hint"), hint},
                       {QStringLiteral("current"), m == mode}};
  };
  themes_ = {theme(ThemeMode::system, "brightness_auto", l.themeSystem(), l.themeSystemHint()),
             theme(ThemeMode::light, "light_mode", l.themeLight(), QString()),
             theme(ThemeMode::dark, "dark_mode", l.themeDark(), QString())};
  emit choicesChanged();
}

void AppearancePageState::chooseLanguage(const QString& code) {
  // Before the services are attached there is no controller, and the choice is dropped.
  if (preferences_) preferences_->setLocale(canonicalLanguageCode(code));
}

void AppearancePageState::chooseTheme(const QString& mode) {
  if (preferences_) preferences_->setThemeModeByName(mode);
}
