#include "core/db/signed_in_query.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include <atomic>
#include <vector>

#include "tests/support/event_loop.h"

namespace {

struct TestUser {
  QString id;
  QString name;
};

bool sameAccount(const std::optional<TestUser>& a, const std::optional<TestUser>& b) {
  return a.has_value() == b.has_value() && (!a || a->id == b->id);
}

// Who is signed in, as the sign-in state tells it.
class TestAccounts : public QObject {
  Q_OBJECT
 public:
  std::optional<TestUser> currentUser() const { return user_; }
  void signIn(std::optional<TestUser> user) {
    user_ = std::move(user);
    emit changed();
  }

 signals:
  void changed();

 private:
  std::optional<TestUser> user_;
};

// A row that tells how often it was copied.
struct CountedRow {
  std::shared_ptr<std::atomic<int>> copies;
  qint64 n = 0;

  CountedRow(std::shared_ptr<std::atomic<int>> c, qint64 v) : copies(std::move(c)), n(v) {}
  CountedRow(const CountedRow& other) : copies(other.copies), n(other.n) { ++*copies; }
  CountedRow(CountedRow&&) noexcept = default;
  CountedRow& operator=(const CountedRow& other) {
    copies = other.copies;
    n = other.n;
    ++*copies;
    return *this;
  }
  CountedRow& operator=(CountedRow&&) noexcept = default;
  bool operator==(const CountedRow& other) const { return n == other.n; }
};

using RowsQuery = SignedInQuery<std::vector<CountedRow>, TestAccounts>;

const TestUser kOwner{QStringLiteral("u1"), QStringLiteral("Samir")};
const TestUser kOther{QStringLiteral("u2"), QStringLiteral("Nadia")};

class SignedInQueryTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("list.sqlite")), {}});
  std::shared_ptr<TestAccounts> accounts = std::make_shared<TestAccounts>();
  std::shared_ptr<std::atomic<int>> copies = std::make_shared<std::atomic<int>>(0);
  int reads = 0;

  qint64 settingsCount(Db& d) {
    return d.selectOne(QStringLiteral("SELECT count(*) AS n FROM app_settings"))->integerOr("n");
  }

  // Two rows: the number of settings, and that number plus one.
  RowsQuery::Watch countedRows() {
    return [this](const TestUser&) {
      return db->watch<std::vector<CountedRow>>({QStringLiteral("app_settings")}, [this](Db& d) {
        ++reads;
        const qint64 n = settingsCount(d);
        std::vector<CountedRow> rows;
        rows.emplace_back(copies, n);
        rows.emplace_back(copies, n + 1);
        return rows;
      });
    };
  }
};

TEST_F(SignedInQueryTest, HandsOnTheLiveQuerysRowsWithoutCopyingThem) {
  RowsQuery list(accounts, countedRows());
  int changes = 0;
  QObject::connect(&list, &SignedInQueryBase::changed, [&] { ++changes; });
  accounts->signIn(kOwner);
  ASSERT_TRUE(processEventsUntil([&] { return !list.loading(); }));
  ASSERT_EQ(list.value().size(), 2u);
  EXPECT_EQ(list.value()[0].n, 0);

  // A new count replaces the rows; the same count again is no change (compared with the rows
  // the list holds, not with a copy of them).
  awaitTask(db->writeSetting(QStringLiteral("a"), QStringLiteral("1")));
  ASSERT_TRUE(processEventsUntil([&] { return list.value()[0].n == 1; }));
  const int settled = changes;
  awaitTask(db->writeSetting(QStringLiteral("a"), QStringLiteral("2")));
  awaitTask(db->readSetting(QStringLiteral("k")));
  QCoreApplication::processEvents();
  EXPECT_EQ(reads, 3);
  EXPECT_EQ(changes, settled);
  EXPECT_EQ(list.value()[1].n, 2);
  EXPECT_EQ(copies->load(), 0);

  // The rows handed on are the ones value() gives, and outlive the list's next sign-in.
  std::shared_ptr<const std::vector<CountedRow>> kept = list.shared();
  EXPECT_EQ(kept.get(), &list.value());
  accounts->signIn(std::nullopt);
  EXPECT_TRUE(list.value().empty());
  EXPECT_TRUE(list.shared()->empty());
  ASSERT_EQ(kept->size(), 2u);
  EXPECT_EQ((*kept)[0].n, 1);
}

TEST_F(SignedInQueryTest, AFailedReReadKeepsTheRowsItHeld) {
  std::atomic<bool> failing = false;
  RowsQuery list(accounts, [&](const TestUser&) {
    return db->watch<std::vector<CountedRow>>({QStringLiteral("app_settings")}, [this, &failing](Db& d) {
      if (failing) throw std::runtime_error("the disk is gone");
      return std::vector<CountedRow>{CountedRow(copies, settingsCount(d))};
    });
  });
  accounts->signIn(kOwner);
  ASSERT_TRUE(processEventsUntil([&] { return !list.loading(); }));
  const std::vector<CountedRow>* held = &list.value();

  failing = true;
  awaitTask(db->writeSetting(QStringLiteral("a"), QStringLiteral("1")));
  ASSERT_TRUE(processEventsUntil([&] { return !list.error().isEmpty(); }));
  EXPECT_EQ(&list.value(), held);
  ASSERT_EQ(list.value().size(), 1u);
  EXPECT_EQ(list.value()[0].n, 0);

  // The next good read ends the failure and is told.
  failing = false;
  int changes = 0;
  QObject::connect(&list, &SignedInQueryBase::changed, [&] { ++changes; });
  awaitTask(db->writeSetting(QStringLiteral("a"), QStringLiteral("2")));
  ASSERT_TRUE(processEventsUntil([&] { return list.error().isEmpty(); }));
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(list.value()[0].n, 1);
}

// A value (a total) with an empty value of its own: the same account with other data keeps it,
// another account starts from the empty value, a restart keeps the value until the next one.
TEST_F(SignedInQueryTest, AValueFollowsTheAccountNotTheUsersData) {
  int watches = 0;
  SignedInQuery<qint64, TestAccounts> total(
      accounts,
      [&](const TestUser& user) {
        ++watches;
        const qint64 base = user.id == kOwner.id ? 100 : 200;
        return db->watch<qint64>({QStringLiteral("app_settings")},
                                 [this, base](Db& d) { return base + settingsCount(d); });
      },
      -1);
  EXPECT_EQ(total.value(), -1);
  EXPECT_FALSE(total.loading());
  accounts->signIn(kOwner);
  EXPECT_TRUE(total.loading());
  ASSERT_TRUE(processEventsUntil([&] { return total.value() == 100; }));

  accounts->signIn(TestUser{kOwner.id, QStringLiteral("Samir B.")});
  EXPECT_EQ(watches, 1);
  EXPECT_FALSE(total.loading());

  total.restart();
  EXPECT_EQ(total.value(), 100);
  EXPECT_TRUE(total.loading());
  ASSERT_TRUE(processEventsUntil([&] { return !total.loading(); }));

  accounts->signIn(kOther);
  EXPECT_EQ(total.value(), -1);
  ASSERT_TRUE(processEventsUntil([&] { return total.value() == 200; }));
  total.startOver();
  EXPECT_EQ(total.value(), -1);
  ASSERT_TRUE(processEventsUntil([&] { return total.value() == 200; }));
  EXPECT_EQ(watches, 4);
}

}  // namespace

#include "signed_in_query_test.moc"
