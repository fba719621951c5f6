// Value types of the editor control's published properties: small sets over enumerations, the option
// set and its conversion to the option flag word, and the enumerations of the window's frame.
#pragma once

#include <array>
#include <cstdint>
#include <cstddef>
#include <initializer_list>

#include "lang/option_bits.h"

namespace quintor {

// A set of enumeration values whose ordinals lie below 32; the enumeration may be declared opaquely.
template <class E>
class TEnumSet {
 public:
  constexpr TEnumSet() noexcept = default;
  constexpr TEnumSet(std::initializer_list<E> values) noexcept {
    for (E e : values) Include(e);
  }
  [[nodiscard]] static constexpr TEnumSet FromBits(std::uint32_t bits) noexcept {
    TEnumSet set;
    set.bits_ = bits;
    return set;
  }
  [[nodiscard]] constexpr std::uint32_t Bits() const noexcept { return bits_; }
  [[nodiscard]] constexpr bool Contains(E e) const noexcept { return (bits_ & Bit(e)) != 0; }
  [[nodiscard]] constexpr bool Empty() const noexcept { return bits_ == 0; }
  constexpr TEnumSet& Include(E e) noexcept {
    bits_ |= Bit(e);
    return *this;
  }
  constexpr TEnumSet& Exclude(E e) noexcept {
    bits_ &= ~Bit(e);
    return *this;
  }
  friend constexpr bool operator==(TEnumSet, TEnumSet) noexcept = default;

 private:
  static constexpr std::uint32_t Bit(E e) noexcept { return 1u << static_cast<unsigned>(e); }
  std::uint32_t bits_ = 0;
};

// The options of the control, in the order of the published set. Each has one bit of the option flag
// word (the bits language scripts use); see kOptionFlags.
enum class TCodeMemoOption : std::uint8_t {
  smoSyntaxHighlight,
  smoPrintWrap,
  smoPrintLineNos,
  smoPrintFilename,
  smoPrintDate,
  smoPrintPageNos,
  smoWordWrap,
  smoAutoIndent,
  smoTabToColumn,
  smoWrapOverride,
  smoWordSelect,
  smoShowRMargin,
  smoShowGutter,
  smoShowWrapColumn,
  smoTitleAsFilename,
  smoProcessDroppedFiles,
  smoBlockOverwriteCursor,
  smoShowWrapGlyph,
  smoColumnTrack,
  smoUseTAB,
  smoSmartFill,
  smoOLEDragSource,
  smoCaretAfterEOL,
  smoLineNumbers,
  smoShowAllChars,
};
using TCodeMemoOptions = TEnumSet<TCodeMemoOption>;

// The flag bit of each option, indexed by the option's ordinal.
inline constexpr std::array<std::uint32_t, 25> kOptionFlags = {
    smoSyntaxHighlight, smoPrintWrap,       smoPrintLineNos,        smoPrintFilename,        smoPrintDate,
    smoPrintPageNos,    smoWordWrap,        smoAutoIndent,          smoTabToColumn,          smoWrapOverride,
    smoWordSelect,      smoShowRMargin,     smoShowGutter,          smoShowWrapColumn,       smoTitleAsFilename,
    smoProcessDroppedFiles, smoBlockOverwriteCursor, smoShowWrapGlyph, smoColumnTrack,       smoUseTAB,
    smoSmartFill,       smoOLEDragSource,   smoCaretAfterEOL,       smoLineNumbers,          smoShowAllChars,
};

// Every bit some option owns; the others (0x2, 0x4, 0x8 and above 0x8000000) belong to none.
inline constexpr std::uint32_t kAllOptionFlags = [] {
  std::uint32_t all = 0;
  for (std::uint32_t flag : kOptionFlags) all |= flag;
  return all;
}();

[[nodiscard]] constexpr std::uint32_t OptionsToFlags(TCodeMemoOptions options) noexcept {
  std::uint32_t flags = 0;
  for (std::size_t i = 0; i < kOptionFlags.size(); ++i)
    if (options.Contains(static_cast<TCodeMemoOption>(i))) flags |= kOptionFlags[i];
  return flags;
}

[[nodiscard]] constexpr TCodeMemoOptions FlagsToOptions(std::uint32_t flags) noexcept {
  TCodeMemoOptions options;
  for (std::size_t i = 0; i < kOptionFlags.size(); ++i)
    if ((flags & kOptionFlags[i]) != 0) options.Include(static_cast<TCodeMemoOption>(i));
  return options;
}

// What copying puts on the clipboard.
enum class TSM_ClipFormat : std::uint8_t { smTEXT, smRTF };
using TSM_ClipFormats = TEnumSet<TSM_ClipFormat>;

// Pages of the options dialog (the enumeration belongs to the language parsers).
enum class TSM_PropPage : std::uint8_t;
using TSM_PropEdPages = TEnumSet<TSM_PropPage>;
inline constexpr std::uint32_t kAllPropEdPages = 0x1F;  // the five pages

enum class TBorderStyle : std::uint8_t { bsNone, bsSingle };
enum class TFlatScrollStyle : std::uint8_t { fssEncarta, fssFLAT, fssREGULAR };

// A mouse cursor number of the platform's cursor list (0 is the default arrow).
using TCursor = std::int16_t;

}  // namespace quintor
