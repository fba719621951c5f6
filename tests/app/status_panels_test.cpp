/*
 * Tests TStatusPanels, which holds the status bar's panel texts, and the bool that Update returns
 * for restarting the auto-refresh. Update takes the editor status, or nullopt when there is no
 * document, together with a TStatusChange of flags and a delay. The caret panel is rewritten only
 * when the caret moved or ForceCaret was called, while the mode and modified panels follow every
 * update.
 */
#include "app/status_panels.h"

#include <gtest/gtest.h>

#include <string>

namespace quintor {
namespace {

TEST(StatusPanels, CaretText) {
  // Each number is right-aligned in four columns, followed by a colon, and the text ends with a
  // blank.
  EXPECT_EQ(TStatusPanels::CaretText(1, 1), "   1:   1 ");
  EXPECT_EQ(TStatusPanels::CaretText(12, 345), "  12: 345 ");
  // A number wider than four digits is not cut: 123456 takes six columns.
  EXPECT_EQ(TStatusPanels::CaretText(123456, 7), "123456:   7 ");
}

TEST(StatusPanels, StartsWithInsert) {
  const TStatusPanels panels;
  EXPECT_EQ(panels.Text(TStatusPanels::kInsertMode), "Insert");
  EXPECT_EQ(panels.Text(TStatusPanels::kCaret), "");
}

TEST(StatusPanels, CaretWrittenOnlyWhenMovedOrForced) {
  TStatusPanels panels;
  // The fields are insert mode, modified, line and column, as the mode and line checks below show.
  TEditorStatus editor{true, false, 3, 4};
  panels.Update(editor, {});
  EXPECT_EQ(panels.Text(TStatusPanels::kCaret), "");

  panels.ForceCaret();
  panels.Update(editor, {});
  EXPECT_EQ(panels.Text(TStatusPanels::kCaret), "   3:   4 ");
  // The forced flag is used up by the update that writes the caret.
  EXPECT_FALSE(panels.CaretForced());

  editor.Line = 9;
  panels.Update(editor, {});
  // The line changed to 9, but without CaretMoved the old text stays.
  EXPECT_EQ(panels.Text(TStatusPanels::kCaret), "   3:   4 ");
  panels.Update(editor, {.CaretMoved = true});
  EXPECT_EQ(panels.Text(TStatusPanels::kCaret), "   9:   4 ");
}

TEST(StatusPanels, ModeAndModifiedFollowTheEditorEveryTime) {
  TStatusPanels panels;
  panels.Update(TEditorStatus{false, true, 1, 1}, {});
  EXPECT_EQ(panels.Text(TStatusPanels::kInsertMode), "Overwrite");
  EXPECT_EQ(panels.Text(TStatusPanels::kModified), " Modified");
  panels.Update(TEditorStatus{true, false, 1, 1}, {});
  EXPECT_EQ(panels.Text(TStatusPanels::kInsertMode), "Insert");
  EXPECT_EQ(panels.Text(TStatusPanels::kModified), "");
}

TEST(StatusPanels, NoDocumentEmptiesAllButTheBrowserText) {
  TStatusPanels panels;
  panels.SetBrowserStatus("file:///a.html");
  panels.ForceCaret();
  panels.Update(TEditorStatus{false, true, 2, 2}, {});
  // No document returns false even with every restart condition set, and the browser text is kept.
  EXPECT_FALSE(panels.Update(std::nullopt, {.TextChanged = true, .AutoRefresh = true, .BrowserComplete = true,
                                            .ARDelay = 1500}));
  EXPECT_EQ(panels.Text(TStatusPanels::kCaret), "");
  EXPECT_EQ(panels.Text(TStatusPanels::kModified), "");
  EXPECT_EQ(panels.Text(TStatusPanels::kInsertMode), "");
  EXPECT_EQ(panels.Text(TStatusPanels::kBrowser), "file:///a.html");
}

// Name becomes the suffix of the generated test name.
struct RefreshCase {
  const char* Name;
  TStatusChange Change;
  bool Restart;
};

class AutoRefreshTest : public testing::TestWithParam<RefreshCase> {};

TEST_P(AutoRefreshTest, RestartsOnlyForATextChangeWithTheBrowserReady) {
  TStatusPanels panels;
  EXPECT_EQ(panels.Update(TEditorStatus{}, GetParam().Change), GetParam().Restart);
}

// The fields are CaretMoved, TextChanged, AutoRefresh, BrowserComplete and ARDelay. A restart is
// expected only with a text change, auto-refresh on, the browser complete and a delay above 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, AutoRefreshTest,
    testing::Values(RefreshCase{"TextChanged", {false, true, true, true, 1500}, true},
                    RefreshCase{"CaretOnly", {true, false, true, true, 1500}, false},
                    RefreshCase{"AutoRefreshOff", {false, true, false, true, 1500}, false},
                    RefreshCase{"BrowserLoading", {false, true, true, false, 1500}, false},
                    RefreshCase{"DelayZeroIsNever", {false, true, true, true, 0}, false},
                    RefreshCase{"DelayNegativeIsNever", {false, true, true, true, -1}, false}),
    [](const testing::TestParamInfo<RefreshCase>& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace quintor
