/*
 * Runs the settings page over a real database and checks both what it shows and what it has
 * stored. The page's actions return before their write is done, so the tests call settle() before
 * they read the stored row. Names and switches read from the page itself are right at once.
 */
#include "features/kds/application/kds_settings_page_state.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include "core/db/app_database.h"
#include "core/time/clock.h"
#include "features/kds/application/kds_settings.h"
#include "tests/fakes/fake_clock.h"
#include "tests/support/event_loop.h"

namespace {

class KdsSettingsPageStateTest : public ::testing::Test {
 protected:
  KdsSettingsPageStateTest() {
    c.override(appDatabaseProvider, db);
    c.override(clockProvider, std::static_pointer_cast<Clock>(clock));
    // Waited for, so the page starts from settings that have been read.
    awaitTask(c.get(kdsSettingsProvider).load());
    page = std::make_unique<KdsSettingsPageState>(c);
  }
  QStringList names() {
    QStringList out;
    for (const KdsStep& s : page->visibleSteps()) out << s.name;
    return out;
  }
  // Decodes the row itself, not the controller's copy, so it shows what the next start would read.
  KdsSettings stored() { return KdsSettings::decode(awaitTask(db->readSetting(QStringLiteral("kds.settings")))); }
  void settle() {
    processEventsUntil([&] { return stored() == c.get(kdsSettingsProvider).value(); });
  }

  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  // A clock that stands still makes the id of an added step predictable.
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(1'750'000'000'000);
  ServiceContainer c;
  std::unique_ptr<KdsSettingsPageState> page;
};

TEST_F(KdsSettingsPageStateTest, TurningOnStoresTheThreeDefaultSteps) {
  EXPECT_EQ(names(), (QStringList{"Reçue", "En préparation", "Prête"}));
  EXPECT_FALSE(page->enabled());
  page->setPrintToo(true);  // greyed out while off: nothing changes
  EXPECT_FALSE(page->printToo());
  page->setEnabled(true);
  settle();
  const KdsSettings s = stored();
  EXPECT_TRUE(s.enabled);
  ASSERT_EQ(s.steps.size(), 3u);
  EXPECT_EQ(s.steps[0], (KdsStep{"s1", "Reçue", false}));
  EXPECT_EQ(s.steps[2], (KdsStep{"s3", "Prête", true}));
}

TEST_F(KdsSettingsPageStateTest, StepsAreAddedRenamedMovedAndRemoved) {
  page->addStep(QStringLiteral("   "));
  // The page shows three defaults, but a blank name saves nothing, so none are stored yet.
  EXPECT_TRUE(c.get(kdsSettingsProvider).value().steps.empty());
  page->addStep(QStringLiteral("  Servie  "));
  settle();
  std::vector<KdsStep> steps = stored().steps;
  // The first real change stores the three defaults along with the new step.
  ASSERT_EQ(steps.size(), 4u);
  EXPECT_EQ(steps[3], (KdsStep{QStringLiteral("s1750000000000000"), "Servie", true}));
  page->renameStep(QStringLiteral("s2"), QStringLiteral(" Au feu "));
  // A blank name is refused, so s1 is still "Reçue" in the list below.
  page->renameStep(QStringLiteral("s1"), QStringLiteral(" "));
  page->moveStep(0, 3);  // the first dropped below the third: it becomes the third
  settle();
  // Before the move the order was Reçue, Au feu, Prête, Servie. Taking out index 0 turns target 3
  // into 2, just before Servie.
  EXPECT_EQ(names(), (QStringList{"Au feu", "Prête", "Reçue", "Servie"}));
  page->setBoard(QStringLiteral("s1"), true);
  for (const char* id : {"s1", "s2", "s3"}) page->deleteStep(QString::fromLatin1(id));
  settle();
  EXPECT_EQ(names(), QStringList{"Servie"});
  EXPECT_FALSE(page->canDelete());
  // The only step left cannot be deleted, so no write starts and there is nothing to settle.
  page->deleteStep(steps[3].id);
  EXPECT_EQ(names(), QStringList{"Servie"});
}

}  // namespace
