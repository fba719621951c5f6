#include "app/ui/program_pictures.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quintor {
namespace {

TEST(ProgramPictures, LogoDecodesThroughTheJpegReader) {
  // ProgramLogo reads the JPEG with the JPEG reader only, so a picture here also proves the reader
  // plugin is installed.
  const QPixmap logo = ProgramLogo();
  ASSERT_FALSE(logo.isNull());
  EXPECT_EQ(logo.size(), QSize(100, 100));
  // The tile's blue fills the middle; the corners lie on the windows' silver.
  const QImage image = logo.toImage();
  const QColor middle = image.pixelColor(50, 20);
  EXPECT_LT(middle.red(), 80);
  EXPECT_GT(middle.blue(), 90);
  const QColor corner = image.pixelColor(0, 0);
  EXPECT_NEAR(corner.red(), 192, 8);
  EXPECT_NEAR(corner.green(), 192, 8);
  EXPECT_NEAR(corner.blue(), 192, 8);
}

TEST(ProgramPictures, IconHasItsPicture) {
  const QIcon icon = ProgramIcon();
  ASSERT_FALSE(icon.isNull());
  EXPECT_EQ(icon.availableSizes(), QList<QSize>{QSize(256, 256)});
}

TEST(ProgramPictures, UnreadablePicturesGiveEmptyPixmaps) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString damaged = folder.filePath(QStringLiteral("damaged.jpg"));
  {
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\xff\xd8\xff\xe0 not a picture after all");
  }
  EXPECT_TRUE(ReadPicture(damaged, "jpeg").isNull());
  EXPECT_TRUE(ReadPicture(folder.filePath(QStringLiteral("missing.jpg")), "jpeg").isNull());
  // The right bytes under the wrong format are not guessed from their contents.
  EXPECT_TRUE(ReadPicture(QString::fromLatin1(kLogoResource), "png").isNull());
  EXPECT_TRUE(ReadPicture(QString::fromLatin1(kLogoResource), "no-such-format").isNull());
  EXPECT_FALSE(ReadPicture(QString::fromLatin1(kLogoResource), "jpeg").isNull());
}

}  // namespace
}  // namespace quintor
