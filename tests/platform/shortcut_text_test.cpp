// Shortcut texts in both directions, and the key-scan table of a US keyboard.
#include "platform/shortcut_text.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/key_scan.h"
#include "platform/virtual_keys.h"

namespace quintor {
namespace {

// Puts the key code in the low bits and ORs the modifier flags over it, so one modifier set can be
// applied to any key.
constexpr TShortCut SC(int key, TShortCut modifiers = scNone) { return static_cast<TShortCut>(key | modifiers); }

// ---- shortcut texts

TEST(ShortCutText, KnownKeysWriteTheirNameAndReadBack) {
  const std::vector<std::pair<TShortCut, std::string>> cases = {
      {SC(VK_J, scCtrl), "Ctrl+J"},
      {SC(VK_Z, scShift | scCtrl), "Shift+Ctrl+Z"},
      {SC(VK_F5), "F5"},
      {SC(VK_F12, scAlt), "Alt+F12"},
      {SC(VK_F24), "F24"},
      {SC(VK_PRIOR), "PgUp"},
      {SC(VK_NEXT, scShift), "Shift+PgDn"},
      {SC(VK_DELETE, scCtrl), "Ctrl+Del"},
      {SC(VK_INSERT), "Ins"},
      {SC(VK_BACK, scCtrl), "Ctrl+Backspace"},
      {SC(VK_RETURN), "Enter"},
      {SC(VK_ESCAPE), "Esc"},
      {SC(VK_SPACE, scCtrl), "Ctrl+Space"},
      {SC(VK_TAB, scShift), "Shift+Tab"},
      {SC(VK_HOME), "Home"},
      {SC(VK_END, scCtrl), "Ctrl+End"},
      {SC(VK_LEFT), "Left"},
      {SC(VK_UP, scCtrl), "Ctrl+Up"},
      {SC(VK_RIGHT, scShift | scCtrl), "Shift+Ctrl+Right"},
      {SC(VK_DOWN), "Down"},
      {SC(VK_A), "A"},
      {SC(VK_0, scCtrl), "Ctrl+0"},
      {SC(VK_9, scShift | scCtrl | scAlt), "Shift+Ctrl+Alt+9"},
      {SC(VK_OEM_1, scCtrl), "Ctrl+;"},
      {SC(VK_OEM_PLUS, scCtrl), "Ctrl+="},
      {SC(VK_OEM_COMMA), ","},
      {SC(VK_OEM_MINUS, scAlt), "Alt+-"},
      {SC(VK_OEM_PERIOD), "."},
      {SC(VK_OEM_2, scCtrl), "Ctrl+/"},
      {SC(VK_OEM_3), "`"},
      {SC(VK_OEM_4, scCtrl), "Ctrl+["},
      {SC(VK_OEM_5), "\\"},
      {SC(VK_OEM_6), "]"},
      {SC(VK_OEM_7, scShift), "Shift+'"},
      {SC(VK_ADD, scCtrl), "Ctrl+Num +"},
      {SC(VK_NUMPAD5), "Num 5"},
  };
  for (const auto& [shortcut, text] : cases) {
    // Printed in hex so a failing case shows the key and modifier bits apart.
    EXPECT_EQ(ShortCutToText(shortcut), text) << std::hex << shortcut;
    // Reading the written text back must give the same shortcut, so each pair proves both
    // directions.
    EXPECT_EQ(TextToShortCut(text), shortcut) << text;
  }
}

// Covers every key that has a name, not just the hand-picked cases above.
TEST(ShortCutText, EveryNamedKeyRoundTripsWithEveryModifierSet) {
  int named = 0;
  // Key 0 is left out; the loop covers every other one-byte key code.
  for (int key = 1; key <= 0xFF; ++key) {
    // An empty KeyText marks a key with no name; those keys write nothing (see the 0xFF case
    // below), so they cannot round-trip.
    if (KeyText(key).empty()) continue;
    ++named;
    // The last set holds all three modifiers, so their written order must also read back.
    for (TShortCut modifiers : {scNone, scShift, scCtrl, scAlt, TShortCut(scShift | scCtrl | scAlt)}) {
      const TShortCut shortcut = SC(key, modifiers);
      const std::string text = ShortCutToText(shortcut);
      // ASSERT stops at the first empty text, because reading back an empty text would only report
      // a second, less useful failure.
      ASSERT_FALSE(text.empty()) << key;
      EXPECT_EQ(TextToShortCut(text), shortcut) << text;
    }
  }
  // Keeps the test from passing with no checks at all if KeyText returned empty for every key.
  EXPECT_GT(named, 100);  // letters, digits, 24 F-keys, the editing and punctuation keys, the keypad
}

TEST(ShortCutText, ReadingIgnoresCaseAndModifierOrderAndKnowsOtherSpellings) {
  const std::vector<std::pair<std::string, TShortCut>> cases = {
      {"ctrl+j", SC(VK_J, scCtrl)},
      {"CTRL+SHIFT+z", SC(VK_Z, scShift | scCtrl)},
      {"Alt+Shift+f3", SC(VK_F3, scShift | scAlt)},
      {"pgup", SC(VK_PRIOR)},
      {"PageDown", SC(VK_NEXT)},
      {"Ctrl+Delete", SC(VK_DELETE, scCtrl)},
      {"insert", SC(VK_INSERT)},
      {"Return", SC(VK_RETURN)},
      {"escape", SC(VK_ESCAPE)},
      {"BkSp", SC(VK_BACK)},
      {"backspace", SC(VK_BACK)},
      {"num +", SC(VK_ADD)},
  };
  for (const auto& [text, shortcut] : cases) EXPECT_EQ(TextToShortCut(text), shortcut) << text;
}

TEST(ShortCutText, UnknownTextsGiveNoShortcut) {
  // Covers modifiers with no key, an unknown modifier, a modifier after the key, a space after the
  // plus, F-keys outside F1 to F24, and a bare plus, which is not a key name because the keypad
  // plus is spelled "Num +".
  for (const char* text : {"", "Ctrl+", "Ctrl", "Shift+", "Ctrl+Shift+", "Hyper+J", "Ctrl+JJ", "F25", "F0", "Ctrl+ J",
                           "J+Ctrl", "+", "Num", "Ctrl++"}) {
    EXPECT_EQ(TextToShortCut(text), scNone) << text;
  }
}

TEST(ShortCutText, NoKeyOrAnUnnamedKeyWritesNothing) {
  EXPECT_EQ(ShortCutToText(scNone), "");
  EXPECT_EQ(ShortCutToText(scCtrl), "");          // modifiers without a key
  EXPECT_EQ(ShortCutToText(SC(0xFF, scCtrl)), "");  // a key no keyboard names
  // A shortcut needs a key that is not itself a modifier.
  EXPECT_EQ(ShortCutToText(SC(VK_SHIFT)), "");      // a modifier key is not a key of a shortcut
}

// ---- key scan

TEST(KeyScan, EveryPrintableCharacterRoundTrips) {
  // Printable ASCII, space through tilde.
  for (int c = 0x20; c <= 0x7E; ++c) {
    const int scan = VkKeyScan(static_cast<char>(c));
    ASSERT_NE(scan, ksNone) << "character " << c;
    EXPECT_EQ(scan & ksCtrl, 0) << "a printable character needs no Ctrl: " << c;
    EXPECT_EQ(KeyScanToChar(scan), c) << "character " << c;
  }
}

TEST(KeyScan, UsLayoutKeysAndShiftStates) {
  struct Case {
    char c;
    int scan;
  };
  // Control characters come from Ctrl plus a letter: 0x01 is Ctrl+A and 0x1A is Ctrl+Z. Tab, CR,
  // backspace and Esc use their own keys, and LF is Ctrl+Enter.
  const std::vector<Case> cases = {
      {'a', VK_A},
      {'A', VK_A | ksShift},
      {'z', VK_Z},
      {'0', VK_0},
      {')', VK_0 | ksShift},
      {'(', VK_9 | ksShift},
      {'@', VK_2 | ksShift},
      {';', VK_OEM_1},
      {':', VK_OEM_1 | ksShift},
      {'=', VK_OEM_PLUS},
      {'+', VK_OEM_PLUS | ksShift},
      {',', VK_OEM_COMMA},
      {'.', VK_OEM_PERIOD},
      {'-', VK_OEM_MINUS},
      {'_', VK_OEM_MINUS | ksShift},
      {'/', VK_OEM_2},
      {'?', VK_OEM_2 | ksShift},
      {'[', VK_OEM_4},
      {'{', VK_OEM_4 | ksShift},
      {']', VK_OEM_6},
      {'\\', VK_OEM_5},
      {'|', VK_OEM_5 | ksShift},
      {'\'', VK_OEM_7},
      {'"', VK_OEM_7 | ksShift},
      {'`', VK_OEM_3},
      {'~', VK_OEM_3 | ksShift},
      {' ', VK_SPACE},
      {'\t', VK_TAB},
      {'\r', VK_RETURN},
      {'\n', VK_RETURN | ksCtrl},
      {'\b', VK_BACK},
      {'\x1B', VK_ESCAPE},
      {'\x01', VK_A | ksCtrl},
      {'\x1A', VK_Z | ksCtrl},
  };
  for (const Case& c : cases) EXPECT_EQ(VkKeyScan(c.c), c.scan) << "character " << int(c.c);
}

TEST(KeyScan, CharactersNoKeyTypesGiveMinusOne) {
  // static_cast<char> of these values may be negative where char is signed; every one must still
  // give ksNone.
  for (int c = 0x80; c <= 0xFF; ++c) EXPECT_EQ(VkKeyScan(static_cast<char>(c)), ksNone) << c;
  // ksNone is -1, so both bytes of the 16-bit result are set, the value the Windows VkKeyScan
  // returns when no key types the character.
  EXPECT_EQ(static_cast<std::uint16_t>(VkKeyScan('\xE9')), 0xFFFF);
}

TEST(KeyScan, EveryCharacterAKeyTypesComesBackFromItsKey) {
  // Also covers the control characters, which are skipped when no key types them.
  for (int c = 0; c <= 0xFF; ++c) {
    const int scan = VkKeyScan(static_cast<char>(c));
    if (scan == ksNone) continue;
    EXPECT_EQ(KeyScanToChar(scan), c) << "character " << c;
  }
}

TEST(KeyScan, KeysToCharacters) {
  EXPECT_EQ(KeyScanToChar(VK_NUMPAD7, 0), '7');
  EXPECT_EQ(KeyScanToChar(VK_MULTIPLY, 0), '*');
  // Ctrl with a letter gives that letter's code minus 0x40: H is 0x48, giving 0x08.
  EXPECT_EQ(KeyScanToChar(VK_H, ksCtrl), '\b');
  EXPECT_EQ(KeyScanToChar(VK_M, ksCtrl), '\r');
  EXPECT_EQ(KeyScanToChar(VK_SPACE, ksShift), ' ');
  EXPECT_EQ(KeyScanToChar(VK_A, ksAlt), -1);  // Alt types nothing
  EXPECT_EQ(KeyScanToChar(VK_F1, 0), -1);
  EXPECT_EQ(KeyScanToChar(VK_LEFT, 0), -1);
  EXPECT_EQ(KeyScanToChar(0, 0), -1);
  // Key codes are one byte, so 0x100 is not a key.
  EXPECT_EQ(KeyScanToChar(0x100, 0), -1);
  // A shift bit outside Shift, Ctrl and Alt makes the pair unknown.
  EXPECT_EQ(KeyScanToChar(VK_A, 0x800), -1);
}

// Several keys may type one character (the keypad 7 and the top-row 7); just one of those rows is
// primary, and VkKeyScan must return that one.
TEST(KeyScan, TableHasOneRowPerKeyAndOnePrimaryRowPerCharacter) {
  std::set<int> keys;
  std::set<int> primaries;
  for (const TKeyScanEntry& row : KeyScanTable()) {
    // Key and shift are stored ORed together, so each key and shift pair may appear only once.
    EXPECT_TRUE(keys.insert(row.Key | row.Shift).second) << "key " << int(row.Key) << " shift " << row.Shift;
    if (row.Primary) {
      EXPECT_TRUE(primaries.insert(row.Char).second) << "character " << int(row.Char);
      EXPECT_EQ(VkKeyScan(static_cast<char>(row.Char)), row.Key | row.Shift);
    }
    // Every row, primary or not, must map back to its character.
    EXPECT_EQ(KeyScanToChar(row.Key, row.Shift), row.Char);
  }
}

TEST(KeyScan, KeyEventCodes) {
  // 0x1BA is the Shift bit 0x100 over VK_OEM_1 (0xBA); 0x641 is Ctrl 0x200 plus Alt 0x400 over
  // VK_A (0x41).
  EXPECT_EQ(KeyScanCode(VK_OEM_1, TShiftFlag::ssShift), 0x1BA);
  EXPECT_EQ(KeyScanCode(VK_A, TShiftFlag::ssCtrl | TShiftFlag::ssAlt), 0x641);
  EXPECT_EQ(KeyScanCode(VK_A, TShiftState(TShiftFlag::ssLeft)), VK_A);  // mouse buttons do not count
  // A key code wider than one byte gives ksNone.
  EXPECT_EQ(KeyScanCode(0x141, {}), ksNone);
}

}  // namespace
}  // namespace quintor
