/*
 * Tests the scroll box's position arithmetic and its on/off state. ScrollBoxPosition is checked as
 * a pure function of command, position, page and maximum. The TScrollBox cases follow the saved
 * bar positions and the layout through Toggle, SetSize and FirstNavigation.
 */
#include "app/scroll_box.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

namespace quintor {
namespace {

TEST(ScrollBoxPosition, CommandsMoveByATenthOrAPageLessATenthWithinTheRange) {
  // With a page of 9 the line is 9 / 10 = 0, so Down stays at 5 while PageDown moves 9 to 14. The
  // last case adds 540 to INT32_MAX - 1 and expects the maximum, so the sum must clamp rather than
  // wrap.
  struct Case {
    TScrollCommand command;
    std::int32_t position, page, maximum, expected;
  };
  // A page of 455: a line is 45, a page step 410.
  const Case cases[] = {
      {TScrollCommand::Up, 100, 455, 1000, 55},
      {TScrollCommand::Down, 100, 455, 1000, 145},
      {TScrollCommand::PageUp, 500, 455, 1000, 90},
      {TScrollCommand::PageDown, 100, 455, 1000, 510},
      {TScrollCommand::Home, 700, 455, 1000, 0},
      {TScrollCommand::End, 7, 455, 1000, 1000},
      // Clamped at both ends.
      {TScrollCommand::Up, 30, 455, 1000, 0},
      {TScrollCommand::PageUp, 400, 455, 1000, 0},
      {TScrollCommand::Down, 990, 455, 1000, 1000},
      {TScrollCommand::PageDown, 800, 455, 1000, 1000},
      // A page under ten pixels has no line.
      {TScrollCommand::Down, 5, 9, 100, 5},
      {TScrollCommand::PageDown, 5, 9, 100, 14},
      // Nothing to scroll.
      {TScrollCommand::End, 0, 455, 0, 0},
      {TScrollCommand::Down, 0, 455, 0, 0},
      {TScrollCommand::PageDown, std::numeric_limits<std::int32_t>::max() - 1, 600,
       std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::max()},
  };
  for (const Case& c : cases) {
    // The enum class cannot be streamed, so the trace prints its integer value.
    SCOPED_TRACE(testing::Message() << "command " << static_cast<int>(c.command) << " from " << c.position);
    EXPECT_EQ(ScrollBoxPosition(c.command, c.position, c.page, c.maximum), c.expected);
  }
}

TEST(ScrollBox, TurningOffKeepsThePositionsAndTurningOnReturnsThem) {
  TScrollBox box;
  // A new box is off, with a default layout and an 800 by 600 size until SetSize is called.
  EXPECT_FALSE(box.On());
  EXPECT_EQ(box.Layout(), TScrollBoxLayout{});

  // The first time on, the bars start at 0 whatever they showed.
  EXPECT_EQ(box.Toggle({50, 60}), (TScrollPositions{0, 0}));
  EXPECT_TRUE(box.On());
  EXPECT_EQ(box.Layout(), (TScrollBoxLayout{false, 800, 600, TScrollBox::kBarSize, true}));

  // Turning off returns no positions and keeps the ones passed in, for the next time the box is
  // turned on.
  EXPECT_EQ(box.Toggle({120, 340}), std::nullopt);
  EXPECT_FALSE(box.On());
  EXPECT_EQ(box.Saved(), (TScrollPositions{120, 340}));
  EXPECT_EQ(box.Layout(), (TScrollBoxLayout{true, 800, 600, 0, false}));

  // Turning on returns the positions saved at the last turn-off and keeps them saved.
  EXPECT_EQ(box.Toggle({0, 0}), (TScrollPositions{120, 340}));
  EXPECT_EQ(box.Saved(), (TScrollPositions{120, 340}));
}

TEST(ScrollBox, TheFirstNavigationFillsTheAreaUntilTheNextToggleAndTheSizeFollowsThePreferences) {
  TScrollBox box;
  box.SetSize(1024, 768);
  ASSERT_TRUE(box.Toggle({}).has_value());
  EXPECT_EQ(box.Layout(), (TScrollBoxLayout{false, 1024, 768, TScrollBox::kBarSize, true}));

  // FirstNavigation switches on the fill-area mode while the box stays on.
  box.FirstNavigation();
  EXPECT_TRUE(box.On());
  EXPECT_TRUE(box.Layout().FillArea);

  // Off and on again applies the mode, at the size confirmed meanwhile.
  box.Toggle({3, 4});
  // The size set while off shows up in the layout at the next turn-on, which also drops the
  // fill-area mode.
  box.SetSize(320, 480);
  EXPECT_TRUE(box.Layout().FillArea);
  EXPECT_EQ(box.Toggle({}), (TScrollPositions{3, 4}));
  EXPECT_EQ(box.Layout(), (TScrollBoxLayout{false, 320, 480, TScrollBox::kBarSize, true}));
}

}  // namespace
}  // namespace quintor
