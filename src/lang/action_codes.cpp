/*
 * Keeps two constant tables and answers lookups over them: the script names of the action codes
 * and the default key bindings. The name table is indexed directly by action code, and a
 * compile-time check holds it to that order. Looking up a name from text is a linear scan that
 * ignores ASCII case. Descriptions are not stored here; they come from the string table at the
 * description base plus the action code. The default key table is handed out whole as a span, in
 * the order a new key map adds its bindings, and a compile-time check makes sure each entry has a
 * first key and a valid action.
 */
#include "lang/action_codes.h"

#include <array>
#include <cstddef>

#include "platform/string_table.h"
#include "platform/virtual_keys.h"

namespace quintor {

namespace {

// Forty-six entries, codes 0 through 45. The two scroll commands have no entry, so the table ends
// before them. Bookmark names are written as base plus offset so each one stays tied to its enum
// value.
constexpr std::array<TActionScriptName, 46> kScriptNames{{
    {"caLEFT", caLEFT},
    {"caRIGHT", caRIGHT},
    {"caLINEHOME", caLINEHOME},
    {"caLINEEND", caLINEEND},
    {"caUP", caUP},
    {"caDOWN", caDOWN},
    {"caPAGEUP", caPAGEUP},
    {"caPAGEDOWN", caPAGEDOWN},
    {"caWORDLEFT", caWORDLEFT},
    {"caWORDRIGHT", caWORDRIGHT},
    {"caDOCSTART", caDOCSTART},
    {"caDOCEND", caDOCEND},
    {"caCUT", caCUT},
    {"caCOPY", caCOPY},
    {"caPASTE", caPASTE},
    {"caDELETE", caDELETE},
    {"caBACKSPACE", caBACKSPACE},
    {"caBLOCKIND", caBLOCKIND},
    {"caBLOCKUND", caBLOCKUND},
    {"caINSTOGGLE", caINSTOGGLE},
    {"caSETBOOKMARK0", caSETBOOKMARK0 + 0},
    {"caSETBOOKMARK1", caSETBOOKMARK0 + 1},
    {"caSETBOOKMARK2", caSETBOOKMARK0 + 2},
    {"caSETBOOKMARK3", caSETBOOKMARK0 + 3},
    {"caSETBOOKMARK4", caSETBOOKMARK0 + 4},
    {"caSETBOOKMARK5", caSETBOOKMARK0 + 5},
    {"caSETBOOKMARK6", caSETBOOKMARK0 + 6},
    {"caSETBOOKMARK7", caSETBOOKMARK0 + 7},
    {"caSETBOOKMARK8", caSETBOOKMARK0 + 8},
    {"caSETBOOKMARK9", caSETBOOKMARK0 + 9},
    {"caGOTOBOOKMARK0", caGOTOBOOKMARK0 + 0},
    {"caGOTOBOOKMARK1", caGOTOBOOKMARK0 + 1},
    {"caGOTOBOOKMARK2", caGOTOBOOKMARK0 + 2},
    {"caGOTOBOOKMARK3", caGOTOBOOKMARK0 + 3},
    {"caGOTOBOOKMARK4", caGOTOBOOKMARK0 + 4},
    {"caGOTOBOOKMARK5", caGOTOBOOKMARK0 + 5},
    {"caGOTOBOOKMARK6", caGOTOBOOKMARK0 + 6},
    {"caGOTOBOOKMARK7", caGOTOBOOKMARK0 + 7},
    {"caGOTOBOOKMARK8", caGOTOBOOKMARK0 + 8},
    {"caGOTOBOOKMARK9", caGOTOBOOKMARK0 + 9},
    {"caDELETELINE", caDELETELINE},
    {"caUNDO", caUNDO},
    {"caREDO", caREDO},
    {"caDELPREVWORD", caDELPREVWORD},
    {"caPRINTSEL", caPRINTSEL},
    {"caDELNEXTWORD", caDELNEXTWORD},
}};

// Lookups index the table by code, so entry i must hold code i.
constexpr bool NamesInCodeOrder() {
  // Walks every entry. For example, swapping the caCUT and caCOPY rows would put code 13 at index
  // 12, and this would return false.
  for (std::size_t i = 0; i < kScriptNames.size(); ++i) {
    if (kScriptNames[i].Code != static_cast<int>(i)) return false;
  }
  return true;
}
// A table out of order stops the build, so the direct indexing in ActionScriptName cannot hand
// back another action's name.
static_assert(NamesInCodeOrder());

// Key wraps a bare virtual key as a shortcut with no modifier; Ctrl ors in the Ctrl flag.
constexpr TShortCut Key(int vk) { return static_cast<TShortCut>(vk); }
constexpr TShortCut Ctrl(int vk) { return static_cast<TShortCut>(scCtrl | vk); }

// Each action code from 0 to 47 appears exactly once. The two-key bindings share a first key
// (Ctrl+K or Ctrl+Q) and differ only in Second, where 0 marks a one-key binding.
constexpr std::array<TDefaultKeyBinding, 48> kDefaultKeys{{
    {Ctrl(VK_BACK), 0, caDELPREVWORD},
    {Ctrl(VK_DELETE), 0, caDELNEXTWORD},
    {Key(VK_LEFT), 0, caLEFT},
    {Key(VK_RIGHT), 0, caRIGHT},
    {Key(VK_HOME), 0, caLINEHOME},
    {Key(VK_END), 0, caLINEEND},
    {Key(VK_UP), 0, caUP},
    {Key(VK_DOWN), 0, caDOWN},
    {Key(VK_PRIOR), 0, caPAGEUP},
    {Key(VK_NEXT), 0, caPAGEDOWN},
    {Ctrl(VK_LEFT), 0, caWORDLEFT},
    {Ctrl(VK_RIGHT), 0, caWORDRIGHT},
    {Ctrl(VK_HOME), 0, caDOCSTART},
    {Ctrl(VK_END), 0, caDOCEND},
    {Ctrl(VK_X), 0, caCUT},
    {Ctrl(VK_C), 0, caCOPY},
    {Ctrl(VK_V), 0, caPASTE},
    {Key(VK_DELETE), 0, caDELETE},
    {Key(VK_BACK), 0, caBACKSPACE},
    {Ctrl(VK_K), Key(VK_I), caBLOCKIND},
    {Ctrl(VK_K), Key(VK_U), caBLOCKUND},
    {Key(VK_INSERT), 0, caINSTOGGLE},
    {Ctrl(VK_K), Key(VK_0), caSETBOOKMARK0 + 0},
    {Ctrl(VK_K), Key(VK_1), caSETBOOKMARK0 + 1},
    {Ctrl(VK_K), Key(VK_2), caSETBOOKMARK0 + 2},
    {Ctrl(VK_K), Key(VK_3), caSETBOOKMARK0 + 3},
    {Ctrl(VK_K), Key(VK_4), caSETBOOKMARK0 + 4},
    {Ctrl(VK_K), Key(VK_5), caSETBOOKMARK0 + 5},
    {Ctrl(VK_K), Key(VK_6), caSETBOOKMARK0 + 6},
    {Ctrl(VK_K), Key(VK_7), caSETBOOKMARK0 + 7},
    {Ctrl(VK_K), Key(VK_8), caSETBOOKMARK0 + 8},
    {Ctrl(VK_K), Key(VK_9), caSETBOOKMARK0 + 9},
    {Ctrl(VK_Q), Key(VK_0), caGOTOBOOKMARK0 + 0},
    {Ctrl(VK_Q), Key(VK_1), caGOTOBOOKMARK0 + 1},
    {Ctrl(VK_Q), Key(VK_2), caGOTOBOOKMARK0 + 2},
    {Ctrl(VK_Q), Key(VK_3), caGOTOBOOKMARK0 + 3},
    {Ctrl(VK_Q), Key(VK_4), caGOTOBOOKMARK0 + 4},
    {Ctrl(VK_Q), Key(VK_5), caGOTOBOOKMARK0 + 5},
    {Ctrl(VK_Q), Key(VK_6), caGOTOBOOKMARK0 + 6},
    {Ctrl(VK_Q), Key(VK_7), caGOTOBOOKMARK0 + 7},
    {Ctrl(VK_Q), Key(VK_8), caGOTOBOOKMARK0 + 8},
    {Ctrl(VK_Q), Key(VK_9), caGOTOBOOKMARK0 + 9},
    {Ctrl(VK_Y), 0, caDELETELINE},
    {Ctrl(VK_Z), 0, caUNDO},
    {static_cast<TShortCut>(scShift | scCtrl | VK_Z), 0, caREDO},
    {Ctrl(VK_K), Key(VK_P), caPRINTSEL},
    {Ctrl(VK_UP), 0, caSCROLLUP},
    {Ctrl(VK_DOWN), 0, caSCROLLDOWN},
}};

// A short initializer list would leave zero entries at the end of the array.
constexpr bool EveryDefaultEntryHasAKey() {
  // A value-initialized trailing entry has scNone as First and Action 0. Action 0 alone would pass
  // the action test, so the First test is what catches such an entry.
  for (const TDefaultKeyBinding& entry : kDefaultKeys) {
    if (entry.First == scNone || !IsActionCode(entry.Action)) return false;
  }
  return true;
}
static_assert(EveryDefaultEntryHasAKey());

}  // namespace

std::span<const TActionScriptName> ActionScriptNames() noexcept { return kScriptNames; }

std::string_view ActionScriptName(int code) noexcept {
  // Codes 46 and 47 fall past the table's end and get the empty view, as do caNONE and any other
  // out-of-range code.
  if (code < 0 || code >= static_cast<int>(kScriptNames.size())) return {};
  return kScriptNames[static_cast<std::size_t>(code)].Name;
}

int ActionCodeFromScriptName(std::string_view name) noexcept {
  // Lowering is ASCII only: bytes outside 'A'..'Z' are compared unchanged.
  const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  for (const TActionScriptName& entry : kScriptNames) {
    // The length check skips most entries before any character loop runs. For example, "calEFT"
    // passes the length check against "caLEFT", compares equal and gives 0.
    if (entry.Name.size() != name.size()) continue;
    bool equal = true;
    for (std::size_t i = 0; i < name.size() && equal; ++i) equal = lower(entry.Name[i]) == lower(name[i]);
    if (equal) return entry.Code;
  }
  // This is also the result for an empty name, since no entry's name is empty.
  return caNONE;
}

std::string ActionDescription(int code) {
  // The guard comes first so that only ids inside the description range reach the string table.
  if (!IsActionCode(code)) return {};
  return std::string(LoadStr(kFirstActionDescriptionId + code));
}

std::span<const TDefaultKeyBinding> DefaultKeyTable() noexcept { return kDefaultKeys; }

}  // namespace quintor
