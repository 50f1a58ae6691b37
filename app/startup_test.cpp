/*
 * Runs the real start-up in a temporary folder and checks both what it returns and what it leaves
 * in process-wide settings, the database and the log. The first test starts twice on one file, to
 * tell the defaults from the stored values. The second makes the first query fail.
 */
#include "app/startup.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include "core/db/app_database.h"
#include "core/diagnostics/crash_log.h"
#include "core/format/phone_number.h"
#include "core/money/money.h"
#include "tests/support/event_loop.h"

namespace {

// The crash log, currency symbol and country code outlive a test, so TearDown puts them back; it
// runs before the folder member is destroyed.
class StartupTest : public ::testing::Test {
 protected:
  void TearDown() override {
    stopCrashLog();
    setCurrentCurrencySymbol(QString());
    setPickedCountryCode(QStringLiteral("212"));
  }
  StartupOptions options() const {
    // The code is in lower case here and expected as K4T7PX in the database, which covers its
    // normalising too.
    return {dir.filePath(QStringLiteral("support")), dir.filePath(QStringLiteral("Documents/talvorin.sqlite")),
            dir.filePath(QStringLiteral("Documents")), QUrl(QStringLiteral("talvorin://open?invite=k4t7px"))};
  }
  // Gives an empty string when the log cannot be opened, so a missing log fails the expectations
  // on its text.
  QString crashLog() const {
    QFile f(dir.filePath(QStringLiteral("support/talvorin_log.txt")));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }
  QTemporaryDir dir;
};

TEST_F(StartupTest, BringsUpTheDatabaseCachedSettingsInvitationPhotoFolderAndPreferences) {
  StartupValues values = awaitTask(startApplicationServices(options()));
  ASSERT_TRUE(values.database);
  EXPECT_EQ(currentCurrencySymbol(), QString());
  EXPECT_EQ(pickedCountryCode(), QStringLiteral("212"));
  EXPECT_EQ(awaitTask(values.database->readSetting(QStringLiteral("invite.code"))), QStringLiteral("K4T7PX"));
  EXPECT_EQ(values.productImagesDir, dir.filePath(QStringLiteral("Documents/product_images")));
  EXPECT_EQ(values.preferences, AppPreferences{});
  EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("Documents/talvorin.sqlite"))));
  EXPECT_TRUE(crashLog().startsWith(QStringLiteral("--- start ")));

  // The spaces around the sign must survive the restart, which shows that the symbol is not
  // trimmed.
  awaitTask(values.database->writeSetting(QStringLiteral("currency.symbol"), QStringLiteral(" € ")));
  awaitTask(values.database->writeSetting(QStringLiteral("phone.country.picked"), QStringLiteral("33")));
  // The first run's database handle and log are let go before the second start opens the same
  // files.
  values.database.reset();
  stopCrashLog();
  StartupOptions again = options();
  again.launchAddress = QUrl::fromLocalFile(dir.path() + QLatin1Char('/'));
  values = awaitTask(startApplicationServices(again));
  EXPECT_EQ(currentCurrencySymbol(), QStringLiteral(" € "));
  EXPECT_EQ(pickedCountryCode(), QStringLiteral("33"));
}

TEST_F(StartupTest, AFirstQueryThatFailsIsReportedAndStopsTheStart) {
  {
    // The inner scope closes this connection before start-up opens the file.
    Connection raw(dir.filePath(QStringLiteral("newer.sqlite")));
    raw.execute(QStringLiteral("PRAGMA user_version = 40"));
  }
  StartupOptions o = options();
  o.databasePath = dir.filePath(QStringLiteral("newer.sqlite"));
  EXPECT_THROW(awaitTask(startApplicationServices(o)), DatabaseTooNewError);
  EXPECT_TRUE(
      crashLog().contains(QStringLiteral("\nError: Database open failed: the database was written by a newer")));
}

}  // namespace
