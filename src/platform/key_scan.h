// Which key of a US keyboard produces which character, in both directions: a character gives its key
// and the modifiers held for it (the key-scan value: virtual key in the low byte, 0x100 Shift, 0x200
// Ctrl, 0x400 Alt), and a key with its modifiers gives the character it types. Auto-replace act keys
// are key-scan values; the Qt key mapping reads the same table.
#pragma once

#include <cstdint>
#include <span>

#include "platform/types.h"

namespace quintor {

// Modifier bits of a key-scan value (the high byte).
constexpr int ksShift = 0x100;
constexpr int ksCtrl = 0x200;
constexpr int ksAlt = 0x400;
constexpr int ksModifiers = ksShift | ksCtrl | ksAlt;
// The key-scan value of a character no key produces.
constexpr int ksNone = -1;

// One row of the table: the character that the key typed with the modifiers produces.
struct TKeyScanEntry {
  std::uint8_t Char;
  std::uint8_t Key;     // virtual key
  std::uint16_t Shift;  // ksShift / ksCtrl bits
  // The row VkKeyScan answers for its character. Other rows (the numeric keypad, Ctrl+H for
  // Backspace, ...) only serve the key-to-character direction.
  bool Primary;
};

// Every row; each key with its modifiers occurs at most once and each character has at most one
// primary row.
[[nodiscard]] std::span<const TKeyScanEntry> KeyScanTable() noexcept;

// The key-scan value of c (virtual key | modifier bits), or ksNone (-1; 0xFFFF as a 16-bit code) when
// no key of the layout types it.
[[nodiscard]] int VkKeyScan(char c) noexcept;

// The character (0..255) that key typed with the modifier bits of shift produces, or -1 when it types
// none. Alt never types a character.
[[nodiscard]] int KeyScanToChar(int key, int shift) noexcept;
// The same for a whole key-scan value.
[[nodiscard]] inline int KeyScanToChar(int scan) noexcept { return KeyScanToChar(scan & 0xFF, scan & ksModifiers); }

// The key-scan value of a key event: key in the low byte and the Shift, Ctrl and Alt of shift; -1 for a
// key outside 1..255.
[[nodiscard]] constexpr int KeyScanCode(int key, TShiftState shift) noexcept {
  if (key <= 0 || key > 0xFF) return ksNone;
  int code = key;
  if (shift.Contains(TShiftFlag::ssShift)) code |= ksShift;
  if (shift.Contains(TShiftFlag::ssCtrl)) code |= ksCtrl;
  if (shift.Contains(TShiftFlag::ssAlt)) code |= ksAlt;
  return code;
}

}  // namespace quintor
