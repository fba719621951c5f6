/*
 * Checks the gutter's glyph strip and how line glyphs are drawn from it. Every tile of
 * GutterGlyphs(), plus WrappedGlyph(), must be a distinct 15 x 16 picture whose transparent colour
 * is the button-face grey, and some indices must hold recognisable shapes. DrawLineGlyphs must
 * choose images from a line's flag bits, mark bits and breakpoint index, and place them on a
 * recording canvas. The small helpers count or probe non-transparent pixels, so the tests judge
 * pictures by colour and shape rather than by exact bitmaps.
 */
#include "editor/view/gutter_glyphs.h"

#include <gtest/gtest.h>

#include <vector>

#include "editor/core/line_node.h"
#include "editor/view/line_glyphs.h"
#include "platform/recording_canvas.h"
#include "platform/system_colors.h"

namespace quintor {
namespace {

// Pixels that are drawn (not the transparent backdrop).
int Ink(const TGlyphImage& image) {
  // Counts every pixel that differs from the image's own transparent colour; tests treat more than
  // 10 as a real picture.
  int ink = 0;
  for (TColor p : image.Pixels)
    if (p != TransparentColorOf(image)) ++ink;
  return ink;
}

// Exact match against the stored pixel values, found by a linear scan.
bool HasColor(const TGlyphImage& image, TColor color) {
  for (TColor p : image.Pixels)
    if (p == color) return true;
  return false;
}

// Whether row y of the image has ink in column x.
bool InkAt(const TGlyphImage& image, int x, int y) { return image.At(x, y) != TransparentColorOf(image); }

// 15 x 16 = 240, so the pixel vector must hold exactly one entry per pixel of the tile.
TEST(GutterGlyphsTest, EveryImageIsAFullTileWithTheGutterGreyAsItsTransparentCorner) {
  std::vector<const TGlyphImage*> all;
  for (const TGlyphImage& image : GutterGlyphs()) all.push_back(&image);
  all.push_back(&WrappedGlyph());
  const TColor btnFace = ColorToRGB(clBtnFace);
  for (std::size_t i = 0; i < all.size(); ++i) {
    SCOPED_TRACE(i);
    const TGlyphImage& image = *all[i];
    ASSERT_EQ(image.Width, 15);
    ASSERT_EQ(image.Height, 16);
    ASSERT_EQ(image.Pixels.size(), 240u);
    EXPECT_EQ(TransparentColorOf(image), btnFace);
    EXPECT_GT(Ink(image), 10);
    // No two pictures alike: a mix-up of two images in the strip would show.
    for (std::size_t j = 0; j < i; ++j) EXPECT_NE(image.Pixels, all[j]->Pixels) << "same as image " << j;
  }
}

TEST(GutterGlyphsTest, ImagesStandInTheirPlacesOfTheStrip) {
  const auto& strip = GutterGlyphs();
  // The red-stop tile must contain 0x0000FF; the grey one must not, and must contain 0x808080
  // instead, so swapping the two fails.
  EXPECT_TRUE(HasColor(strip[kGlyphRedStop], 0x0000FF));
  EXPECT_FALSE(HasColor(strip[kGlyphGreyStop], 0x0000FF));
  EXPECT_TRUE(HasColor(strip[kGlyphGreyStop], 0x808080));
  // The arrow points right: its widest row ends further right than its other rows start.
  EXPECT_TRUE(InkAt(strip[kGlyphArrow], 11, 7));
  EXPECT_FALSE(InkAt(strip[kGlyphArrow], 2, 2));
  // Fold glyphs: the line leaves the box downwards, passes through, or reaches it from above.
  struct TFold {
    int Index;
    bool Top, Bottom;
  };
  for (const TFold& f : {TFold{kGlyphFoldStart, false, true}, TFold{kGlyphFoldLine, true, true},
                         TFold{kGlyphFoldEnd, true, false}}) {
    SCOPED_TRACE(f.Index);
    // Column 7 of the top row (y 0) and of the bottom row (y 15) shows whether the fold line
    // touches that edge of the tile.
    EXPECT_EQ(InkAt(strip[static_cast<std::size_t>(f.Index)], 7, 0), f.Top);
    EXPECT_EQ(InkAt(strip[static_cast<std::size_t>(f.Index)], 7, 15), f.Bottom);
  }
  // The bookmark tiles share their frame and differ only in the digit inside it.
  for (int digit = 1; digit < 10; ++digit) {
    // Rows 1 and 14 of tiles 1 to 9 must equal those of tile 0 across all 15 columns.
    for (int x = 0; x < 15; ++x) {
      EXPECT_EQ(strip[0].At(x, 1), strip[static_cast<std::size_t>(digit)].At(x, 1));
      EXPECT_EQ(strip[0].At(x, 14), strip[static_cast<std::size_t>(digit)].At(x, 14));
    }
  }
}

// Index of the most significant set bit, with -1 for zero; for example 0x1001 gives 12 and 0x03FF
// gives 9.
TEST(LineGlyphsTest, HighestBit) {
  const std::vector<std::pair<std::uint16_t, int>> cases = {
      {0, -1}, {1, 0}, {2, 1}, {3, 1}, {0x0200, 9}, {0x03FF, 9}, {0x1000, 12}, {0x1001, 12}, {0x8000, 15}, {0xFFFF, 15}};
  for (const auto& [bits, bit] : cases) EXPECT_EQ(HighestBit(bits), bit) << bits;
}

TEST(LineGlyphsTest, FlagsMarksAndBreakpointsPickTheirImagesAndPlaces) {
  const auto& strip = GutterGlyphs();
  struct TDrawn {
    const TGlyphImage* Image;
    int X;
  };
  struct TCase {
    const char* Name;
    TLineGlyphs Line;
    std::vector<TDrawn> Drawn;
  };
  // Bookmark bits pick strip[highest bit] at x 1, with bit 10 giving the red stop, and mark bits
  // pick strip[highest bit] at x 17. A shown wrap glyph on a continuation line replaces the
  // bookmark. A breakpoint is an image index plus one, drawn at x 1 when alone and at x 5 beside a
  // bookmark or a continuation flag.
  const std::vector<TCase> cases = {
      {"nothing", {0, 0, true, 0}, {}},
      {"bookmark 3", {1 << 3, 0, false, 0}, {{&strip[3], 1}}},
      {"two bookmarks: the higher", {(1 << 2) | (1 << 7), 0, false, 0}, {{&strip[7], 1}}},
      {"continuation shown", {lfContinuation, 0, true, 0}, {{&WrappedGlyph(), 1}}},
      {"continuation hidden", {lfContinuation, 0, false, 0}, {}},
      {"bookmark on a continuation, glyph hidden", {lfContinuation | 1, 0, false, 0}, {{&strip[0], 1}}},
      {"bookmark on a continuation, glyph shown", {lfContinuation | 1, 0, true, 0}, {{&WrappedGlyph(), 1}}},
      {"bit 10: red stop", {1 << 10, 0, false, 0}, {{&strip[kGlyphRedStop], 1}}},
      {"mark bit 2", {0, 1 << 2, false, 0}, {{&strip[2], 17}}},
      {"mark bit 12 is the arrow", {0, 1 << 12, false, 0}, {{&strip[kGlyphArrow], 17}}},
      {"bookmark and mark", {1 << 4, 1 << 13, false, 0}, {{&strip[4], 1}, {&strip[kGlyphFoldStart], 17}}},
      {"breakpoint alone", {0, 0, false, kGlyphRedStop + 1}, {{&strip[kGlyphRedStop], 1}}},
      {"breakpoint beside a bookmark", {1, 0, false, kGlyphGreyStop + 1}, {{&strip[0], 1}, {&strip[kGlyphGreyStop], 5}}},
      {"breakpoint beside a hidden wrap glyph", {lfContinuation, 0, false, kGlyphRedStop + 1},
       {{&strip[kGlyphRedStop], 5}}},
      {"breakpoint asking for image 12", {0, 0, false, kGlyphArrow + 1}, {{&WrappedGlyph(), 1}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TRecordingCanvas canvas;
    DrawLineGlyphs(canvas, 100, 17, c.Line);
    const std::vector<TCanvasOp> images = canvas.OfKind(TCanvasOpKind::okImage);
    ASSERT_EQ(images.size(), c.Drawn.size());
    // The counts being equal means the drawing issued no operations other than images.
    EXPECT_EQ(images.size(), canvas.Ops.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
      EXPECT_EQ(images[i].Image, c.Drawn[i].Image) << i;
      EXPECT_EQ(images[i].At, TPoint(c.Drawn[i].X, 100)) << i;
      EXPECT_EQ(images[i].Color, TransparentColorOf(*c.Drawn[i].Image)) << i;
    }
  }
}

TEST(LineGlyphsTest, GlyphsAreCentredInTallLinesAndTopAlignedInShortOnes) {
  // The expected offsets match (height - 16) / 2 in integer division: 30 gives 7 and 17 gives 0.
  // Lines of 16 or fewer pixels also start at the top.
  for (const auto& [height, offset] : std::vector<std::pair<int, int>>{{30, 7}, {17, 0}, {16, 0}, {10, 0}}) {
    TRecordingCanvas canvas;
    DrawLineGlyphs(canvas, 50, height, TLineGlyphs{1, 1, false, 0});
    // Bookmark bit 0 and mark bit 0 each draw one image, and both must use the same y offset.
    ASSERT_EQ(canvas.Ops.size(), 2u);
    for (const TCanvasOp& op : canvas.Ops) EXPECT_EQ(op.At.y, 50 + offset) << height;
  }
}

}  // namespace
}  // namespace quintor
