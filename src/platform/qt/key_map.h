// Qt key events as the editor's key handlers take them: the virtual key and shift state for KeyDown and
// the character bytes for KeyPress. Punctuation keys come out as the keys of the shared key-scan table,
// so a binding made for ';' matches the key Qt reports for ';'.
#pragma once

#include <Qt>
#include <QString>
#include <string>
#include <string_view>

#include "platform/types.h"

class QKeyEvent;

namespace quintor {

struct TKeyDown {
  int Key = 0;  // virtual key; 0 when the key has none
  TShiftState Shift;
  friend bool operator==(const TKeyDown&, const TKeyDown&) = default;
};

// The shift state of Qt's keyboard modifiers (Shift, Ctrl, Alt; the keypad flag is not a shift state).
[[nodiscard]] TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers) noexcept;

// The virtual key of a Qt key code; keypad says the key is on the numeric keypad.
[[nodiscard]] int VirtualKeyOf(int qtKey, bool keypad) noexcept;

// The KeyDown of a key code with its modifiers.
[[nodiscard]] TKeyDown MapKeyDown(int qtKey, Qt::KeyboardModifiers modifiers) noexcept;
[[nodiscard]] TKeyDown MapKeyDown(const QKeyEvent& event) noexcept;

// The bytes a key event's text types, one per character through the text codec ('?' for a character
// with no byte); empty when the key types nothing.
[[nodiscard]] std::string KeyPressBytes(const QString& text);
// The characters a key types with Ctrl held (and not Alt, which with Ctrl is AltGr on some desktops)
// as the keyboard of the control's home desktop types them: a letter (and @ [ backslash ] ^ _) its
// control character, Enter a line feed, Tab and anything printable nothing. Qt reports the plain
// letter on some platforms, which would type "b" for an unbound Ctrl+B.
[[nodiscard]] std::string CtrlKeyBytes(std::string_view bytes);
// What a key event types: its text through the codec, as Ctrl changes it.
[[nodiscard]] std::string KeyPressBytes(const QKeyEvent& event);

}  // namespace quintor
