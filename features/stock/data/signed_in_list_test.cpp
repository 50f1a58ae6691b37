/*
 * These tests check how a SignedInList passes on the rows of a live query once a user signs in.
 * The queries count the rows of app_settings, so writing a setting is what makes them run again.
 * The rows count their own copies through a shared counter, which shows whether rows are moved and
 * shared or duplicated. One test follows good reads through to sign-out, the other a read that
 * fails and then recovers.
 */
#include "features/stock/data/signed_in_list.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include <atomic>

#include "tests/support/event_loop.h"

namespace {

// A row that tells how often it was copied.
struct CountedRow {
  // Shared by a row and its copies, so a copy made anywhere adds to the one counter the test looks
  // at.
  std::shared_ptr<std::atomic<int>> copies;
  qint64 n = 0;

  CountedRow(std::shared_ptr<std::atomic<int>> c, qint64 v) : copies(std::move(c)), n(v) {}
  CountedRow(const CountedRow& other) : copies(other.copies), n(other.n) { ++*copies; }
  // Moves leave the counter alone. The noexcept matters: a vector that grows copies elements whose
  // move may throw, and those copies would be counted.
  CountedRow(CountedRow&&) noexcept = default;
  CountedRow& operator=(const CountedRow& other) {
    copies = other.copies;
    n = other.n;
    ++*copies;
    return *this;
  }
  CountedRow& operator=(CountedRow&&) noexcept = default;
  // Only the number decides equality; the counter takes no part in telling whether rows changed.
  bool operator==(const CountedRow& other) const { return n == other.n; }
};

AuthUser owner() {
  AuthUser user;
  user.id = QStringLiteral("u1");
  user.tenantId = QStringLiteral("t1");
  user.storeId = QStringLiteral("s1");
  return user;
}

class SignedInListTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("list.sqlite")), {}});
  std::shared_ptr<AuthController> auth = std::make_shared<AuthController>(0);
  std::shared_ptr<std::atomic<int>> copies = std::make_shared<std::atomic<int>>(0);
  int reads = 0;

  // Two rows: the number of settings, and that number plus one.
  SignedInList<CountedRow>::Watch settingsCount() {
    return [this](const AuthUser&) {
      return db->watch<std::vector<CountedRow>>({QStringLiteral("app_settings")}, [this](Db& d) {
        ++reads;
        const qint64 n = d.selectOne(QStringLiteral("SELECT count(*) AS n FROM app_settings"))->integerOr("n");
        std::vector<CountedRow> rows;
        // The rows are built in place, because an initializer list would copy them into the vector
        // and spoil the count of zero copies.
        rows.emplace_back(copies, n);
        rows.emplace_back(copies, n + 1);
        return rows;
      });
    };
  }
};

TEST_F(SignedInListTest, HandsOnTheLiveQuerysRowsWithoutCopyingThem) {
  SignedInList<CountedRow> list(auth, settingsCount());
  int changes = 0;
  QObject::connect(&list, &SignedInListBase::changed, [&] { ++changes; });
  auth->setSession(AuthSession{owner()});
  ASSERT_TRUE(processEventsUntil([&] { return !list.loading(); }));
  ASSERT_EQ(list.value().size(), 2u);
  EXPECT_EQ(list.value()[0].n, 0);

  // A new count replaces the rows; the same count again is no change (compared with the rows
  // the list holds, not with a copy of them).
  awaitTask(db->writeSetting(QStringLiteral("a"), QStringLiteral("1")));
  ASSERT_TRUE(processEventsUntil([&] { return list.value()[0].n == 1; }));
  const int settled = changes;
  awaitTask(db->writeSetting(QStringLiteral("a"), QStringLiteral("2")));
  // An unchanged result gives no signal to wait for, so another database request is awaited and
  // the pending events are run before counting.
  awaitTask(db->readSetting(QStringLiteral("k")));
  QCoreApplication::processEvents();
  // One read at sign-in and one after each write. The second write replaces the value of the same
  // key, so the count stays 1 and the rows compare equal.
  EXPECT_EQ(reads, 3);
  EXPECT_EQ(changes, settled);
  EXPECT_EQ(list.value()[1].n, 2);
  EXPECT_EQ(copies->load(), 0);

  // The rows handed on are the ones value() gives, and outlive the list's next sign-in.
  std::shared_ptr<const std::vector<CountedRow>> kept = list.shared();
  EXPECT_EQ(kept.get(), &list.value());
  auth->setSession(AuthSession{});
  EXPECT_TRUE(list.value().empty());
  EXPECT_TRUE(list.shared()->empty());
  ASSERT_EQ(kept->size(), 2u);
  EXPECT_EQ((*kept)[0].n, 1);
}

TEST_F(SignedInListTest, AFailedReReadKeepsTheRowsItHeld) {
  // Declared before the list, whose query refers to it, so that it outlives the list.
  std::atomic<bool> failing = false;
  SignedInList<CountedRow> list(auth, [&](const AuthUser&) {
    return db->watch<std::vector<CountedRow>>({QStringLiteral("app_settings")}, [this, &failing](Db& d) {
      if (failing) throw std::runtime_error("the disk is gone");
      const qint64 n = d.selectOne(QStringLiteral("SELECT count(*) AS n FROM app_settings"))->integerOr("n");
      return std::vector<CountedRow>{CountedRow(copies, n)};
    });
  });
  auth->setSession(AuthSession{owner()});
  ASSERT_TRUE(processEventsUntil([&] { return !list.loading(); }));
  // The address is kept as well as the contents, to show that the failed read did not put another
  // vector in place.
  const std::vector<CountedRow>* held = &list.value();

  failing = true;
  awaitTask(db->writeSetting(QStringLiteral("a"), QStringLiteral("1")));
  ASSERT_TRUE(processEventsUntil([&] { return !list.error().isEmpty(); }));
  EXPECT_EQ(&list.value(), held);
  ASSERT_EQ(list.value().size(), 1u);
  // The setting was written, yet the held row still says 0, since the read that would have counted
  // it threw.
  EXPECT_EQ(list.value()[0].n, 0);

  // The next good read ends the failure and is told.
  failing = false;
  int changes = 0;
  // Connected only after the failure, so the count covers just the recovery: the cleared error and
  // the new row arrive in a single signal.
  QObject::connect(&list, &SignedInListBase::changed, [&] { ++changes; });
  awaitTask(db->writeSetting(QStringLiteral("a"), QStringLiteral("2")));
  ASSERT_TRUE(processEventsUntil([&] { return list.error().isEmpty(); }));
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(list.value()[0].n, 1);
}

}  // namespace
