/*
 * Checks how the Qt canvas draws and how text is measured, by rendering into QImages filled with
 * white and then scanning their pixels. TQtFontMetrics supplies widths and heights, and the text
 * tests expect the canvas to honour them, so glyph placement is checked against measured advances
 * rather than fixed numbers. Each TQtCanvas lives in its own block, and pixels are read only after
 * that block has closed. Runs at pixel ratio 2 draw the same logical coordinates into an image
 * twice as large, so every expected device position is scaled by r.
 */
#include "platform/qt/qt_canvas.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QImage>
#include <string>
#include <vector>

#include "platform/qt/qt_font_metrics.h"

namespace quintor {
namespace {

const QRgb kWhite = qRgb(255, 255, 255);

// Any pixel that is not pure white counts as ink, including faint antialiased edges.
bool IsInk(QRgb p) { return p != kWhite; }
// Accepts only strongly red pixels. Blended edge pixels of a red glyph on white keep high green
// and blue, so they do not count.
bool IsRed(QRgb p) { return qRed(p) > 200 && qGreen(p) < 110 && qBlue(p) < 110; }

// The device size is width by height. With ratio 2 the canvas addresses the image in logical units
// of half that size, so 80 by 60 pixels behave as 40 by 30.
QImage WhiteImage(int width, int height, qreal ratio = 1.0) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(kWhite);
  image.setDevicePixelRatio(ratio);
  return image;
}

// Size 10 with no style bits: the fixed-pitch font used by most of the text tests below.
const TFont kCourier{"Courier New", 10, 0, clBlack};

TEST(QtFontMetricsTest, SubstitutesTheDesktopFacesWithMetricCompatibleOnes) {
  // QFontInfo reports the family that was actually resolved, so this checks that the substitute is
  // really picked, not merely requested.
  EXPECT_EQ(QFontInfo(QtFontOf(kCourier)).family(), QStringLiteral("Liberation Mono"));
  EXPECT_EQ(QFontInfo(QtFontOf(TFont{"MS Sans Serif", 8, 0, clBlack})).family(), QStringLiteral("Liberation Sans"));
  // The name compare ignores case, as font names on the home desktop do.
  EXPECT_EQ(QFontInfo(QtFontOf(TFont{"courier new", 10, 0, clBlack})).family(), QStringLiteral("Liberation Mono"));

  // All four style bits at once must each reach the QFont, and the point size must pass through
  // unchanged.
  const QFont styled = QtFontOf(TFont{"Courier New", 12, fsBold | fsItalic | fsUnderline | fsStrikeOut, clBlack});
  EXPECT_EQ(styled.pointSize(), 12);
  EXPECT_TRUE(styled.bold());
  EXPECT_TRUE(styled.italic());
  EXPECT_TRUE(styled.underline());
  EXPECT_TRUE(styled.strikeOut());
  const QFont plain = QtFontOf(kCourier);
  EXPECT_FALSE(plain.bold() || plain.italic() || plain.underline() || plain.strikeOut());
}

TEST(QtFontMetricsTest, CourierIsFixedPitchInEveryStyleAndMeasuresBytesThroughTheCodec) {
  TQtFontMetrics metrics;
  // Plain, bold, italic and bold italic: in a fixed-pitch face the cell width must not depend on
  // the style.
  for (std::uint8_t style : {std::uint8_t{0}, fsBold, fsItalic, std::uint8_t(fsBold | fsItalic)}) {
    SCOPED_TRACE(style);
    const TFont font{"Courier New", 10, style, clBlack};
    const int w = metrics.TextWidth(font, "W");
    EXPECT_GT(w, 0);
    EXPECT_EQ(metrics.TextWidth(font, "i"), w);
    // Six characters, including space and period, take exactly six cells. With w = 8 that would be
    // 48.
    EXPECT_EQ(metrics.TextWidth(font, "iiWW ."), 6 * w);
    // 0x80 is the euro sign in the document's code page: one character, one cell.
    EXPECT_EQ(metrics.TextWidth(font, "\x80\xE9"), 2 * w);
    // For a fixed-pitch face the average width equals the cell width, the line height exceeds it,
    // and there is no overhang.
    const TTextMetrics tm = metrics.Metrics(font);
    EXPECT_EQ(tm.AveCharWidth, w);
    EXPECT_GT(tm.Height, w);
    EXPECT_GE(tm.ExternalLeading, 0);
    EXPECT_EQ(tm.Overhang, 0);
  }
  // Empty text measures zero, not one cell.
  EXPECT_EQ(metrics.TextWidth(kCourier, ""), 0);
  // A bigger size is measured anew, not served from the last font.
  EXPECT_GT(metrics.TextWidth(TFont{"Courier New", 20, 0, clBlack}, "W"), metrics.TextWidth(kCourier, "W"));
  EXPECT_GT(metrics.Metrics(TFont{"Courier New", 20, 0, clBlack}).Height, metrics.Metrics(kCourier).Height);
}

TEST(QtFontMetricsTest, ManyFontsInTurnKeepTheirOwnMeasures) {
  // More fonts than are kept at once: a font measured again after being dropped measures the same.
  TQtFontMetrics metrics;
  std::vector<int> first;
  // Records the widths of sizes 6 to 19. The index of each width is size − 6.
  for (int size = 6; size < 20; ++size) first.push_back(metrics.TextWidth(TFont{"Courier New", size, 0, clBlack}, "WWWWWWWWWW"));
  for (int round = 0; round < 2; ++round) {
    for (int size = 6; size < 20; ++size) {
      // Bold and plain requests alternate for each size, so both must keep matching the widths
      // recorded in the first pass.
      EXPECT_EQ(metrics.TextWidth(TFont{"Courier New", size, fsBold, clBlack}, "WWWWWWWWWW"),
                first[static_cast<std::size_t>(size - 6)]);
      EXPECT_EQ(metrics.TextWidth(TFont{"Courier New", size, 0, clBlack}, "WWWWWWWWWW"),
                first[static_cast<std::size_t>(size - 6)]);
    }
  }
  // Guards against every size giving one width, which would make the comparisons above trivial.
  EXPECT_LT(first.front(), first.back());
}

TEST(QtFontMetricsTest, DialogFaceIsProportional) {
  TQtFontMetrics metrics;
  const TFont font{"MS Sans Serif", 10, 0, clBlack};
  // In the proportional face a narrow letter must measure less than a wide one.
  EXPECT_LT(metrics.TextWidth(font, "i"), metrics.TextWidth(font, "W"));
}

TEST(QtCanvasTest, FillRectPaintsExactlyItsPixelsInTheByteOrderOfTheColour) {
  struct TCase {
    TColor color;
    QRgb expected;
  };
  // TColor keeps red in its low byte: 0x123456 paints red 0x56, green 0x34 and blue 0x12.
  // clWindowText must resolve to black.
  const std::vector<TCase> cases = {
      {0x0000FF, qRgb(255, 0, 0)},
      {0x00FF00, qRgb(0, 255, 0)},
      {0xFF0000, qRgb(0, 0, 255)},
      {0x123456, qRgb(0x56, 0x34, 0x12)},
      {clWindowText, qRgb(0, 0, 0)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.color);
    QImage image = WhiteImage(40, 30);
    {
      TQtCanvas canvas(image);
      canvas.FillRect(TRect(5, 6, 15, 10), c.color);
    }
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 40; ++x) {
        // TRect(5, 6, 15, 10) covers x 5..14 and y 6..9: its right and bottom edges are exclusive.
        const bool inside = x >= 5 && x < 15 && y >= 6 && y < 10;
        // ASSERT stops the case at the first wrong pixel instead of reporting up to 1200 of them.
        ASSERT_EQ(image.pixel(x, y), inside ? c.expected : kWhite) << x << "," << y;
      }
    }
  }
}

TEST(QtCanvasTest, FillRectAtDoublePixelRatioCoversTwiceThePixelCoordinates) {
  QImage image = WhiteImage(80, 60, 2.0);
  {
    TQtCanvas canvas(image);
    canvas.FillRect(TRect(5, 6, 15, 10), 0x0000FF);
  }
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 80; ++x) {
      // At ratio 2 the logical span 5..15 by 6..10 becomes device pixels 10..30 by 12..20.
      const bool inside = x >= 10 && x < 30 && y >= 12 && y < 20;
      ASSERT_EQ(image.pixel(x, y), inside ? qRgb(255, 0, 0) : kWhite) << x << "," << y;
    }
  }
}

// Where ink fell, as a box in pixels; empty when nothing was drawn.
QRect InkBox(const QImage& image) {
  // A default QRect is empty, and each inked pixel grows the box by union with a 1 by 1 rectangle.
  QRect box;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (IsInk(image.pixel(x, y))) box |= QRect(x, y, 1, 1);
    }
  }
  return box;
}

bool HasRed(const QImage& image, const QRect& area) {
  // QRect's right() and bottom() are inclusive (left + width − 1), so the <= bounds visit exactly
  // the area.
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      if (IsRed(image.pixel(x, y))) return true;
    }
  }
  return false;
}

TEST(QtCanvasTest, TextRunDrawsInsideItsCellBoxFromTheTopOfTheCell) {
  TQtFontMetrics metrics;
  const std::string text = "Hx|W";
  // The run is measured first; its width and the font's line height define the cell box the ink
  // must stay in.
  const int width = metrics.TextWidth(kCourier, text);
  const int height = metrics.Metrics(kCourier).Height;
  for (qreal ratio : {1.0, 2.0}) {
    SCOPED_TRACE(ratio);
    const int r = static_cast<int>(ratio);
    QImage image = WhiteImage(120 * r, 60 * r, ratio);
    {
      TQtCanvas canvas(image);
      // The clip spans the whole image, so only the placement of the glyphs keeps them in the box.
      canvas.TextOut(20, 15, TRect(0, 0, 120, 60), kCourier, 0x0000FF, clNone, text, {});
    }
    // The cell box starts at the logical point (20, 15), and every side is scaled by r into device
    // pixels.
    const QRect box((20) * r, 15 * r, width * r, height * r);
    const QRect ink = InkBox(image);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_TRUE(box.contains(ink)) << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();
    // The foreground 0x0000FF must appear as red somewhere inside the box, not only as blended
    // pixels.
    EXPECT_TRUE(HasRed(image, box));
    // The glyphs fill most of the cell height: drawn from the top, not with the baseline at y.
    EXPECT_GT(ink.height(), height * r / 2);
  }
}

TEST(QtCanvasTest, TextRunStaysInsideItsClipAndOpaqueBackFillsTheClip) {
  QImage image = WhiteImage(120, 40);
  {
    TQtCanvas canvas(image);
    // The clip (10,5)-(30,25) is narrower than eight wide letters, so the run is cut at x 30.
    canvas.TextOut(10, 5, TRect(10, 5, 30, 25), kCourier, 0x0000FF, clNone, "WWWWWWWW", {});
  }
  const QRect ink = InkBox(image);
  ASSERT_FALSE(ink.isEmpty());
  EXPECT_TRUE(QRect(10, 5, 20, 20).contains(ink));

  QImage opaque = WhiteImage(120, 40);
  {
    TQtCanvas canvas(opaque);
    // Foreground 0x0000FF draws red and background 0xFF0000 draws blue. The background covers the
    // whole clip rectangle, not just the glyph cell.
    canvas.TextOut(10, 5, TRect(10, 5, 30, 25), kCourier, 0x0000FF, 0xFF0000, "W", {});
  }
  // Blue fills the clip except where the red glyph stands; nothing outside the clip.
  EXPECT_EQ(opaque.pixel(29, 24), qRgb(0, 0, 255));
  EXPECT_EQ(opaque.pixel(10, 5), qRgb(0, 0, 255));
  // (30,5) and (10,25) lie one past the clip's right and bottom edges, and (9,5) one left of it;
  // all must stay white.
  EXPECT_EQ(opaque.pixel(30, 5), kWhite);
  EXPECT_EQ(opaque.pixel(10, 25), kWhite);
  EXPECT_EQ(opaque.pixel(9, 5), kWhite);
  EXPECT_TRUE(QRect(10, 5, 20, 20).contains(InkBox(opaque)));
}

// The columns holding red ink, in pixels.
std::vector<int> RedColumns(const QImage& image) {
  std::vector<int> columns;
  // The scan is column by column and breaks at the first red pixel, so each x is listed at most
  // once, in ascending order.
  for (int x = 0; x < image.width(); ++x) {
    for (int y = 0; y < image.height(); ++y) {
      if (IsRed(image.pixel(x, y))) {
        columns.push_back(x);
        break;
      }
    }
  }
  return columns;
}

TEST(QtCanvasTest, AdvancesPlaceEveryCharacterOnItsOwnColumn) {
  TQtFontMetrics metrics;
  // If "|" naturally measured 10, drawing without the given advances would produce the same
  // columns and the test would prove nothing.
  ASSERT_NE(metrics.TextWidth(kCourier, "|"), 10);  // otherwise the natural spacing would pass too
  for (qreal ratio : {1.0, 2.0}) {
    SCOPED_TRACE(ratio);
    const int r = static_cast<int>(ratio);
    QImage single = WhiteImage(100 * r, 30 * r, ratio);
    {
      TQtCanvas canvas(single);
      canvas.TextOut(0, 5, TRect(0, 0, 100, 30), kCourier, 0x0000FF, clNone, "|", {});
    }
    const std::vector<int> one = RedColumns(single);
    ASSERT_FALSE(one.empty());

    QImage image = WhiteImage(100 * r, 30 * r, ratio);
    // Five advances of 10 logical pixels, one for each bar.
    const std::vector<int> advances(5, 10);
    {
      TQtCanvas canvas(image);
      canvas.TextOut(0, 5, TRect(0, 0, 100, 30), kCourier, 0x0000FF, clNone, "|||||", advances);
    }
    std::vector<int> expected;
    for (int k = 0; k < 5; ++k) {
      // The k-th bar must repeat the single bar's columns shifted by 10·k logical pixels, which is
      // 10·k·r device pixels.
      for (int c : one) expected.push_back(c + 10 * k * r);
    }
    EXPECT_EQ(RedColumns(image), expected);
  }
}

TEST(QtCanvasTest, RunWithoutAdvancesPutsEachCharacterWhereTheMeasuredWidthsSay) {
  // Glyph advances are fractional; over a long run a whole-string draw would drift off the measure.
  TQtFontMetrics metrics;
  const int w = metrics.TextWidth(kCourier, "|");
  const std::string text(40, '|');
  QImage single = WhiteImage(30, 30);
  {
    TQtCanvas canvas(single);
    canvas.TextOut(0, 5, TRect(0, 0, 30, 30), kCourier, 0x0000FF, clNone, "|", {});
  }
  const std::vector<int> one = RedColumns(single);
  ASSERT_FALSE(one.empty());
  // The image leaves 20 spare pixels after the measured run, so drift to the right would still be
  // visible.
  QImage image = WhiteImage(w * 40 + 20, 30);
  {
    TQtCanvas canvas(image);
    canvas.TextOut(0, 5, TRect(0, 0, w * 40 + 20, 30), kCourier, 0x0000FF, clNone, text, {});
  }
  std::vector<int> expected;
  for (int k = 0; k < 40; ++k) {
    // The k-th bar must start at the measured width of the first k characters. For a fixed cell w
    // that is k·w, so bar 3 sits 3·w to the right.
    for (int c : one) expected.push_back(c + metrics.TextWidth(kCourier, text.substr(0, static_cast<std::size_t>(k))));
  }
  EXPECT_EQ(RedColumns(image), expected);
}

TEST(QtCanvasTest, LinesIncludeBothEndsAndDotsAlternate) {
  struct TCase {
    TPoint from, to;
    bool dotted;
    std::vector<QPoint> ink;
  };
  // Solid lines light both ends whichever way they run. Dotted lines light every other pixel
  // counted from the start point: (4,7) to (4,2) lights 7, 5 and 3 and leaves the end point 2
  // dark. A zero-length line lights its one pixel.
  const std::vector<TCase> cases = {
      {{2, 3}, {6, 3}, false, {{2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}}},
      {{6, 3}, {2, 3}, false, {{2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}}},
      {{4, 1}, {4, 4}, false, {{4, 1}, {4, 2}, {4, 3}, {4, 4}}},
      {{2, 3}, {6, 3}, true, {{2, 3}, {4, 3}, {6, 3}}},
      {{4, 7}, {4, 2}, true, {{4, 3}, {4, 5}, {4, 7}}},
      {{5, 5}, {5, 5}, false, {{5, 5}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from.x << "," << c.from.y << "-" << c.to.x << "," << c.to.y);
    QImage image = WhiteImage(10, 10);
    {
      TQtCanvas canvas(image);
      canvas.Line(c.from, c.to, 0x0000FF, c.dotted);
    }
    std::vector<QPoint> ink;
    for (int y = 0; y < 10; ++y) {
      for (int x = 0; x < 10; ++x) {
        // Any pixel that is neither pure red nor white fails, so antialiased lines cannot pass.
        if (image.pixel(x, y) == qRgb(255, 0, 0)) ink.emplace_back(x, y);
        else EXPECT_EQ(image.pixel(x, y), kWhite);
      }
    }
    std::vector<QPoint> expected = c.ink;
    // The ink is collected row by row with x ascending, so the expected points are sorted the same
    // way before comparing.
    std::sort(expected.begin(), expected.end(),
              [](QPoint a, QPoint b) { return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x(); });
    EXPECT_EQ(ink, expected);
  }
}

TEST(QtCanvasTest, DiagonalLineReachesBothEnds) {
  QImage image = WhiteImage(12, 12);
  {
    TQtCanvas canvas(image);
    canvas.Line(TPoint(1, 1), TPoint(8, 8), 0x0000FF, false);
  }
  EXPECT_TRUE(IsInk(image.pixel(1, 1)));
  EXPECT_TRUE(IsInk(image.pixel(8, 8)));
  // A point far off the diagonal must stay white.
  EXPECT_FALSE(IsInk(image.pixel(10, 1)));
}

TEST(QtCanvasTest, ClipLimitsOutputUntilCleared) {
  QImage image = WhiteImage(20, 20);
  {
    TQtCanvas canvas(image);
    canvas.SetClip(TRect(5, 5, 10, 10));
    // The fill of the whole image is limited by the clip to x and y 5..9.
    canvas.FillRect(TRect(0, 0, 20, 20), 0x0000FF);
    // A text run's own clip narrows the canvas clip, never widens it.
    canvas.TextOut(0, 0, TRect(0, 0, 20, 20), kCourier, 0x0000FF, 0x00FF00, "", {});
    // An empty TRect removes the clip, so the next fill reaches (15,15).
    canvas.SetClip(TRect());
    canvas.FillRect(TRect(15, 15, 17, 17), 0xFF0000);
  }
  EXPECT_EQ(image.pixel(4, 4), kWhite);
  // The empty run's green background overwrites the red fill only where its own clip overlaps the
  // canvas clip.
  EXPECT_EQ(image.pixel(5, 5), qRgb(0, 255, 0));
  EXPECT_EQ(image.pixel(9, 9), qRgb(0, 255, 0));
  EXPECT_EQ(image.pixel(10, 10), kWhite);
  EXPECT_EQ(image.pixel(0, 19), kWhite);
  // 0xFF0000 paints blue, drawn after the clip was cleared.
  EXPECT_EQ(image.pixel(16, 16), qRgb(0, 0, 255));
}


// A 3 x 2 image: red, transparent (the key), blue / transparent, green, transparent.
TGlyphImage SmallImage(TColor key) {
  // The pixels go in rows of three. Each colour keeps red in its low byte, as in the FillRect
  // test.
  return TGlyphImage{3, 2, {0x0000FF, key, 0xFF0000, key, 0x00FF00, key}};
}

TEST(QtCanvasTest, MaskedImageCopiesItsPixelsAndKeepsTheDestinationUnderTheTransparentOnes) {
  // The key only marks which pixels are transparent; its value matters only as something to match.
  const TColor key = 0xC8D0D4;
  for (qreal ratio : {1.0, 2.0}) {
    SCOPED_TRACE(ratio);
    const int r = static_cast<int>(ratio);
    QImage image = WhiteImage(10 * r, 10 * r, ratio);
    {
      TQtCanvas canvas(image);
      // A grey background, so pixels left transparent read back as 128, 128, 128.
      canvas.FillRect(TRect(0, 0, 10, 10), 0x808080);  // the gutter the glyph lands on
      canvas.DrawMaskedImage(4, 5, SmallImage(key), key);
    }
    const QRgb grey = qRgb(128, 128, 128);
    struct TPixel {
      int x, y;
      QRgb want;
    };
    // The opaque pixels land at (4,5), (6,5) and (5,6). The key pixels and the neighbours around
    // the image stay grey.
    const std::vector<TPixel> pixels = {
        {4, 5, qRgb(255, 0, 0)}, {5, 5, grey}, {6, 5, qRgb(0, 0, 255)},
        {4, 6, grey},            {5, 6, qRgb(0, 255, 0)}, {6, 6, grey},
        {3, 5, grey},            {7, 5, grey}, {4, 7, grey}, {4, 4, grey},
    };
    for (const TPixel& p : pixels) {
      // Every device pixel of the logical pixel, with no blending at the edges.
      for (int dy = 0; dy < r; ++dy)
        for (int dx = 0; dx < r; ++dx)
          EXPECT_EQ(image.pixel(p.x * r + dx, p.y * r + dy), p.want) << p.x << "," << p.y;
    }
  }
}

TEST(QtCanvasTest, MaskedImageStaysInsideTheClip) {
  QImage image = WhiteImage(10, 10);
  {
    TQtCanvas canvas(image);
    // The clip admits columns 0..4, so (4,5) is drawn and (6,5) is not.
    canvas.SetClip(TRect(0, 0, 5, 10));
    canvas.DrawMaskedImage(4, 5, SmallImage(0xC8D0D4), 0xC8D0D4);
  }
  EXPECT_EQ(image.pixel(4, 5), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(6, 5), kWhite);
}

int CountDiffering(const QImage& a, const QImage& b) {
  // Compares pixel by pixel over a's size, so b must be at least as large.
  int n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) ++n;
  return n;
}

TEST(QtCanvasTest, XorGlyphInvertsItsInkInsideTheClipAndVanishesWhenDrawnAgain) {
  const TFont symbol{"Symbol", 10, 0, clBlack};
  // The hard-break glyph is drawn with the fixed-pitch font, the other two with the symbol font.
  for (TShowCharGlyph glyph : {TShowCharGlyph::scgHardBreak, TShowCharGlyph::scgTab, TShowCharGlyph::scgSoftBreak}) {
    SCOPED_TRACE(static_cast<int>(glyph));
    const TFont& font = glyph == TShowCharGlyph::scgHardBreak ? kCourier : symbol;
    QImage back(60, 30, QImage::Format_RGB32);
    back.fill(qRgb(0, 0, 255));
    // QImage copies share their data until one is written, so back stays the untouched reference.
    QImage image = back;
    {
      TQtCanvas canvas(image);
      canvas.XorGlyph(20, 5, 17, TRect(0, 0, 60, 30), glyph, font);
    }
    // Ink lies inside the glyph's cell row and is the inverse of the blue it covers.
    int inverted = 0;
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 60; ++x) {
        const QRgb p = image.pixel(x, y);
        if (p == qRgb(0, 0, 255)) continue;
        // Changed pixels lie right of x 20 and within rows 5..21, that is 17 rows from y 5.
        EXPECT_TRUE(x >= 20 && y >= 5 && y < 22) << x << "," << y;
        // The exact inverse of blue (0,0,255) is (255,255,0).
        if (p == qRgb(255, 255, 0)) ++inverted;
      }
    }
    // Whole pixels: every changed pixel is the exact inverse, none a blend.
    EXPECT_EQ(inverted, CountDiffering(image, back));
    // At least a few pixels must change, so an empty glyph cannot pass.
    EXPECT_GT(inverted, 3);
    {
      TQtCanvas canvas(image);
      // XOR applied a second time over the same place restores every pixel.
      canvas.XorGlyph(20, 5, 17, TRect(0, 0, 60, 30), glyph, font);
    }
    EXPECT_EQ(CountDiffering(image, back), 0);
  }

  // Clipped to the left half of the cell: nothing changes right of the clip.
  QImage image = WhiteImage(60, 30);
  {
    TQtCanvas canvas(image);
    // The clip ends at x 20, exactly where the glyph's cell begins.
    canvas.XorGlyph(20, 5, 17, TRect(0, 0, 20, 30), TShowCharGlyph::scgHardBreak, kCourier);
  }
  EXPECT_TRUE(InkBox(image).isEmpty());
}

}  // namespace
}  // namespace quintor
