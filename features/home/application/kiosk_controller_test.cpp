/*
 * Tests of two controllers that pass switches on to the host over a method channel. A scripted
 * channel records each call as text and gives one configurable reply, so a test sets `answer`,
 * drives the controller, then compares the shown state with the recorded calls. For the kiosk
 * switch, the stored setting and the audit rows are also read back from a database in a temporary
 * folder. The autostart test needs no database: there the host's replies alone decide what is
 * shown.
 */
#include "features/home/application/kiosk_controller.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include "core/async/detached.h"
#include "core/db/app_database.h"
#include "core/db/db.h"
#include "tests/fakes/fake_clock.h"
#include "tests/support/event_loop.h"

namespace {

using Reply = host_api::MethodReply;

// The host's side, scripted: every call is recorded and answered with `answer`.
class FakeKioskChannel : public host_api::MethodChannel {
 public:
  QString name() const override { return QString::fromLatin1(host_api::kKioskChannel); }
  Reply invokeMethod(const QString& method, const QVariant& arguments) override {
    calls << method + QLatin1Char('=') + arguments.toString();
    return answer;
  }
  QStringList calls;
  Reply answer = Reply::success(true);
};

// Members are destroyed in reverse order, so the database is let go before its folder is removed;
// keep `dir` above `db`. `employeeName` reads `employee` through the fixture at each call, so a
// test can change it between two switches, and the fixture must outlive the controllers it serves.
struct Fixture {
  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath("talvorin.sqlite"), {}});
  FakeKioskChannel channel;
  std::optional<QString> employee;

  KioskController::Services services(host_api::MethodChannel* c) {
    KioskController::Services s;
    s.database = db;
    s.channel = c;
    s.clock = std::make_shared<FakeClock>(QDateTime(QDate(2025, 3, 4), QTime(10, 0)).toMSecsSinceEpoch());
    s.actor = [] { return AuditActor{QStringLiteral("tenant-1"), QStringLiteral("user-1")}; };
    s.employeeName = [this] { return employee; };
    return s;
  }

  // "action details" of every audit row, oldest first.
  QStringList audit() {
    // Rows with the same time are put in order by their id. A missing tenant or user becomes "-",
    // so its absence shows in the compared text.
    return awaitTask(db->run<QStringList>([](Db& d) {
      QStringList out;
      for (const AuditLog& row : d.selectAll<AuditLogsTable>("ORDER BY occurred_at, id"))
        out << row.action + QLatin1Char(' ') + row.details + QLatin1Char(' ') + row.tenantId.value_or("-") +
                   QLatin1Char(' ') + row.userId.value_or("-");
      return out;
    }));
  }
};

// Of the three stored states, "1" alone brings the switch back on and asks the host for it, once.
// No value and "0" both leave it off without a call.
TEST(KioskControllerTest, TheStoredChoiceIsAppliedAgainAtStartWithOneSet) {
  Fixture f;
  struct Case {
    std::optional<QString> stored;
    bool enabled;
  } cases[] = {{std::nullopt, false}, {QString("0"), false}, {QString("1"), true}};
  for (const auto& c : cases) {
    awaitTask(f.db->writeSetting("windows.kiosk", c.stored));
    // The channel is shared by the cases, so each must start from an empty record, whatever the
    // order of the table.
    f.channel.calls.clear();
    KioskController controller(f.services(&f.channel));
    awaitTask(controller.restore());
    EXPECT_EQ(controller.enabled(), c.enabled);
    EXPECT_EQ(f.channel.calls, c.enabled ? QStringList{"set=true"} : QStringList{});
  }
  // Nothing written at start.
  EXPECT_TRUE(f.audit().isEmpty());
}

// The employee is looked up when the switch is made, not when the controller is built: the first
// row carries "Amina", the second null after the reset.
TEST(KioskControllerTest, ASwitchTheHostCarriedOutIsStoredAndAuditedWithTheEmployee) {
  Fixture f;
  KioskController controller(f.services(&f.channel));
  f.employee = QStringLiteral("Amina");
  EXPECT_TRUE(awaitTask(controller.set(true)));
  EXPECT_TRUE(controller.enabled());
  EXPECT_EQ(awaitTask(f.db->readSetting("windows.kiosk")), QString("1"));
  f.employee.reset();
  EXPECT_TRUE(awaitTask(controller.set(false)));
  EXPECT_FALSE(controller.enabled());
  // Switched off is "0", not a removed key.
  EXPECT_EQ(awaitTask(f.db->readSetting("windows.kiosk")), QString("0"));
  EXPECT_EQ(f.channel.calls, (QStringList{"set=true", "set=false"}));
  EXPECT_EQ(f.audit(), (QStringList{R"(kiosk.on {"employee":"Amina"} tenant-1 user-1)",
                                    R"(kiosk.off {"employee":null} tenant-1 user-1)"}));
}

// Four replies count as a refusal: false, a null value, an error and an unknown method.
TEST(KioskControllerTest, AHostThatCouldNotSwitchPutsTheSwitchBackAndWritesNothing) {
  const Reply refusals[] = {Reply::success(false), Reply::success(QVariant()), Reply::error("failed", "no window"),
                            Reply::notImplemented()};
  for (const Reply& refusal : refusals) {
    // A new database for each refusal, so nothing left by one can hide a write made by the next.
    Fixture f;
    awaitTask(f.db->writeSetting("windows.kiosk", QString("1")));
    KioskController controller(f.services(&f.channel));
    // Restored while the channel still answers true, so the switch starts on; the refusal set next
    // then meets set(false) alone.
    awaitTask(controller.restore());
    f.channel.answer = refusal;
    // Counted from here, which leaves out a change made by restore().
    int changes = 0;
    QObject::connect(&controller, &KioskController::changed, [&] { ++changes; });
    EXPECT_FALSE(awaitTask(controller.set(false)));
    EXPECT_TRUE(controller.enabled());
    EXPECT_EQ(changes, 2);  // moved, then back
    EXPECT_EQ(awaitTask(f.db->readSetting("windows.kiosk")), QString("1"));
    EXPECT_TRUE(f.audit().isEmpty());
  }
  // No host at all.
  Fixture f;
  // A null channel ends like a refusal, and the key stays absent rather than becoming "0".
  KioskController controller(f.services(nullptr));
  EXPECT_FALSE(awaitTask(controller.set(true)));
  EXPECT_FALSE(controller.enabled());
  EXPECT_EQ(awaitTask(f.db->readSetting("windows.kiosk")), std::nullopt);
  EXPECT_TRUE(f.audit().isEmpty());
}

// Of value under AddressSanitizer only: a call on the channel or the controller once they
// are gone reads freed memory, which a plain build need not notice.
TEST(KioskControllerTest, AControllerGoneBeforeItsReadReturnsAsksNothing) {
  Fixture f;
  awaitTask(f.db->writeSetting("windows.kiosk", QString("1")));
  {
    // At the end of a run the host's channel goes first, then the services.
    FakeKioskChannel channel;
    KioskController controller(f.services(&channel));
    // Started without waiting, so the controller and its own channel are destroyed at the closing
    // brace and the answer to the read finds them gone.
    runDetached(controller.restore());
  }
  // The worker answers in order: once this read is back, the one above has been delivered.
  EXPECT_EQ(awaitTask(f.db->readSetting("windows.kiosk")), QString("1"));
}

// Each case scripts one reply for the read and one for the switch. A null, an error or an unknown
// method counts as off in the first and as no confirmation in the second.
TEST(AutostartControllerTest, ShowsWhatTheHostAnswersAndMovesOnlyWhenItConfirms) {
  struct Case {
    const char* what;
    Reply isAutostart;
    bool shownAtStart;
    Reply write;
    bool shownAfterSwitchingOn;
  } cases[] = {
      {"on, then confirmed", Reply::success(true), true, Reply::success(true), true},
      {"off, confirmed", Reply::success(false), false, Reply::success(true), true},
      {"off, refused", Reply::success(false), false, Reply::success(false), false},
      {"null, then null", Reply::success(QVariant()), false, Reply::success(QVariant()), false},
      {"error, then error", Reply::error("x", "y"), false, Reply::error("x", "y"), false},
      {"unknown method", Reply::notImplemented(), false, Reply::notImplemented(), false},
  };
  for (const Case& c : cases) {
    FakeKioskChannel channel;
    channel.answer = c.isAutostart;
    AutostartController controller(&channel);
    controller.read();
    EXPECT_EQ(controller.enabled(), c.shownAtStart) << c.what;
    channel.answer = c.write;
    controller.set(true);
    EXPECT_EQ(controller.enabled(), c.shownAfterSwitchingOn) << c.what;
    // The first case already shows on, yet set(true) still asks the host. The read passes nothing
    // that prints, so its text ends at "=".
    EXPECT_EQ(channel.calls, (QStringList{"isAutostart=", "autostart=true"})) << c.what;
  }
  // Without a channel, reading leaves the switch off and setting reports failure.
  AutostartController none(nullptr);
  none.read();
  EXPECT_FALSE(none.set(true));
  EXPECT_FALSE(none.enabled());
}

}  // namespace
