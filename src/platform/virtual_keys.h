// Virtual-key codes: the numbers a PC keyboard's keys carry in key events, key bindings and shortcuts.
// Letters and digits use their upper-case ASCII codes. The Qt host maps its key events onto these.
#pragma once

#include "platform/types.h"

namespace quintor {

constexpr int VK_LBUTTON = 0x01;
constexpr int VK_RBUTTON = 0x02;
constexpr int VK_CANCEL = 0x03;
constexpr int VK_MBUTTON = 0x04;
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_CLEAR = 0x0C;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;  // Alt
constexpr int VK_PAUSE = 0x13;
constexpr int VK_CAPITAL = 0x14;  // Caps Lock
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_PRIOR = 0x21;  // Page Up
constexpr int VK_NEXT = 0x22;   // Page Down
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_SELECT = 0x29;
constexpr int VK_PRINT = 0x2A;
constexpr int VK_EXECUTE = 0x2B;
constexpr int VK_SNAPSHOT = 0x2C;  // Print Screen
constexpr int VK_INSERT = 0x2D;
constexpr int VK_DELETE = 0x2E;
constexpr int VK_HELP = 0x2F;

constexpr int VK_0 = '0';
constexpr int VK_1 = '1';
constexpr int VK_2 = '2';
constexpr int VK_3 = '3';
constexpr int VK_4 = '4';
constexpr int VK_5 = '5';
constexpr int VK_6 = '6';
constexpr int VK_7 = '7';
constexpr int VK_8 = '8';
constexpr int VK_9 = '9';

constexpr int VK_A = 'A';
constexpr int VK_B = 'B';
constexpr int VK_C = 'C';
constexpr int VK_D = 'D';
constexpr int VK_E = 'E';
constexpr int VK_F = 'F';
constexpr int VK_G = 'G';
constexpr int VK_H = 'H';
constexpr int VK_I = 'I';
constexpr int VK_J = 'J';
constexpr int VK_K = 'K';
constexpr int VK_L = 'L';
constexpr int VK_M = 'M';
constexpr int VK_N = 'N';
constexpr int VK_O = 'O';
constexpr int VK_P = 'P';
constexpr int VK_Q = 'Q';
constexpr int VK_R = 'R';
constexpr int VK_S = 'S';
constexpr int VK_T = 'T';
constexpr int VK_U = 'U';
constexpr int VK_V = 'V';
constexpr int VK_W = 'W';
constexpr int VK_X = 'X';
constexpr int VK_Y = 'Y';
constexpr int VK_Z = 'Z';

constexpr int VK_LWIN = 0x5B;
constexpr int VK_RWIN = 0x5C;
constexpr int VK_APPS = 0x5D;  // context-menu key

constexpr int VK_NUMPAD0 = 0x60;
constexpr int VK_NUMPAD1 = 0x61;
constexpr int VK_NUMPAD2 = 0x62;
constexpr int VK_NUMPAD3 = 0x63;
constexpr int VK_NUMPAD4 = 0x64;
constexpr int VK_NUMPAD5 = 0x65;
constexpr int VK_NUMPAD6 = 0x66;
constexpr int VK_NUMPAD7 = 0x67;
constexpr int VK_NUMPAD8 = 0x68;
constexpr int VK_NUMPAD9 = 0x69;
constexpr int VK_MULTIPLY = 0x6A;
constexpr int VK_ADD = 0x6B;
constexpr int VK_SEPARATOR = 0x6C;
constexpr int VK_SUBTRACT = 0x6D;
constexpr int VK_DECIMAL = 0x6E;
constexpr int VK_DIVIDE = 0x6F;

constexpr int VK_F1 = 0x70;
constexpr int VK_F2 = 0x71;
constexpr int VK_F3 = 0x72;
constexpr int VK_F4 = 0x73;
constexpr int VK_F5 = 0x74;
constexpr int VK_F6 = 0x75;
constexpr int VK_F7 = 0x76;
constexpr int VK_F8 = 0x77;
constexpr int VK_F9 = 0x78;
constexpr int VK_F10 = 0x79;
constexpr int VK_F11 = 0x7A;
constexpr int VK_F12 = 0x7B;
constexpr int VK_F13 = 0x7C;
constexpr int VK_F14 = 0x7D;
constexpr int VK_F15 = 0x7E;
constexpr int VK_F16 = 0x7F;
constexpr int VK_F17 = 0x80;
constexpr int VK_F18 = 0x81;
constexpr int VK_F19 = 0x82;
constexpr int VK_F20 = 0x83;
constexpr int VK_F21 = 0x84;
constexpr int VK_F22 = 0x85;
constexpr int VK_F23 = 0x86;
constexpr int VK_F24 = 0x87;

constexpr int VK_NUMLOCK = 0x90;
constexpr int VK_SCROLL = 0x91;

// Left and right variants of the modifiers, as some keyboards report them.
constexpr int VK_LSHIFT = 0xA0;
constexpr int VK_RSHIFT = 0xA1;
constexpr int VK_LCONTROL = 0xA2;
constexpr int VK_RCONTROL = 0xA3;
constexpr int VK_LMENU = 0xA4;
constexpr int VK_RMENU = 0xA5;

// Punctuation keys of a US layout; other layouts put other characters on the same keys.
constexpr int VK_OEM_1 = 0xBA;       // ;:
constexpr int VK_OEM_PLUS = 0xBB;    // =+
constexpr int VK_OEM_COMMA = 0xBC;   // ,<
constexpr int VK_OEM_MINUS = 0xBD;   // -_
constexpr int VK_OEM_PERIOD = 0xBE;  // .>
constexpr int VK_OEM_2 = 0xBF;       // /?
constexpr int VK_OEM_3 = 0xC0;       // `~
constexpr int VK_OEM_4 = 0xDB;       // [{
constexpr int VK_OEM_5 = 0xDC;       // \|
constexpr int VK_OEM_6 = 0xDD;       // ]}
constexpr int VK_OEM_7 = 0xDE;       // '"
constexpr int VK_OEM_102 = 0xE2;     // the extra key beside left Shift on ISO keyboards

// True for the keys that only modify others: pressing one alone is not a key stroke of a binding.
[[nodiscard]] constexpr bool IsModifierKey(int key) noexcept {
  return key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU || (key >= VK_LSHIFT && key <= VK_RMENU);
}

// The key value of a key event: the virtual key with the Shift, Ctrl and Alt bits of the shift state.
// Keys outside 1..255 have no key value (0).
[[nodiscard]] constexpr TShortCut ShortCut(int key, TShiftState shift) noexcept {
  if (key <= 0 || key > 0xFF) return scNone;
  TShortCut value = static_cast<TShortCut>(key);
  if (shift.Contains(TShiftFlag::ssShift)) value |= scShift;
  if (shift.Contains(TShiftFlag::ssCtrl)) value |= scCtrl;
  if (shift.Contains(TShiftFlag::ssAlt)) value |= scAlt;
  return value;
}

// The key of a key value with its modifier bits removed.
[[nodiscard]] constexpr TShortCut WithoutModifiers(TShortCut key) noexcept {
  return static_cast<TShortCut>(key & ~(scShift | scCtrl | scAlt));
}

}  // namespace quintor
