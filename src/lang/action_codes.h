// The editor commands: their action codes, the names language scripts use for them, their descriptions
// and the keys they are bound to before any language changes the bindings.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/types.h"

namespace quintor {

// Action codes. A key binding or a script names a command by one of these numbers.
enum : int {
  caNONE = -1,  // no action: an unbound key, or a handler that cancelled a command
  caLEFT = 0,
  caRIGHT = 1,
  caLINEHOME = 2,
  caLINEEND = 3,
  caUP = 4,
  caDOWN = 5,
  caPAGEUP = 6,
  caPAGEDOWN = 7,
  caWORDLEFT = 8,
  caWORDRIGHT = 9,
  caDOCSTART = 10,
  caDOCEND = 11,
  caCUT = 12,
  caCOPY = 13,
  caPASTE = 14,
  caDELETE = 15,
  caBACKSPACE = 16,
  caBLOCKIND = 17,
  caBLOCKUND = 18,
  caINSTOGGLE = 19,
  caSETBOOKMARK0 = 20,  // ... caSETBOOKMARK0 + 9
  caGOTOBOOKMARK0 = 30,  // ... caGOTOBOOKMARK0 + 9
  caDELETELINE = 40,
  caUNDO = 41,
  caREDO = 42,
  caDELPREVWORD = 43,
  caPRINTSEL = 44,
  caDELNEXTWORD = 45,
  // The two scroll commands have no script name (scripts bind them by number); these names are for C++.
  caSCROLLUP = 46,
  caSCROLLDOWN = 47,
};

// Codes 0 .. kActionCount - 1 are commands; any other code executes nothing.
constexpr int kActionCount = 48;

// The description of action code n is the string-table text kFirstActionDescriptionId + n.
constexpr int kFirstActionDescriptionId = 4146;

[[nodiscard]] constexpr bool IsActionCode(int code) noexcept { return code >= 0 && code < kActionCount; }

// A script word for an action code.
struct TActionScriptName {
  std::string_view Name;
  int Code;
};

// Every action that has a script name, in code order: "caLEFT" 0 ... "caDELNEXTWORD" 45.
[[nodiscard]] std::span<const TActionScriptName> ActionScriptNames() noexcept;

// The script name of an action code: empty for 46, 47 and codes that are no action.
[[nodiscard]] std::string_view ActionScriptName(int code) noexcept;

// The action code of a script name (compared without regard to ASCII case, as script words are), or caNONE.
[[nodiscard]] int ActionCodeFromScriptName(std::string_view name) noexcept;

// The description of an action code ("Cursor left"); empty for a code that is no action.
[[nodiscard]] std::string ActionDescription(int code);

// One entry of the default key table. Second is 0 for a one-key binding.
struct TDefaultKeyBinding {
  TShortCut First;
  TShortCut Second;
  int Action;
};

// The default key table in the order its bindings are added to a new key map: Ctrl+Backspace and
// Ctrl+Delete first, then the other actions in code order (one entry per key sequence).
[[nodiscard]] std::span<const TDefaultKeyBinding> DefaultKeyTable() noexcept;

}  // namespace quintor
