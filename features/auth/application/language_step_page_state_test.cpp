/*
 * Checks how the language page orders, marks and applies its six languages. Each test puts a dial
 * code to the shared LanguageStep with ask(), builds a page over that step and a
 * PreferencesController, then reads the page's choices next to the controller's locale. Building
 * the page changes no preference; shown() may apply the suggestion, and choose() applies a pick.
 * Loops call done() at the end of a round, so the next ask() does not meet an open question.
 */
#include "features/auth/application/language_step_page_state.h"

#include <QtCore/QVariantMap>

#include "core/settings/preferences.h"
#include "features/auth/application/page_state_fixture.h"

namespace {

class LanguageStepPageStateTest : public PageStateTest {
 protected:
  std::unique_ptr<LanguageStepPageState> page() { return std::make_unique<LanguageStepPageState>(step, preferences); }
  // Reads choices() afresh on each call, so a check made after shown() or choose() sees the
  // current flags. The index must lie within the list.
  QVariantMap choice(const LanguageStepPageState& p, int i) { return p.choices().at(i).toMap(); }

  std::shared_ptr<LanguageStep> step = std::make_shared<LanguageStep>();
  std::shared_ptr<PreferencesController> preferences = std::make_shared<PreferencesController>(db, AppPreferences{});
};

// The suggestion moves to the front and the rest keep the base order fr, ar, en, es, it, tr. For
// 49, en is lifted from third place, giving en, fr, ar, es, it, tr; for 212, fr already leads and
// nothing moves.
TEST_F(LanguageStepPageStateTest, TheSuggestedLanguageComesFirstWithItsCountry) {
  struct Case {
    const char* dialCode;
    QStringList codes;
    l10n::MessageKey countryNameKey;
  } cases[] = {
      {"20", {"ar", "fr", "en", "es", "it", "tr"}, "countryEgypt"},
      {"212", {"fr", "ar", "en", "es", "it", "tr"}, "countryMorocco"},
      {"49", {"en", "fr", "ar", "es", "it", "tr"}, "countryGermany"},
  };
  for (const Case& c : cases) {
    step->ask(QString::fromLatin1(c.dialCode));
    auto p = page();
    EXPECT_EQ(p->codes(), c.codes) << c.dialCode;
    const QVariantMap first = choice(*p, 0);
    EXPECT_TRUE(first.value("recommended").toBool());
    EXPECT_EQ(first.value("countryFlag").toString(), PhoneNumber::country(QString::fromLatin1(c.dialCode)).flag);
    EXPECT_EQ(first.value("countryNameKey").toString(), c.countryNameKey.toString());
    for (int i = 1; i < 6; ++i) {
      EXPECT_FALSE(choice(*p, i).value("recommended").toBool()) << c.dialCode << i;
      EXPECT_TRUE(choice(*p, i).value("countryNameKey").toString().isEmpty()) << c.dialCode << i;
    }
    step->done();
  }
}

TEST_F(LanguageStepPageStateTest, TheSuggestionAppliesOnceShownAndEachChoiceAtOnce) {
  step->ask(QStringLiteral("20"));
  auto p = page();
  EXPECT_EQ(preferences->locale(), "fr");
  EXPECT_TRUE(choice(*p, 1).value("selected").toBool());
  p->shown();
  EXPECT_EQ(preferences->locale(), "ar");
  EXPECT_TRUE(choice(*p, 0).value("selected").toBool());
  EXPECT_EQ(choice(*p, 0).value("name").toString(), "العربية");

  p->choose(QStringLiteral("es"));
  EXPECT_EQ(preferences->locale(), "es");
  EXPECT_TRUE(choice(*p, 3).value("selected").toBool());
  // choose() changes the locale in memory at once, but the stored value is written through the
  // database's queue, so the event loop must run before it is read back.
  settle();
  EXPECT_EQ(setting(QStringLiteral("prefs.locale")), "es");

  p->finish();
  EXPECT_FALSE(step->pending());
  EXPECT_EQ(preferences->locale(), "es");
}

TEST_F(LanguageStepPageStateTest, ALanguageChosenBeforeTheSignUpHolds) {
  // The language picked on the welcome or sign-up page (in this run, or stored by an earlier
  // one) stays: the suggestion for the shop's country is offered first, not imposed.
  struct Case {
    const char* chosen;  // picked in this run; nullptr: none
    const char* stored;  // "prefs.locale" at start; nullptr: absent
    const char* dialCode;
    const char* afterShown;
  } cases[] = {
      {"ar", nullptr, "212", "ar"}, {"fr", nullptr, "20", "fr"},    {nullptr, "ar", "212", "ar"},
      {nullptr, "es", "20", "es"},  {nullptr, nullptr, "20", "ar"},
  };
  for (const Case& c : cases) {
    // Rewritten every round, so a locale saved by the round before cannot pass for a stored
    // choice.
    setSetting(QStringLiteral("prefs.locale"), c.stored ? std::optional<QString>(c.stored) : std::nullopt);
    auto chooser = std::make_shared<PreferencesController>(db, awaitTask(AppPreferences::load(db)));
    if (c.chosen) awaitTask(chooser->changeLocale(QString::fromLatin1(c.chosen)));
    step->ask(QString::fromLatin1(c.dialCode));
    LanguageStepPageState p(step, chooser);
    p.shown();
    const QString trace = QStringLiteral("picked %1, stored %2, country %3")
                              .arg(c.chosen ? c.chosen : "-", c.stored ? c.stored : "-", c.dialCode);
    EXPECT_EQ(chooser->locale(), QString::fromLatin1(c.afterShown)) << trace.toStdString();
    // The held language need not lead the list: with ar picked and 212 asked, it sits at index 1
    // behind the recommended fr.
    const qsizetype selected = p.codes().indexOf(QString::fromLatin1(c.afterShown));
    ASSERT_GE(selected, 0);
    EXPECT_TRUE(choice(p, int(selected)).value("selected").toBool()) << trace.toStdString();
    EXPECT_TRUE(choice(p, 0).value("recommended").toBool()) << trace.toStdString();
    step->done();
  }
}

TEST_F(LanguageStepPageStateTest, WithoutAQuestionTheSixLanguagesInTheirOrder) {
  auto p = page();
  EXPECT_EQ(p->codes(), QStringList({"fr", "ar", "en", "es", "it", "tr"}));
  for (int i = 0; i < 6; ++i) EXPECT_FALSE(choice(*p, i).value("recommended").toBool());
  p->shown();
  EXPECT_EQ(preferences->locale(), "fr");
}

}  // namespace
