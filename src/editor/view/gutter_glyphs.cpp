/*
 * Builds the gutter's glyph images from character art the first time they are asked for, and hands
 * them out as shared read-only images. Each art row is a string whose characters name inks.
 * FromArt turns the rows into one pixel vector, row by row, and checks each row's width.
 * BookmarkTile paints a doubled 3-by-5 digit over a framed tile. GutterGlyphs and WrappedGlyph
 * keep their images in function-local statics, so every call returns the same objects.
 * TransparentColorOf reads the colour a masked blit leaves out, and BlitMaskedGlyph passes that
 * colour to the canvas.
 */
#include "editor/view/gutter_glyphs.h"

#include <stdexcept>
#include <string_view>

#include "platform/system_colors.h"

namespace quintor {

namespace {

using TArt = std::array<std::string_view, kGutterGlyphHeight>;

// '.' is the backdrop: the button-face grey, so an image also looks right where it is drawn opaque.
TColor InkOf(char c, TColor fill) {
  // Each ink letter maps to a fixed colour except 'x', which takes the caller's fill, so one art
  // serves several colours (the stop sign in red and in grey).
  switch (c) {
    case '.': return ColorToRGB(clBtnFace);
    case 'k': return 0x000000;
    case 'w': return 0xFFFFFF;
    case 'x': return fill;
    case 'b': return 0x800000;  // navy
    default: break;
  }
  // Any other character in an art ends up here.
  throw std::logic_error("gutter glyph art uses an unknown ink");
}

// fill defaults to 0 for arts with no 'x'. Pixels go out row-major, top row first, so pixel (x, y)
// sits at index y * kGutterGlyphWidth + x.
TGlyphImage FromArt(const TArt& art, TColor fill = 0) {
  TGlyphImage image{kGutterGlyphWidth, kGutterGlyphHeight, {}};
  image.Pixels.reserve(static_cast<std::size_t>(kGutterGlyphWidth * kGutterGlyphHeight));
  for (std::string_view row : art) {
    // A row of the wrong length would shift every later pixel, so it throws instead.
    if (row.size() != static_cast<std::size_t>(kGutterGlyphWidth)) throw std::logic_error("gutter glyph row width");
    for (char c : row) image.Pixels.push_back(InkOf(c, fill));
  }
  return image;
}

// Digits 3 wide and 5 high, one row per string; drawn twice as large on the bookmark tiles.
constexpr std::array<std::array<std::string_view, 5>, 10> kDigits = {{
    {"###", "#.#", "#.#", "#.#", "###"},
    {".#.", "##.", ".#.", ".#.", "###"},
    {"###", "..#", "###", "#..", "###"},
    {"###", "..#", "###", "..#", "###"},
    {"#.#", "#.#", "###", "..#", "..#"},
    {"###", "#..", "###", "..#", "###"},
    {"###", "#..", "###", "#.#", "###"},
    {"###", "..#", ".#.", ".#.", ".#."},
    {"###", "#.#", "###", "#.#", "###"},
    {"###", "#.#", "###", "..#", "###"},
}};

constexpr TColor kTileFill = 0x80FFFF;  // pale yellow

// digit indexes kDigits without a check; MakeStrip passes only 0 to 9.
TGlyphImage BookmarkTile(int digit) {
  TArt art = {
      "...............", ".kkkkkkkkkkkkk.", ".kxxxxxxxxxxxk.", ".kxxxxxxxxxxxk.", ".kxxxxxxxxxxxk.",
      ".kxxxxxxxxxxxk.", ".kxxxxxxxxxxxk.", ".kxxxxxxxxxxxk.", ".kxxxxxxxxxxxk.", ".kxxxxxxxxxxxk.",
      ".kxxxxxxxxxxxk.", ".kxxxxxxxxxxxk.", ".kxxxxxxxxxxxk.", ".kxxxxxxxxxxxk.", ".kkkkkkkkkkkkk.",
      "...............",
  };
  TGlyphImage image = FromArt(art, kTileFill);
  const auto& glyph = kDigits[static_cast<std::size_t>(digit)];
  for (int row = 0; row < 5; ++row) {
    for (int col = 0; col < 3; ++col) {
      if (glyph[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] != '#') continue;
      for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) {
          // Each '#' cell becomes a 2-by-2 black block. Columns 4..9 and rows 3..12 lie inside the
          // filled area, which spans 2..12 across and 2..13 down. For example, digit cell col 1,
          // row 2 covers x 6..7, y 7..8.
          const int x = 4 + 2 * col + dx;
          const int y = 3 + 2 * row + dy;
          image.Pixels[static_cast<std::size_t>(y * kGutterGlyphWidth + x)] = 0x000000;
        }
    }
  }
  return image;
}

constexpr TArt kStopSign = {
    "...............", "....kkkkkkk....", "...kxxxxxxxk...", "..kxxxxxxxxxk..", ".kxxxxxxxxxxxk.",
    ".kxxxxxxxxxxxk.", ".kxwwwwwwwwwxk.", ".kxwwwwwwwwwxk.", ".kxwwwwwwwwwxk.", ".kxxxxxxxxxxxk.",
    ".kxxxxxxxxxxxk.", "..kxxxxxxxxxk..", "...kxxxxxxxk...", "....kkkkkkk....", "...............",
    "...............",
};

constexpr TArt kArrow = {
    "...............", "...............", "......k........", "......kk.......", "......kkk......",
    "..kkkkkkkk.....", "..kkkkkkkkk....", "..kkkkkkkkkk...", "..kkkkkkkkk....", "..kkkkkkkk.....",
    "......kkk......", "......kk.......", "......k........", "...............", "...............",
    "...............",
};

constexpr TArt kFoldStart = {
    "...............", "...............", "...............", "...kkkkkkkkk...", "...kwwwwwwwk...",
    "...kwwwwwwwk...", "...kwwwwwwwk...", "...kwkkkkkwk...", "...kwwwwwwwk...", "...kwwwwwwwk...",
    "...kwwwwwwwk...", "...kkkkkkkkk...", ".......k.......", ".......k.......", ".......k.......",
    ".......k.......",
};

constexpr TArt kFoldLine = {
    ".......k.......", ".......k.......", ".......k.......", ".......k.......", ".......k.......",
    ".......k.......", ".......k.......", ".......k.......", ".......k.......", ".......k.......",
    ".......k.......", ".......k.......", ".......k.......", ".......k.......", ".......k.......",
    ".......k.......",
};

constexpr TArt kFoldEnd = {
    ".......k.......", ".......k.......", ".......k.......", ".......k.......", "...kkkkkkkkk...",
    "...kwwwwwwwk...", "...kwwwwwwwk...", "...kwwwwwwwk...", "...kwkkkkkwk...", "...kwwwwwwwk...",
    "...kwwwwwwwk...", "...kwwwwwwwk...", "...kkkkkkkkk...", "...............", "...............",
    "...............",
};

// A hook bending down and back to the left: the line goes on below.
constexpr TArt kWrapped = {
    "...............", "...............", "..........bb...", "..........bb...", "..........bb...",
    "..........bb...", "....b.....bb...", "...bb.....bb...", "..bbbbbbbbbb...", ".bbbbbbbbbbb...",
    "..bbbbbbbbb....", "...bb..........", "....b..........", "...............", "...............",
    "...............",
};

// Slots 0 to 9 hold the bookmark tiles for their own digit. The wrapped glyph is kept outside this
// strip.
std::array<TGlyphImage, kGutterGlyphCount> MakeStrip() {
  std::array<TGlyphImage, kGutterGlyphCount> strip;
  for (int digit = 0; digit < 10; ++digit) strip[static_cast<std::size_t>(digit)] = BookmarkTile(digit);
  // One stop-sign art, two fills.
  strip[kGlyphRedStop] = FromArt(kStopSign, 0x0000FF);
  strip[kGlyphGreyStop] = FromArt(kStopSign, 0x808080);
  strip[kGlyphArrow] = FromArt(kArrow);
  strip[kGlyphFoldStart] = FromArt(kFoldStart);
  strip[kGlyphFoldLine] = FromArt(kFoldLine);
  strip[kGlyphFoldEnd] = FromArt(kFoldEnd);
  return strip;
}

}  // namespace

const std::array<TGlyphImage, kGutterGlyphCount>& GutterGlyphs() {
  // Built once on the first call; later calls share the same images.
  static const std::array<TGlyphImage, kGutterGlyphCount> strip = MakeStrip();
  return strip;
}

const TGlyphImage& WrappedGlyph() {
  static const TGlyphImage wrapped = FromArt(kWrapped);
  return wrapped;
}

// An empty image, or one with fewer pixels than Width * Height, gives clNone, so At is never read
// past the vector's end.
TColor TransparentColorOf(const TGlyphImage& image) noexcept {
  if (image.Width <= 0 || image.Height <= 0 ||
      image.Pixels.size() < static_cast<std::size_t>(image.Width) * static_cast<std::size_t>(image.Height))
    return clNone;
  // The bottom-left pixel. In every art here that character is '.', so the result is the
  // button-face grey of the backdrop.
  return image.At(0, image.Height - 1);
}

// The caller chooses the transparent colour, usually from TransparentColorOf.
void BlitMaskedGlyph(TCanvas& canvas, int x, int y, TColor transparent, const TGlyphImage& image) {
  canvas.DrawMaskedImage(x, y, image, transparent);
}

}  // namespace quintor
