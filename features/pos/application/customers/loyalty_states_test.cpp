/*
 * Tests the loyalty states against a real database file, with a fake clock, a signed-in user and a
 * share sheet that records its calls. A test changes a state or repository, lets the event loop
 * run, and then checks both the state and the rules read back from the database. The share folder
 * and the file name rule are tested on their own, without the fixture.
 */
#include "features/pos/application/customers/loyalty_states.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>

#include "core/money/money.h"
#include "core/time/clock.h"
#include "features/pos/data/loyalty_providers.h"
#include "features/pos/data/loyalty_repository.h"
#include "l10n/app_localizations.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/sales_world.h"
#include "tests/support/event_loop.h"

using namespace SalesWorld;

namespace {

// Stands in for the save dialog and keeps the path, the text and the file's bytes as they were at
// the moment of sharing.
class RecordingShareSheet final : public ShareSheet {
 public:
  QCoro::Task<void> share(QString path, QString text) override {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    shared.emplace_back(path, text, file.readAll());
    co_return;
  }
  std::vector<std::tuple<QString, QString, QByteArray>> shared;
};

// The members are destroyed in reverse order: the container goes first, then the database, and the
// temporary folder last, after the file in it is no longer in use.
class LoyaltyStatesTest : public ::testing::Test {
 protected:
  LoyaltyStatesTest() {
    awaitTask(db->transaction<void>([](Tx& tx) {
      seed(tx);
      addCustomer(tx, QStringLiteral("k"), QStringLiteral("Karim"));
    }));
    // The overrides have to be in place before a test attaches a state, because attaching already
    // reads providers from the container.
    c.override(appDatabaseProvider, db);
    c.override(clockProvider, std::static_pointer_cast<Clock>(clock));
    c.override(authControllerProvider, auth);
    c.override(shareSheetProvider, std::static_pointer_cast<ShareSheet>(shares));
    auth->setSession(AuthSession{userIn(kStore)});
  }

  // Reads the setting from the database, not from the controller, so a change that was never
  // written is noticed. A missing setting counts as the default rules.
  LoyaltyRules stored() {
    // The database is passed as a parameter and not captured: a coroutine keeps its parameters,
    // but captures belong to the lambda object, which is only a temporary here.
    return awaitTask([](std::shared_ptr<AppDatabase> db) -> QCoro::Task<LoyaltyRules> {
      auto read = db->readSetting(LoyaltyRulesController::settingKey);
      const std::optional<QString> text = co_await read;
      co_return text ? LoyaltyRules::fromJson(*parseJson(*text)).value_or(LoyaltyRules{}) : LoyaltyRules{};
    }(db));
  }

  // The condition is never true, so events are processed for the full limit. This gives detached
  // saves time to finish, as they offer nothing to wait for.
  void settle() {
    processEventsUntil([] { return false; }, 100);
  }

  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  std::shared_ptr<FakeClock> clock =
      std::make_shared<FakeClock>(QDateTime(QDate(2025, 6, 1), QTime(10, 0)).toMSecsSinceEpoch());
  std::shared_ptr<AuthController> auth = std::make_shared<AuthController>(0);
  std::shared_ptr<RecordingShareSheet> shares = std::make_shared<RecordingShareSheet>();
  ServiceContainer c;
};

TEST_F(LoyaltyStatesTest, TheFieldsWaitForTheStoredRulesAndKeepTheOtherValue) {
  LoyaltyRules rules;
  rules.enabled = true;
  rules.earnEvery = 500;
  rules.pointValue = 5;
  awaitTask(db->writeSetting(LoyaltyRulesController::settingKey, writeJson(rules.toJson())));
  LoyaltySettingsState card;
  card.attach(c);
  ASSERT_TRUE(processEventsUntil([&] { return card.ready(); }));
  EXPECT_EQ(card.earnEvery(), "5,00");
  EXPECT_EQ(card.value100(), "5,00");
  // Only the first field changes. The second is passed back as displayed, "5,00" for 100 points,
  // and must come out as 5 for one point again.
  card.typed(QStringLiteral("6"), card.value100());
  settle();
  EXPECT_EQ(stored().earnEvery, 600);
  EXPECT_EQ(stored().pointValue, 5);
}

TEST_F(LoyaltyStatesTest, TheValueOfOneHundredPoints) {
  LoyaltySettingsState card;
  card.attach(c);
  ASSERT_TRUE(processEventsUntil([&] { return card.ready(); }));
  EXPECT_EQ(card.earnEvery(), "10,00");
  EXPECT_EQ(card.value100(), "10,00");
  // 49 centimes for 100 points would round to nothing and is raised to 1, 50 rounds up to 1, and
  // 150 rounds up to 2.
  for (const auto& [typed, perPoint] : {std::pair{"0,49", 1}, std::pair{"0,50", 1}, std::pair{"1,50", 2}}) {
    card.typed(card.earnEvery(), QString::fromUtf8(typed));
    settle();
    EXPECT_EQ(c.get(loyaltyRulesProvider).value().pointValue, perPoint) << typed;
    EXPECT_EQ(stored().pointValue, perPoint) << typed;
    EXPECT_EQ(card.value100(), QString::fromUtf8(typed));  // not reformatted
  }
  // 5 for one point is 500; a cleared field keeps the last value.
  card.typed(QStringLiteral("5"), card.value100());
  settle();
  EXPECT_EQ(stored().earnEvery, 500);
  card.typed(QString(), card.value100());
  settle();
  EXPECT_EQ(stored().earnEvery, 500);
}

TEST_F(LoyaltyStatesTest, TiersKeepTheirIdAndPlaceAndExpiryNeverIsZero) {
  LoyaltySettingsState card;
  card.attach(c);
  ASSERT_TRUE(processEventsUntil([&] { return card.ready(); }));
  // Saved out of order on purpose: Or has the highest threshold and must end up last, with the
  // spaces around its name removed. Argent and Bronze share a threshold and keep the order in
  // which they were saved.
  card.saveTier(QString(), QStringLiteral(" Or "), QStringLiteral("1000"), 200);
  card.saveTier(QString(), QStringLiteral("Argent"), QStringLiteral("500"), 150);
  card.saveTier(QString(), QStringLiteral("Bronze"), QStringLiteral("500"), 125);
  // A name of spaces only is ignored, which is why three tiers are expected after four calls.
  card.saveTier(QString(), QStringLiteral("  "), QStringLiteral("1"), 100);
  settle();
  ASSERT_EQ(stored().tiers.size(), 3u);
  const LoyaltyRules r = stored();
  EXPECT_EQ(r.tiers[0].name, "Argent");
  EXPECT_EQ(r.tiers[1].name, "Bronze");
  EXPECT_EQ(r.tiers[2].name, "Or");
  card.saveTier(r.tiers[1].id, QStringLiteral("Bronze"), QStringLiteral("500"), 300);
  settle();
  EXPECT_EQ(stored().tiers[1].id, r.tiers[1].id);
  EXPECT_EQ(stored().tiers[1].multiplierPct, 300);
  // The two changes follow each other without a wait, so the expiry must be built on the rules
  // that already lack the removed tier, or that tier would come back.
  card.removeTier(r.tiers[0].id);
  card.setExpiry(12);
  settle();
  EXPECT_EQ(stored().tiers.size(), 2u);
  EXPECT_EQ(stored().expiryMonths, 12);
  card.setExpiry(0);
  settle();
  EXPECT_EQ(stored().expiryMonths, 0);
}

TEST_F(LoyaltyStatesTest, TheCustomerCardShowsWhatItShould) {
  CustomerLoyaltyCardState card;
  card.attach(c);
  card.setCustomerId(QStringLiteral("k"));
  settle();
  EXPECT_FALSE(card.shown());
  LoyaltyRules rules;
  rules.enabled = true;
  awaitTask(c.get(loyaltyRulesProvider).save(rules));
  EXPECT_TRUE(card.shown());
  const AuthUser user = userIn(kStore);
  // Eleven moves of 1 and a last one of 239 make 250 points. The clock advances before each move
  // so that their times differ and the newest is certain to be the 239.
  for (int i = 0; i < 12; ++i) {
    clock->advanceMs(1000);
    awaitTask(c.get(loyaltyRepositoryProvider).adjust(user, QStringLiteral("k"), i == 11 ? 250 - 11 : 1, QString()));
  }
  // The balance and the moves come from separate queries, so the wait covers both; either may
  // arrive first.
  ASSERT_TRUE(processEventsUntil([&] {
    return card.balance() == 250 && !card.moves().isEmpty() && card.moves()[0].toMap().value("points") == "+239";
  }));
  const MoneyFormatter money(QStringLiteral("fr"));
  // With the default of 10 centimes for a point, 250 points are worth 2500 centimes.
  EXPECT_EQ(card.valueText(), QStringLiteral("= ") + money.format(2500));
  EXPECT_EQ(card.moves().size(), 10);
  const auto l = lookupAppLocalizations(QLocale(QStringLiteral("fr")));
  EXPECT_EQ(card.moves()[0].toMap().value("label").toString(), l->loyaltyAdjust());
  EXPECT_EQ(card.moves()[0].toMap().value("points").toString(), "+239");
  card.setShowMoves(false);
  EXPECT_TRUE(card.moves().isEmpty());
}

// The refused names are a path leading out of the folder, the parent folder itself and an empty
// name. The last code has 12 digits, one too few.
TEST(ShareFolderTest, OnlyBareNamesAndCardCodesOf13Digits) {
  ShareFolder folder;
  EXPECT_FALSE(folder.write(QStringLiteral("../x.png"), "a"));
  EXPECT_FALSE(folder.write(QStringLiteral(".."), "a"));
  EXPECT_FALSE(folder.write(QString(), "a"));
  EXPECT_TRUE(folder.write(QStringLiteral("carte_2900000000018.png"), "a"));
  EXPECT_EQ(cardFileName(QStringLiteral("2900000000018")), QStringLiteral("carte_2900000000018.png"));
  EXPECT_FALSE(cardFileName(QStringLiteral("../../../etc/x")));
  EXPECT_FALSE(cardFileName(QStringLiteral("290000000001")));
}

}  // namespace
