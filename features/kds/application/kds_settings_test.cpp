/*
 * Tests the three settings controllers and the kitchen bell on their own, without a container or a
 * page. Each controller is built straight on a real database, so its load, save, toggle or set can
 * be awaited and the stored text compared. The bell tests swap the player inside KdsSound and take
 * it out again at the end.
 */
#include "features/kds/application/kds_settings.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include "core/db/app_database.h"
#include "features/kds/application/kds_sound.h"
#include "tests/support/event_loop.h"

namespace {

class KdsSettingsControllersTest : public ::testing::Test {
 public:
  // A null value stands for nothing stored: it removes the row.
  void store(const QString& key, std::optional<QString> value) { awaitTask(db->writeSetting(key, std::move(value))); }
  std::optional<QString> stored(const QString& key) { return awaitTask(db->readSetting(key)); }

  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
};

TEST_F(KdsSettingsControllersTest, TheBellIsOnUnlessZeroIsStored) {
  const struct Case {
    std::optional<QString> stored;
    bool on;
  } cases[] = {
      {std::nullopt, true}, {QStringLiteral("1"), true}, {QStringLiteral("no"), true}, {QStringLiteral("0"), false}};
  for (const Case& c : cases) {
    store(QStringLiteral("kds.sound"), c.stored);
    // A new controller for each case, so the value read in the case before cannot carry over.
    KdsSoundOn sound(db);
    awaitTask(sound.load());
    EXPECT_EQ(sound.value(), c.on) << c.stored.value_or(QStringLiteral("(none)")).toStdString();
  }
  // The last case left "0" stored, so the bell loads as off and one toggle writes "1".
  KdsSoundOn sound(db);
  awaitTask(sound.load());
  awaitTask(sound.toggle());
  EXPECT_EQ(stored(QStringLiteral("kds.sound")), QStringLiteral("1"));
}

TEST_F(KdsSettingsControllersTest, TheFilterIsStoredJoinedAndDeletedWhenCleared) {
  // Stored out of order on purpose: the order does not matter when reading, but set() writes the
  // ids sorted.
  store(QStringLiteral("kds.categories"), QStringLiteral("b,a"));
  KdsCategoryFilter filter(db);
  awaitTask(filter.load());
  EXPECT_EQ(filter.value(), (QSet<QString>{QStringLiteral("a"), QStringLiteral("b")}));
  awaitTask(filter.set({QStringLiteral("c"), QStringLiteral("a")}));
  EXPECT_EQ(stored(QStringLiteral("kds.categories")), QStringLiteral("a,c"));
  awaitTask(filter.set({}));
  EXPECT_TRUE(filter.value().isEmpty());
  // Clearing the filter removes the row, which reads back as all categories.
  EXPECT_EQ(stored(QStringLiteral("kds.categories")), std::nullopt);
}

TEST_F(KdsSettingsControllersTest, SettingsAreInForceBeforeTheyAreWrittenAndReloadFromTheStore) {
  KdsSettingsController controller(db);
  EXPECT_FALSE(controller.on());  // off until read
  const KdsSettings on{true, false, {{QStringLiteral("s1"), QStringLiteral("Chaud"), true}}};
  // Not awaited yet: the call runs up to its first wait, by which time the new settings are
  // already in force.
  auto saving = controller.save(on);
  EXPECT_TRUE(controller.on());
  awaitTask(std::move(saving));
  EXPECT_EQ(stored(QStringLiteral("kds.settings")), on.encode());
  // Another device's settings arrive through sync: a reload takes them.
  store(QStringLiteral("kds.settings"), QStringLiteral(R"({"enabled":false})"));
  // No save overlaps this load, so its result is taken. Fields absent from the text decode to
  // their defaults, hence the equality with an empty KdsSettings.
  awaitTask(controller.load());
  EXPECT_EQ(controller.value(), KdsSettings{});
}

// Counts the rings.
class CountingPlayer final : public CartSoundPlayer {
 public:
  explicit CountingPlayer(int* plays) : plays_(plays) {}
  void stop() override {}
  void play(const QString& asset, double) override {
    // Only the bell's own file counts, so playing another sound would fail the test.
    if (asset == QStringLiteral("sounds/kitchen_bell.wav")) ++*plays_;
  }

 private:
  int* plays_;
};

// Throws, as a player whose library cannot be opened does.
class BrokenPlayer final : public CartSoundPlayer {
 public:
  void stop() override {}
  void play(const QString&, double) override { throw std::runtime_error("no audio"); }
};

TEST(KdsSoundTest, RingsTheBellAndSwallowsAFailure) {
  int plays = 0;
  KdsSound::usePlayer(std::make_unique<CountingPlayer>(&plays));
  KdsSound::play();
  EXPECT_EQ(plays, 1);
  KdsSound::usePlayer(std::make_unique<BrokenPlayer>());
  // A missing sound must not stop the kitchen page, so the player's exception has to end inside
  // play().
  EXPECT_NO_THROW(KdsSound::play());
  // The player is shared by the whole run and is taken out, so later tests do not meet the broken
  // one.
  KdsSound::usePlayer(nullptr);
}

}  // namespace
