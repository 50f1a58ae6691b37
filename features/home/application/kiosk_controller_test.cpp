#include "features/home/application/kiosk_controller.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include "core/async/detached.h"
#include "core/db/app_database.h"
#include "tests/support/event_loop.h"

namespace {

class RecordingChannel : public host_api::MethodChannel {
 public:
  QString name() const override { return QString::fromLatin1(host_api::kKioskChannel); }
  host_api::MethodReply invokeMethod(const QString& method, const QVariant& arguments) override {
    calls << method + QLatin1Char('=') + arguments.toString();
    return host_api::MethodReply::success(true);
  }
  QStringList calls;
};

TEST(KioskControllerTest, TheStoredChoiceIsAppliedAgainAtStart) {
  QTemporaryDir dir;
  auto db = AppDatabase::open({dir.filePath("talvorin.sqlite"), {}});
  struct Case {
    std::optional<QString> stored;
    bool enabled;
  } cases[] = {{std::nullopt, false}, {QString("0"), false}, {QString("1"), true}};
  for (const auto& c : cases) {
    awaitTask(db->writeSetting("windows.kiosk", c.stored));
    RecordingChannel channel;
    KioskController controller(db, &channel);
    awaitTask(controller.restore());
    EXPECT_EQ(controller.enabled(), c.enabled);
    EXPECT_EQ(channel.calls, c.enabled ? QStringList{"set=true"} : QStringList{});
  }
}

// Of value under AddressSanitizer only: a call on the channel or the controller once they
// are gone reads freed memory, which a plain build need not notice.
TEST(KioskControllerTest, AControllerGoneBeforeItsReadReturnsAsksNothing) {
  QTemporaryDir dir;
  auto db = AppDatabase::open({dir.filePath("talvorin.sqlite"), {}});
  awaitTask(db->writeSetting("windows.kiosk", QString("1")));
  {
    // At the end of a run the host's channel goes first, then the services.
    RecordingChannel channel;
    KioskController controller(db, &channel);
    runDetached(controller.restore());
  }
  // The worker answers in order: once this read is back, the one above has been delivered.
  EXPECT_EQ(awaitTask(db->readSetting("windows.kiosk")), QString("1"));
}

}  // namespace
