#pragma once

// The tiles of the settings lists as plain maps (shared/widgets/settings_layout.h says their
// keys), and the appearance tile that the settings hub and the More page both show.

#include <QtCore/QString>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

class AppLocalizations;
struct AppPreferences;

QVariantMap settingsTile(const QString& id, const QString& icon, const QString& title, const QString& subtitle,
                         const QString& route = {});
QVariantMap settingsGroup(const QString& title, const QVariantList& tiles);

// "Langue et apparence", the current language's own name and theme mode ("Français · Système");
// found by the title, the word for language and the own names of every language the pickers
// know ("Français", "العربية", "English", …), so "deutsch" finds it. Opens "/settings/appearance".
QVariantMap appearanceTile(const AppLocalizations& l, const AppPreferences& preferences);

// The ids of the tiles in the list's groups that the folded query leaves visible, in order (what
// a search shows, for tests and for the keyboard's first result).
QStringList visibleTileIds(const QVariantList& groups, const QString& foldedQuery);
