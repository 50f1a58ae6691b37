/*
 * Tests the language and theme preferences on a real database file in a temporary folder, and with
 * the same fixture the tax settings kept in that database. The tests of changes start a change,
 * check the state while its task is still held, then await the task and read the stored text back.
 * The loading test instead writes raw values first and checks what AppPreferences::load makes of
 * them.
 */
#include "core/settings/preferences.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include "core/db/app_database.h"
#include "core/settings/tax_settings_controller.h"
#include "tests/support/event_loop.h"

namespace {

class PreferencesTest : public ::testing::Test {
 protected:
  void SetUp() override { db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}}); }
  void store(const char* key, const char* value) { awaitTask(db->writeSetting(key, QString::fromUtf8(value))); }
  // Declared before db because members are destroyed in reverse order: the fixture lets go of the
  // database before the folder is deleted.
  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db;
};

TEST_F(PreferencesTest, LoadFallsBackOnWhatIsMissingOrUnknown) {
  // "de" has a name in languageName but is not offered, so it loads as "fr" and not chosen. The
  // first and last rows both give "fr" and differ only in the chosen flag: the default was picked
  // by nobody, the stored "fr" was. "sepia" stands for an unknown mode.
  struct Case {
    const char* locale;  // nullptr: absent
    const char* mode;
    QString expectedLocale;
    ThemeMode expectedMode;
    bool chosen;  // a stored language of the six was picked by someone
  } cases[] = {
      {nullptr, nullptr, "fr", ThemeMode::system, false}, {"ar", "dark", "ar", ThemeMode::dark, true},
      {"tr", "sepia", "tr", ThemeMode::system, true},     {"de", "light", "fr", ThemeMode::light, false},
      {"es_ES", "system", "es", ThemeMode::system, true}, {"fr", nullptr, "fr", ThemeMode::system, true},
  };
  for (const auto& c : cases) {
    // All rows share one database, so an absent value has to be written as nullopt, or the value
    // of the row before would still be there.
    awaitTask(db->writeSetting("prefs.locale", c.locale ? std::optional<QString>(c.locale) : std::nullopt));
    awaitTask(db->writeSetting("prefs.themeMode", c.mode ? std::optional<QString>(c.mode) : std::nullopt));
    const AppPreferences p = awaitTask(AppPreferences::load(db));
    EXPECT_EQ(p.locale, c.expectedLocale) << (c.locale ? c.locale : "absent");
    EXPECT_EQ(p.themeMode, c.expectedMode) << (c.mode ? c.mode : "absent");
    EXPECT_EQ(p.localeChosen, c.chosen) << (c.locale ? c.locale : "absent");
  }
}

TEST_F(PreferencesTest, AChangeIsShownAtOnceAndThenStored) {
  PreferencesController controller(db, AppPreferences{});
  int changes = 0;
  QObject::connect(&controller, &PreferencesController::changed, [&] { ++changes; });
  EXPECT_FALSE(controller.localeChosen());
  // Held without awaiting, so that the checks below see the state between the change and the end
  // of the write.
  auto task = controller.changeLocale("ar");
  EXPECT_EQ(controller.locale(), "ar");  // before the write has run
  EXPECT_TRUE(controller.localeChosen());
  EXPECT_TRUE(controller.rightToLeft());
  // The language and its chosen flag are announced together, by one signal.
  EXPECT_EQ(changes, 1);
  awaitTask(std::move(task));
  EXPECT_EQ(awaitTask(db->readSetting("prefs.locale")), QStringLiteral("ar"));
  awaitTask(controller.changeThemeMode(ThemeMode::dark));
  EXPECT_EQ(awaitTask(db->readSetting("prefs.themeMode")), QStringLiteral("dark"));
  EXPECT_EQ(controller.themeModeText(), "dark");
}

TEST(LanguageNameTest, OwnNamesAndCapitalsForTheRest) {
  // German is not among the offered languages but still has its own name; only an unknown code
  // falls back to capitals.
  EXPECT_EQ(languageName("de"), "Deutsch");
  EXPECT_EQ(languageName("ar"), "العربية");
  EXPECT_EQ(languageName("xx"), "XX");
  EXPECT_EQ(supportedLocales(), (QStringList{"fr", "ar", "en", "es", "it", "tr"}));
  EXPECT_EQ(canonicalLanguageCode("iw"), "he");
  EXPECT_EQ(canonicalLanguageCode("fr_CA"), "fr");
}

TEST_F(PreferencesTest, TaxSettingsArePublishedBeforeTheyAreStored) {
  // Only the rates are stored, in ascending order. The controller is expected to give them in
  // descending order and to fill in the other fields.
  store("settings.tax", R"({"rates":[700,2000]})");
  ServiceContainer container;
  container.override(appDatabaseProvider, db);
  auto controller = container.read(taxSettingsProvider);
  // The controller reads the database on its own after it is created, so the event loop has to run
  // until the answer is in.
  ASSERT_TRUE(processEventsUntil([&] { return controller->loaded(); }));
  EXPECT_EQ(controller->value().rates(), (std::vector<qint64>{2000, 700}));

  const TaxSettings on = controller->value().copyWith({.enabled = true});
  auto save = controller->save(on);
  // Checked before the save is awaited: the new value must already be visible.
  EXPECT_TRUE(controller->value().enabled());
  awaitTask(std::move(save));
  // pricesIncludeTax and defaultRate were not in the stored text, yet the save writes them out:
  // the whole settings are stored, not just the changed field.
  EXPECT_EQ(awaitTask(db->readSetting("settings.tax")),
            QStringLiteral(R"({"enabled":true,"pricesIncludeTax":true,"rates":[2000,700],"defaultRate":2000})"));
}

TEST_F(PreferencesTest, TaxSettingsSavedBeforeTheFirstReadReturnsStayAndADroppedControllerIsLeftAlone) {
  store("settings.tax", R"({"rates":[700]})");
  ServiceContainer container;
  container.override(appDatabaseProvider, db);
  // Dropped (its database replaced) while its first read is still out. That its answer
  // leaves the dropped controller alone, only AddressSanitizer can see.
  container.read(taxSettingsProvider);
  container.invalidate(appDatabaseProvider);
  auto controller = container.read(taxSettingsProvider);
  const TaxSettings on = TaxSettings().copyWith({.enabled = true, .rates = std::vector<qint64>{2000}});
  // Saved without waiting for loaded(). The answer of the first read, with its single rate of 700,
  // must not replace the saved rate of 2000.
  awaitTask(controller->save(on));
  // Both reads were answered before the write.
  EXPECT_EQ(controller->value().toJsonText(), on.toJsonText());
  EXPECT_TRUE(controller->loaded());
}

}  // namespace
