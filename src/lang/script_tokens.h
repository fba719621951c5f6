// The token codes of the language-script lexer: one per reserved word (section names, `%%language`
// property names, the other words, the symbols), plus strings, numbers and the end of the script.
#pragma once

#include <array>
#include <span>
#include <string_view>

namespace quintor {

enum TScriptToken : int {
  tkEND = 0,  // the end of the script
  tkSTRING,   // a quoted string: String() and RawString() hold it
  tkNUMBER,   // a decimal number (or a macro that expands to one): Number() holds it

  // Section names.
  tkLANGUAGE,
  tkWORDS,
  tkHANDLERS,  // %%handler and %%handlers
  tkTOKENS,
  tkMAP,
  tkEFFECTS,
  tkSTATES,
  tkCONTAINERS,
  tkKEYS,
  tkAUTOREPLACE,
  tkTEMPLATES,
  tkKWTABLES,

  // Property names of the %%language section.
  tkNAME,
  tkCASE,
  tkOPTIONS,
  tkEXAMPLETEXT,
  tkEDITABLESTYLES,
  tkWORDWRAPCOLUMN,
  tkFONTNAME,
  tkFONTSIZE,
  tkFONTCHARSET,
  tkGUTTER,
  tkGUTTERCOLOR,
  tkMARGINCOLOR,
  tkMARGINWIDTH,
  tkANCHOR,
  tkSTARTSTATE,
  tkCONTEXTSTATES,
  tkINDENTSTEP,
  tkWRAPOVERRIDE,
  tkSELTEXTCOLOR,
  tkSELTEXTBACK,
  tkRIGHTMARGIN,
  tkTABCOLUMNS,
  tkTABDEFAULT,
  tkBOUNDSTATES,
  tkGUTTERFONTNAME,
  tkGUTTERFONTSIZE,
  tkGUTTERFONTCOLOR,
  tkGUTTERFONTSTYLE,

  // Other words.
  tkINSTATE,
  tkSHIFT,
  tkCTRL,
  tkALT,
  tkOR,
  tkMATCH,
  tkACTIONKEYS,
  tkHOTKEY,
  tkFORSTATE,
  tkENDSWITH,
  tkIS,
  tkPUSH,
  tkPOP,

  // Symbols.
  tkEQUALS,    // =
  tkLPAREN,    // (
  tkRPAREN,    // )
  tkLBRACKET,  // [
  tkRBRACKET,  // ]
  tkCOMMA,     // ,
  tkPLUS,      // +
  tkMINUS,     // -
  tkQUERY,     // ?
  tkBAR,       // |
  tkSTAR,      // *
};

constexpr int kScriptTokenCount = tkSTAR + 1;

// A reserved word as scripts write it (matched without regard to ASCII case) and its token.
struct TReservedWord {
  std::string_view Spelling;
  TScriptToken Token;
};

// Every reserved word. Two spellings share tkHANDLERS; every other token from tkLANGUAGE on has one.
inline constexpr std::array<TReservedWord, kScriptTokenCount - tkLANGUAGE + 1> kReservedWords{{
    {"%%language", tkLANGUAGE},
    {"%%words", tkWORDS},
    {"%%handler", tkHANDLERS},
    {"%%handlers", tkHANDLERS},
    {"%%tokens", tkTOKENS},
    {"%%map", tkMAP},
    {"%%effects", tkEFFECTS},
    {"%%states", tkSTATES},
    {"%%containers", tkCONTAINERS},
    {"%%keys", tkKEYS},
    {"%%autoreplace", tkAUTOREPLACE},
    {"%%templates", tkTEMPLATES},
    {"%%kwTables", tkKWTABLES},
    {"name", tkNAME},
    {"case", tkCASE},
    {"options", tkOPTIONS},
    {"exampletext", tkEXAMPLETEXT},
    {"editablestyles", tkEDITABLESTYLES},
    {"wordwrapcolumn", tkWORDWRAPCOLUMN},
    {"fontname", tkFONTNAME},
    {"fontsize", tkFONTSIZE},
    {"fontcharset", tkFONTCHARSET},
    {"gutter", tkGUTTER},
    {"guttercolor", tkGUTTERCOLOR},
    {"margincolor", tkMARGINCOLOR},
    {"marginwidth", tkMARGINWIDTH},
    {"anchor", tkANCHOR},
    {"startstate", tkSTARTSTATE},
    {"contextstates", tkCONTEXTSTATES},
    {"indentstep", tkINDENTSTEP},
    {"wrapoverride", tkWRAPOVERRIDE},
    {"seltextcolor", tkSELTEXTCOLOR},
    {"seltextback", tkSELTEXTBACK},
    {"rightmargin", tkRIGHTMARGIN},
    {"tabcolumns", tkTABCOLUMNS},
    {"tabdefault", tkTABDEFAULT},
    {"boundstates", tkBOUNDSTATES},
    {"GutterFontName", tkGUTTERFONTNAME},
    {"GutterFontSize", tkGUTTERFONTSIZE},
    {"GutterFontColor", tkGUTTERFONTCOLOR},
    {"GutterFontStyle", tkGUTTERFONTSTYLE},
    {"InState", tkINSTATE},
    {"shift", tkSHIFT},
    {"ctrl", tkCTRL},
    {"alt", tkALT},
    {"or", tkOR},
    {"match", tkMATCH},
    {"actionkeys", tkACTIONKEYS},
    {"hotkey", tkHOTKEY},
    {"forstate", tkFORSTATE},
    {"endswith", tkENDSWITH},
    {"is", tkIS},
    {"push", tkPUSH},
    {"pop", tkPOP},
    {"=", tkEQUALS},
    {"(", tkLPAREN},
    {")", tkRPAREN},
    {"[", tkLBRACKET},
    {"]", tkRBRACKET},
    {",", tkCOMMA},
    {"+", tkPLUS},
    {"-", tkMINUS},
    {"?", tkQUERY},
    {"|", tkBAR},
    {"*", tkSTAR},
}};

[[nodiscard]] constexpr std::span<const TReservedWord> ReservedWords() noexcept { return kReservedWords; }

// How a token is named in messages: its reserved word ("%%handlers" for the section), or "string",
// "number", "end of script"; "?" for a code that is no token.
[[nodiscard]] constexpr std::string_view TokenSpelling(int token) noexcept {
  switch (token) {
    case tkEND:
      return "end of script";
    case tkSTRING:
      return "string";
    case tkNUMBER:
      return "number";
    case tkHANDLERS:
      return "%%handlers";
    default:
      break;
  }
  for (const TReservedWord& word : kReservedWords) {
    if (word.Token == token) return word.Spelling;
  }
  return "?";
}

}  // namespace quintor
