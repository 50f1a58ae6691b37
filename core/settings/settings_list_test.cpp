/*
 * Tests the settings list logic on hand-built maps, with no interface drawn. tile() and group()
 * build the input, while ids() and shown() turn a result into short texts, so that one comparison
 * checks both which elements are there and their order. The queries passed to visibleTiles and
 * arrange are written in folded form, as those functions expect, and foldQuery has its own check.
 */
#include "core/settings/settings_list.h"

#include <gtest/gtest.h>

#include <QtCore/QStringList>

namespace {

using namespace settings_layout;

// The subtitle key is present even when the text is empty. There is no "search" key, so these
// tiles are found by title and subtitle.
QVariantMap tile(const QString& id, const QString& title, const QString& subtitle = {}) {
  return {{QStringLiteral("id"), id}, {QStringLiteral("title"), title}, {QStringLiteral("subtitle"), subtitle}};
}

QVariantMap group(const QString& title, const QVariantList& tiles) {
  return {{QStringLiteral("title"), title}, {QStringLiteral("tiles"), tiles}};
}

QStringList ids(const QVariantList& tiles) {
  QStringList out;
  // An element without an id would appear as an empty text, so the untitled element in the search
  // test is given one.
  for (const QVariant& t : tiles) out << t.toMap().value(QStringLiteral("id")).toString();
  return out;
}

// What a column shows, a group as "title:id,id" and another element by its name.
QStringList shown(const Arranged& a) {
  QStringList out;
  for (const QVariant& c : a.children) {
    const QVariantMap m = c.toMap();
    // The same question isGroup asks: a map with "tiles" is a group, whatever else it holds.
    if (m.contains(QStringLiteral("tiles")))
      out << m.value(QStringLiteral("title")).toString() + u':' +
                 ids(m.value(QStringLiteral("tiles")).toList()).join(u',');
    else
      out << m.value(QStringLiteral("element")).toString();
  }
  return out;
}

TEST(SettingsListTest, TheMaximumWidthFollowsTheWindow) {
  EXPECT_EQ(settingsMaxWidth(1024), 1280);
  EXPECT_EQ(settingsMaxWidth(1920), 1280);
  // 1024 is the first wide window, so 1023 still gets the narrow width.
  EXPECT_EQ(settingsMaxWidth(1023), 640);
  EXPECT_EQ(settingsMaxWidth(390), 640);
}

TEST(SettingsListTest, TilesAreFoundByTitleSubtitleOrTheirOwnSearchText) {
  const QVariantList tiles = {
      tile(QStringLiteral("printer"), QStringLiteral("Imprimante et tiroir"), QStringLiteral("Ticket, tiroir-caisse")),
      tile(QStringLiteral("restaurant"), QStringLiteral("Restaurant / café"), QStringLiteral("Tables, cuisine")),
      QVariantMap{{QStringLiteral("id"), QStringLiteral("appearance")},
                  {QStringLiteral("title"), QStringLiteral("Langue et apparence")},
                  {QStringLiteral("subtitle"), QStringLiteral("Français · Système")},
                  {QStringLiteral("search"), QStringLiteral("Langue et apparence Langue English Deutsch")}},
      // Not a tile: always shown.
      QVariantMap{{QStringLiteral("id"), QStringLiteral("other")}},
  };
  EXPECT_EQ(ids(visibleTiles(tiles, QString())), QStringList({"printer", "restaurant", "appearance", "other"}));
  // "other" has no title and therefore appears in each result, next to the tile that really
  // matches.
  EXPECT_EQ(ids(visibleTiles(tiles, QStringLiteral("imprimante"))), QStringList({"printer", "other"}));
  EXPECT_EQ(ids(visibleTiles(tiles, QStringLiteral("tables"))), QStringList({"restaurant", "other"}));
  // Folding removes accents: "cafe" finds "Restaurant / café".
  EXPECT_EQ(ids(visibleTiles(tiles, QStringLiteral("cafe"))), QStringList({"restaurant", "other"}));
  // The appearance tile is found by its search text, not by its subtitle.
  EXPECT_EQ(ids(visibleTiles(tiles, QStringLiteral("deutsch"))), QStringList({"appearance", "other"}));
  EXPECT_EQ(ids(visibleTiles(tiles, QStringLiteral("systeme"))), QStringList({"other"}));
  // The no-break space at the end is trimmed like an ordinary one, and the capitals are lowered.
  EXPECT_EQ(foldQuery(QStringLiteral("  TVA \u00a0")), QStringLiteral("tva"));
}

TEST(SettingsListTest, AWideColumnGathersItsSingleTileGroupsIntoGeneral) {
  const QVariantList children = {
      group(QStringLiteral("Application"), {tile(QStringLiteral("appearance"), QStringLiteral("Langue"))}),
      group(QStringLiteral("Commerce"), {tile(QStringLiteral("shop"), QStringLiteral("Commerce et compte"))}),
      group(QStringLiteral("Vente"), {tile(QStringLiteral("pay"), QStringLiteral("Moyens")),
                                      tile(QStringLiteral("tax"), QStringLiteral("TVA"))}),
      group(QStringLiteral("Équipe"), {tile(QStringLiteral("sellers"), QStringLiteral("Employés"))}),
  };
  const QString general = QStringLiteral("Général");
  // 760 is the smallest width that counts as wide. The groups at 0, 1 and 3 hold one tile each and
  // merge at place 0, their tiles in the order of the groups, while "Vente" with its two tiles
  // stays whole.
  EXPECT_EQ(shown(arrange(children, {}, 760, general)),
            QStringList({"Général:appearance,shop,sellers", "Vente:pay,tax"}));
  // Unbounded counts as wide.
  EXPECT_EQ(shown(arrange(children, {}, -1, general)),
            QStringList({"Général:appearance,shop,sellers", "Vente:pay,tax"}));
  // Narrow: as they are.
  EXPECT_EQ(shown(arrange(children, {}, 759, general)),
            QStringList({"Application:appearance", "Commerce:shop", "Vente:pay,tax", "Équipe:sellers"}));

  // One single-tile group among other children (the More page of someone who may open the
  // settings) makes no "Général".
  const QVariantList more = {
      QVariantMap{{QStringLiteral("element"), QStringLiteral("profile")}},
      group(QStringLiteral("Gestion"), {tile(QStringLiteral("reports"), QStringLiteral("Rapports")),
                                        tile(QStringLiteral("expenses"), QStringLiteral("Dépenses"))}),
      group(QStringLiteral("Paramètres"), {tile(QStringLiteral("settings"), QStringLiteral("Paramètres"))}),
  };
  // Wide enough to gather, but with a single candidate the group keeps its own title.
  EXPECT_EQ(shown(arrange(more, {}, 1200, general)),
            QStringList({"profile", "Gestion:reports,expenses", "Paramètres:settings"}));
  // With the preferences group as well, the two are gathered where the first stood.
  QVariantList moreWithPreferences = more;
  moreWithPreferences.append(
      group(QStringLiteral("Préférences"), {tile(QStringLiteral("appearance"), QStringLiteral("Langue"))}));
  // The single-tile groups now stand at 2 and 3, so the gathered one takes place 2 and the profile
  // card and "Gestion" keep theirs.
  EXPECT_EQ(shown(arrange(moreWithPreferences, {}, 1200, general)),
            QStringList({"profile", "Gestion:reports,expenses", "Général:settings,appearance"}));
}

TEST(SettingsListTest, AQueryThatFindsNoTileSaysSoAndGroupTitlesFindNothing) {
  const QVariantList children = {
      QVariantMap{{QStringLiteral("element"), QStringLiteral("profile")}},
      group(QStringLiteral("Vente"), {tile(QStringLiteral("pay"), QStringLiteral("Moyens de paiement"))}),
  };
  // "vente" occurs only in the title of the group, and group titles are not searched.
  const Arranged none = arrange(children, QStringLiteral("vente"), 1000, QStringLiteral("Général"));
  EXPECT_TRUE(none.noResults);
  // Even the profile card is left out when nothing is found.
  EXPECT_TRUE(none.children.isEmpty());
  const Arranged found = arrange(children, QStringLiteral("paiement"), 1000, QStringLiteral("Général"));
  EXPECT_FALSE(found.noResults);
  // The profile card is back although it does not match the query: once one tile is found, the
  // column keeps all its children. The group holds a single tile but is the only such group, so
  // its title stays at this wide width.
  EXPECT_EQ(shown(found), QStringList({"profile", "Vente:pay"}));
}

TEST(SettingsListTest, GridColumnsAreAtMostThreeHundredWide) {
  // (760 + 12) / 312 is about 2.47 and rounds up to 3 columns, each (760 - 24) / 3 = 245.3 wide.
  EXPECT_EQ(gridColumns(760, 12), 3);
  EXPECT_EQ(gridColumns(600, 12), 2);
  // The exact limit: two columns of 300 and one gap of 12 fill 612. One unit more would push them
  // over 300, so 613 takes a third column.
  EXPECT_EQ(gridColumns(612, 12), 2);
  EXPECT_EQ(gridColumns(613, 12), 3);
  // 1292 / 312 is about 4.14, so there are 5 columns, each 246.4 wide.
  EXPECT_EQ(gridColumns(1280, 12), 5);
  // A width of zero, as before a first layout, still gives one column, so a caller can divide by
  // the result.
  EXPECT_EQ(gridColumns(0, 12), 1);
}

}  // namespace
