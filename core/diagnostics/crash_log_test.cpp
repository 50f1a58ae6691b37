/*
 * Runs the log against real files in a temporary folder: the tests start it, write entries, stop
 * it so that the file is closed, and then read the text back. The log and its hooks are global to
 * the process, so the fixture stops them after every test. Redaction is checked apart from the
 * file, as a plain function from text to text over a table of pairs.
 */
#include "core/diagnostics/crash_log.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>

#include <thread>
#include <vector>

#include "core/diagnostics/stack_trace.h"

namespace {

class CrashLogTest : public ::testing::Test {
 protected:
  // A log left open would make the next test's startCrashLog return early and go on writing to the
  // old folder. It also closes the file before dir removes the folder.
  void TearDown() override { stopCrashLog(); }

  QString path() const { return dir.filePath(QStringLiteral("talvorin_log.txt")); }
  // A file that can't be opened reads as empty, so the expectations on its text fail.
  QString contents() const {
    QFile f(path());
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
  }
  // Opening with WriteOnly truncates, so the second size case doesn't build on the log left by the
  // first. The file is closed on return, before the log opens it.
  void writeBytes(qint64 n) {
    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(n, 'x'));
  }

  QTemporaryDir dir;
};

// Without the multiline option the anchors span the whole text, so a match also proves that
// nothing else stands beside the start line. Callers trim the newline or split the lines first.
const QRegularExpression kStart(QStringLiteral(R"(^--- start \d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3} \(.+\)$)"));

// The limit itself is still allowed: 524288 bytes are kept and appended to, 524289 bytes are
// deleted before the start line is written.
TEST_F(CrashLogTest, StartEntryIsAppendedUpToTheSizeLimitAndTheFileDroppedAbove) {
  struct Case {
    qint64 existing;
    bool kept;
  } cases[] = {{kCrashLogMaxBytes, true}, {kCrashLogMaxBytes + 1, false}};
  for (const auto& c : cases) {
    writeBytes(c.existing);
    startCrashLog(dir.path());
    stopCrashLog();
    const QString text = contents();
    if (c.kept) {
      EXPECT_EQ(text.left(int(c.existing)), QString(int(c.existing), QLatin1Char('x')));
      EXPECT_TRUE(kStart.match(text.mid(int(c.existing)).trimmed()).hasMatch());
    } else {
      // Only the start line may remain. The failure text is cut to 80 characters, as the file
      // could hold half a megabyte.
      EXPECT_TRUE(kStart.match(text.trimmed()).hasMatch()) << text.left(80).toStdString();
    }
  }
}

TEST_F(CrashLogTest, TwoStartsLeaveTwoEntriesNewestLast) {
  startCrashLog(dir.path());
  logNote(QStringLiteral("first run"));
  stopCrashLog();
  startCrashLog(dir.path());
  stopCrashLog();
  const QStringList lines = contents().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  // The start line, the note and the second start line: the second start appended and did not
  // truncate.
  ASSERT_EQ(lines.size(), 3);
  EXPECT_TRUE(kStart.match(lines[0]).hasMatch());
  EXPECT_TRUE(lines[1].endsWith(QStringLiteral(" first run")));
  EXPECT_TRUE(kStart.match(lines[2]).hasMatch());
}

TEST_F(CrashLogTest, EntriesForNotesErrorsAndQtWarnings) {
  startCrashLog(dir.path());
  logNote(QStringLiteral("Receipt print failed"));
  // Both kinds of uncaught error must be followed by a stack: this one brings its own, while the
  // plain one below gets a stack captured in logUncaught.
  logUncaught(std::make_exception_ptr(TracedError("disk full")));
  logUncaught(std::make_exception_ptr(std::runtime_error("plain")));
  // Reaches the file only through the installed message hook, so it must come before the stop.
  qWarning("binding loop detected");
  stopCrashLog();
  const QString text = contents();
  // The newline at the front of the pattern shows that the note begins a line of its own, after
  // the start line.
  EXPECT_TRUE(
      QRegularExpression(QStringLiteral(R"(\n\d{4}-\d\d-\d\dT[\d:.]+ Receipt print failed\n)")).match(text).hasMatch());
  EXPECT_TRUE(text.contains(QStringLiteral("\nError: disk full\n#0 ")));
  EXPECT_TRUE(text.contains(QStringLiteral("\nError: plain\n#0 ")));
  EXPECT_TRUE(text.contains(QStringLiteral("\nQtWarningMsg: binding loop detected")));
}

TEST_F(CrashLogTest, NoFolderMeansNoLogAndNoFailure) {
  // On Linux no folder can be made under /proc, so mkpath fails and the start returns before a
  // path is set. The note after it must simply be dropped.
  startCrashLog(QStringLiteral("/proc/not-a-folder/talvorin"));
  EXPECT_TRUE(crashLogPath().isEmpty());
  logNote(QStringLiteral("goes nowhere"));
}

TEST_F(CrashLogTest, WritesFromManyThreadsStayWhole) {
  startCrashLog(dir.path());
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < 200; ++i) logNote(QStringLiteral("thread %1 line %2 end").arg(t).arg(i));
    });
  // All threads must finish before the stop, since a note that came after it would be lost and the
  // count would fall short.
  for (auto& th : threads) th.join();
  stopCrashLog();
  const QStringList lines = contents().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  // One start line and 8 * 200 notes make 1601. An entry dropped because another thread was
  // writing would lower the count, and a torn one would fail the check of the line endings below.
  // The order between threads is left open.
  ASSERT_EQ(lines.size(), 1 + 8 * 200);
  for (int i = 1; i < lines.size(); ++i)
    ASSERT_TRUE(lines[i].endsWith(QStringLiteral(" end"))) << lines[i].toStdString();
}

// Some pairs must come back unchanged, to show that the patterns don't reach too far: "pinned:
// Value(1)" stays because only "code" may follow "pin" there, and Value(null) stays because it
// holds no secret.
TEST(RedactSecretsTest, CredentialsNeverReachTheLog) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"GET /v1/me authorization: Bearer abc.def-123", "GET /v1/me authorization: [redacted]"},
      {"sent Bearer eyJhbGciOi.x.y to host", "sent Bearer [redacted] to host"},
      {R"(body {"token":"s3cr\"et","name":"Ali"})", R"(body {"token":"[redacted]","name":"Ali"})"},
      {R"({"password": "hunter2", "pin_hash":"pbkdf2-sha256$1$a$b"})",
       R"({"password": "[redacted]", "pin_hash":"[redacted]"})"},
      {"cloud.token=abc123&x=1", "cloud.token=[redacted]&x=1"},
      {"unlock pin=4821&user=ali", "unlock pin=[redacted]&user=ali"},
      {"pinCode=4821 shipping=5", "pinCode=[redacted] shipping=5"},
      {R"({"pin":4821,"pinHash":"x","count":2})", R"({"pin":"[redacted]","pinHash":"[redacted]","count":2})"},
      // A body quoted by QDebug keeps its quotes escaped.
      {R"(reply "{\"token\":\"s3cr\\et\",\"ok\":true}")", R"(reply "{\"token\":\"[redacted]\",\"ok\":true}")"},
      {"Cookie: lang=fr; session=abc123", "Cookie: [redacted]"},
      // The text form of a change set, as a refused write gives it.
      {"Sorry, UsersCompanion(id: Value(u1), role: Value(owner), passwordHash: "
       "Value(pbkdf2-sha256$120000$c2Vs+/=$a2V5), recoveryCodeHash: Value(null), isActive: Value.absent(), rowid: "
       "Value.absent()) cannot be used for that because: ",
       "Sorry, UsersCompanion(id: Value(u1), role: Value(owner), passwordHash: Value([redacted]), recoveryCodeHash: "
       "Value(null), isActive: Value.absent(), rowid: Value.absent()) cannot be used for that because: "},
      {"EmployeesCompanion(name: Value(), pinHash: Value(pbkdf2-sha256$10000$c2Vs$a2V5), role: Value(cashier))",
       "EmployeesCompanion(name: Value(), pinHash: Value([redacted]), role: Value(cashier))"},
      {"AppSettingsCompanion(key: Value(cloud.token), value: Value(tok-7f3c), rowid: Value.absent())",
       "AppSettingsCompanion(key: Value(cloud.token), value: Value([redacted]), rowid: Value.absent())"},
      {"pin: Value(4821)\nnext line", "pin: Value([redacted])\nnext line"},
      {"AppSettingsCompanion(key: Value(pos.sound), value: Value(1), rowid: Value.absent())",
       "AppSettingsCompanion(key: Value(pos.sound), value: Value(1), rowid: Value.absent())"},
      {"SalesCompanion(shipping: Value(12), pinned: Value(1))",
       "SalesCompanion(shipping: Value(12), pinned: Value(1))"},
      {"Sale failed: stock too low", "Sale failed: stock too low"},
  };
  // Compared as std::string, so that the texts are compared by content and a failure prints them
  // readably.
  for (const auto& c : cases) EXPECT_EQ(redactSecrets(QString::fromUtf8(c.in)).toStdString(), c.out);
}

}  // namespace
