// What the customer display's views show for the states a till pushes (and the service relays),
// including states with missing keys or values of another kind.

#include <gtest/gtest.h>

#include "features/display/application/customer_display_views.h"
#include "features/display/application/keyed_rows_model.h"

namespace dv = display_views;

namespace {

Json parsed(const char* text) { return *parseJson(std::string_view(text)); }

DisplayConfig configOf(const char* mode, QStringList images = {}, std::optional<QString> video = std::nullopt) {
  DisplayConfig c;
  c.mode = QString::fromLatin1(mode);
  c.images = std::move(images);
  c.video = std::move(video);
  return c;
}

TEST(CustomerDisplayViews, TheViewForEachDisplayState) {
  struct Case {
    bool paired, board;
    const char* state;
    const char* view;
  } cases[] = {
      {false, false, R"({"mode":"cart"})", "pair"},
      {false, true, R"({"mode":"cart"})", "pair"},  // the board needs a pairing
      {true, true, R"({"mode":"cart"})", "board"},
      {true, true, R"({"mode":"thanks"})", "board"},
      {true, false, R"({"mode":"cart"})", "cart"},
      {true, false, R"({"mode":"paying"})", "cart"},
      {true, false, R"({"mode":"thanks","at":4})", "thanks"},
      {true, false, R"({"mode":"idle"})", "idle"},
      {true, false, R"({})", "idle"},
      {true, false, R"({"mode":"dancing"})", "idle"},
      {true, false, R"({"mode":7})", "idle"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(dv::viewFor(c.paired, c.board, parsed(c.state)), c.view) << c.state << " board " << c.board;

  // Another sale's thanks, or another configuration, replaces the view; a changed cart does not.
  DisplayConfig config;
  config.updatedAt = 9;
  EXPECT_EQ(dv::viewIdentity(true, false, parsed(R"({"mode":"thanks","at":4})"), config), "thanks4");
  EXPECT_EQ(dv::viewIdentity(true, false, parsed(R"({"mode":"idle"})"), config), "idle9");
  EXPECT_EQ(dv::viewIdentity(true, false, parsed(R"({"mode":"idle"})"), std::nullopt), "idle0");
  EXPECT_EQ(dv::viewIdentity(true, false, parsed(R"({"mode":"cart","lines":[1]})"), config), "cart");
}

TEST(CustomerDisplayViews, TheIdleScreenForEachConfiguration) {
  struct Case {
    DisplayConfig config;
    dv::IdleScreen screen;
  } cases[] = {
      {configOf("logo", {"a.jpg"}, "v.mp4"), dv::IdleScreen::logo},
      {configOf("photos", {"a.jpg", "b.jpg"}), dv::IdleScreen::photos},
      {configOf("photos"), dv::IdleScreen::logo},  // no image: the logo screen
      {configOf("video", {}, "v.mp4"), dv::IdleScreen::video},
      {configOf("video"), dv::IdleScreen::logo},
      {configOf("video", {}, QString()), dv::IdleScreen::logo},
      {configOf("slideshow", {"a.jpg"}, "v.mp4"), dv::IdleScreen::logo},
  };
  for (const Case& c : cases) EXPECT_EQ(dv::idleScreen(c.config), c.screen) << c.config.mode.toStdString();

  DisplayConfig c;
  EXPECT_EQ(dv::idleMessage(c, QStringLiteral("Bienvenue")), "Bienvenue");
  c.message = QStringLiteral("Soldes d'été");
  EXPECT_EQ(dv::idleMessage(c, QStringLiteral("Bienvenue")), "Soldes d'été");
  // Four photos: the fifth turn is the first again; one photo stays.
  EXPECT_EQ(dv::nextSlide(2, 4), 3);
  EXPECT_EQ(dv::nextSlide(3, 4), 0);
  EXPECT_EQ(dv::nextSlide(0, 1), 0);
  EXPECT_EQ(dv::nextSlide(0, 0), 0);
}

TEST(CustomerDisplayViews, CartRowsAndTotalsPanel) {
  const Json state = parsed(R"({"mode":"paying","count":3,"total":"60,00 DH","discount":"4,00 DH",
      "customer":"Samira","lines":[
        {"key":"1","qty":"2","name":"Coca-Cola","unit":"7,00 DH","total":"14,00 DH"},
        {"key":"2","qty":"1,5","name":"Riz","unit":"20,00 DH","total":"27,00 DH","discount":"3,00 DH",
         "note":"<b>bien emballé</b>"},
        "not a line",
        {"key":3}]})");
  const std::vector<dv::CartRow> rows = dv::cartRows(state, QStringLiteral("Remise"));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].id, "1/2");
  EXPECT_EQ(rows[0].detail, "7,00 DH");
  EXPECT_EQ(rows[1].detail, "20,00 DH  ·  Remise − 3,00 DH  ·  <b>bien emballé</b>");
  EXPECT_EQ(rows[1].total, "27,00 DH");
  // A line without texts shows empty texts, never fails.
  EXPECT_EQ(rows[2].id, "3/");
  EXPECT_EQ(rows[2].name, "");
  EXPECT_TRUE(dv::isPaying(state));
  EXPECT_EQ(dv::cartTotal(state), "60,00 DH");
  EXPECT_EQ(dv::cartCount(state), 3);
  EXPECT_EQ(dv::cartFooter(state, QStringLiteral("3 articles"), QStringLiteral("Remise")),
            "3 articles  ·  Remise − 4,00 DH  ·  Samira");

  // Missing keys: no lines, count 0, empty total; the footer is the count alone.
  const Json bare = parsed(R"({"mode":"cart","lines":"x","count":"many"})");
  EXPECT_TRUE(dv::cartRows(bare, QStringLiteral("Remise")).empty());
  EXPECT_FALSE(dv::isPaying(bare));
  EXPECT_EQ(dv::cartCount(bare), 0);
  EXPECT_EQ(dv::cartTotal(bare), "");
  EXPECT_EQ(dv::cartFooter(bare, QStringLiteral("0 article"), QStringLiteral("Remise")), "0 article");

  // 719 pixels stack the list over the panel; 720 put them side by side.
  EXPECT_FALSE(dv::cartSideBySide(719));
  EXPECT_TRUE(dv::cartSideBySide(720));
}

TEST(CustomerDisplayViews, Thanks) {
  const Json full = parsed(R"({"mode":"thanks","number":"42","total":"85,50","paid":"100,00","change":"14,50"})");
  EXPECT_EQ(dv::thanksNumber(full), "42");
  EXPECT_EQ(dv::thanksPaid(full, QStringLiteral("Payé")), "Payé 100,00");
  EXPECT_EQ(dv::thanksChange(full), "14,50");
  // No "paid": the total; no "change": no badge; a number that is not a text: no badge.
  const Json partial = parsed(R"({"mode":"thanks","number":42,"total":"85,50"})");
  EXPECT_EQ(dv::thanksNumber(partial), std::nullopt);
  EXPECT_EQ(dv::thanksPaid(partial, QStringLiteral("Payé")), "Payé 85,50");
  EXPECT_EQ(dv::thanksChange(partial), std::nullopt);
  EXPECT_EQ(dv::thanksPaid(parsed(R"({"mode":"thanks"})"), QStringLiteral("Payé")), "");
  EXPECT_EQ(dv::thanksFooter(QStringLiteral("À bientôt"), QStringLiteral("Atlas")), "À bientôt · Atlas");
  EXPECT_EQ(dv::thanksFooter(QStringLiteral("À bientôt"), std::nullopt), "À bientôt");
}

TEST(CustomerDisplayViews, OrderBoard) {
  const Json state = parsed(R"({"board":[{"name":"En préparation","orders":["7",8]},
      {"name":"Prêt","last":true,"orders":["9"]}, {"orders":"x","last":"yes"}, "junk"]})");
  const std::vector<dv::BoardColumn> columns = dv::boardColumns(state);
  ASSERT_EQ(columns.size(), 3u);
  EXPECT_EQ(columns[0].orders, (QStringList{"7", "8"}));
  EXPECT_FALSE(columns[0].last);
  EXPECT_TRUE(columns[1].last);
  EXPECT_EQ(columns[2].name, "");
  EXPECT_FALSE(columns[2].last);  // true only when true
  EXPECT_TRUE(columns[2].orders.isEmpty());
  EXPECT_FALSE(dv::boardEmpty(columns));
  // No "board" (the till's kitchen display is off), or columns without orders: the empty message.
  EXPECT_TRUE(dv::boardEmpty(dv::boardColumns(parsed(R"({"mode":"cart"})"))));
  EXPECT_TRUE(dv::boardEmpty(dv::boardColumns(parsed(R"({"board":[{"name":"Prêt","orders":[]}]})"))));

  EXPECT_DOUBLE_EQ(dv::boardUnit(400), 30);
  EXPECT_DOUBLE_EQ(dv::boardUnit(1200), 72);
  EXPECT_DOUBLE_EQ(dv::boardUnit(200), 22);
}

// The cart's rows from one state to the next: a row that stays keeps its place in the view (no
// entrance, no scroll reset); a new line or a new quantity is a new row; removed lines go.
TEST(CustomerDisplayViews, CartRowsKeepTheirDelegatesAcrossStates) {
  KeyedRowsModel model({QStringLiteral("id"), QStringLiteral("total")});
  QStringList events;
  QObject::connect(&model, &QAbstractItemModel::rowsInserted,
                   [&](const QModelIndex&, int first, int) { events << "+" + model.idAt(first); });
  QObject::connect(&model, &QAbstractItemModel::rowsAboutToBeRemoved,
                   [&](const QModelIndex&, int first, int) { events << "-" + model.idAt(first); });
  QObject::connect(
      &model, &QAbstractItemModel::rowsMoved,
      [&](const QModelIndex&, int, int, const QModelIndex&, int to) { events << "~" + QString::number(to); });
  QObject::connect(&model, &QAbstractItemModel::dataChanged,
                   [&](const QModelIndex& at, const QModelIndex&) { events << "=" + model.idAt(at.row()); });
  auto rows = [](std::initializer_list<std::pair<const char*, const char*>> list) {
    QVariantList out;
    for (const auto& [id, total] : list)
      out.append(QVariantMap{{QStringLiteral("id"), QString::fromLatin1(id)}, {QStringLiteral("total"), total}});
    return out;
  };
  model.setRows(rows({{"1/1", "7"}, {"2/1", "5"}}));
  EXPECT_EQ(events, (QStringList{"+1/1", "+2/1"}));
  events.clear();
  // A third line scanned; the second's quantity raised; the first unchanged.
  model.setRows(rows({{"1/1", "7"}, {"2/2", "10"}, {"3/1", "4"}}));
  EXPECT_EQ(events, (QStringList{"-2/1", "+2/2", "+3/1"}));
  events.clear();
  // The same state again changes nothing; a total changed in place is an update.
  model.setRows(rows({{"1/1", "7"}, {"2/2", "10"}, {"3/1", "4"}}));
  EXPECT_TRUE(events.isEmpty());
  model.setRows(rows({{"1/1", "6"}, {"2/2", "10"}, {"3/1", "4"}}));
  EXPECT_EQ(events, QStringList{"=1/1"});
  events.clear();
  // Reordered, then emptied.
  model.setRows(rows({{"3/1", "4"}, {"1/1", "6"}, {"2/2", "10"}}));
  EXPECT_EQ(events, QStringList{"~0"});
  EXPECT_EQ(model.idAt(0), "3/1");
  EXPECT_EQ(model.idAt(2), "2/2");
  EXPECT_EQ(model.data(model.index(1), Qt::UserRole + 1), "6");
  model.setRows({});
  EXPECT_EQ(model.count(), 0);
}

}  // namespace
