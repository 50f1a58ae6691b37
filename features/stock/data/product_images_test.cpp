#include "features/stock/data/product_images.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

namespace {

TEST(ProductImagesTest, FolderIsMadeAndEmptiedOfFilesOnly) {
  QTemporaryDir documents;
  const QString folder = ProductImages::openDir(documents.filePath(QStringLiteral("Documents")));
  EXPECT_EQ(folder, documents.filePath(QStringLiteral("Documents/product_images")));
  ASSERT_TRUE(QDir(folder).exists());
  for (const char* name : {"p_1.jpg", "logo_2.png"}) {
    QFile f(QDir(folder).filePath(QString::fromLatin1(name)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  QDir(folder).mkdir(QStringLiteral("keep"));
  ProductImages::deleteAll(folder);
  EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 0);
  EXPECT_TRUE(QDir(folder).exists(QStringLiteral("keep")));
}

}  // namespace
