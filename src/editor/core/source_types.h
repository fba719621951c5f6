// Kinds of data a paste or a drop offers (TSourceTypes). The control hands the set to OnDataDrop, whose
// handler may change it before the control picks what to insert.
#pragma once

#include <cstdint>

namespace quintor {

using TSourceTypes = std::uint16_t;

constexpr TSourceTypes stFiles = 0x0001;             // dropped file names are available
constexpr TSourceTypes stUnicodeText = 0x0002;       // Unicode text is available
constexpr TSourceTypes stText = 0x0004;              // 8-bit text is available
constexpr TSourceTypes stHTML = 0x0100;              // "HTML Format" data is available
constexpr TSourceTypes stClipboard = 0x0200;         // the data comes from the clipboard (paste)
constexpr TSourceTypes stInsertAfterFiles = 0x0400;  // after OnFilesDropped, insert the returned list as text
constexpr TSourceTypes stOfferFiles = 0x0800;        // offer dropped files to OnFilesDropped
constexpr TSourceTypes stCancel = 0x1000;            // ignore this drop
constexpr TSourceTypes stHTMLFragment = 0x2000;      // reduce HTML data to its marked fragment
constexpr TSourceTypes stHTMLBody = 0x4000;          // drop everything before the first "<" of HTML data

}  // namespace quintor
