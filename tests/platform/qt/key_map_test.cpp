/*
 * Tests how Qt key events become virtual-key codes with a shift state, and how typed text becomes
 * single bytes. MapKeyDown takes either a Qt key with modifiers or a QKeyEvent and returns a
 * TKeyDown with Key and Shift; the two forms must agree. KeyPressBytes converts text through a
 * one-byte codec, writing '?' for characters it cannot represent. With Ctrl alone it turns letters
 * and '[' into control bytes, maps Ctrl+Return to a line feed, and gives nothing for Ctrl with Tab
 * or a digit.
 */
#include "platform/qt/key_map.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <string>

#include "platform/virtual_keys.h"

namespace quintor {
namespace {

// Each constant holds one flag; cases with several modifiers combine them with |.
constexpr TShiftState kNone{};
constexpr TShiftState kShift{TShiftFlag::ssShift};
constexpr TShiftState kCtrl{TShiftFlag::ssCtrl};
constexpr TShiftState kAlt{TShiftFlag::ssAlt};

TEST(KeyMap, KeyEventsGiveVirtualKeysAndShiftStates) {
  struct Case {
    const char* Name;
    int QtKey;
    Qt::KeyboardModifiers Modifiers;
    int Key;
    TShiftState Shift;
  };
  // The keypad modifier selects numpad codes for digits and operators, so Key_5 gives VK_NUMPAD5
  // with it and VK_5 without. Keypad navigation keys such as Home map as plain keys. Shifted
  // punctuation maps back to its unshifted key, so ':' gives VK_OEM_1 like ';' and '!' gives VK_1.
  // Unknown keys give 0.
  const Case cases[] = {
      {"Ctrl+K", Qt::Key_K, Qt::ControlModifier, VK_K, kCtrl},
      {"Shift+Left", Qt::Key_Left, Qt::ShiftModifier, VK_LEFT, kShift},
      {"F5", Qt::Key_F5, Qt::NoModifier, VK_F5, kNone},
      {"F24", Qt::Key_F24, Qt::NoModifier, VK_F24, kNone},
      {"Home", Qt::Key_Home, Qt::NoModifier, VK_HOME, kNone},
      {"keypad 5", Qt::Key_5, Qt::KeypadModifier, VK_NUMPAD5, kNone},
      {"digit 5", Qt::Key_5, Qt::NoModifier, VK_5, kNone},
      {"keypad 5 without Num Lock", Qt::Key_Clear, Qt::KeypadModifier, VK_CLEAR, kNone},
      {"keypad Home without Num Lock", Qt::Key_Home, Qt::KeypadModifier, VK_HOME, kNone},
      {"keypad +", Qt::Key_Plus, Qt::KeypadModifier, VK_ADD, kNone},
      {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, VK_RETURN, kNone},
      {"';'", Qt::Key_Semicolon, Qt::NoModifier, VK_OEM_1, kNone},
      {"Shift+';' reported as ':'", Qt::Key_Colon, Qt::ShiftModifier, VK_OEM_1, kShift},
      {"Shift+1 reported as '!'", Qt::Key_Exclam, Qt::ShiftModifier, VK_1, kShift},
      {"'['", Qt::Key_BracketLeft, Qt::NoModifier, VK_OEM_4, kNone},
      {"Ctrl+'='", Qt::Key_Equal, Qt::ControlModifier, VK_OEM_PLUS, kCtrl},
      {"Shift+Tab reported as Backtab", Qt::Key_Backtab, Qt::ShiftModifier, VK_TAB, kShift},
      {"Backspace", Qt::Key_Backspace, Qt::NoModifier, VK_BACK, kNone},
      {"Return", Qt::Key_Return, Qt::NoModifier, VK_RETURN, kNone},
      {"Escape", Qt::Key_Escape, Qt::NoModifier, VK_ESCAPE, kNone},
      {"Ctrl+Shift+Delete", Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier, VK_DELETE, kShift | kCtrl},
      {"Alt+Insert", Qt::Key_Insert, Qt::AltModifier, VK_INSERT, kAlt},
      {"Page Down", Qt::Key_PageDown, Qt::NoModifier, VK_NEXT, kNone},
      {"Space", Qt::Key_Space, Qt::NoModifier, VK_SPACE, kNone},
      {"Shift alone", Qt::Key_Shift, Qt::ShiftModifier, VK_SHIFT, kShift},
      // Qt reports the press of a modifier key without its own flag; the key is down all the same.
      {"Ctrl pressed", Qt::Key_Control, Qt::NoModifier, VK_CONTROL, kCtrl},
      {"Alt pressed with Shift held", Qt::Key_Alt, Qt::ShiftModifier, VK_MENU, kShift | kAlt},
      {"a key with no virtual key", Qt::Key_VolumeUp, Qt::NoModifier, 0, kNone},
  };
  for (const Case& c : cases) {
    const TKeyDown down = MapKeyDown(c.QtKey, c.Modifiers);
    EXPECT_EQ(down.Key, c.Key) << c.Name;
    EXPECT_EQ(down.Shift, c.Shift) << c.Name;
    // The same through a real key event.
    const QKeyEvent event(QEvent::KeyPress, c.QtKey, c.Modifiers);
    // The overload that takes an event must read the key and modifiers from it and give the same
    // TKeyDown.
    EXPECT_EQ(MapKeyDown(event), down) << c.Name;
  }
}

TEST(KeyMap, TypedCharactersBecomeBytesThroughTheCodec) {
  struct Case {
    QString Text;
    std::string Bytes;
  };
  // A character outside the BMP arrives as two UTF-16 units but counts as one character, so it
  // gives a single '?'. An empty string gives no bytes.
  const Case cases[] = {
      {QString(QChar(0x00E9)), "\xE9"},           // é
      {QString(QChar(0x4E2D)), "?"},              // 中 has no byte
      {QString::fromUtf8("\xE2\x82\xAC"), "\x80"},  // euro sign
      {QString::fromUtf8("\xF0\x9F\x98\x80"), "?"},  // one character outside the BMP: one '?'
      {QStringLiteral("a"), "a"},
      {QString(QChar(0x0D)), "\r"},
      {QString(), ""},
  };
  // The text is converted to std::string only to label a failing case.
  for (const Case& c : cases) EXPECT_EQ(KeyPressBytes(c.Text), c.Bytes) << c.Text.toStdString();
}

TEST(KeyMap, KeyEventTextReachesKeyPressBytes) {
  // The event overload uses the event's text, not its key code, to produce the bytes.
  const QKeyEvent event(QEvent::KeyPress, Qt::Key_Eacute, Qt::NoModifier, QString(QChar(0x00E9)));
  EXPECT_EQ(KeyPressBytes(event), "\xE9");
}

TEST(KeyMap, CtrlTurnsLettersIntoControlCharacters) {
  struct Case {
    int Key;
    Qt::KeyboardModifiers Modifiers;
    QString Text;
    std::string Bytes;
  };
  // Ctrl with a letter gives the letter's place in the alphabet, so b gives 0x02, whether the
  // platform reports "b" or already the control character. Ctrl+[ gives 0x1B.
  const Case cases[] = {
      {Qt::Key_B, Qt::ControlModifier, QStringLiteral("b"), "\x02"},  // a platform that reports the letter
      {Qt::Key_B, Qt::ControlModifier, QString(QChar(0x02)), "\x02"},
      {Qt::Key_BracketLeft, Qt::ControlModifier, QStringLiteral("["), "\x1B"},
      {Qt::Key_Return, Qt::ControlModifier, QStringLiteral("\r"), "\n"},
      {Qt::Key_Tab, Qt::ControlModifier, QStringLiteral("\t"), ""},
      {Qt::Key_1, Qt::ControlModifier, QStringLiteral("1"), ""},
      // Ctrl with Alt is AltGr on some desktops: the character it makes is typed.
      {Qt::Key_E, Qt::ControlModifier | Qt::AltModifier, QString::fromUtf8("\xE2\x82\xAC"), "\x80"},
      {Qt::Key_B, Qt::NoModifier, QStringLiteral("b"), "b"},
  };
  // Each event carries explicit text, so the result depends on key, modifiers and text together.
  for (const Case& c : cases) {
    const QKeyEvent event(QEvent::KeyPress, c.Key, c.Modifiers, c.Text);
    EXPECT_EQ(KeyPressBytes(event), c.Bytes) << c.Text.toStdString();
  }
}

}  // namespace
}  // namespace quintor
