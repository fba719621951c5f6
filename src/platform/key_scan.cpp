#include "platform/key_scan.h"

#include <array>
#include <cstddef>

#include "platform/virtual_keys.h"

namespace quintor {

namespace {

using Row = TKeyScanEntry;

// The keys that are not letters or digits, with what they type alone and with Shift.
struct PunctuationKey {
  std::uint8_t Key;
  char Plain;
  char Shifted;
};
constexpr auto kPunctuation = std::to_array<PunctuationKey>({
    {VK_0, '0', ')'},
    {VK_1, '1', '!'},
    {VK_2, '2', '@'},
    {VK_3, '3', '#'},
    {VK_4, '4', '$'},
    {VK_5, '5', '%'},
    {VK_6, '6', '^'},
    {VK_7, '7', '&'},
    {VK_8, '8', '*'},
    {VK_9, '9', '('},
    {VK_OEM_1, ';', ':'},
    {VK_OEM_PLUS, '=', '+'},
    {VK_OEM_COMMA, ',', '<'},
    {VK_OEM_MINUS, '-', '_'},
    {VK_OEM_PERIOD, '.', '>'},
    {VK_OEM_2, '/', '?'},
    {VK_OEM_3, '`', '~'},
    {VK_OEM_4, '[', '{'},
    {VK_OEM_5, '\\', '|'},
    {VK_OEM_6, ']', '}'},
    {VK_OEM_7, '\'', '"'},
});

constexpr Row R(int c, int key, int shift, bool primary = true) {
  return Row{static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(key), static_cast<std::uint16_t>(shift), primary};
}

// Control characters and keys whose character is fixed rather than generated below. A control
// character that both a dedicated key and a Ctrl+letter type belongs to the dedicated key.
constexpr auto kFixed = std::to_array<Row>({
    R(' ', VK_SPACE, 0),
    R('\b', VK_BACK, 0),
    R('\t', VK_TAB, 0),
    R('\r', VK_RETURN, 0),
    R('\n', VK_RETURN, ksCtrl),
    R(0x1B, VK_ESCAPE, 0),
    R(0x1C, VK_OEM_5, ksCtrl),
    R(0x1D, VK_OEM_6, ksCtrl),
    R(0x1E, VK_6, ksCtrl | ksShift),
    R(0x1F, VK_OEM_MINUS, ksCtrl | ksShift),
    R(0x00, VK_2, ksCtrl | ksShift),
    R(0x7F, VK_BACK, ksCtrl),
    // Key-to-character only.
    R(' ', VK_SPACE, ksShift, false),
    R(0x1B, VK_OEM_4, ksCtrl, false),
    R('*', VK_MULTIPLY, 0, false),
    R('+', VK_ADD, 0, false),
    R('-', VK_SUBTRACT, 0, false),
    R('.', VK_DECIMAL, 0, false),
    R('/', VK_DIVIDE, 0, false),
    R('0', VK_NUMPAD0, 0, false),
    R('1', VK_NUMPAD1, 0, false),
    R('2', VK_NUMPAD2, 0, false),
    R('3', VK_NUMPAD3, 0, false),
    R('4', VK_NUMPAD4, 0, false),
    R('5', VK_NUMPAD5, 0, false),
    R('6', VK_NUMPAD6, 0, false),
    R('7', VK_NUMPAD7, 0, false),
    R('8', VK_NUMPAD8, 0, false),
    R('9', VK_NUMPAD9, 0, false),
});

constexpr bool IsDedicatedControl(int c) { return c == '\b' || c == '\t' || c == '\r' || c == '\n'; }

constexpr std::size_t kRowCount = kFixed.size() + kPunctuation.size() * 2 + 26 * 3;

constexpr std::array<Row, kRowCount> BuildTable() {
  std::array<Row, kRowCount> rows{};
  std::size_t n = 0;
  for (const Row& row : kFixed) rows[n++] = row;
  for (const PunctuationKey& key : kPunctuation) {
    rows[n++] = R(key.Plain, key.Key, 0);
    rows[n++] = R(key.Shifted, key.Key, ksShift);
  }
  for (int i = 0; i < 26; ++i) {
    rows[n++] = R('a' + i, VK_A + i, 0);
    rows[n++] = R('A' + i, VK_A + i, ksShift);
    // Ctrl+letter types the control character of the letter; Ctrl+H, I, J and M type it too, but
    // Backspace, Tab, Ctrl+Return and Return are the keys that answer for those characters.
    const int control = i + 1;
    rows[n++] = R(control, VK_A + i, ksCtrl, !IsDedicatedControl(control));
  }
  return rows;
}

constexpr std::array<Row, kRowCount> kTable = BuildTable();

// Both directions as direct lookups: character -> key-scan value, key-scan value -> character.
struct Index {
  std::array<std::int16_t, 256> Scan{};
  std::array<std::int16_t, 0x800> Char{};
};

constexpr Index BuildIndex() {
  Index index{};
  for (auto& s : index.Scan) s = ksNone;
  for (auto& c : index.Char) c = -1;
  for (const Row& row : kTable) {
    const int scan = row.Key | row.Shift;
    index.Char[static_cast<std::size_t>(scan)] = row.Char;
    if (row.Primary) index.Scan[row.Char] = static_cast<std::int16_t>(scan);
  }
  return index;
}

constexpr Index kIndex = BuildIndex();

// The table's promises, checked while compiling: one row per key with its modifiers, one primary row
// per character.
constexpr bool TableIsConsistent() {
  for (std::size_t i = 0; i < kTable.size(); ++i) {
    for (std::size_t j = i + 1; j < kTable.size(); ++j) {
      const Row& a = kTable[i];
      const Row& b = kTable[j];
      if (a.Key == b.Key && a.Shift == b.Shift) return false;
      if (a.Primary && b.Primary && a.Char == b.Char) return false;
    }
  }
  return true;
}
static_assert(TableIsConsistent(), "a key is listed twice or a character has two primary keys");

}  // namespace

std::span<const TKeyScanEntry> KeyScanTable() noexcept { return kTable; }

int VkKeyScan(char c) noexcept { return kIndex.Scan[static_cast<unsigned char>(c)]; }

int KeyScanToChar(int key, int shift) noexcept {
  if (key <= 0 || key > 0xFF || (shift & ~ksModifiers) != 0) return -1;
  return kIndex.Char[static_cast<std::size_t>(key | shift)];
}

}  // namespace quintor
