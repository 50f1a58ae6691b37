/*
 * Checks the path lookup and the decoder directly, without creating a ProductPhoto item or a
 * service container. The fixture builds a temporary root holding a photo folder with one valid
 * picture and an identical picture outside it, so a refusal in the lookup test comes from the
 * location and not from the content. The other tests pass file paths straight to the decoder.
 */
#include "features/stock/presentation/stock_views/product_photo.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>

#include "features/stock/data/product_images.h"

namespace {

class ProductPhotoTest : public ::testing::Test {
 protected:
  ProductPhotoTest() {
    QDir().mkpath(folder());
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    picture.save(QDir(folder()).filePath(QStringLiteral("p_1.jpg")), "JPG");
    picture.save(root.filePath(QStringLiteral("outside.jpg")), "JPG");
  }
  QString folder() const { return root.filePath(QStringLiteral("product_images")); }

  QTemporaryDir root;
};

TEST_F(ProductPhotoTest, OnlyABareNameInsideThePhotoFolderIsRead) {
  const ProductImages images(folder());
  // The link has an acceptable bare name and leads to a decodable file, so only resolving its
  // target can reveal that it leaves the folder.
  QFile::link(root.filePath(QStringLiteral("outside.jpg")), QDir(folder()).filePath(QStringLiteral("p_2.jpg")));
  const struct {
    const char* name;
    bool found;
  } cases[] = {
      {"p_1.jpg", true}, {"../outside.jpg", false}, {"p_2.jpg", false},  // a link that leads out of the folder
      {"", false},       {"/etc/passwd", false},
  };
  for (const auto& c : cases) {
    const QString path = productPhotoPath(&images, QString::fromLatin1(c.name));
    // Lookup and decoding are judged together: a case counts as found only if a path comes back
    // and the picture at it decodes.
    EXPECT_EQ(!path.isEmpty() && !decodeProductPhoto(path, 88).isNull(), c.found) << c.name;
  }
  EXPECT_TRUE(productPhotoPath(nullptr, QStringLiteral("p_1.jpg")).isEmpty()) << "no photo folder, no picture";
}

TEST_F(ProductPhotoTest, DecodedAtTheAvatarsWidthInDevicePixels) {
  const QString path = QDir(folder()).filePath(QStringLiteral("p_1.jpg"));
  const QImage image = decodeProductPhoto(path, 88);
  EXPECT_EQ(image.width(), 88);
  // The 400x300 fixture keeps its proportions: 300 * 88 / 400 = 66.
  EXPECT_EQ(image.height(), 66);
  // A picture smaller than the width is not blown up.
  EXPECT_EQ(decodeProductPhoto(path, 1000).width(), 400);
}

TEST_F(ProductPhotoTest, BrokenOrOversizedPicturesAreRefused) {
  QFile broken(QDir(folder()).filePath(QStringLiteral("p_3.jpg")));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("not a picture at all");
  broken.close();
  EXPECT_TRUE(decodeProductPhoto(broken.fileName(), 88).isNull());

  // A small file whose picture would need far more memory than the limit to decode.
  QImage huge(9000, 9000, QImage::Format_Mono);
  huge.fill(0);
  const QString hugePath = QDir(folder()).filePath(QStringLiteral("p_4.png"));
  ASSERT_TRUE(huge.save(hugePath, "PNG"));
  EXPECT_LT(QFileInfo(hugePath).size(), 1'000'000);
  EXPECT_TRUE(decodeProductPhoto(hugePath, 88, 64).isNull());
  EXPECT_FALSE(decodeProductPhoto(hugePath, 88, 1024).isNull()) << "the limit is what refused it";
}

}  // namespace
