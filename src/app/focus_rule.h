// The rule that keeps the keyboard focus in the active editor or the browser: when the browser loses
// the focus to anything else in the main window, the window gives it to the editor, else back to the
// browser. The window names the places; the rule decides, so that it can be tested without a display.
#pragma once

#include <cstdint>

namespace quintor {

// Where the keyboard focus was or went, as the main window sees it.
enum class TFocusPlace : std::uint8_t {
  None,           // no widget of the program has it (the window lost the activation)
  Editor,         // the active document's editor
  Browser,        // the embedded browser or a widget inside it
  MenuBar,        // the window's menu bar, which takes the focus while the keyboard opens a menu
  OtherInWindow,  // any other widget of the main window
  OtherWindow,    // a dialog, a prompt or another top-level window of the program
};

// True when a move of the focus from `from` to `to` is one the window answers by taking the focus
// back. Moves to nowhere or to another window (the window's activation changing, a dialog opening),
// moves while a pop-up menu is open and moves to the menu bar are the user's and stay as they are.
[[nodiscard]] bool TakesFocusBack(TFocusPlace from, TFocusPlace to, bool popupOpen) noexcept;

}  // namespace quintor
