/*
 * Checks how typed text becomes a tax rate in basis points, and how the tax settings page changes
 * the settings. The page tests work on a database file in a temporary folder: a call on the page
 * changes the value behind taxSettingsProvider, which ends up as JSON under "settings.tax".
 * Loading and storing finish through the event loop, so the tests process events until the
 * expected state appears.
 */
#include "features/settings/application/tax_settings_page_state.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include "core/db/app_database.h"
#include "core/settings/tax_settings_controller.h"
#include "features/settings/application/tax_rate_input.h"
#include "tests/support/event_loop.h"

namespace {

TEST(TaxRateInputTest, RatesAreReadExactlyFromZeroToOneHundred) {
  struct Case {
    QString typed;
    // Hundredths of a percent, so "5,5" is 550; none when the text is refused.
    std::optional<qint64> basisPoints;
  };
  // The third decimal rounds half up: 20.004 gives 2000 and 20.005 gives 2001. The upper limit
  // applies to the typed value, not the rounded one: 99.999 may round up to 10000, while 100.001
  // is refused although it would round to the same.
  const Case cases[] = {
      {QStringLiteral("5,5"), 550},
      {QStringLiteral("5.5"), 550},
      {QStringLiteral(" 20 "), 2000},
      {QStringLiteral("20.004"), 2000},
      {QStringLiteral("20.005"), 2001},
      {QStringLiteral("2.675"), 268},  // a binary double would give 267
      {QStringLiteral("1.005"), 101},
      {QStringLiteral("0.004"), 0},
      {QStringLiteral("0"), 0},
      {QStringLiteral("100"), 10000},
      {QStringLiteral("100.0"), 10000},
      {QStringLiteral("100,000"), 10000},
      {QStringLiteral("007"), 700},
      {QStringLiteral(".5"), 50},
      {QStringLiteral("5."), 500},
      {QStringLiteral("99.999"), 10000},
      {QStringLiteral("100.5"), std::nullopt},
      {QStringLiteral("100.001"), std::nullopt},
      {QStringLiteral("101"), std::nullopt},
      {QStringLiteral("99999999999999999999999"), std::nullopt},
      {QStringLiteral("."), std::nullopt},
      {QStringLiteral("1.2.3"), std::nullopt},
      {QStringLiteral("5,5,"), std::nullopt},
      {QString(), std::nullopt},
      {QStringLiteral("   "), std::nullopt},
      {QStringLiteral("-5"), std::nullopt},
      {QStringLiteral("1e2"), std::nullopt},
      {QStringLiteral("٥"), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parseTaxRate(c.typed), c.basisPoints) << c.typed.toStdString();
  // Text that gives no rate becomes -1, which no accepted rate can equal.
  EXPECT_EQ(TaxSettingsPageState::submittedRate(QStringLiteral("abc")), -1);
  // The filter keeps digits and both separators without judging the whole, so its result may still
  // be no rate.
  EXPECT_EQ(filterTaxRateText(QStringLiteral("1a2,5%.-x ")), QStringLiteral("12,5."));
}

class TaxSettingsPageTest : public ::testing::Test {
 protected:
  // The override comes before attach so that the page loads from this test's database.
  TaxSettingsPageTest() {
    c.override(appDatabaseProvider, db);
    page.attach(c);
    EXPECT_TRUE(processEventsUntil([&] { return page.loaded(); }));
  }
  std::vector<qint64> rates() { return c.get(taxSettingsProvider).value().rates(); }
  qint64 defaultRate() { return c.get(taxSettingsProvider).value().defaultRate(); }
  // Reads the stored text itself, past the controller, to show what was really written.
  std::optional<QString> stored() { return awaitTask(db->readSetting(QStringLiteral("settings.tax"))); }

  // Declared before db, whose path lies in this folder; destruction runs in reverse, so the page
  // goes before its container and the folder goes last.
  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  ServiceContainer c;
  TaxSettingsPageState page;
};

TEST_F(TaxSettingsPageTest, NoStoredSettingShowsTaxesOffThenTheDefaultRates) {
  EXPECT_FALSE(page.enabled());
  page.setEnabled(true);
  EXPECT_TRUE(page.enabled());
  EXPECT_TRUE(page.pricesIncludeTax());
  QStringList labels;
  for (const QVariant& r : page.rates()) labels << r.toMap().value("label").toString();
  EXPECT_EQ(labels, QStringList({"20\u00a0%", "14\u00a0%", "10\u00a0%", "7\u00a0%", "0\u00a0%"}));
  EXPECT_TRUE(page.rates()[0].toMap().value("isDefault").toBool());
  // Compared as text, so the order of the keys counts too.
  EXPECT_TRUE(processEventsUntil([&] {
    return stored() == QStringLiteral(R"({"enabled":true,"pricesIncludeTax":true,"rates":[2000,1400,1000,700,0],)"
                                      R"("defaultRate":2000})");
  }));
  page.setPricesIncludeTax(false);
  page.setEnabled(false);
  page.setEnabled(true);
  // Turning taxes off and on keeps the rest.
  EXPECT_FALSE(page.pricesIncludeTax());
}

TEST_F(TaxSettingsPageTest, RatesAreAddedInPlaceRemovedAndChosenAsDefault) {
  page.addRate(TaxSettingsPageState::submittedRate(QStringLiteral("5,5")));
  // 550 lands between 700 and 0: the rates stay in descending order whatever the order of adding.
  EXPECT_TRUE(processEventsUntil([&] { return rates().size() == 6; }));
  EXPECT_EQ(rates(), (std::vector<qint64>{2000, 1400, 1000, 700, 550, 0}));
  EXPECT_EQ(defaultRate(), 2000);
  // Already there (20.004 rounds to 2000): nothing changes.
  page.addRate(TaxSettingsPageState::submittedRate(QStringLiteral("20.004")));
  page.addRate(TaxSettingsPageState::submittedRate(QStringLiteral("100")));
  EXPECT_TRUE(processEventsUntil([&] { return rates().size() == 7; }));
  EXPECT_EQ(rates().front(), 10000);
  EXPECT_EQ(defaultRate(), 2000);

  // Removing the default rate passes the default to the highest one left: 10000 after 2000 goes,
  // then 1400 after 10000 goes. The new value is there at once, without processing events.
  page.removeRate(2000);
  EXPECT_EQ(defaultRate(), 10000);
  page.removeRate(10000);
  EXPECT_EQ(defaultRate(), 1400);
  page.chooseDefault(550);
  EXPECT_EQ(defaultRate(), 550);
  for (const qint64 r : {1400, 1000, 700, 550}) page.removeRate(r);
  EXPECT_EQ(rates(), (std::vector<qint64>{0}));
  EXPECT_FALSE(page.canRemove());
  // The last rate stays, and stays the default.
  page.removeRate(0);
  page.chooseDefault(0);
  EXPECT_EQ(rates(), (std::vector<qint64>{0}));
  EXPECT_EQ(defaultRate(), 0);
  // This test never turns taxes on, so the rates are edited and stored while "enabled" is false.
  EXPECT_TRUE(processEventsUntil([&] {
    return stored() == QStringLiteral(R"({"enabled":false,"pricesIncludeTax":true,"rates":[0],"defaultRate":0})");
  }));
}

}  // namespace
