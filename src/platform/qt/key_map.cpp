/*
 * Turns Qt key events into what the editor's key handlers take. VirtualKeyOf tries the keypad
 * keys, then the letter, digit and function-key ranges, then a table of named keys. Last, it looks
 * up punctuation through the shared key-scan table. MapKeyDown pairs that key with the shift
 * state. KeyPressBytes encodes the event text through the codec and, when Ctrl is held without
 * Alt, rewrites it with CtrlKeyBytes.
 */
#include "platform/qt/key_map.h"

#include <QKeyEvent>
#include <array>
#include <cstddef>
#include <utility>

#include "platform/key_scan.h"
#include "platform/text_codec.h"
#include "platform/virtual_keys.h"

namespace quintor {
namespace {

// Keys whose virtual key Qt's code does not spell out.
constexpr auto kSpecialKeys = std::to_array<std::pair<int, int>>({
    {Qt::Key_Backspace, VK_BACK},   {Qt::Key_Tab, VK_TAB},          {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Return, VK_RETURN},    {Qt::Key_Enter, VK_RETURN},     {Qt::Key_Escape, VK_ESCAPE},
    {Qt::Key_Insert, VK_INSERT},    {Qt::Key_Delete, VK_DELETE},    {Qt::Key_Pause, VK_PAUSE},
    {Qt::Key_Print, VK_SNAPSHOT},   {Qt::Key_SysReq, VK_SNAPSHOT},  {Qt::Key_Clear, VK_CLEAR},
    {Qt::Key_Home, VK_HOME},        {Qt::Key_End, VK_END},          {Qt::Key_Left, VK_LEFT},
    {Qt::Key_Up, VK_UP},            {Qt::Key_Right, VK_RIGHT},      {Qt::Key_Down, VK_DOWN},
    {Qt::Key_PageUp, VK_PRIOR},     {Qt::Key_PageDown, VK_NEXT},    {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL},  {Qt::Key_Alt, VK_MENU},         {Qt::Key_AltGr, VK_MENU},
    {Qt::Key_CapsLock, VK_CAPITAL}, {Qt::Key_NumLock, VK_NUMLOCK},  {Qt::Key_ScrollLock, VK_SCROLL},
    {Qt::Key_Menu, VK_APPS},        {Qt::Key_Meta, VK_LWIN},        {Qt::Key_Super_L, VK_LWIN},
    {Qt::Key_Super_R, VK_RWIN},     {Qt::Key_Help, VK_HELP},        {Qt::Key_Space, VK_SPACE},
});

// The keypad's own keys; with Num Lock off Qt reports the navigation keys, which map as usual.
int KeypadKey(int qtKey) noexcept {
  // Qt reports keypad digits as plain digits: Key_5 with the keypad flag becomes VK_NUMPAD0 + 5.
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return VK_NUMPAD0 + (qtKey - Qt::Key_0);
  switch (qtKey) {
    case Qt::Key_Asterisk: return VK_MULTIPLY;
    case Qt::Key_Plus: return VK_ADD;
    case Qt::Key_Minus: return VK_SUBTRACT;
    case Qt::Key_Period:
    case Qt::Key_Comma: return VK_DECIMAL;
    case Qt::Key_Slash: return VK_DIVIDE;
    // 0 makes VirtualKeyOf fall back to the usual mapping, as for keypad Enter or keypad
    // navigation keys.
    default: return 0;
  }
}

}  // namespace

TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers) noexcept {
  TShiftState shift;
  if (modifiers.testFlag(Qt::ShiftModifier)) shift |= TShiftFlag::ssShift;
  if (modifiers.testFlag(Qt::ControlModifier)) shift |= TShiftFlag::ssCtrl;
  if (modifiers.testFlag(Qt::AltModifier)) shift |= TShiftFlag::ssAlt;
  return shift;
}

int VirtualKeyOf(int qtKey, bool keypad) noexcept {
  if (keypad) {
    if (const int key = KeypadKey(qtKey); key != 0) return key;
  }
  // Qt's codes for A..Z, 0..9 and F1..F24 are contiguous, like the virtual keys, so an offset maps
  // them.
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return VK_A + (qtKey - Qt::Key_A);
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return VK_0 + (qtKey - Qt::Key_0);
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return VK_F1 + (qtKey - Qt::Key_F1);
  // Linear search; the table is short.
  for (const auto& [qt, vk] : kSpecialKeys) {
    if (qt == qtKey) return vk;
  }
  // Printable ASCII left: the punctuation, whose key (shifted or not) the key-scan table knows. Qt
  // reports the character the key typed, so Shift+1 arrives as '!' and still means the key 1.
  if (qtKey > 0x20 && qtKey < 0x7F) {
    // Example: '!' gives VK_1 | ksShift, and masking the low byte drops the Shift bit to leave
    // VK_1. A character with no primary row gives ksNone and falls through to 0.
    const int scan = VkKeyScan(static_cast<char>(qtKey));
    if (scan != ksNone) return scan & 0xFF;
  }
  return 0;
}

TKeyDown MapKeyDown(int qtKey, Qt::KeyboardModifiers modifiers) noexcept {
  // The keypad flag only chooses the virtual key; ShiftStateOf leaves it out.
  TKeyDown down{VirtualKeyOf(qtKey, modifiers.testFlag(Qt::KeypadModifier)), ShiftStateOf(modifiers)};
  // Qt leaves a modifier key's own flag out of its press event; the key is down, so its flag is held.
  if (down.Key == VK_SHIFT) down.Shift |= TShiftFlag::ssShift;
  if (down.Key == VK_CONTROL) down.Shift |= TShiftFlag::ssCtrl;
  if (down.Key == VK_MENU) down.Shift |= TShiftFlag::ssAlt;
  return down;
}

TKeyDown MapKeyDown(const QKeyEvent& event) noexcept { return MapKeyDown(event.key(), event.modifiers()); }

std::string KeyPressBytes(const QString& text) {
  // Each UTF-16 unit of the text goes to the codec, one byte per character.
  return UnicodeToBytes(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                            static_cast<std::size_t>(text.size())));
}

std::string CtrlKeyBytes(std::string_view bytes) {
  std::string typed;
  for (char c : bytes) {
    const auto u = static_cast<unsigned char>(c);
    // Return and Enter both become a line feed. Example: 'b' gives 0x02, 'B' (0x42) also gives
    // 0x02, '[' gives 0x1B and '@' gives 0x00. Other control bytes pass through unchanged, except
    // Tab. Tab, printable characters, 0x7F and bytes above it are dropped.
    if (c == '\r' || c == '\n') typed += '\n';
    else if (u >= 'a' && u <= 'z') typed += static_cast<char>(u - 'a' + 1);
    else if (u >= '@' && u <= '_') typed += static_cast<char>(u - '@');
    else if (u < 32 && c != '\t') typed += c;
  }
  // May be empty, in which case the key types nothing.
  return typed;
}

std::string KeyPressBytes(const QKeyEvent& event) {
  const Qt::KeyboardModifiers modifiers = event.modifiers();
  // Ctrl together with Alt leaves the text unchanged, since that pair is AltGr on some desktops.
  const bool ctrl = modifiers.testFlag(Qt::ControlModifier) && !modifiers.testFlag(Qt::AltModifier);
  const std::string bytes = KeyPressBytes(event.text());
  return ctrl ? CtrlKeyBytes(bytes) : bytes;
}

}  // namespace quintor
