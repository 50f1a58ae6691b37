/*
 * Runs XdgAutostartStore against real files in a temporary folder and checks both what it writes
 * and how it reads entries back. The fixture points XDG_CONFIG_HOME and HOME into that folder
 * before a test body runs, which works because the store looks the variables up on each call. The
 * tests then go through write and isEnabled, and use put to plant contents or obstacles that write
 * would not produce.
 */
#include "host/platform/linux/xdg_autostart.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <optional>

namespace host_platform {
namespace {

// Puts the user's configuration and home folders in a temporary folder for one test.
class AutostartTest : public testing::Test {
 protected:
  // The members are initialised before this body runs, so dir_ exists when the paths are built.
  // Old values are read before they are overwritten; an empty optional means unset, which is not
  // the same as set but empty.
  AutostartTest() {
    for (auto& [name, value] : saved_)
      value = qEnvironmentVariableIsSet(name) ? qgetenv(name) : std::optional<QByteArray>();
    qputenv("XDG_CONFIG_HOME", config().toUtf8());
    qputenv("HOME", dir_.filePath(QStringLiteral("home")).toUtf8());
  }
  // Runs before dir_ is destroyed, so the variables no longer point into the folder when it is
  // removed.
  ~AutostartTest() override {
    for (const auto& [name, value] : saved_) value ? qputenv(name, *value) : qunsetenv(name);
  }

  QString config() const { return dir_.filePath(QStringLiteral("config")); }
  QString entry() const { return config() + QStringLiteral("/autostart/TALVORIN.desktop"); }

  static QByteArray read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // Returns void because ASSERT_TRUE needs it; a failure leaves only this function, not the
  // calling test.
  static void put(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
  }

  QTemporaryDir dir_;
  std::pair<const char*, std::optional<QByteArray>> saved_[2] = {{"XDG_CONFIG_HOME", {}}, {"HOME", {}}};
};

TEST_F(AutostartTest, OnQueryOffTwice) {
  XdgAutostartStore store(QStringLiteral("/opt/TALVORIN/TALVORIN"));
  EXPECT_FALSE(store.isEnabled());

  EXPECT_TRUE(store.write(true));
  EXPECT_EQ(store.entryPath(), entry());
  EXPECT_EQ(read(entry()), "[Desktop Entry]\nType=Application\nName=TALVORIN\nExec=\"/opt/TALVORIN/TALVORIN\"\n");
  EXPECT_TRUE(store.isEnabled());
  EXPECT_TRUE(store.write(true)) << "writing it again replaces it";
  EXPECT_TRUE(store.isEnabled());

  EXPECT_TRUE(store.write(false));
  EXPECT_FALSE(QFile::exists(entry()));
  EXPECT_FALSE(store.isEnabled());
  EXPECT_TRUE(store.write(false)) << "removing an absent entry succeeds";
  EXPECT_FALSE(store.isEnabled());
}

// For a double quote, a"b first becomes a\"b and then a\\"b, since the second step doubles the
// backslash the first one added.
TEST_F(AutostartTest, TheProgramPathIsQuotedAndEscapedForTheExecLine) {
  // The argument rules of an Exec line, then the escapes of a string value: a literal
  // backslash takes four backslashes, a dollar sign "\\$".
  const std::pair<QString, QByteArray> cases[] = {
      {QStringLiteral("/opt/My Shop/TALVORIN"), R"(Exec="/opt/My Shop/TALVORIN")"},
      {QStringLiteral(R"(/opt/a"b/TALVORIN)"), R"(Exec="/opt/a\\"b/TALVORIN")"},
      {QStringLiteral("/opt/$HOME/TALVORIN"), R"(Exec="/opt/\\$HOME/TALVORIN")"},
      {QStringLiteral("/opt/`id`/TALVORIN"), R"(Exec="/opt/\\`id\\`/TALVORIN")"},
      {QStringLiteral(R"(/opt/a\b/TALVORIN)"), R"(Exec="/opt/a\\\\b/TALVORIN")"},
      {QStringLiteral("/opt/100%/TALVORIN"), R"(Exec="/opt/100%%/TALVORIN")"},
      {QStringLiteral("/opt/a\nb/TALVORIN"), R"(Exec="/opt/a\nb/TALVORIN")"},
      {QStringLiteral("/opt/caf\u00e9/TALVORIN"), "Exec=\"/opt/caf\xC3\xA9/TALVORIN\""},
  };
  for (const auto& [path, exec] : cases) {
    XdgAutostartStore store(path);
    ASSERT_TRUE(store.write(true));
    // The entry has four lines, each ended by a newline, so split gives five parts with an empty
    // last one and Exec at index 3. A raw newline from the path would make six.
    const QList<QByteArray> lines = read(entry()).split('\n');
    EXPECT_EQ(lines.value(3), exec) << path.toStdString();
    EXPECT_EQ(lines.size(), 5) << "the entry keeps to its lines";
    EXPECT_TRUE(store.isEnabled());
  }
}

TEST_F(AutostartTest, WithoutAnUsableConfigHomeTheEntryGoesUnderHomeConfig) {
  for (const char* value : {"", "relative/config"}) {
    qputenv("XDG_CONFIG_HOME", value);
    XdgAutostartStore store(QStringLiteral("/opt/TALVORIN/TALVORIN"));
    ASSERT_TRUE(store.write(true));
    EXPECT_TRUE(QFile::exists(dir_.filePath(QStringLiteral("home/.config/autostart/TALVORIN.desktop")))) << value;
    // Removed so that the next value has to create the file again.
    EXPECT_TRUE(store.write(false));
  }
}

TEST_F(AutostartTest, AnEntryThatCannotBeWrittenAnswersFalse) {
  EXPECT_FALSE(XdgAutostartStore(QString()).write(true)) << "no program path";
  EXPECT_FALSE(QFile::exists(entry()));

  // With a plain file at the config path, mkpath cannot create autostart below it. Removal still
  // succeeds, since no entry exists there.
  put(config(), "a file where the folder should be");
  XdgAutostartStore store(QStringLiteral("/opt/TALVORIN/TALVORIN"));
  EXPECT_FALSE(store.write(true));
  EXPECT_FALSE(store.isEnabled());
  EXPECT_TRUE(store.write(false));
}

TEST_F(AutostartTest, AnEntryWithoutACommandOrMarkedHiddenDoesNotStartTheProgram) {
  const std::pair<QByteArray, bool> cases[] = {
      {"[Desktop Entry]\nType=Application\nExec=/usr/bin/TALVORIN\n", true},
      {"[Desktop Entry]\nExec=\"/opt/TALVORIN\"\nHidden=true\n", false},
      {"[Desktop Entry]\nExec=\"/opt/TALVORIN\"\nHidden=false\n", true},
      {"[Desktop Entry]\nType=Application\nExec=\n", false},
      {"[Desktop Entry]\nType=Application\n[Other]\nExec=/usr/bin/TALVORIN\n", false},
      {"", false},
  };
  XdgAutostartStore store(QStringLiteral("/opt/TALVORIN/TALVORIN"));
  for (const auto& [content, enabled] : cases) {
    // Opening for writing truncates, so nothing of the previous case remains.
    put(entry(), content);
    EXPECT_EQ(store.isEnabled(), enabled) << content.toStdString();
  }
}

}  // namespace
}  // namespace host_platform
