/*
 * Drives FileExchange through a fake set of dialogs whose scripted answers stand for the user's
 * choice, against real files in a temporary folder. Each test queues the paths, or nothing for a
 * cancel, then awaits the task and compares the folder, the returned bytes or the exception. The
 * short-write test goes straight to writeWhole under a lowered file size limit. The last test
 * covers the filter text of QuickFileDialogs, which needs no window.
 */
#include "shared/files/file_exchange.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <signal.h>
#include <sys/resource.h>

#include "shared/files/quick_file_dialogs.h"
#include "tests/fakes/fake_file_dialogs.h"
#include "tests/support/event_loop.h"

namespace {

struct FileExchangeTest : ::testing::Test {
  // A new fixture is built for each test, so no file is left over from another one.
  QTemporaryDir dir;
  std::shared_ptr<FakeFileDialogs> dialogs = std::make_shared<FakeFileDialogs>();
  // Shares the fake with the tests and is built from it, so it must stay declared after dialogs.
  FileExchange files{dialogs};

  QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
  void write(const char* name, const QByteArray& bytes) {
    QFile f(path(name));
    // A failed ASSERT here leaves only this helper; the calling test goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  QByteArray read(const char* name) const {
    QFile f(path(name));
    // The marker tells a file that cannot be opened from one that is empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
};

TEST_F(FileExchangeTest, SaveWritesTheChosenFileAndReplacesItsContent) {
  // Longer than the new four bytes, so a write that did not replace the whole content would leave
  // a visible tail.
  write("produits.csv", "old content that is longer");
  // The chosen name differs from the suggested one, which shows that the dialog's answer decides
  // the target.
  dialogs->answers = {path("produits.csv")};
  EXPECT_TRUE(awaitTask(files.saveFile(QStringLiteral("produits_talvorin_2024-03-05.csv"), "a;b\n")));
  EXPECT_EQ(dialogs->suggestedNames, QStringList{QStringLiteral("produits_talvorin_2024-03-05.csv")});
  EXPECT_EQ(read("produits.csv"), QByteArray("a;b\n"));
}

TEST_F(FileExchangeTest, CancelledSaveWritesNothing) {
  dialogs->answers = {std::nullopt};
  EXPECT_FALSE(awaitTask(files.saveFile(QStringLiteral("modele_produits_talvorin.csv"), "x")));
  EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(FileExchangeTest, FailedWriteFails) {
  // The parent folder does not exist, so QSaveFile fails at open, before any byte is written.
  dialogs->answers = {path("missing-folder/out.csv")};
  EXPECT_THROW(awaitTask(files.saveFile(QStringLiteral("out.csv"), "x")), FileExchangeError);
}

TEST_F(FileExchangeTest, AWriteCutShortLeavesTheChosenFileAsItWas) {
  write("produits.csv", "earlier export\n");
  // The disk fills up after 4 KiB: files of this process may not grow further while it saves.
  struct rlimit before {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  struct rlimit small = before;
  // Only the soft limit is lowered; the hard one stays, so the process may raise it again
  // afterwards.
  small.rlim_cur = 4096;
  // The default action of SIGXFSZ ends the process. Ignored, the signal lets the oversized write
  // fail as an ordinary error.
  sighandler_t previous = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  bool failed = false;
  try {
    FileExchange::writeWhole(path("produits.csv"), QByteArray(10000, 'x'));
  } catch (const FileExchangeError&) {
    failed = true;
  }
  // Restored before the checks, since the limit holds for the whole process and not just for this
  // file.
  setrlimit(RLIMIT_FSIZE, &before);
  signal(SIGXFSZ, previous);
  EXPECT_TRUE(failed);
  EXPECT_EQ(read("produits.csv"), QByteArray("earlier export\n"));
  // The partial file written beside the target must be gone as well.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"produits.csv"});
}

TEST_F(FileExchangeTest, PickReadsTheWholeFileAndGivesItsBareName) {
  // The length is given because the text holds a zero byte: without it the array would stop after
  // the 9 bytes of the first line instead of taking all 19.
  write("import.csv", QByteArray("nom;prix\n\0caf\xc3\xa9;12\n", 19));
  dialogs->answers = {path("import.csv")};
  const std::optional<PickedFile> picked = awaitTask(files.pickFile({QStringLiteral("csv"), QStringLiteral("txt")}));
  ASSERT_TRUE(picked);
  EXPECT_EQ(picked->name, QStringLiteral("import.csv"));
  EXPECT_EQ(picked->bytes, QByteArray("nom;prix\n\0caf\xc3\xa9;12\n", 19));
  EXPECT_EQ(dialogs->extensionLists.front(), (QStringList{"csv", "txt"}));
}

TEST_F(FileExchangeTest, CancelledPickGivesNothing) {
  dialogs->answers = {std::nullopt};
  EXPECT_EQ(awaitTask(files.pickFile({QStringLiteral("mp4")})), std::nullopt);
}

// Paths only, read by the caller; a platform without a several-files dialog offers one file.
TEST_F(FileExchangeTest, PickPathsGivesThePathsWithoutReadingThem) {
  // Neither file is created, so an attempt to read one would throw. The answers serve the three
  // calls in turn: a choice, a cancel, then the single-file dialog.
  dialogs->answers = {path("a.jpg"), std::nullopt, path("b.mp4")};
  EXPECT_EQ(awaitTask(files.pickPaths({QStringLiteral("jpg")}, true)), QStringList{path("a.jpg")});
  EXPECT_TRUE(awaitTask(files.pickPaths({QStringLiteral("jpg")}, true)).isEmpty());
  EXPECT_EQ(awaitTask(files.pickPaths({QStringLiteral("mp4")}, false)), QStringList{path("b.mp4")});
  EXPECT_EQ(dialogs->extensionLists.back(), QStringList{"mp4"});
}

TEST_F(FileExchangeTest, PickRefusesAFileOverTheLimitWithoutReadingIt) {
  // One byte over the limit of 1000 used first; the same file is picked twice, hence two answers.
  write("video.mp4", QByteArray(1001, 'v'));
  dialogs->answers = {path("video.mp4"), path("video.mp4")};
  try {
    awaitTask(files.pickFile({QStringLiteral("mp4")}, 1000));
    FAIL() << "a file over the limit was read";
  } catch (const FileTooLargeError& e) {
    EXPECT_EQ(e.size(), 1001);
    EXPECT_EQ(e.limit(), 1000);
    EXPECT_STREQ(e.what(), "\"video.mp4\" is 1001 bytes, more than the 1000 bytes allowed: not read");
  }
  // Exactly at the limit is fine.
  EXPECT_EQ(awaitTask(files.pickFile({QStringLiteral("mp4")}, 1001))->bytes.size(), 1001);
  EXPECT_EQ(FileExchange::kDefaultPickLimit, 20 * 1024 * 1024);
}

TEST_F(FileExchangeTest, PickOfAFileThatIsGoneFails) {
  // The path was never created, so readWhole stops at its isFile check.
  dialogs->answers = {path("gone.csv")};
  EXPECT_THROW(awaitTask(files.pickFile({QStringLiteral("csv")})), FileExchangeError);
}

TEST(QuickFileDialogsTest, NameFilters) {
  EXPECT_EQ(QuickFileDialogs::nameFilters({"csv", "txt"}), QStringList{"CSV, TXT (*.csv *.txt)"});
  EXPECT_EQ(QuickFileDialogs::nameFilters({"mp4"}), QStringList{"MP4 (*.mp4)"});
  EXPECT_TRUE(QuickFileDialogs::nameFilters({}).isEmpty());
}

}  // namespace
