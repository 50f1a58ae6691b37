/*
 * Makes the maps that the settings lists are built from and filters them by a folded query. A tile
 * or group is a QVariantMap with fixed keys, so the keys written here are the ones the filter and
 * the tests read back. The appearance tile is an ordinary tile with an additional "search" text.
 */
#include "features/home/application/settings/settings_tiles.h"

#include <QtCore/QStringList>

#include "core/settings/preferences.h"
#include "core/settings/settings_list.h"
#include "l10n/app_localizations.h"

QVariantMap settingsTile(const QString& id, const QString& icon, const QString& title, const QString& subtitle,
                         const QString& route) {
  QVariantMap tile{{QStringLiteral("id"), id},
                   {QStringLiteral("icon"), icon},
                   {QStringLiteral("title"), title},
                   {QStringLiteral("subtitle"), subtitle}};
  // Without a route the key is left out altogether, so a reader can test for the key instead of
  // for an empty text.
  if (!route.isEmpty()) tile.insert(QStringLiteral("route"), route);
  return tile;
}

QVariantMap settingsGroup(const QString& title, const QVariantList& tiles) {
  return {{QStringLiteral("title"), title}, {QStringLiteral("tiles"), tiles}};
}

namespace {

// The system mode leaves the switch and shares the final return, which also covers a value outside
// the enum.
QString themeLabel(const AppLocalizations& l, ThemeMode mode) {
  switch (mode) {
    case ThemeMode::light:
      return l.themeLight();
    case ThemeMode::dark:
      return l.themeDark();
    case ThemeMode::system:
      break;
  }
  return l.themeSystem();
}

}  // namespace

QVariantMap appearanceTile(const AppLocalizations& l, const AppPreferences& preferences) {
  QVariantMap tile = settingsTile(QStringLiteral("appearance"), QStringLiteral("translate"), l.appearanceTitle(),
                                  languageName(canonicalLanguageCode(preferences.locale)) + QStringLiteral(" · ") +
                                      themeLabel(l, preferences.themeMode),
                                  QStringLiteral("/settings/appearance"));
  // The subtitle names the current language alone, so the names of the others have to be added
  // here to be found. Joined with blanks, they form one text to search in.
  QStringList search{l.appearanceTitle(), l.language()};
  for (const char* code : {"fr", "ar", "en", "es", "de", "it", "pt", "tr", "nl"})
    search << languageName(QString::fromLatin1(code));
  tile.insert(QStringLiteral("search"), search.join(u' '));
  return tile;
}

QStringList visibleTileIds(const QVariantList& groups, const QString& foldedQuery) {
  QStringList out;
  for (const QVariant& g : groups)
    for (const QVariant& t :
         settings_layout::visibleTiles(g.toMap().value(QStringLiteral("tiles")).toList(), foldedQuery))
      out << t.toMap().value(QStringLiteral("id")).toString();
  return out;
}
