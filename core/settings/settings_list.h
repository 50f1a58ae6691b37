#pragma once

// The logic of the settings lists (SettingsColumn, SettingsGroup, SettingsTile of the interface
// kit): which tiles a search leaves visible, how a column gathers its single-tile groups on a wide
// layout, the width pages keep their content to. The lists are plain maps, so the pages that fill
// them (the settings hub, the More page) are tested without drawing:
//   a tile  {id, icon, title, subtitle, search (optional: the text it is found by, else title,
//            " " and subtitle), route (optional), badge (optional count shown instead of the arrow)}
//   a group {title, tiles: [tile, …]}
//   any other child of a column {element: name} (the More page's profile card), always shown.

#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

namespace settings_layout {

// From this width a group lays its tiles out as a grid and a column gathers its single-tile
// groups.
inline constexpr double kWideFrom = 760;
inline constexpr double kGridColumnMax = 300;
inline constexpr double kGridCellHeight = 132;

// 1280 when the window is at least 1024 wide, 640 otherwise (the window's width, not the space
// the caller is given).
double settingsMaxWidth(double windowWidth);

// foldForSearch of the trimmed text: what a search field hands its lists.
QString foldQuery(const QString& typed);

// The text a tile is found by.
QString tileSearchText(const QVariantMap& tile);
// The tiles of the group that the folded query finds (all of them for an empty query); an element
// that is not a tile (no title) is always visible.
QVariantList visibleTiles(const QVariantList& tiles, const QString& foldedQuery);

struct Arranged {
  // A query is typed and no group holds a visible tile.
  bool noResults = false;
  // What the column shows, in order: its children, the single-tile groups gathered on a wide
  // layout into one group titled generalTitle where the first of them stood.
  QVariantList children;
};
// A width below 0 counts as unbounded (wide).
Arranged arrange(const QVariantList& children, const QString& foldedQuery, double width, const QString& generalTitle);

// The grid's columns: as few as keep each at most 300 wide.
int gridColumns(double width, double spacing);

}  // namespace settings_layout
