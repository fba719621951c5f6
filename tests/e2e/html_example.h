// The HTML language's example text on the screen: where its tokens lie, and the check that each shows in
// the colours of its effect. Both programs open the text unchanged at the top of an editor.
#pragma once

#include <gtest/gtest.h>

#include <QImage>

#include "editor/core/effect_colors.h"
#include "lang/builtin/builtin_languages.h"
#include "lang/code_memo_parser.h"
#include "screen_cells.h"

namespace quintor::e2e {

inline const TCodeMemoParser& Html() {
  static TCodeMemoParser parser;
  static const bool loaded = (LoadBuiltinLanguage(parser, TBuiltinLanguage::blHtml), true);
  (void)loaded;
  return parser;
}

// A token of the example text: its place and the token value the HTML language gives it.
struct TExampleToken {
  const char* What;
  int Row, Column, Count;
  int Value;
};

// The comment the example text starts with, 16 characters long.
inline constexpr int kCommentValue = 12;

inline constexpr TExampleToken kExampleTokens[] = {
    {"comment", 0, 0, 16, kCommentValue},
    {"table tag <td", 1, 0, 3, 61},
    {"tag p", 1, 5, 1, 4},
    {"anchor tag <a", 1, 7, 2, 51},
    {"anchor attribute href", 1, 10, 4, 50},
    {"attribute value =\"link\"", 1, 15, 5, 7},
    {"image tag <img", 3, 0, 4, 71},
    {"number 15", 3, 23, 2, 1},
    {"style sheet value 24pt's unit", 8, 31, 2, 134},
    {"server page <%asp%>", 3, 26, 7, 104},
};

// Whether the caret may be drawn over the text's first cell when the screen is captured: a blinking one
// is left out of the check with the cell under it.
enum class TCaretCell { ccHidden, ccFirstCell };

// Every token of kExampleTokens in its effect's background and ink, and "Plain" (row 1, column 22) in
// the plain effect's ink.
inline void ExpectExampleColours(const QImage& image, const TCellLayout& layout, TCaretCell caret) {
  const TSM_Settings& settings = Html().Settings();
  const TSystemPalette& palette = DefaultSystemPalette();
  for (const TExampleToken& token : kExampleTokens) {
    SCOPED_TRACE(token.What);
    const int skip = caret == TCaretCell::ccFirstCell && token.Row == 0 && token.Column == 0 ? 1 : 0;
    const TEffectColors want = ResolveEffectColors(settings, settings.GetMap(token.Value), palette);
    const TCellColours got = ColoursOf(image, CellsOf(layout, token.Row, token.Column + skip, token.Count - skip));
    EXPECT_LE(Distance(got.Background, Rgb(want.Back)), 24)
        << "background " << Hex(got.Background) << ", want " << Hex(Rgb(want.Back));
    EXPECT_LE(Distance(got.Ink, Rgb(want.Text)), 60) << "ink " << Hex(got.Ink) << ", want " << Hex(Rgb(want.Text));
    EXPECT_GT(got.InkDistance, 100) << "no glyphs drawn in the cells";
  }
  const TEffectColors plain = ResolveEffectColors(settings, 0, palette);
  const TCellColours text = ColoursOf(image, CellsOf(layout, 1, 22, 5));
  EXPECT_LE(Distance(text.Ink, Rgb(plain.Text)), 60) << Hex(text.Ink);
  EXPECT_GT(text.InkDistance, 100);
}

}  // namespace quintor::e2e
