// The tests run in a home of their own: nothing they write can land among the files of the
// person who runs them (on a shop's machine, Documents holds the shop's database).
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <QtCore/QDir>
#include <QtCore/QStandardPaths>

#include "core/db/app_database.h"

namespace {

bool isInside(const QString& path, const QString& folder) {
  const QString p = QDir::cleanPath(path), f = QDir::cleanPath(folder);
  return p == f || p.startsWith(f + QLatin1Char('/'));
}

TEST(ThrowAwayHomeTest, EveryFolderATestCanWriteIsOutsideTheUsersHome) {
  const passwd* user = getpwuid(getuid());
  const QString realHome =
      user && user->pw_dir ? QDir(QString::fromLocal8Bit(user->pw_dir)).canonicalPath() : QString();
  if (realHome.isEmpty() || realHome == QStringLiteral("/")) GTEST_SKIP() << "this user has no home of its own";
  const QString home = QDir(QDir::homePath()).canonicalPath();
  EXPECT_FALSE(isInside(home, realHome)) << home.toStdString();

  std::vector<QString> written = {AppDatabase::defaultPath()};
  for (auto location :
       {QStandardPaths::DocumentsLocation, QStandardPaths::AppDataLocation, QStandardPaths::AppLocalDataLocation,
        QStandardPaths::GenericDataLocation, QStandardPaths::AppConfigLocation, QStandardPaths::GenericConfigLocation,
        QStandardPaths::CacheLocation, QStandardPaths::GenericCacheLocation, QStandardPaths::RuntimeLocation,
        QStandardPaths::PicturesLocation, QStandardPaths::DownloadLocation, QStandardPaths::DesktopLocation})
    written.push_back(QStandardPaths::writableLocation(location));
  for (const QString& path : written) {
    EXPECT_TRUE(isInside(path, home)) << path.toStdString();
    EXPECT_FALSE(isInside(path, realHome)) << path.toStdString();
  }
}

}  // namespace
