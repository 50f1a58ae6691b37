/*
 * Works out what a settings column shows, from plain maps and without keeping state. foldQuery
 * prepares the typed text, visibleTiles filters the tiles of one group with it, and arrange uses
 * visibleTiles to learn whether the search finds anything before it gathers single-tile groups.
 * arrange does not remove the tiles that a query hides: its groups keep their full lists, and
 * visibleTiles has to be applied to them separately.
 */
#include "core/settings/settings_list.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/text/search_fold.h"
#include "core/text/text.h"

namespace settings_layout {

namespace {

const QString kTiles = QStringLiteral("tiles");
const QString kTitle = QStringLiteral("title");

bool isGroup(const QVariantMap& child) { return child.contains(kTiles); }

}  // namespace

QString foldQuery(const QString& typed) { return foldForSearch(trimWhiteSpace(typed)); }

double settingsMaxWidth(double windowWidth) { return windowWidth >= 1024 ? 1280 : 640; }

QString tileSearchText(const QVariantMap& tile) {
  // The presence of the key decides: even an empty search text replaces title and subtitle.
  const auto search = tile.constFind(QStringLiteral("search"));
  if (search != tile.constEnd()) return search->toString();
  return tile.value(kTitle).toString() + u' ' + tile.value(QStringLiteral("subtitle")).toString();
}

QVariantList visibleTiles(const QVariantList& tiles, const QString& foldedQuery) {
  if (foldedQuery.isEmpty()) return tiles;
  QVariantList out;
  for (const QVariant& t : tiles) {
    const QVariantMap tile = t.toMap();
    if (!tile.contains(kTitle) || foldedContains(tileSearchText(tile), foldedQuery)) out.append(t);
  }
  return out;
}

Arranged arrange(const QVariantList& children, const QString& foldedQuery, double width, const QString& generalTitle) {
  Arranged out;
  // Children outside groups do not count as a find. An element without a title is always visible,
  // so a group that holds one counts as found.
  if (!foldedQuery.isEmpty()) {
    bool found = false;
    for (const QVariant& c : children) {
      const QVariantMap child = c.toMap();
      if (isGroup(child) && !visibleTiles(child.value(kTiles).toList(), foldedQuery).isEmpty()) {
        found = true;
        break;
      }
    }
    if (!found) {
      out.noResults = true;
      return out;
    }
  }
  std::vector<qsizetype> singles;
  for (qsizetype i = 0; i < children.size(); ++i) {
    const QVariantMap child = children[i].toMap();
    // Counts the full list, not the tiles the query leaves, so that typing does not change which
    // groups are gathered.
    if (isGroup(child) && child.value(kTiles).toList().size() == 1) singles.push_back(i);
  }
  const bool wide = width < 0 || width >= kWideFrom;
  // Gathering a lone group would gain no room and only replace its own title with the general one.
  if (!wide || singles.size() < 2) {
    out.children = children;
    return out;
  }
  QVariantList gathered;
  for (const qsizetype i : singles) gathered.append(children[i].toMap().value(kTiles).toList().first());
  for (qsizetype i = 0; i < children.size(); ++i) {
    // With single-tile groups at 0, 1 and 3, the gathered group takes place 0, 1 and 3 are
    // dropped, and 2 is copied as it is.
    if (i == singles.front())
      out.children.append(QVariantMap{{kTitle, generalTitle}, {kTiles, gathered}});
    else if (std::find(singles.begin(), singles.end(), i) == singles.end())
      out.children.append(children[i]);
  }
  return out;
}

int gridColumns(double width, double spacing) {
  if (width <= 0) return 1;
  // n columns have n - 1 gaps, so adding one spacing to the width makes each column count for 300
  // + spacing. With a spacing of 12, a width of 612 gives 624 / 312 = 2, and 613 already rounds up
  // to 3.
  return std::max(1, static_cast<int>(std::ceil((width + spacing) / (kGridColumnMax + spacing))));
}

}  // namespace settings_layout
