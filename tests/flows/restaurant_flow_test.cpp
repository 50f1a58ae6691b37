// The restaurant settings in the running program: reached from the settings hub, café mode
// switched on, a station added from the dialog with Enter, given a category on its page and
// removed again, with what was stored read back from the database.

#include "core/json/json.h"
#include "features/pos/application/pos_providers.h"
#include "talvorin_qml_modules.h"
#include "tests/flows/app_flow.h"

namespace {

class RestaurantFlowTest : public AppFlow {
 protected:
  std::optional<QString> setting(const QString& key) {
    const SqlValue v = value(QStringLiteral("SELECT value FROM app_settings WHERE key = ?"), {key});
    if (!std::holds_alternative<QString>(v)) return std::nullopt;
    return std::get<QString>(v);
  }
  Json stations() {
    return parseJson(setting(QStringLiteral("kitchen.stations")).value_or(QString())).value_or(Json());
  }
};

TEST_F(RestaurantFlowTest, AStationIsAddedGivenACategoryAndRemoved) {
  router().go(QStringLiteral("/settings"));
  click(QStringLiteral("settingsTile_restaurant"));
  waitFor(QStringLiteral("restaurantSettingsPage"));

  click(QStringLiteral("cafeModeSwitch"));
  EXPECT_TRUE(processEventsUntil([&] { return setting(QStringLiteral("pos.cafeMode")) == QLatin1String("1"); }));
  EXPECT_TRUE(c().get(cafeModeProvider).value());

  // Keys typed at once, while the dialog is still opening, land in its field.
  click(QStringLiteral("stationAddButton"));
  type(QStringLiteral("Bar "));
  key(Qt::Key_Return);
  ASSERT_TRUE(waitFor(QStringLiteral("stationPage")));
  ASSERT_TRUE(processEventsUntil([&] { return stations().is_array() && stations().size() == 1; }));
  const QString id = QString::fromStdString(stations()[0]["id"].get<std::string>());
  EXPECT_EQ(stations()[0]["name"], "Bar");
  EXPECT_TRUE(router().location().endsWith(id)) << router().location().toStdString();

  const QString drinks = text(QStringLiteral("SELECT id FROM categories WHERE tenant_id = ? AND name_fr = ?"),
                              {user().tenantId, QStringLiteral("Boissons")});
  ASSERT_FALSE(drinks.isEmpty());
  click(QStringLiteral("stationCategory_") + drinks);
  EXPECT_TRUE(processEventsUntil([&] { return stations()[0]["cats"] == Json::array({drinks.toStdString()}); }))
      << writeJson(stations()).toStdString();

  click(QStringLiteral("stationDelete"));
  ASSERT_TRUE(waitFor(QStringLiteral("restaurantSettingsPage")));
  EXPECT_TRUE(gone(QStringLiteral("stationPage")));
  EXPECT_TRUE(processEventsUntil([&] { return stations() == Json::array(); }));
  EXPECT_EQ(setting(QStringLiteral("kitchen.printer.") + id), QString());
  EXPECT_TRUE(waitFor(QStringLiteral("stationsEmpty")));
}

}  // namespace
