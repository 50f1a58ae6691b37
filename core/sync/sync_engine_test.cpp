/*
 * Checks the engine that the container hands out and the text of a cloud failure. The first test
 * runs over a new database file with no link stored, so the engine must answer each call by
 * itself.
 */
#include "core/sync/sync_engine.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include "core/db/app_database.h"
#include "core/sync/cloud_sync_engine.h"
#include "tests/support/event_loop.h"

namespace {

TEST(SyncEngineTest, TheRunsEngineWorksOverTheRunsClient) {
  QTemporaryDir dir;
  ServiceContainer c;
  c.override(appDatabaseProvider, AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}}));
  // The database override has to come before this call, which builds the engine over whatever the
  // container then holds.
  SyncEngine& engine = c.get(syncEngineProvider);
  EXPECT_NE(dynamic_cast<CloudSyncEngine*>(&engine), nullptr);
  // Not linked: nothing is asked of the service (none is reached here).
  EXPECT_EQ(awaitTask(engine.me()), std::nullopt);
  EXPECT_FALSE(awaitTask(engine.changePassword(QStringLiteral("a"), QStringLiteral("b"))));
  EXPECT_FALSE(awaitTask(engine.deleteAccount(QStringLiteral("a"), std::nullopt)));
  EXPECT_EQ(awaitTask(engine.sync()).pushed, 0);
}

TEST(SyncEngineTest, TheTextOfAFailureNamesTheErrorAndTheStatusOnly) {
  const CloudException e(QStringLiteral("bad_code"), 400,
                         Json{{"error", "bad_code"}, {"password", "hunter2"}, {"token", "abc"}});
  EXPECT_EQ(e.code(), "bad_code");
  EXPECT_EQ(e.status(), 400);
  // The body keeps the whole reply, password included, so the checks below show that what() leaves
  // it out.
  EXPECT_EQ(e.body().value("password", ""), "hunter2");
  EXPECT_EQ(QString::fromUtf8(e.what()), "CloudException(bad_code, 400)");
  const QString text = QString::fromUtf8(e.what());
  EXPECT_TRUE(text.contains(QStringLiteral("bad_code")));
  EXPECT_TRUE(text.contains(QStringLiteral("400")));
  EXPECT_FALSE(text.contains(QStringLiteral("hunter2")));
  EXPECT_FALSE(text.contains(QStringLiteral("abc")));
}

}  // namespace
