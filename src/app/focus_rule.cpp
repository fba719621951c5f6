/*
 * Only a move from browser to another main-window widget, with no pop-up open, counts.
 */
#include "app/focus_rule.h"

namespace quintor {

bool TakesFocusBack(TFocusPlace from, TFocusPlace to, bool popupOpen) noexcept {
  if (from != TFocusPlace::Browser || popupOpen) return false;
  return to == TFocusPlace::OtherInWindow;
}

}  // namespace quintor
