/*
 * Runs the INI store on real files in a temporary folder, which QTemporaryDir removes at the end
 * of each test. Values go in through one store and are read through a second one on the same path.
 * The failures are prepared by hand on disk, before the store is created.
 */
#include "core/settings/platform_preferences.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

namespace {

TEST(PlatformPreferencesTest, ValuesComeBackFromTheFileAndAbsentKeysAreNone) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("preferences.ini"));
  {
    // Lives only inside this block, so the store below is a new object opened on the same path.
    auto prefs = iniPlatformPreferences(path);
    EXPECT_EQ(prefs->readBool(QStringLiteral("catalog.compact")), std::nullopt);
    EXPECT_EQ(prefs->readStringList(QStringLiteral("catalog.hidden")), std::nullopt);
    prefs->writeBool(QStringLiteral("catalog.compact"), true);
    prefs->writeStringList(QStringLiteral("catalog.hidden"), {QStringLiteral("price"), QStringLiteral("tax")});
    // One item is a case of its own: it reads back as plain text, and readStringList wraps it in a
    // list again.
    prefs->writeStringList(QStringLiteral("one"), {QStringLiteral("code")});
    prefs->writeStringList(QStringLiteral("none"), {});
  }
  auto again = iniPlatformPreferences(path);
  EXPECT_EQ(again->readBool(QStringLiteral("catalog.compact")), true);
  EXPECT_EQ(again->readStringList(QStringLiteral("catalog.hidden")),
            (QStringList{QStringLiteral("price"), QStringLiteral("tax")}));
  EXPECT_EQ(again->readStringList(QStringLiteral("one")), QStringList{QStringLiteral("code")});
  EXPECT_EQ(again->readStringList(QStringLiteral("none")), QStringList{});
}

TEST(PlatformPreferencesTest, AValueOfAnotherTypeFailsToRead) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("preferences.ini"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // In an INI file QSettings maps "catalog/compact" to the key "compact" under [catalog]. A dot,
  // as in "catalog.compact", makes no group.
  file.write("[catalog]\ncompact=maybe\n");
  file.close();
  EXPECT_THROW(iniPlatformPreferences(path)->readBool(QStringLiteral("catalog/compact")), PlatformPreferencesError);
}

TEST(PlatformPreferencesTest, AnUnwritableFileFailsTheWrite) {
  QTemporaryDir dir;
  // A folder stands where the file should be.
  const QString path = dir.filePath(QStringLiteral("preferences.ini"));
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("preferences.ini")));
  auto prefs = iniPlatformPreferences(path);
  // The failure shows in this very call because writeBool syncs before it returns; setValue alone
  // reports nothing.
  EXPECT_THROW(prefs->writeBool(QStringLiteral("catalog.compact"), true), PlatformPreferencesError);
}

}  // namespace
