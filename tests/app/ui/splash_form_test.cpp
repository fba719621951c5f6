/*
 * Checks the splash form as a frameless, fixed-size splash window titled for the program. It also
 * checks that ShowNow leaves it visible and exposed, centred on the primary screen's free area,
 * with the version after "v". The grabbed picture must show a silver background with a raised
 * bevel and the blue logo tile on the right, and the caption must fit beside the logo. Each test
 * builds its own TSplashForm, so no test leans on another's state.
 */
#include "app/ui/splash_form.h"

#include <QGuiApplication>
#include <QImage>
#include <QFontMetrics>
#include <QLabel>
#include <QScreen>
#include <QWindow>

#include <gtest/gtest.h>

namespace quintor {
namespace {

TEST(SplashForm, BorderlessFixedWindowTitledForTheProgram) {
  TSplashForm splash;
  EXPECT_EQ(splash.windowTitle(), "HTMLQuintor");
  EXPECT_TRUE(splash.windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_EQ(splash.windowType(), Qt::SplashScreen);
  EXPECT_TRUE(splash.isWindow());
  // Size, minimum and maximum are all equal, so the window cannot be resized either way.
  EXPECT_EQ(splash.size(), QSize(282, 136));
  EXPECT_EQ(splash.minimumSize(), QSize(282, 136));
  EXPECT_EQ(splash.maximumSize(), QSize(282, 136));
}

TEST(SplashForm, ShowNowShowsItCentredWithTheVersion) {
  TSplashForm splash;
  // Before SetVersion the label holds only the "v" prefix; the set text then follows it, as
  // "v1.261" below shows.
  EXPECT_EQ(splash.VersionLabel().text(), "v");
  splash.SetVersion(QStringLiteral("1.261"));
  splash.ShowNow();
  EXPECT_TRUE(splash.isVisible());
  ASSERT_NE(splash.windowHandle(), nullptr);
  // Exposure right after ShowNow, with no event loop run here, shows that ShowNow itself gets the
  // window mapped.
  EXPECT_TRUE(splash.windowHandle()->isExposed());
  EXPECT_EQ(splash.VersionLabel().text(), "v1.261");
  EXPECT_EQ(splash.size(), QSize(282, 136));
  EXPECT_TRUE(splash.VersionLabel().font().bold());

  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  // Centres can differ by rounding, so up to 2 pixels of Manhattan distance between the two
  // centres is allowed.
  const QPoint offset = splash.geometry().center() - area.center();
  EXPECT_LE(offset.manhattanLength(), 2) << offset.x() << "," << offset.y();
}

TEST(SplashForm, SilverWithABevelAndTheLogoAtTheRight) {
  TSplashForm splash;
  splash.ShowNow();
  const QImage image = splash.grab().toImage();
  ASSERT_EQ(image.size(), QSize(282, 136));
  const QColor silver(192, 192, 192);
  // Between the texts and the logo nothing is drawn but the background.
  EXPECT_EQ(image.pixelColor(150, 100), silver);
  EXPECT_EQ(image.pixelColor(140, 5), silver);
  // The raised bevel: light along the top and left edge, dark along the bottom and right.
  EXPECT_GT(image.pixelColor(0, 60).lightness(), silver.lightness());
  EXPECT_GT(image.pixelColor(140, 0).lightness(), silver.lightness());
  EXPECT_LT(image.pixelColor(281, 60).lightness(), silver.lightness());
  EXPECT_LT(image.pixelColor(140, 135).lightness(), silver.lightness());
  // The logo's blue tile fills the right part's middle, and nothing of it lies on the left.
  const QColor logo = image.pixelColor(220, 25);
  EXPECT_LT(logo.red(), 80);
  EXPECT_GT(logo.blue(), 90);
  // Every fourth column from 2 to 158 on row 100 must keep red above 80, which the logo's blue
  // (red below 80) would fail; the assertion stops at the first failing column and names it.
  for (int x = 2; x < 160; x += 4) {
    ASSERT_GT(image.pixelColor(x, 100).red(), 80) << x;
  }
}

TEST(SplashForm, TheWholeNameFitsBesideTheLogo) {
  const TSplashForm splash;
  const QLabel& caption = splash.CaptionLabel();
  EXPECT_EQ(caption.text(), "HTMLQuintor");
  // The caption must end at least 112 pixels short of kWidth, which leaves room for the 100-pixel
  // logo and a 12-pixel gap.
  EXPECT_LE(caption.geometry().right(), TSplashForm::kWidth - 12 - 100);
  // The text's advance within the label's width means no letter is clipped.
  EXPECT_LE(caption.fontMetrics().horizontalAdvance(caption.text()), caption.width());
  // The lower bound keeps the fit from coming only from a font shrunk below 12 pixels.
  EXPECT_GE(caption.font().pixelSize(), 12);
}

}  // namespace
}  // namespace quintor
