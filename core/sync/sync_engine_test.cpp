#include "core/sync/sync_engine.h"

#include <gtest/gtest.h>

#include "tests/support/event_loop.h"

namespace {

template <class T>
QString cloudError(QCoro::Task<T> task) {
  try {
    awaitTask(std::move(task));
  } catch (const CloudException& e) {
    return e.error();
  }
  return QStringLiteral("(no failure)");
}

TEST(SyncEngineTest, WithoutACloudServiceThereIsNoSessionAndNoNetwork) {
  ServiceContainer c;
  SyncEngine& engine = c.get(syncEngineProvider);
  EXPECT_EQ(awaitTask(engine.me()), std::nullopt);
  EXPECT_FALSE(awaitTask(engine.changePassword(QStringLiteral("a"), QStringLiteral("b"))));
  EXPECT_FALSE(awaitTask(engine.deleteAccount(QStringLiteral("a"), std::nullopt)));
  EXPECT_EQ(cloudError(engine.login(QStringLiteral("+212612345678"), QStringLiteral("pw"))), "network");
  EXPECT_EQ(
      cloudError(engine.requestCode(QStringLiteral("phone"), QStringLiteral("+212612345678"), QStringLiteral("fr"))),
      "network");
  EXPECT_EQ(cloudError(engine.verifyCode(QStringLiteral("phone"), QStringLiteral("+212612345678"),
                                         QStringLiteral("123456"), std::nullopt)),
            "network");
  EXPECT_EQ(cloudError(engine.checkInvite(QStringLiteral("AB12"))), "network");
  EXPECT_EQ(cloudError(engine.link(QStringLiteral("pw"), QStringLiteral("t"), QStringLiteral("u"), std::nullopt)),
            "network");
}

TEST(SyncEngineTest, TheTextOfAFailureNamesTheErrorAndTheStatusOnly) {
  const CloudException e(QStringLiteral("bad_code"), 400,
                         Json{{"error", "bad_code"}, {"password", "hunter2"}, {"token", "abc"}});
  EXPECT_EQ(e.code(), "bad_code");
  EXPECT_EQ(e.status(), 400);
  EXPECT_EQ(e.body().value("password", ""), "hunter2");
  EXPECT_EQ(QString::fromUtf8(e.what()), "CloudException(bad_code, 400)");
  const QString text = QString::fromUtf8(e.what());
  EXPECT_TRUE(text.contains(QStringLiteral("bad_code")));
  EXPECT_TRUE(text.contains(QStringLiteral("400")));
  EXPECT_FALSE(text.contains(QStringLiteral("hunter2")));
  EXPECT_FALSE(text.contains(QStringLiteral("abc")));
}

}  // namespace
