/*
 * Checks how a customer gets a card code and how the card is shared as a picture. The fixture
 * seeds a store with one customer, signs a user in and puts a recording share sheet in the
 * container. The test hands the customer to CardSheetState, shares twice, then examines the
 * recorded path, text and bytes.
 */
#include "features/pos/application/customers/loyalty_states.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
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

// Keeps the file's bytes as they are at the moment of sharing, because the next share uses the
// same path and could replace them.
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

class CustomerCardTest : public ::testing::Test {
 protected:
  CustomerCardTest() {
    awaitTask(db->transaction<void>([](Tx& tx) {
      seed(tx);
      addCustomer(tx, QStringLiteral("k"), QStringLiteral("Karim"));
    }));
    c.override(appDatabaseProvider, db);
    c.override(clockProvider, std::static_pointer_cast<Clock>(clock));
    c.override(authControllerProvider, auth);
    c.override(shareSheetProvider, std::static_pointer_cast<ShareSheet>(shares));
    auth->setSession(AuthSession{userIn(kStore)});
  }

  LoyaltyRules stored() {
    return awaitTask([](std::shared_ptr<AppDatabase> db) -> QCoro::Task<LoyaltyRules> {
      auto read = db->readSetting(LoyaltyRulesController::settingKey);
      const std::optional<QString> text = co_await read;
      co_return text ? LoyaltyRules::fromJson(*parseJson(*text)).value_or(LoyaltyRules{}) : LoyaltyRules{};
    }(db));
  }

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

TEST_F(CustomerCardTest, TheMembershipCardIsSharedFromAPrivateFolderUnderItsCode) {
  // A known id gives the customer's data with a code of 13 characters; an unknown one gives an
  // empty result.
  const std::optional<QVariantMap> customer = awaitTask(customerWithCardCode(c, QStringLiteral("k")));
  ASSERT_TRUE(customer.has_value());
  const QString code = customer->value("cardCode").toString();
  ASSERT_EQ(code.size(), 13);
  EXPECT_TRUE(code.startsWith(QStringLiteral("29")));
  EXPECT_FALSE(awaitTask(customerWithCardCode(c, QStringLiteral("gone"))).has_value());

  CardSheetState sheet;
  sheet.attach(c);
  sheet.setCustomer(*customer);
  EXPECT_EQ(sheet.cardView()->code(), code);
  sheet.shareCard();
  // Waiting for busy to clear as well lets the first share finish before the second begins.
  ASSERT_TRUE(processEventsUntil([&] { return shares->shared.size() == 1 && !sheet.busy(); }));
  sheet.shareCard();
  ASSERT_TRUE(processEventsUntil([&] { return shares->shared.size() == 2 && !sheet.busy(); }));
  // These names refer into the vector, so no share may follow while they are used: a new entry
  // could move the elements.
  const auto& [path, text, bytes] = shares->shared[0];
  EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("carte_") + code + QStringLiteral(".png"));
  EXPECT_EQ(text, QStringLiteral("Karim · ") + code);
  // The same file both times, in a folder of the run's own that only its owner may enter.
  EXPECT_EQ(std::get<0>(shares->shared[1]), path);
  const QFileInfo folder(QFileInfo(path).absolutePath());
  EXPECT_NE(folder.absoluteFilePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
  // The mask keeps the bits of group and others, which must all be off; the owner's bits are not
  // compared.
  EXPECT_EQ(folder.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther |
                                    QFile::ExeGroup | QFile::ExeOther),
            QFile::Permissions());
  const QImage picture = QImage::fromData(bytes, "PNG");
  EXPECT_EQ(picture.width(), 3 * 380);
  // The card is 380 wide and drawn at three times that, 1140. At 85,6 to 54 the height is about
  // 719, with 3 pixels of tolerance for rounding.
  EXPECT_NEAR(picture.height(), 3 * 380 / (85.6 / 54.0), 3);
}

}  // namespace
