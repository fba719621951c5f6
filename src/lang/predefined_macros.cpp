// The named numbers every script may use. Each is a macro whose text is the decimal value, so a name
// can stand wherever a number can.
#include <cstdint>
#include <string>
#include <string_view>

#include "lang/action_codes.h"
#include "lang/sym_compiler.h"

namespace quintor {

namespace {

// Pairs a script name with the number its macro expands to.
struct TNamedValue {
  // Views of string literals, which live for the whole program, so the views stay valid after the
  // table is built.
  std::string_view Name;
  // Unsigned 32-bit, so the widest option bits and colours fit. std::to_string then writes them as
  // unsigned decimal with no sign.
  std::uint32_t Value;
};

// Names may share a value. Several placeholders are 0, __OPT_SHOW_RIGHT_MARGIN and
// __OPT_SHOW_RMARGIN are both 0x8000, and clGray and clDkGray are equal. Each name is still its
// own macro, so a script may use either spelling.
constexpr TNamedValue kNamedValues[] = {
    // Placeholders and switches.
    {"pt_DEFAULT", 0},
    {"_discard_", 0},
    {"__insensitive", 0},
    {"_edge", 0},
    {"_DEFAULT_START_ANCHOR", 0},
    {"None", 0},
    {"_use_", 1},
    {"__sensitive", 1},
    {"_default_gutter", 34},

    // Editor option bits.
    {"__DEFAULT_OPTIONS", 0x3FFDBF0},
    {"__OPT_LINE_NUMBERS", 0x1},
    {"__OPT_SYNTAX_HIGHLIGHT", 0x10},
    {"__OPT_PRINT_WRAP", 0x20},
    {"__OPT_PRINT_LINENOS", 0x40},
    {"__OPT_PRINT_FILENAME", 0x80},
    {"__OPT_PRINT_DATE", 0x100},
    {"__OPT_PRINT_PAGENOS", 0x200},
    {"__OPT_WORDWRAP", 0x400},
    {"__OPT_AUTOINDENT", 0x800},
    {"__OPT_TABCOLUMN", 0x1000},
    {"__OPT_WRAP_OVERRIDE", 0x2000},
    {"__WORD_SELECT", 0x4000},
    {"__OPT_SHOW_RIGHT_MARGIN", 0x8000},
    {"__OPT_SHOW_RMARGIN", 0x8000},
    {"__OPT_SHOW_GUTTER", 0x10000},
    {"__OPT_SHOW_WRAPCOLUMN", 0x20000},
    {"__OPT_TITLE_AS_FILENAME", 0x40000},
    {"__OPT_PROCESS_DROP_FILES", 0x80000},
    {"__OPT_BLOCK_CURSOR", 0x100000},
    {"__OPT_WRAP_GLYPH", 0x200000},
    {"__OPT_COLUMN_TRACK", 0x400000},
    {"__OPT_USE_TAB", 0x800000},
    {"__OPT_SMART_FILL", 0x1000000},
    {"__OPT_OLE_DRAG_SOURCE", 0x2000000},
    {"__OPT_SHOW_CONTROL_CHARS", 0x4000000},
    {"__OPT_CARET_AFTER_EOL", 0x8000000},

    // Character-table flavours.
    {"_PASCAL_CHAR", 0},
    {"_WEB_CHAR", 1},
    {"_ORIGINAL_CHAR", 2},

    // Standard tokens of the scanner.
    {"__STD_IDENTIFIER", 10},
    {"__STD_NUMBER_OR_FP", 11},
    {"__STD_PASCALSTRING", 12},
    {"__STD_C_STRING", 13},
    {"__STD_C_CHAR", 14},
    {"__STD_C_NUMBER_OR_FP_SIGNED", 15},
    {"__STD_NUMBER", 16},
    {"__STD_MAIL_URL", 17},
    {"__STD_HTML_STRING", 18},
    {"__STD_JS_LINE_COMMENT", 19},
    {"__STD_C_STRING_SQ", 20},

    // Font styles of %%effects.
    {"fsBold", 0},
    {"fsItalic", 1},
    {"fsUnderline", 2},
    {"fsStrikeout", 3},

    // Colours, 0x00BBGGRR.
    {"clBlack", 0x000000},
    {"clMaroon", 0x000080},
    {"clGreen", 0x008000},
    {"clOlive", 0x008080},
    {"clNavy", 0x800000},
    {"clPurple", 0x800080},
    {"clTeal", 0x808000},
    {"clGray", 0x808080},
    {"clDkGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clLtGray", 0xC0C0C0},
    {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},
    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},

    // Virtual-key codes for %%keys.
    {"BACKSPACE", 8},
    {"PGUP", 33},
    {"PGDN", 34},
    {"END", 35},
    {"HOME", 36},
    {"LEFT", 37},
    {"UP", 38},
    {"RIGHT", 39},
    {"DOWN", 40},
    {"INSERT", 45},
    {"DELETE", 46},
    {"F1", 112},
    {"F2", 113},
    {"F3", 114},
    {"F4", 115},
    {"F5", 116},
    {"F6", 117},
    {"F7", 118},
    {"F8", 119},
    {"F9", 120},
    {"F10", 121},
    {"F11", 122},
    {"F12", 123},

    // Font character sets.
    {"ANSI_CHARSET", 0},
    {"DEFAULT_CHARSET", 1},
    {"SYMBOL_CHARSET", 2},
    {"MAC_CHARSET", 77},
    {"SHIFTJIS_CHARSET", 128},
    {"HANGEUL_CHARSET", 129},
    {"JOHAB_CHARSET", 130},
    {"GB2312_CHARSET", 134},
    {"CHINESEBIG5_CHARSET", 136},
    {"GREEK_CHARSET", 161},
    {"TURKISH_CHARSET", 162},
    {"HEBREW_CHARSET", 177},
    {"ARABIC_CHARSET", 178},
    {"BALTIC_CHARSET", 186},
    {"RUSSIAN_CHARSET", 204},
    {"THAI_CHARSET", 222},
    {"EASTEUROPE_CHARSET", 238},
    {"OEM_CHARSET", 255},
};

}  // namespace

// Defines the macros in a fixed order: ver200 first, then every entry of the named-value table,
// then every action script name.
void DefinePredefinedMacros(TWordStore& macros) {
  // Defined as its own name so that #ifdef finds it; using it as a value is a recursive expansion.
  macros.DefineMacro("ver200", "ver200");
  // Each value is turned into decimal text, not hex. For example, __OPT_SYNTAX_HIGHLIGHT (0x10)
  // becomes the text "16", and clRed (0x0000FF) becomes "255", which is what the script sees where
  // the name stands.
  for (const TNamedValue& v : kNamedValues) macros.DefineMacro(v.Name, std::to_string(v.Value));
  // Action names come from ActionScriptNames and are defined after the table's names.
  for (const TActionScriptName& action : ActionScriptNames()) {
    // The action code is written as decimal text in the same way as the table values, so an action
    // name can stand wherever a number can.
    macros.DefineMacro(action.Name, std::to_string(action.Code));
  }
}

}  // namespace quintor
