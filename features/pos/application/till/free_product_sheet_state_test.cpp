/*
 * Runs the photo sheet against real image files in a temporary directory, with a fake in place of
 * the file dialogs. Answers queued in the fake stand for the files a user picks, and each task is
 * awaited to its end before the photo folder is inspected. The cases cover a missing photo store,
 * shrinking and replacement, failed picks, the camera's file and a sheet destroyed halfway.
 */
#include "features/pos/application/till/free_product_sheet_state.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>

#include "features/stock/data/product_images.h"
#include "shared/files/file_exchange.h"
#include "tests/fakes/fake_file_dialogs.h"
#include "tests/support/event_loop.h"

namespace {

class FreeProductSheetStateTest : public ::testing::Test {
 protected:
  FreeProductSheetStateTest() {
    // The container gets its exchange built on the same fake the tests hold, so answers pushed
    // later reach the sheet.
    c.override(fileExchangeProvider, std::make_shared<FileExchange>(dialogs));
    QDir().mkpath(photos());
  }
  // Called only by tests that want a photo store. The directory itself exists in every test; it is
  // this override that makes the store known.
  void usePhotoFolder() { c.override(productImagesDirProvider, std::make_shared<QString>(photos())); }
  QString photos() const { return dir.filePath(QStringLiteral("product_images")); }
  QStringList photoFiles() const { return QDir(photos()).entryList(QDir::Files, QDir::Name); }
  // Source pictures go beside the photo folder, not in it, so photoFiles() counts only what the
  // sheet has stored.
  QString picture(const QString& name, QSize size) const {
    const QString path = dir.filePath(name);
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    EXPECT_TRUE(image.save(path));
    return path;
  }

  // Declared first and therefore destroyed last, so the files outlive the container that uses
  // them.
  QTemporaryDir dir;
  ServiceContainer c;
  std::shared_ptr<FakeFileDialogs> dialogs = std::make_shared<FakeFileDialogs>();
};

TEST_F(FreeProductSheetStateTest, WithoutAPhotoFolderThereIsNoPhoto) {
  FreeProductSheetState sheet(c);
  EXPECT_FALSE(sheet.photoStoreKnown());
  // An answer is waiting, so an empty photo name cannot be put down to a cancelled dialog.
  dialogs->answers.push_back(picture(QStringLiteral("a.png"), {10, 10}));
  awaitTask(sheet.pickPicture());
  EXPECT_TRUE(dialogs->extensionLists.isEmpty());  // no dialog was opened
  EXPECT_TRUE(sheet.photoName().isEmpty());
}

TEST_F(FreeProductSheetStateTest, APickedPictureIsShrunkStoredAndReplacedByTheNext) {
  usePhotoFolder();
  FreeProductSheetState sheet(c);
  ASSERT_TRUE(sheet.photoStoreKnown());
  dialogs->answers.push_back(picture(QStringLiteral("wide.png"), {3000, 1500}));
  awaitTask(sheet.pickPicture());
  ASSERT_FALSE(sheet.photoName().isEmpty());
  // Exactly one file also shows that no intermediate copy was left in the photo folder.
  EXPECT_EQ(photoFiles(), QStringList{sheet.photoName()});
  // The width is cut from 3000 to 1200, a factor of 0.4, and the height follows from 1500 to 600.
  EXPECT_EQ(QImage(sheet.photoUrl().toLocalFile()).size(), QSize(1200, 600));
  const QString first = sheet.photoName();

  // A tall picture keeps its width (below 1200) and its height.
  dialogs->answers.push_back(picture(QStringLiteral("tall.png"), {600, 1800}));
  awaitTask(sheet.pickPicture());
  EXPECT_NE(sheet.photoName(), first);
  EXPECT_EQ(QImage(sheet.photoUrl().toLocalFile()).size(), QSize(600, 1800));

  // A cancelled dialog and an unreadable file change nothing.
  const QString kept = sheet.photoName();
  // The two earlier answers are used up, so with none queued this pick acts as a cancelled dialog.
  awaitTask(sheet.pickPicture());
  QFile junk(dir.filePath(QStringLiteral("junk.jpg")));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("not a picture");
  junk.close();
  dialogs->answers.push_back(junk.fileName());
  // The extension passes for a picture but the content does not decode; the error is caught inside
  // the task, so awaiting it does not throw.
  awaitTask(sheet.pickPicture());
  EXPECT_EQ(sheet.photoName(), kept);

  // Removed, the photo is forgotten; its files stay in the folder.
  sheet.removePhoto();
  EXPECT_TRUE(sheet.photoName().isEmpty());
  EXPECT_TRUE(sheet.photoUrl().isEmpty());
  // Two files are the wide and the tall picture: replacing a photo does not delete the old file,
  // and the failed picks added none.
  EXPECT_EQ(photoFiles().size(), 2);
}

TEST_F(FreeProductSheetStateTest, TheCamerasFileIsStoredThenRemoved) {
  usePhotoFolder();
  FreeProductSheetState sheet(c);
  // The picture is written where the camera would put it, in the sheet's own temporary folder.
  const QString taken = sheet.captureFolder() + QStringLiteral("/camera.jpg");
  QImage image(800, 600, QImage::Format_RGB32);
  image.fill(Qt::darkBlue);
  ASSERT_TRUE(image.save(taken));
  awaitTask(sheet.takeCapturedPicture(taken));
  EXPECT_FALSE(QFile::exists(taken));
  ASSERT_EQ(photoFiles(), QStringList{sheet.photoName()});
  // 800 is below the 1200 limit, so the size is unchanged.
  EXPECT_EQ(QImage(sheet.photoUrl().toLocalFile()).size(), QSize(800, 600));
}

TEST_F(FreeProductSheetStateTest, ASheetClosedWhileThePictureIsShrunkStoresNothing) {
  usePhotoFolder();
  auto sheet = std::make_unique<FreeProductSheetState>(c);
  dialogs->answers.push_back(picture(QStringLiteral("a.png"), {2000, 2000}));
  QCoro::Task<void> picking = sheet->pickPicture();
  // The sheet is destroyed while its task is still pending. The task must then finish through its
  // QPointer checks without touching the sheet, and leave the photo folder empty.
  sheet.reset();
  awaitTask(std::move(picking));
  EXPECT_TRUE(photoFiles().isEmpty());
}

}  // namespace
