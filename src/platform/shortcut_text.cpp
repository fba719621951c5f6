#include "platform/shortcut_text.h"

#include <array>
#include <cstddef>

#include "platform/ascii.h"
#include "platform/virtual_keys.h"

namespace quintor {

namespace {

struct KeyName {
  int Key;
  std::string_view Name;
};

// The name each named key is written with. Letters, digits and F-keys are made in KeyText.
constexpr auto kKeyNames = std::to_array<KeyName>({
    {VK_BACK, "Backspace"},
    {VK_TAB, "Tab"},
    {VK_CLEAR, "Clear"},
    {VK_RETURN, "Enter"},
    {VK_PAUSE, "Pause"},
    {VK_CAPITAL, "Caps Lock"},
    {VK_ESCAPE, "Esc"},
    {VK_SPACE, "Space"},
    {VK_PRIOR, "PgUp"},
    {VK_NEXT, "PgDn"},
    {VK_END, "End"},
    {VK_HOME, "Home"},
    {VK_LEFT, "Left"},
    {VK_UP, "Up"},
    {VK_RIGHT, "Right"},
    {VK_DOWN, "Down"},
    {VK_SNAPSHOT, "Print Screen"},
    {VK_INSERT, "Ins"},
    {VK_DELETE, "Del"},
    {VK_APPS, "Menu"},
    {VK_NUMPAD0, "Num 0"},
    {VK_NUMPAD1, "Num 1"},
    {VK_NUMPAD2, "Num 2"},
    {VK_NUMPAD3, "Num 3"},
    {VK_NUMPAD4, "Num 4"},
    {VK_NUMPAD5, "Num 5"},
    {VK_NUMPAD6, "Num 6"},
    {VK_NUMPAD7, "Num 7"},
    {VK_NUMPAD8, "Num 8"},
    {VK_NUMPAD9, "Num 9"},
    {VK_MULTIPLY, "Num *"},
    {VK_ADD, "Num +"},
    {VK_SUBTRACT, "Num -"},
    {VK_DECIMAL, "Num ."},
    {VK_DIVIDE, "Num /"},
    {VK_NUMLOCK, "Num Lock"},
    {VK_SCROLL, "Scroll Lock"},
    {VK_OEM_1, ";"},
    {VK_OEM_PLUS, "="},
    {VK_OEM_COMMA, ","},
    {VK_OEM_MINUS, "-"},
    {VK_OEM_PERIOD, "."},
    {VK_OEM_2, "/"},
    {VK_OEM_3, "`"},
    {VK_OEM_4, "["},
    {VK_OEM_5, "\\"},
    {VK_OEM_6, "]"},
    {VK_OEM_7, "'"},
});

// Other spellings accepted when reading.
constexpr auto kAliases = std::to_array<KeyName>({
    {VK_BACK, "BkSp"},
    {VK_RETURN, "Return"},
    {VK_ESCAPE, "Escape"},
    {VK_PRIOR, "PageUp"},
    {VK_NEXT, "PageDown"},
    {VK_INSERT, "Insert"},
    {VK_DELETE, "Delete"},
});

constexpr std::array<std::string_view, 24> kFunctionKeys = {
    "F1",  "F2",  "F3",  "F4",  "F5",  "F6",  "F7",  "F8",  "F9",  "F10", "F11", "F12",
    "F13", "F14", "F15", "F16", "F17", "F18", "F19", "F20", "F21", "F22", "F23", "F24",
};

// One-character names of letters and digits: the character itself.
constexpr std::array<char, 128> MakeAscii() {
  std::array<char, 128> chars{};
  for (std::size_t i = 0; i < chars.size(); ++i) chars[i] = static_cast<char>(i);
  return chars;
}
constexpr std::array<char, 128> kAscii = MakeAscii();

struct Modifier {
  TShortCut Bit;
  std::string_view Prefix;
};
constexpr std::array<Modifier, 3> kModifiers = {{{scShift, "Shift+"}, {scCtrl, "Ctrl+"}, {scAlt, "Alt+"}}};

// The virtual key a key name (without modifiers) stands for; 0 for none.
int KeyFromText(std::string_view name) noexcept {
  if (name.empty()) return 0;
  for (int key = 1; key <= 0xFF; ++key) {
    if (AsciiSameText(KeyText(key), name)) return key;
  }
  for (const KeyName& alias : kAliases) {
    if (AsciiSameText(alias.Name, name)) return alias.Key;
  }
  return 0;
}

}  // namespace

std::string_view KeyText(int key) noexcept {
  if ((key >= VK_A && key <= VK_Z) || (key >= VK_0 && key <= VK_9)) {
    return {&kAscii[static_cast<std::size_t>(key)], 1};
  }
  if (key >= VK_F1 && key <= VK_F24) return kFunctionKeys[static_cast<std::size_t>(key - VK_F1)];
  for (const KeyName& entry : kKeyNames) {
    if (entry.Key == key) return entry.Name;
  }
  return {};
}

std::string ShortCutToText(TShortCut shortcut) {
  const std::string_view name = KeyText(shortcut & 0xFF);
  if (name.empty()) return {};
  std::string text;
  for (const Modifier& modifier : kModifiers) {
    if ((shortcut & modifier.Bit) != 0) text += modifier.Prefix;
  }
  text += name;
  return text;
}

TShortCut TextToShortCut(std::string_view text) {
  TShortCut modifiers = scNone;
  // Take modifier prefixes off the front for as long as one is there; what is left names the key.
  // A key name may itself hold a "+" ("Num +"), so the text is never split at every "+".
  for (bool found = true; found;) {
    found = false;
    for (const Modifier& modifier : kModifiers) {
      if (text.size() > modifier.Prefix.size() && AsciiSameText(text.substr(0, modifier.Prefix.size()), modifier.Prefix)) {
        modifiers |= modifier.Bit;
        text.remove_prefix(modifier.Prefix.size());
        found = true;
      }
    }
  }
  const int key = KeyFromText(text);
  if (key == 0) return scNone;
  return static_cast<TShortCut>(key | modifiers);
}

}  // namespace quintor
