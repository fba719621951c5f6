// The standard events a host application hangs on the control: keys, focus, mouse, clicks and the
// wheel, in the order they come and with what their handlers may change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/core/memo_fixture.h"
#include "platform/messages.h"
#include "platform/virtual_keys.h"

namespace quintor {
namespace {

using TMouseButton = TCustomCodeMemo::TMouseButton;
// A shift state with no keys or buttons held, for presses and releases without modifiers.
const TShiftState kNone;

class EventsTest : public test::MemoTest {
 protected:
  // Client point of the left half of the cell at (line, column): a press there lands before it.
  TPoint Cell(int line, int column) const {
    // x is measured from TextLeft, so the gutter is skipped. y counts whole lines from the top of
    // the client area with no scroll offset added, so it only fits while the top line is 0.
    return {memo.TextLeft() + column * memo.CharWidth() + 1, line * memo.LineHeight() + 2};
  }
  // Each handler logs its event together with what the control had already done when it was
  // called: the caret offset for down and move, and the selection length for a double click. The
  // log order is the event order.
  void Record() {
    memo.OnMouseDown = [this](TCustomCodeMemo& m, TMouseButton b, TShiftState, int, int) {
      log.push_back((b == TMouseButton::mbLeft ? "down " : "other down ") + std::to_string(m.SelCaret()));
    };
    memo.OnMouseMove = [this](TCustomCodeMemo& m, TShiftState, int, int) { log.push_back("move " + std::to_string(m.SelCaret())); };
    memo.OnMouseUp = [this](TCustomCodeMemo&, TMouseButton, TShiftState, int, int) { log.push_back("up"); };
    memo.OnClick = [this](TCustomCodeMemo&) { log.push_back("click"); };
    memo.OnDblClick = [this](TCustomCodeMemo& m) { log.push_back("dblclick " + std::to_string(m.SelLength())); };
  }
  std::vector<std::string> log;
};

TEST_F(EventsTest, KeyPressMayChangeOrClearTheCharacterBeforeItIsTyped) {
  Load("ab");
  Caret(1);
  std::vector<std::string> seen;
  memo.OnKeyPress = [&](TCustomCodeMemo& m, char& key) {
    seen.push_back(std::string(1, key) + " " + m.Text());
    if (key == 'x') key = 'X';
    if (key == 'q') key = 0;
  };
  // Each handler call sees the text as it was before its character goes in. Setting the key to 0
  // drops the character, so "q" leaves no trace.
  Type("xq");
  EXPECT_EQ(memo.Text(), "aXb");
  EXPECT_EQ(seen, (std::vector<std::string>{"x ab", "q aXb"}));

  // The character of a key the control used as a command never reaches the handler.
  seen.clear();
  std::uint16_t key = VK_LEFT;
  memo.KeyDown(key, TShiftState(TShiftFlag::ssCtrl));
  // KeyDown zeroes the key it used as a command, and the stray 'z' below only tests anything if
  // that happened.
  ASSERT_EQ(key, 0);
  char ch = 'z';
  memo.KeyPress(ch);
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(memo.Text(), "aXb");
}

TEST_F(EventsTest, KeyUpReachesItsHandlerWithTheKey) {
  std::vector<int> seen;
  memo.OnKeyUp = [&](TCustomCodeMemo&, std::uint16_t& key, TShiftState shift) {
    // One int records both values: 1000 is added when Shift is held.
    seen.push_back(key + (shift.Contains(TShiftFlag::ssShift) ? 1000 : 0));
    key = 0;
  };
  std::uint16_t key = VK_A;
  memo.KeyUp(key, TShiftState(TShiftFlag::ssShift));
  EXPECT_EQ(seen, (std::vector<int>{VK_A + 1000}));
  // The handler's zeroing reaches the caller through the reference.
  EXPECT_EQ(key, 0);
}

TEST_F(EventsTest, EnterAndExitFollowTheFocus) {
  std::vector<std::string> seen;
  memo.OnEnter = [&](TCustomCodeMemo&) { seen.push_back("enter"); };
  memo.OnExit = [&](TCustomCodeMemo&) { seen.push_back("exit"); };
  // Both are called directly, with no real focus change; each raises its event once, in call
  // order.
  memo.DoEnter();
  memo.DoExit();
  EXPECT_EQ(seen, (std::vector<std::string>{"enter", "exit"}));
}

TEST_F(EventsTest, MouseEventsComeAfterTheControlHandledThemAndAClickBeforeTheRelease) {
  Load("alpha beta\rgamma");
  Record();
  const TPoint p = Cell(0, 3);
  memo.MouseDown(TMouseButton::mbLeft, kNone, p.x, p.y);
  const TPoint q = Cell(0, 6);
  memo.MouseMove(TShiftState(TShiftFlag::ssLeft), q.x, q.y);
  memo.MouseUp(TMouseButton::mbLeft, kNone, q.x, q.y);
  // The logged offsets show the caret was already placed when each handler ran: 3 at the press, 6
  // during the drag.
  EXPECT_EQ(log, (std::vector<std::string>{"down 3", "move 6", "click", "up"}));

  // A right press and release is no click; nor is a release outside the client area.
  Caret(0);
  log.clear();
  // Moving the fixture's clock past the double-click time keeps the presses below from pairing
  // with the earlier left press as a double click.
  host.Ticks += host.DoubleClickTime() + 1;
  memo.MouseDown(TMouseButton::mbRight, kNone, p.x, p.y);
  memo.MouseUp(TMouseButton::mbRight, kNone, p.x, p.y);
  memo.MouseDown(TMouseButton::mbLeft, kNone, p.x, p.y);
  // A y five pixels past the client height lies outside the client area, so this release logs "up"
  // without a click.
  memo.MouseUp(TMouseButton::mbLeft, kNone, p.x, host.ClientHeight() + 5);
  // The right press leaves the caret at 0; only the left press moves it, to 3.
  EXPECT_EQ(log, (std::vector<std::string>{"other down 0", "up", "down 3", "up"}));

  // A disabled control raises nothing.
  log.clear();
  // With Enabled false, none of the three calls below may reach a handler.
  memo.Enabled = false;
  memo.MouseDown(TMouseButton::mbLeft, kNone, p.x, p.y);
  memo.MouseMove(kNone, q.x, q.y);
  memo.MouseUp(TMouseButton::mbLeft, kNone, p.x, p.y);
  EXPECT_TRUE(log.empty());
}

TEST_F(EventsTest, ADoubleClickRaisesOneClickAndADoubleClickAfterTheWordIsSelected) {
  Load("alpha beta");
  Record();
  host.Ticks += host.DoubleClickTime() + 1;
  TPoint p = Cell(0, 7);
  memo.MouseDown(TMouseButton::mbLeft, kNone, p.x, p.y);
  memo.MouseUp(TMouseButton::mbLeft, kNone, p.x, p.y);
  memo.MouseDown(TMouseButton::mbLeft, kNone, p.x, p.y);
  // The double-click message carries the point's address in its LPARAM. By the time OnDblClick
  // runs, "beta" under column 7 is selected, which is length 4.
  memo.Perform(WM_LBUTTONDBLCLK, 0, reinterpret_cast<LPARAM>(&p));
  memo.MouseUp(TMouseButton::mbLeft, kNone, p.x, p.y);
  // Only the first release yields a click; the release after the double click logs only "up".
  EXPECT_EQ(log, (std::vector<std::string>{"down 7", "click", "up", "down 7", "dblclick 4", "up"}));
}

// A wheel scenario: signed notches, whether OnMouseWheel or the up/down handler sets handled, the
// handler calls expected in order, and whether the view scrolls.
struct TWheelCase {
  const char* name;
  int notches;
  bool wheelHandles;
  bool upDownHandles;
  std::vector<std::string> calls;
  bool scrolls;
};

TEST_F(EventsTest, WheelEventsRunFirstAndTakePrecedenceWhenTheyHandleTheWheel) {
  std::string text;
  for (int i = 0; i < 100; ++i) text += "line\r";
  // In every case OnMouseWheel runs first, with 120 per notch (-2 gives -240). If it sets handled,
  // the up or down event is skipped. If the up or down event sets handled, the control does not
  // scroll.
  const std::vector<TWheelCase> cases = {
      {"no handler handles it", -1, false, false, {"wheel -120", "down"}, true},
      {"the wheel event handles it", -1, true, false, {"wheel -120"}, false},
      {"the down event handles it", -2, false, true, {"wheel -240", "down"}, false},
      {"the up event handles it", 1, false, true, {"wheel 120", "up"}, false},
      {"up not handled", 1, false, false, {"wheel 120", "up"}, true},
  };
  for (const TWheelCase& c : cases) {
    SCOPED_TRACE(c.name);
    Load(text);
    memo.ScrollTo(0, 50, true);
    std::vector<std::string> calls;
    memo.OnMouseWheel = [&](TCustomCodeMemo&, TShiftState shift, int delta, TPoint at, bool& handled) {
      EXPECT_TRUE(shift.Contains(TShiftFlag::ssCtrl));
      EXPECT_EQ(at, (TPoint{5, 6}));
      calls.push_back("wheel " + std::to_string(delta));
      handled = c.wheelHandles;
    };
    memo.OnMouseWheelDown = [&](TCustomCodeMemo&, TShiftState, TPoint, bool& handled) {
      calls.push_back("down");
      handled = c.upDownHandles;
    };
    memo.OnMouseWheelUp = [&](TCustomCodeMemo&, TShiftState, TPoint, bool& handled) {
      calls.push_back("up");
      handled = c.upDownHandles;
    };
    memo.DoMouseWheel(TShiftState(TShiftFlag::ssCtrl), c.notches, TPoint{5, 6});
    EXPECT_EQ(calls, c.calls);
    // Negative notches scroll down. With host.WheelLines at 3, as the final check's 53 shows, one
    // notch down takes the top line from 50 to 53.
    EXPECT_EQ(memo.TopLine(), c.scrolls ? 50 - c.notches * host.WheelLines : 50);
  }
  // Without handlers the wheel scrolls as before.
  memo.OnMouseWheel = nullptr;
  // With all three handlers cleared, the default scroll alone decides.
  memo.OnMouseWheelDown = nullptr;
  memo.OnMouseWheelUp = nullptr;
  memo.ScrollTo(0, 50, true);
  memo.DoMouseWheel(kNone, -1, TPoint{});
  EXPECT_EQ(memo.TopLine(), 53);
}

}  // namespace
}  // namespace quintor
