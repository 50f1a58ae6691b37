/*
 * Exercises a picture folder on a real temporary directory, with a microsecond counter the tests
 * move by hand so that the generated names are known in advance. The fixture opens the folder, and
 * its tests then look at the disk directly after clearing, saving, resolving and deleting. A file
 * placed beside the folder is the witness: its content must survive whatever names or links are
 * tried. The last test stands apart from the fixture and checks how the service follows the folder
 * setting.
 */
#include "features/stock/data/product_images.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include "core/diagnostics/stack_trace.h"

namespace {

// The assertion only leaves this helper: after a failed open the calling test still goes on. The
// file is flushed and closed when `f` goes out of scope, so it can be read back right after the
// call.
void writeFile(const QString& path, const QByteArray& content = "x") {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
  f.write(content);
}

// A file that cannot be opened reads as empty, so comparing with known content also fails when the
// file is gone.
QByteArray readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ProductImagesTest : public ::testing::Test {
 protected:
  // Declaration order matters: `folder` is computed from `root`, and `images` from `folder`.
  QTemporaryDir root;
  QString folder = ProductImages::openDir(root.filePath(QStringLiteral("Documents")));
  qint64 micros = 1'711'000'000'123'456;
  // The lambda reads `micros` at each call, so changing the member is enough to move the time.
  ProductImages images{folder, [this] { return micros; }};
  // A file beside the folder that no name may reach.
  QString outside = root.filePath(QStringLiteral("Documents/secret.txt"));
};

TEST_F(ProductImagesTest, FolderIsMadeAndEmptiedOfFilesOnly) {
  EXPECT_EQ(folder, root.filePath(QStringLiteral("Documents/product_images")));
  ASSERT_TRUE(QDir(folder).exists());
  writeFile(outside);
  for (const char* name : {"p_1.jpg", "logo_2.png", ".hidden"})
    writeFile(QDir(folder).filePath(QString::fromLatin1(name)));
  ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("keep")));
  writeFile(QDir(folder).filePath(QStringLiteral("keep/inner.jpg")));
  // A link is a trap for clearing: following it would destroy the file outside instead of the
  // entry here.
  ASSERT_TRUE(QFile::link(outside, QDir(folder).filePath(QStringLiteral("link.jpg"))));

  images.deleteAll();

  // Hidden and System are asked for so that a leftover dotfile or a dangling link would show up
  // too.
  EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral("keep")});
  EXPECT_TRUE(QFile::exists(QDir(folder).filePath(QStringLiteral("keep/inner.jpg"))));
  // The link went, what it pointed at did not.
  EXPECT_EQ(readFile(outside), QByteArray("x"));

  // Built without `openDir`, so the folder does not exist; clearing it is an error, not an empty
  // success.
  ProductImages gone(root.filePath(QStringLiteral("nowhere")));
  EXPECT_THROW(gone.deleteAll(), TracedError);
}

TEST_F(ProductImagesTest, SavedPicturesNeverReplaceEachOther) {
  const QString source = root.filePath(QStringLiteral("camera.png"));
  writeFile(source, "first");
  const QString first = images.save(source);
  EXPECT_EQ(first, QStringLiteral("p_1711000000123456.jpg"));

  // Same microsecond: the next free count.
  writeFile(source, "second");
  const QString second = images.save(source);
  EXPECT_EQ(second, QStringLiteral("p_1711000000123457.jpg"));
  // Moves past both names in use, so the counter alone gives 456 + 10 = 466.
  micros += 10;
  const QString third = images.save(source);
  EXPECT_EQ(third, QStringLiteral("p_1711000000123466.jpg"));

  EXPECT_EQ(readFile(images.file(first)), QByteArray("first"));
  EXPECT_EQ(readFile(images.file(second)), QByteArray("second"));

  // A fresh time rules out a name clash as the cause of the two failures; the count of 3 shows
  // that neither left a file behind.
  micros += 10;
  EXPECT_THROW(images.save(root.filePath(QStringLiteral("missing.png"))), TracedError);
  EXPECT_THROW(images.save(folder), TracedError);
  EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 3);
}

TEST_F(ProductImagesTest, OnlyBareNamesInsideTheFolderAreReachable) {
  writeFile(outside);
  const QString name = QStringLiteral("p_5.jpg");
  writeFile(QDir(folder).filePath(name));
  EXPECT_EQ(images.file(name), folder + QStringLiteral("/p_5.jpg"));
  // A name that is not there yet (a logo about to be written) is still a path in the folder.
  EXPECT_EQ(images.file(QStringLiteral("logo_9.png")), folder + QStringLiteral("/logo_9.png"));

  // A bare name that looks harmless but resolves outside the folder.
  ASSERT_TRUE(QFile::link(outside, QDir(folder).filePath(QStringLiteral("escape.jpg"))));
  // The name with a null character starts like the existing p_5.jpg, which a path cut at the null
  // would reach.
  const QString unsafe[] = {
      QStringLiteral("../secret.txt"),
      QStringLiteral("..\\secret.txt"),
      QStringLiteral("sub/p_5.jpg"),
      outside,
      QStringLiteral(".."),
      QStringLiteral("."),
      QStringLiteral(""),
      QStringLiteral("C:secret.txt"),
      QStringLiteral("p_5.jpg") + QChar(0) + QStringLiteral("x"),
      QStringLiteral("escape.jpg"),
  };
  for (const QString& bad : unsafe) {
    SCOPED_TRACE(bad.toStdString());
    EXPECT_FALSE(QFile::exists(images.file(bad)));
    EXPECT_NO_THROW(images.delete_(bad));
  }
  EXPECT_EQ(readFile(outside), QByteArray("x"));
  // Deleting by name leaves this link in place, whereas `deleteAll` removes links.
  EXPECT_TRUE(QFileInfo(QDir(folder).filePath(QStringLiteral("escape.jpg"))).isSymLink());

  EXPECT_NO_THROW(images.delete_(std::nullopt));
  EXPECT_NO_THROW(images.delete_(QStringLiteral("p_404.jpg")));
  images.delete_(name);
  EXPECT_FALSE(QFile::exists(QDir(folder).filePath(name)));
}

TEST(ProductImagesProviderTest, NoneUntilTheFolderIsSet) {
  ServiceContainer c;
  EXPECT_EQ(c.read(productImagesProvider), nullptr);
  c.override(productImagesDirProvider, std::make_shared<QString>(QStringLiteral("/photos/a")));
  ASSERT_NE(c.read(productImagesProvider), nullptr);
  EXPECT_EQ(c.get(productImagesProvider).folder(), QStringLiteral("/photos/a"));
  // The service was already built for the first folder, so this checks that it is replaced and not
  // kept.
  c.override(productImagesDirProvider, std::make_shared<QString>(QStringLiteral("/photos/b")));
  EXPECT_EQ(c.get(productImagesProvider).folder(), QStringLiteral("/photos/b"));
}

}  // namespace
