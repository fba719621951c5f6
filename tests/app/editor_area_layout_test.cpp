#include "app/editor_area_layout.h"

#include <gtest/gtest.h>

#include <string>

namespace quintor {
namespace {

struct LayoutCase {
  const char* Name;
  TEditorState State;
  std::int32_t Available;
  std::int32_t Percent;
  TAreaHeights Expected;
};

class EditorAreaLayoutTest : public testing::TestWithParam<LayoutCase> {};

TEST_P(EditorAreaLayoutTest, Heights) {
  const LayoutCase& c = GetParam();
  const TAreaHeights areas = LayoutAreas(c.State, c.Available, c.Percent, 24);
  EXPECT_EQ(areas.Browser, c.Expected.Browser);
  EXPECT_EQ(areas.Editor, c.Expected.Editor);
  EXPECT_EQ(areas.BrowserVisible, c.Expected.BrowserVisible);
  EXPECT_EQ(areas.SplitterVisible, c.Expected.SplitterVisible);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EditorAreaLayoutTest,
    testing::Values(
        LayoutCase{"NormalDefault", TEditorState::Normal, 800, 75, {597, 200, true, true}},
        // 802 * 25 / 100 = 200.5 rounds to the even 200; 806 * 25 / 100 = 201.5 to the even 202.
        LayoutCase{"NormalHalfToEvenDown", TEditorState::Normal, 802, 75, {599, 200, true, true}},
        LayoutCase{"NormalHalfToEvenUp", TEditorState::Normal, 806, 75, {601, 202, true, true}},
        LayoutCase{"NormalAllBrowser", TEditorState::Normal, 600, 100, {597, 0, true, true}},
        LayoutCase{"NormalAllEditor", TEditorState::Normal, 600, 0, {0, 600, true, true}},
        LayoutCase{"NormalPercentOutOfRange", TEditorState::Normal, 600, 250, {597, 0, true, true}},
        LayoutCase{"NormalNoSpace", TEditorState::Normal, 0, 75, {0, 0, true, true}},
        LayoutCase{"Minimised", TEditorState::Minimised, 800, 75, {776, 24, true, false}},
        LayoutCase{"MinimisedNoRoom", TEditorState::Minimised, 10, 75, {0, 10, true, false}},
        LayoutCase{"Maximised", TEditorState::Maximised, 800, 75, {0, 800, false, false}},
        LayoutCase{"UnknownStateIsNormal", static_cast<TEditorState>(7), 800, 75, {597, 200, true, true}}),
    [](const testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.Name); });

TEST(SplitterPercent, MeasuresTheBrowserShareHalfToEven) {
  EXPECT_EQ(SplitterPercentOf(597, 200, 0), 75);
  EXPECT_EQ(SplitterPercentOf(1, 1, 0), 50);
  // 1 / 8 = 12.5 % → 12, 3 / 8 = 37.5 % → 38.
  EXPECT_EQ(SplitterPercentOf(1, 7, 0), 12);
  EXPECT_EQ(SplitterPercentOf(3, 5, 0), 38);
  EXPECT_EQ(SplitterPercentOf(0, 300, 50), 0);
  EXPECT_EQ(SplitterPercentOf(300, 0, 50), 100);
}

TEST(SplitterPercent, NoHeightKeepsTheValue) {
  EXPECT_EQ(SplitterPercentOf(0, 0, 33), 33);
  EXPECT_EQ(SplitterPercentOf(-5, 0, 75), 75);
  EXPECT_EQ(SplitterPercentOf(-5, 40, 75), 0);
}

// A maximised window lays out and measures the share again at every start and close: the stored
// percentage must come back unchanged. (Below about a third, the splitter's own pixels make the measured
// share drift by one; so does any value at the small sizes a window has before it is maximised, which is
// why the window measures only once it is.)
TEST(SplitterPercent, SurvivesALayoutAtWindowHeights) {
  for (std::int32_t percent = 32; percent <= 100; ++percent) {
    for (std::int32_t available = 500; available <= 2200; ++available) {
      const TAreaHeights areas = LayoutAreas(TEditorState::Normal, available, percent, 24);
      ASSERT_EQ(SplitterPercentOf(areas.Browser, areas.Editor, -1), percent) << "height " << available;
    }
  }
}

TEST(SplitterPercent, Hint) {
  EXPECT_EQ(SplitterHint(75), "75%");
  EXPECT_EQ(SplitterHint(0), "0%");
}

TEST(SplitterSteps, OnlyInTheNormalLayoutAndAboveTheFloors) {
  EXPECT_TRUE(CanMoveSplitterUp(TEditorState::Normal, 101));
  EXPECT_FALSE(CanMoveSplitterUp(TEditorState::Normal, 100));
  EXPECT_FALSE(CanMoveSplitterUp(TEditorState::Minimised, 500));
  EXPECT_FALSE(CanMoveSplitterUp(TEditorState::Maximised, 500));
  EXPECT_TRUE(CanMoveSplitterDown(TEditorState::Normal, 41));
  EXPECT_FALSE(CanMoveSplitterDown(TEditorState::Normal, 40));
  EXPECT_FALSE(CanMoveSplitterDown(TEditorState::Maximised, 500));
}

}  // namespace
}  // namespace quintor
