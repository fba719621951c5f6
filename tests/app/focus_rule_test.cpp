// The focus stays in the editor or the browser: only a move from the browser to another widget of the
// main window is taken back; the user's own moves (menus, dialogs, other windows) stay.
#include "app/focus_rule.h"

#include <gtest/gtest.h>

namespace quintor {
namespace {

TEST(FocusRuleTest, OnlyALossOfTheBrowserInsideTheWindowIsTakenBack) {
  using P = TFocusPlace;
  struct Case {
    P From, To;
    bool Popup;
    bool TakenBack;
  };
  const Case cases[] = {
      {P::Browser, P::OtherInWindow, false, true},
      {P::Browser, P::OtherInWindow, true, false},  // a pop-up menu holds the keyboard
      {P::Browser, P::Editor, false, false},        // already where it may be
      {P::Browser, P::Browser, false, false},       // within the page
      {P::Browser, P::MenuBar, false, false},       // Alt opens the menus
      {P::Browser, P::OtherWindow, false, false},   // a dialog or prompt
      {P::Browser, P::None, false, false},          // the window was deactivated
      {P::Editor, P::OtherInWindow, false, false},  // the rule watches the browser only
      {P::None, P::OtherInWindow, false, false},
      {P::OtherInWindow, P::OtherInWindow, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << static_cast<int>(c.From) << " to " << static_cast<int>(c.To)
                                    << " popup " << c.Popup);
    EXPECT_EQ(TakesFocusBack(c.From, c.To, c.Popup), c.TakenBack);
  }
}

}  // namespace
}  // namespace quintor
