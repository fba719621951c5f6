// The option flag word of the editor and of a language's settings: one bit per option, the same bits
// language scripts name.
#pragma once

#include <cstdint>

namespace quintor {

// Each option is one bit of a 32-bit word, so options are combined with | and tested with &.
constexpr std::uint32_t smoLineNumbers = 0x1;
// The bits 0x2, 0x4 and 0x8 have no option.
constexpr std::uint32_t smoSyntaxHighlight = 0x10;
constexpr std::uint32_t smoPrintWrap = 0x20;
constexpr std::uint32_t smoPrintLineNos = 0x40;
constexpr std::uint32_t smoPrintFilename = 0x80;
constexpr std::uint32_t smoPrintDate = 0x100;
constexpr std::uint32_t smoPrintPageNos = 0x200;
constexpr std::uint32_t smoWordWrap = 0x400;
constexpr std::uint32_t smoAutoIndent = 0x800;
constexpr std::uint32_t smoTabToColumn = 0x1000;
constexpr std::uint32_t smoWrapOverride = 0x2000;
constexpr std::uint32_t smoWordSelect = 0x4000;
constexpr std::uint32_t smoShowRMargin = 0x8000;
constexpr std::uint32_t smoShowGutter = 0x10000;
constexpr std::uint32_t smoShowWrapColumn = 0x20000;
constexpr std::uint32_t smoTitleAsFilename = 0x40000;
constexpr std::uint32_t smoProcessDroppedFiles = 0x80000;
constexpr std::uint32_t smoBlockOverwriteCursor = 0x100000;
constexpr std::uint32_t smoShowWrapGlyph = 0x200000;
constexpr std::uint32_t smoColumnTrack = 0x400000;
constexpr std::uint32_t smoUseTAB = 0x800000;
constexpr std::uint32_t smoSmartFill = 0x1000000;
constexpr std::uint32_t smoOLEDragSource = 0x2000000;
constexpr std::uint32_t smoShowAllChars = 0x4000000;
constexpr std::uint32_t smoCaretAfterEOL = 0x8000000;

// Sets every named bit except smoLineNumbers (0x1), smoWordWrap (0x400), smoWrapOverride (0x2000),
// smoShowAllChars (0x4000000) and smoCaretAfterEOL (0x8000000); for example the low byte 0xF0
// turns on syntax highlighting and the first three print options.
constexpr std::uint32_t kDefaultOptions = 0x3FFDBF0;

}  // namespace quintor
