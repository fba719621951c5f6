// The script lexer and preprocessor: tokens, blanks and comments, strings and their escapes, numbers,
// macros and the built-in names, conditionals, includes from real files, every error with its line and
// column, and the limits that keep hostile scripts from hanging or exhausting the lexer.
#include "lang/sym_compiler.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "lang/action_codes.h"
#include "lang/script_tokens.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

namespace quintor {
namespace {

namespace fs = std::filesystem;

// Every token up to the end as one line of text: reserved words by their spelling, numbers in decimal,
// strings in quotes (processed value); an error ends the line with "! " and its message.
std::string Lex(std::string_view script, const std::string& base = "") {
  std::string out;
  try {
    TReadOnlyMemoryStream stream(script.data(), static_cast<std::int64_t>(script.size()));
    TSYM_Compiler lexer(stream, base);
    // The guard caps the loop at one million tokens, so a lexer that never returns tkEND ends the
    // test with " ! no end" instead of hanging.
    for (int guard = 0; guard < 1000000; ++guard) {
      const int token = lexer.NextToken();
      // tkEND stops the loop before anything is written for it, so an empty script gives an empty
      // string.
      if (token == tkEND) return out;
      if (!out.empty()) out += ' ';
      if (token == tkNUMBER) {
        out += std::to_string(lexer.Number());
      } else if (token == tkSTRING) {
        out += "'" + lexer.String() + "'";
      } else {
        out += TokenSpelling(token);
      }
    }
    return out + " ! no end";
  } catch (const ESYM_COMP_ERROR& e) {
    // Tokens read before the error stay in front of the message, so each expected line shows how
    // far the lexer got. The bare "! " prefix is used when the error came first.
    return out + (out.empty() ? "! " : " ! ") + e.what();
  }
}

// Builds the message ESYM_COMP_ERROR carries, with the "! " prefix Lex writes for an error that
// comes first; line and column are counted from 1.
std::string Error(int line, int column, const std::string& text) {
  return "! ** ERROR near line " + std::to_string(line) + ", Column " + std::to_string(column) + ": " + text;
}

// what labels the case in failure output; expected is the whole line Lex must return for script.
struct LexCase {
  const char* what;
  std::string script;
  std::string expected;
};

// base goes to every script and is the folder that <...> include names resolve against.
void RunCases(const std::vector<LexCase>& cases, const std::string& base = "") {
  for (const LexCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Lex(c.script, base), c.expected);
  }
}

// A fresh folder for include files, removed at the end of the test.
class TempDir {
 public:
  // mkdtemp replaces the trailing XXXXXX in place, so the string's own buffer is handed over and
  // afterwards holds the created folder's name.
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "quintor-lexer-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  // Copying is deleted so that two objects never remove the same folder.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  [[nodiscard]] std::string Path() const { return path_.string(); }
  // Creates any folders the name contains, such as "sub" for "sub/words.txt", writes in binary
  // mode so the bytes arrive unchanged, and returns the file's full path.
  std::string Write(const std::string& name, const std::string& content) const {
    const fs::path file = path_ / name;
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << content;
    return file.string();
  }

 private:
  fs::path path_;
};

TEST(SymCompilerTest, EveryReservedWordGivesItsTokenInAnyCase) {
  struct Word {
    const char* text;
    int token;
  };
  const std::vector<Word> words = {
      {"%%language", tkLANGUAGE}, {"%%words", tkWORDS}, {"%%handler", tkHANDLERS}, {"%%handlers", tkHANDLERS},
      {"%%tokens", tkTOKENS}, {"%%map", tkMAP}, {"%%effects", tkEFFECTS}, {"%%states", tkSTATES},
      {"%%containers", tkCONTAINERS}, {"%%keys", tkKEYS}, {"%%autoreplace", tkAUTOREPLACE},
      {"%%templates", tkTEMPLATES}, {"%%kwTables", tkKWTABLES}, {"name", tkNAME}, {"case", tkCASE},
      {"options", tkOPTIONS}, {"exampletext", tkEXAMPLETEXT}, {"editablestyles", tkEDITABLESTYLES},
      {"wordwrapcolumn", tkWORDWRAPCOLUMN}, {"fontname", tkFONTNAME}, {"fontsize", tkFONTSIZE},
      {"fontcharset", tkFONTCHARSET}, {"gutter", tkGUTTER}, {"guttercolor", tkGUTTERCOLOR},
      {"margincolor", tkMARGINCOLOR}, {"marginwidth", tkMARGINWIDTH}, {"anchor", tkANCHOR},
      {"startstate", tkSTARTSTATE}, {"contextstates", tkCONTEXTSTATES}, {"indentstep", tkINDENTSTEP},
      {"wrapoverride", tkWRAPOVERRIDE}, {"seltextcolor", tkSELTEXTCOLOR}, {"seltextback", tkSELTEXTBACK},
      {"rightmargin", tkRIGHTMARGIN}, {"tabcolumns", tkTABCOLUMNS}, {"tabdefault", tkTABDEFAULT},
      {"boundstates", tkBOUNDSTATES}, {"GutterFontName", tkGUTTERFONTNAME}, {"GutterFontSize", tkGUTTERFONTSIZE},
      {"GutterFontColor", tkGUTTERFONTCOLOR}, {"GutterFontStyle", tkGUTTERFONTSTYLE}, {"InState", tkINSTATE},
      {"shift", tkSHIFT}, {"ctrl", tkCTRL}, {"alt", tkALT}, {"or", tkOR}, {"match", tkMATCH},
      {"actionkeys", tkACTIONKEYS}, {"hotkey", tkHOTKEY}, {"forstate", tkFORSTATE}, {"endswith", tkENDSWITH},
      {"is", tkIS}, {"push", tkPUSH}, {"pop", tkPOP}, {"=", tkEQUALS}, {"(", tkLPAREN}, {")", tkRPAREN},
      {"[", tkLBRACKET}, {"]", tkRBRACKET}, {",", tkCOMMA}, {"+", tkPLUS}, {"-", tkMINUS}, {"?", tkQUERY},
      {"|", tkBAR}, {"*", tkSTAR},
  };
  std::vector<bool> seen(kScriptTokenCount, false);
  for (const Word& w : words) {
    // Each word is tried as written, in upper case, and with upper case at even positions and
    // lower case at odd ones. For "name" that gives "name", "NAME" and "NaMe"; symbols have no
    // case, so all three variants are the same.
    for (int variant = 0; variant < 3; ++variant) {
      std::string text = w.text;
      for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (variant == 1) text[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (variant == 2 && i % 2 == 0) text[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (variant == 2 && i % 2 == 1) text[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      }
      SCOPED_TRACE(text);
      TReadOnlyMemoryStream stream(text.data(), static_cast<std::int64_t>(text.size()));
      TSYM_Compiler lexer(stream, "");
      EXPECT_EQ(lexer.NextToken(), w.token);
      // Token() must repeat the code that NextToken just returned.
      EXPECT_EQ(lexer.Token(), w.token);
      EXPECT_EQ(lexer.NextToken(), tkEND);
    }
    // Records each code met so the loop below can require the table to cover every reserved code.
    seen[static_cast<std::size_t>(w.token)] = true;
  }
  // Every code past the three kinds is a reserved word, and its spelling reads back as itself.
  for (int token = tkLANGUAGE; token < kScriptTokenCount; ++token) {
    SCOPED_TRACE(token);
    EXPECT_TRUE(seen[static_cast<std::size_t>(token)]);
    const std::string_view spelling = TokenSpelling(token);
    TReadOnlyMemoryStream stream(spelling.data(), static_cast<std::int64_t>(spelling.size()));
    TSYM_Compiler lexer(stream, "");
    EXPECT_EQ(lexer.NextToken(), token);
  }
  EXPECT_EQ(TokenSpelling(tkEND), "end of script");
  EXPECT_EQ(TokenSpelling(tkSTRING), "string");
  EXPECT_EQ(TokenSpelling(tkNUMBER), "number");
}

// Words are read by their longest reserved spelling, so "%%handlers" wins over "%%handler" and
// "==" gives two '=' tokens. A word that runs on into more letters, as in "order", is an unknown
// identifier, while a number ends at the first letter, as in "12or". An unknown byte is printed as
// "#$" with two lower-case hex digits.
TEST(SymCompilerTest, WordsSymbolsBlanksAndComments) {
  RunCases({
      {"empty script", "", ""},
      {"only blanks", " \t\xA0\r\n\n\r", ""},
      {"longest word and its boundary", "%%handlers %%handler guttercolor==gutter", "%%handlers %%handlers guttercolor = = gutter"},
      {"a word may not run on into an identifier", "order", Error(1, 1, "Identifier \"order\" Unknown")},
      {"symbols need no blanks", "(1,2)[*]+-?|", "( 1 , 2 ) [ * ] + - ? |"},
      {"number then word", "12or 3", "12 or 3"},
      {"block comment over lines", "1 /* a\r\n b */ 2", "1 2"},
      {"block comment ends at the first close", "1 /* a */ 2 */", "1 2 * ! ** ERROR near line 1, Column 14: Unknown character in input stream: #$2f"},
      {"line comment", "1 // 2 3\r\n4 //", "1 4"},
      {"unclosed block comment runs to the end", "1 /* 2 3", "1"},
      {"slash alone is no token", "/", Error(1, 1, "Unknown character in input stream: #$2f")},
      {"percent signs that begin no section", "%%foo", Error(1, 1, "Unknown character in input stream: #$25")},
      {"a byte above 127", "  \xE9", Error(1, 3, "Unknown character in input stream: #$e9")},
      {"unknown identifier with its position", "name =\r\n  foo", "name = " + Error(2, 3, "Identifier \"foo\" Unknown")},
  });
}

TEST(SymCompilerTest, LinesAndColumnsOfTokens) {
  // LF alone, CR alone and CR LF each end one line; a tab is one column; a comment counts its characters.
  const std::string script = "name\r\n\t= 'a\r\nb' /* x\ny */ 12\r( \n\n  )";
  TReadOnlyMemoryStream stream(script.data(), static_cast<std::int64_t>(script.size()));
  TSYM_Compiler lexer(stream, "");
  struct Where {
    int token;
    int line;
    int column;
  };
  const std::vector<Where> expected = {
      {tkNAME, 0, 0}, {tkEQUALS, 1, 1}, {tkSTRING, 1, 3}, {tkNUMBER, 3, 5}, {tkLPAREN, 4, 0}, {tkRPAREN, 6, 2},
      {tkEND, 6, 3},
  };
  for (const Where& w : expected) {
    SCOPED_TRACE(TokenSpelling(w.token));
    EXPECT_EQ(lexer.NextToken(), w.token);
    EXPECT_EQ(lexer.Line(), w.line);
    EXPECT_EQ(lexer.Column(), w.column);
  }
  EXPECT_EQ(lexer.NextToken(), tkEND);  // and keeps answering the end
  // RaiseError reports the current token's place, both counted from 1.
  try {
    lexer.RaiseError("'=' expected");
    ADD_FAILURE() << "no error";
  } catch (const ESYM_COMP_ERROR& e) {
    EXPECT_STREQ(e.what(), "** ERROR near line 7, Column 4: '=' expected");
  }
}

// Numbers are unsigned 32-bit. 4294967295 (2^32 - 1) is the largest, and one more is "Number too
// large", reported at its first digit. There is no negative literal: "-1" lexes as the minus
// symbol and then 1.
TEST(SymCompilerTest, Numbers) {
  RunCases({
      {"plain and leading zeros", "0 7 0042 65535", "0 7 42 65535"},
      {"largest", "4294967295", "4294967295"},
      {"one above the largest", "gutter =\n  4294967296", "gutter = " + Error(2, 3, "Number too large")},
      {"far too many digits", "123456789012345678901234567890", Error(1, 1, "Number too large")},
      {"a number runs into an identifier", "12abc", "12 " + Error(1, 3, "Identifier \"abc\" Unknown")},
      {"no sign", "-1", "- 1"},
  });
}

// RawString is the text between the quotes as written; String is the value after escapes. Hex and
// octal values wrap at 256: \x141 is 321, and 321 - 256 = 65 gives 'A'; octal \101 is also 65;
// \777 is 511, which gives 255. A line join removes the backslash, the line end, the following
// blanks and one optional backslash from both forms.
TEST(SymCompilerTest, StringsRawAndProcessed) {
  struct Case {
    const char* what;
    std::string script;
    std::string raw;
    std::string value;
  };
  const std::vector<Case> cases = {
      {"plain", "'abc'", "abc", "abc"},
      {"empty", "''", "", ""},
      {"escaped quote stays inside", "'it\\'s'", "it\\'s", "it's"},
      {"named escapes in either case", "'\\b\\t\\r\\n\\e\\s\\B\\T\\R\\N\\E\\S'", "\\b\\t\\r\\n\\e\\s\\B\\T\\R\\N\\E\\S",
       "\x08\x09\x0A\x0D\x1B \x08\x09\x0A\x0D\x1B "},
      {"hex and octal, modulo 256", "'\\x41\\X4a\\x141\\101\\0\\777'", "\\x41\\X4a\\x141\\101\\0\\777",
       std::string("AJA" "A") + std::string(1, '\0') + "\xFF"},
      {"x without hex digits gives code 0", "'\\xg'", "\\xg", std::string(1, '\0') + "g"},
      {"x at the end gives nothing", "'a\\x'", "a\\x", "a"},
      {"other characters stand for themselves", "'\\\\\\q\\8'", "\\\\\\q\\8", "\\q8"},
      {"backslash at the very end is dropped", "'ab\\", "ab\\", "ab"},
      {"line join drops the blanks and one backslash", "'ab\\\r\n   \\cd'", "abcd", "abcd"},
      {"line join with LF alone and no backslash", "'ab\\\n\t\tcd'", "abcd", "abcd"},
      {"plain line end is kept", "'a\r\nb'", "a\r\nb", "a\r\nb"},
      {"a quote right after the close is passed over", "'a''", "a", "a"},
      {"unclosed string runs to the end", "'abc\r\n", "abc\r\n", "abc\r\n"},
      {"NUL byte inside", std::string("'a\0b'", 5), std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TReadOnlyMemoryStream stream(c.script.data(), static_cast<std::int64_t>(c.script.size()));
    TSYM_Compiler lexer(stream, "");
    ASSERT_EQ(lexer.NextToken(), tkSTRING);
    EXPECT_EQ(lexer.RawString(), c.raw);
    EXPECT_EQ(lexer.String(), c.value);
    EXPECT_EQ(lexer.NextToken(), tkEND);
  }
  // In "'a''b'" the string closes at the second quote and the third quote is passed over, so b at
  // column 5 is read as an unknown identifier.
  RunCases({
      {"a doubled quote ends the string", "'a''b'", "'a' " + Error(1, 5, "Identifier \"b\" Unknown")},
      {"strings next to each other", "'a' 'b'", "'a' 'b'"},
  });
  // A line join still counts the line it passes.
  const std::string script = "'ab\\\r\n  \\cd' x";
  TReadOnlyMemoryStream stream(script.data(), static_cast<std::int64_t>(script.size()));
  TSYM_Compiler lexer(stream, "");
  EXPECT_EQ(lexer.NextToken(), tkSTRING);
  EXPECT_THROW(lexer.NextToken(), ESYM_COMP_ERROR);
  try {
    lexer.RaiseError("here");
  } catch (const ESYM_COMP_ERROR& e) {
    EXPECT_STREQ(e.what(), "** ERROR near line 2, Column 8: here");
  }
}

// A NUL byte is an ordinary character. Outside strings and comments it is reported as #$00, it is
// skipped inside a line comment or a false region, and it never ends the script. In the macro case
// Z is at column 1, its text "1" counts from column 2, so the NUL lands at column 3.
TEST(SymCompilerTest, NulBytesAreCharactersNotTheEnd) {
  RunCases({
      {"NUL after a word", std::string("name\0=", 6), "name " + Error(1, 5, "Unknown character in input stream: #$00")},
      {"NUL ends no comment", std::string("1 // \0 2\n3", 10), "1 3"},
      {"NUL in a false region", std::string("#ifdef nothing\n\0\n#endif 5", 25), "5"},
      {"NUL in a macro text", std::string("#define Z 1\0\nZ", 14), "1 " + Error(2, 3, "Unknown character in input stream: #$00")},
      {"NUL at the very end", std::string("7\0", 2), "7 " + Error(1, 2, "Unknown character in input stream: #$00")},
  });
}

// Macro names ignore case, a later #define replaces an earlier one, and the text is expanded only
// when the name is used, so it may refer to macros defined later. In the a-b-a case, A at column 3
// expands to b at column 4, whose text a lands at column 5, where the recursion is reported.
TEST(SymCompilerTest, MacrosExpandInPlace) {
  RunCases({
      {"define and use", "#define RED clRed\nRED", "255"},
      {"names ignore case", "#define Red clRed\nrED CLRED", "255 255"},
      {"text is the rest of the line, blanks trimmed", "#define E1   name  =  'x'  \t \nE1 1", "name = 'x' 1"},
      {"redefinition replaces", "#define V 1\n#define v 2\nV", "2"},
      {"empty text expands to nothing", "#define NOTHING\n1 NOTHING 2", "1 2"},
      {"a macro may use macros defined later", "#define A B\n#define B 3\nA A", "3 3"},
      {"expansion may hold a whole line", "#define HDR %%language name = 'x'\nHDR", "%%language name = 'x'"},
      {"a comment in a macro text ends with the text", "#define C 5 // five\nC 6", "5 6"},
      {"macros take precedence over reserved words", "#define name 9\nname", "9"},
      {"a name defined as itself is not stored", "#define foo FOO\n#ifdef foo\n1\n#endif\n2", "2"},
      {"a directive may follow a token", "1 #define X 2\nX", "1 2"},
      {"macro name expected", "\n  #define 1 2", Error(2, 3, "Macro name expected")},
      {"macro name expected at the line end", "#define\n", Error(1, 1, "Macro name expected")},
      {"recursion a-b-a", "#define A b\n#define B a\n  A", Error(3, 5, "Recursive expansion of macro 'a'")},
      {"self recursion through text", "#define N 1 n\nN", "1 " + Error(2, 4, "Recursive expansion of macro 'n'")},
      {"ver200 is defined as itself", "#ifdef VER200\n1\n#endif", "1"},
      {"using ver200 as a value is a recursion", "ver200", Error(1, 7, "Recursive expansion of macro 'ver200'")},
      {"unknown directive is an unknown character", "#pragma x", Error(1, 1, "Unknown character in input stream: #$23")},
      {"a blank after # is no directive", "# define X 1", Error(1, 1, "Unknown character in input stream: #$23")},
  });
}

// M is at column 3 and its text counts from column 4, so "1" is at 4, "2" at 6 and "bad" at 8.
TEST(SymCompilerTest, ExpandedTextCountsColumnsAsIfInPlace) {
  // The error lies inside the macro text: its column counts the macro name and the text before it.
  EXPECT_EQ(Lex("#define M 1 2 bad\n  M"), "1 2 " + Error(2, 8, "Identifier \"bad\" Unknown"));
}

// Each name becomes one line of the script, and the expected line is the values in decimal,
// separated by blanks.
TEST(SymCompilerTest, PredefinedNamesExpandToTheirValues) {
  struct Named {
    const char* name;
    std::uint32_t value;
  };
  const std::vector<Named> names = {
      {"pt_DEFAULT", 0}, {"_discard_", 0}, {"__insensitive", 0}, {"_edge", 0}, {"_DEFAULT_START_ANCHOR", 0},
      {"None", 0}, {"_use_", 1}, {"__sensitive", 1}, {"_default_gutter", 34}, {"__DEFAULT_OPTIONS", 67099632},
      {"__OPT_LINE_NUMBERS", 1}, {"__OPT_SYNTAX_HIGHLIGHT", 16}, {"__OPT_PRINT_WRAP", 32},
      {"__OPT_PRINT_LINENOS", 64}, {"__OPT_PRINT_FILENAME", 128}, {"__OPT_PRINT_DATE", 256},
      {"__OPT_PRINT_PAGENOS", 512}, {"__OPT_WORDWRAP", 1024}, {"__OPT_AUTOINDENT", 2048},
      {"__OPT_TABCOLUMN", 4096}, {"__OPT_WRAP_OVERRIDE", 8192}, {"__WORD_SELECT", 0x4000},
      {"__OPT_SHOW_RIGHT_MARGIN", 0x8000}, {"__OPT_SHOW_RMARGIN", 0x8000}, {"__OPT_SHOW_GUTTER", 0x10000},
      {"__OPT_SHOW_WRAPCOLUMN", 0x20000}, {"__OPT_TITLE_AS_FILENAME", 0x40000},
      {"__OPT_PROCESS_DROP_FILES", 0x80000}, {"__OPT_BLOCK_CURSOR", 0x100000}, {"__OPT_WRAP_GLYPH", 0x200000},
      {"__OPT_COLUMN_TRACK", 0x400000}, {"__OPT_USE_TAB", 0x800000}, {"__OPT_SMART_FILL", 0x1000000},
      {"__OPT_OLE_DRAG_SOURCE", 0x2000000}, {"__OPT_SHOW_CONTROL_CHARS", 0x4000000},
      {"__OPT_CARET_AFTER_EOL", 0x8000000}, {"_PASCAL_CHAR", 0}, {"_WEB_CHAR", 1}, {"_ORIGINAL_CHAR", 2},
      {"__STD_IDENTIFIER", 10}, {"__STD_NUMBER_OR_FP", 11}, {"__STD_PASCALSTRING", 12}, {"__STD_C_STRING", 13},
      {"__STD_C_CHAR", 14}, {"__STD_C_NUMBER_OR_FP_SIGNED", 15}, {"__STD_NUMBER", 16}, {"__STD_MAIL_URL", 17},
      {"__STD_HTML_STRING", 18}, {"__STD_JS_LINE_COMMENT", 19}, {"__STD_C_STRING_SQ", 20}, {"fsBold", 0},
      {"fsItalic", 1}, {"fsUnderline", 2}, {"fsStrikeout", 3}, {"clBlack", 0}, {"clMaroon", 0x80},
      {"clGreen", 0x8000}, {"clOlive", 0x8080}, {"clNavy", 0x800000}, {"clPurple", 0x800080},
      {"clTeal", 0x808000}, {"clGray", 0x808080}, {"clDkGray", 0x808080}, {"clSilver", 0xC0C0C0},
      {"clLtGray", 0xC0C0C0}, {"clRed", 0xFF}, {"clLime", 0xFF00}, {"clYellow", 0xFFFF}, {"clBlue", 0xFF0000},
      {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00}, {"clWhite", 0xFFFFFF}, {"caLEFT", 0}, {"caRIGHT", 1},
      {"caLINEHOME", 2}, {"caLINEEND", 3}, {"caUP", 4}, {"caDOWN", 5}, {"caPAGEUP", 6}, {"caPAGEDOWN", 7},
      {"caWORDLEFT", 8}, {"caWORDRIGHT", 9}, {"caDOCSTART", 10}, {"caDOCEND", 11}, {"caCUT", 12},
      {"caCOPY", 13}, {"caPASTE", 14}, {"caDELETE", 15}, {"caBACKSPACE", 16}, {"caBLOCKIND", 17},
      {"caBLOCKUND", 18}, {"caINSTOGGLE", 19}, {"caSETBOOKMARK0", 20}, {"caSETBOOKMARK9", 29},
      {"caGOTOBOOKMARK0", 30}, {"caGOTOBOOKMARK5", 35}, {"caGOTOBOOKMARK9", 39}, {"caDELETELINE", 40},
      {"caUNDO", 41}, {"caREDO", 42}, {"caDELPREVWORD", 43}, {"caPRINTSEL", 44}, {"caDELNEXTWORD", 45},
      {"BACKSPACE", 8}, {"PGUP", 33}, {"PGDN", 34}, {"END", 35}, {"HOME", 36}, {"LEFT", 37}, {"UP", 38},
      {"RIGHT", 39}, {"DOWN", 40}, {"INSERT", 45}, {"DELETE", 46}, {"F1", 112}, {"F5", 116}, {"F10", 121},
      {"F11", 122}, {"F12", 123}, {"ANSI_CHARSET", 0}, {"DEFAULT_CHARSET", 1}, {"SYMBOL_CHARSET", 2},
      {"MAC_CHARSET", 77}, {"SHIFTJIS_CHARSET", 128}, {"HANGEUL_CHARSET", 129}, {"JOHAB_CHARSET", 130},
      {"GB2312_CHARSET", 134}, {"CHINESEBIG5_CHARSET", 136}, {"GREEK_CHARSET", 161}, {"TURKISH_CHARSET", 162},
      {"HEBREW_CHARSET", 177}, {"ARABIC_CHARSET", 178}, {"BALTIC_CHARSET", 186}, {"RUSSIAN_CHARSET", 204},
      {"THAI_CHARSET", 222}, {"EASTEUROPE_CHARSET", 238}, {"OEM_CHARSET", 255},
  };
  std::string script;
  std::string expected;
  for (const Named& n : names) {
    // Every other name in lower case: the names are matched without regard to case.
    std::string name = n.name;
    // The choice depends on the length of the script built so far, so the table's spelling and
    // lower case are mixed in an uneven pattern rather than strictly alternating.
    if (script.size() % 2 == 0) {
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    script += name + "\n";
    expected += (expected.empty() ? "" : " ") + std::to_string(n.value);
  }
  EXPECT_EQ(Lex(script), expected);
  // The action names come from the action table, all of them.
  std::string actions;
  std::string codes;
  // Every entry of ActionScriptNames must expand to its Code, so names added to that table are
  // covered without changing this test.
  for (const TActionScriptName& a : ActionScriptNames()) {
    actions += std::string(a.Name) + " ";
    codes += (codes.empty() ? "" : " ") + std::to_string(a.Code);
  }
  EXPECT_EQ(Lex(actions), codes);
  // Predefined names expand inside a statement and leave the tokens around them as they are.
  EXPECT_EQ(Lex("options = __OPT_SYNTAX_HIGHLIGHT or __OPT_SHOW_GUTTER"), "options = 16 or 65536");
}

// Nothing in a false region is reported, whether stray characters, an oversized number, a quoted
// "#endif" or a trailing backslash, and #define and #include there have no effect. Both #ifdef and
// #ifndef use the same "after #ifdef" message. An unterminated #ifdef is reported at the place of
// the #ifdef left open, after the tokens before the end.
TEST(SymCompilerTest, Conditionals) {
  RunCases({
      {"ifdef of a defined name", "#define X\n#ifdef X\n1\n#endif\n2", "1 2"},
      {"ifdef of an undefined name", "#ifdef X\n1\n#endif\n2", "2"},
      {"ifndef", "#ifndef X\n1\n#else\n2\n#endif\n#ifndef clRed\n3\n#else\n4\n#endif", "1 4"},
      {"else toggles", "#ifdef X\n1\n#else\n2\n#endif", "2"},
      {"a false region passes over errors, numbers and strings", "#ifdef X\n@ foo 99999999999 '#endif' name \\\n#endif 5", "5"},
      {"a false region defines and includes nothing", "#ifdef X\n#define Y 1\n#include <missing>\n#endif\n#ifdef Y\n2\n#endif 3", "3"},
      {"a false region expands no macros", "#define A zz\n#ifdef X\nA\n#endif 4", "4"},
      {"nested three deep inside a false outer one", "#ifdef OUT\n#ifdef clRed\n#ifndef Z\n#ifdef ver200\n1\n#else\n2\n#endif\n#else\n3\n#endif\n#else\n4\n#endif\n#else\n5\n#endif\n6",
       "5 6"},
      {"nested inside a true outer one", "#ifdef clRed\n#ifdef Z\n1\n#else\n#ifndef Z\n2\n#endif\n#endif\n#endif\n3", "2 3"},
      {"directive names ignore case", "#IFDEF clred\n1\n#Else\n2\n#ENDIF", "1"},
      {"ifdef without a name", "1\n  #ifdef\n", "1 " + Error(2, 3, "Macro name expected after #ifdef")},
      {"ifndef without a name", "#ifndef 'x'", Error(1, 1, "Macro name expected after #ifdef")},
      {"unterminated ifdef is reported where it stands", "#ifdef clRed\n#ifdef X\n#endif\n1\n", "1 " + Error(1, 1, "Unterminated #ifdef")},
      {"unterminated in a false region", "1\n#ifdef X\n2", "1 " + Error(2, 1, "Unterminated #ifdef")},
      {"endif without ifdef", "1\n #endif", "1 " + Error(2, 2, "#endif without #ifdef")},
      {"else without ifdef", "#ifdef X\n#endif\n#else", Error(3, 1, "#else without #ifdef")},
  });
}

TEST(SymCompilerTest, HostileMacrosEndQuicklyWithAnError) {
  // Each level repeats the next four times: 4^20 names if nothing stopped it.
  std::string blowup;
  for (int i = 0; i < 20; ++i) {
    const std::string next = "m" + std::to_string(i + 1);
    blowup += "#define m" + std::to_string(i) + " " + next + " " + next + " " + next + " " + next + "\n";
  }
  blowup += "#define m20 1\nm0";
  // The test requires the lexer's own "Macro expansion too long" message rather than Lex's token
  // guard, and on failure it prints only the last 200 characters.
  const std::string got = Lex(blowup);
  EXPECT_NE(got.find("Macro expansion too long"), std::string::npos) << got.substr(got.size() > 200 ? got.size() - 200 : 0);

  // Empty macros cost something as well.
  std::string empties = "#define e0\n";
  for (int i = 1; i < 30; ++i) {
    const std::string prev = "e" + std::to_string(i - 1);
    empties += "#define e" + std::to_string(i) + " " + prev + " " + prev + "\n";
  }
  empties += "e29 1";
  const std::string none = Lex(empties);
  EXPECT_EQ(none.rfind("! ** ERROR near line 31, Column ", 0), 0u) << none;
  EXPECT_NE(none.find("Macro expansion too long"), std::string::npos) << none;

  // A chain: each macro is the next one's name.
  const auto chain = [](int length) {
    // chain(n) defines c0 to c(n-1), each naming the next, and c(n) as 7, then uses c0 on line n +
    // 2.
    std::string s;
    for (int i = 0; i < length; ++i) s += "#define c" + std::to_string(i) + " c" + std::to_string(i + 1) + "\n";
    return s + "#define c" + std::to_string(length) + " 7\nc0";
  };
  // A chain one level short of kMaxMacroDepth expands all the way to 7.
  EXPECT_EQ(Lex(chain(TSYM_Compiler::kMaxMacroDepth - 1)), "7");
  // The error stands where the name that goes one level too deep is met: after c0 ... c63.
  int column = 1;
  // Columns count as if the text stood in place. c0 starts at column 1 and each name ci moves the
  // column on by its own length, "c" plus the digits of i: 2 each for 0 to 9 and 3 each for 10 to
  // 99.
  for (int i = 0; i < TSYM_Compiler::kMaxMacroDepth; ++i) column += static_cast<int>(std::to_string(i).size()) + 1;
  EXPECT_EQ(Lex(chain(TSYM_Compiler::kMaxMacroDepth)),
            Error(TSYM_Compiler::kMaxMacroDepth + 2, column, "Macro expansion too deep"));
}

// The stream is positioned at its end after the write, yet the lexer still reads "name = 5", so it
// reads the stream from the start rather than from the current position.
TEST(SymCompilerTest, ScriptIsCopiedWholeFromItsStart) {
  TMemoryStream stream;
  const std::string text = "name = 5";
  stream.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));  // the position is now at the end
  TSYM_Compiler lexer(stream, "");
  EXPECT_EQ(lexer.NextToken(), tkNAME);
  EXPECT_EQ(lexer.NextToken(), tkEQUALS);
  EXPECT_EQ(lexer.NextToken(), tkNUMBER);
  EXPECT_EQ(lexer.Number(), 5u);
  EXPECT_EQ(lexer.NextToken(), tkEND);
}

TEST(SymCompilerTest, IncludesFromFiles) {
  TempDir dir;
  dir.Write("colors.txt", "#define INK clBlue\n");
  dir.Write("sub/words.txt", "'w1' #include \"more.txt\" 'w3'");
  dir.Write("sub/more.txt", "'w2'");
  dir.Write("open.txt", "'abc");
  dir.Write("win.txt", "42");
  dir.Write("bad.txt", "\n\n   oops");
  const std::string base = dir.Path();
  RunCases(
      {
          {"angle brackets look in the base folder", "#include <colors.txt>\nINK", "16711680"},
          {"quotes look in the folder of the including file", "#include \"sub/words.txt\"", "'w1' 'w2' 'w3'"},
          {"a backslash in a name is a slash", "#include <sub\\more.txt>\n#include \"sub\\more.txt\"", "'w2' 'w2'"},
          {"an unclosed string ends with its file", "#include <open.txt>\n5", "'abc' 5"},
          {"a file may be included twice in turn", "#include <win.txt> #include <win.txt>", "42 42"},
          {"included lines count as if in place", "1\n#include <bad.txt> 2",
           "1 " + Error(4, 4, "Identifier \"oops\" Unknown")},
          {"missing file", "\n #include <nope.txt>", Error(2, 2, "Unable to open #include file <nope.txt>")},
          {"missing file in quotes", "#include \"sub/nope\"", Error(1, 1, "Unable to open #include file \"sub/nope\"")},
          {"a folder is no file", "#include <sub>", Error(1, 1, "Unable to open #include file <sub>")},
          {"empty name", "#include <>", Error(1, 1, "Unable to open #include file <>")},
          {"name not enclosed", "#include colors.txt", Error(1, 1, "#include filename not enclosed in \"...\" or <...>")},
          {"missing closing quote", "#include \"colors.txt\n\"", Error(1, 1, "#include filename missing terminating \"")},
          {"missing closing bracket", "#include <colors.txt", Error(1, 1, "#include filename missing terminating >")},
      },
      base);
  // The base folder may end with a slash.
  EXPECT_EQ(Lex("#include <win.txt>", base + "/"), "42");
  // Without a base folder only absolute quoted names open.
  EXPECT_EQ(Lex("#include <win.txt>"), Error(1, 1, "Unable to open #include file <win.txt>"));
  // With no base folder, a relative quoted name has no folder to resolve against, since the script
  // itself comes from a stream.
  EXPECT_EQ(Lex("#include \"win.txt\""), Error(1, 1, "Unable to open #include file \"win.txt\""));
  EXPECT_EQ(Lex("#include \"" + base + "/win.txt\""), "42");
  // An absolute name inside angle brackets stays inside the base folder.
  EXPECT_EQ(Lex("#include </win.txt>", base), "42");
}

// The cycle error is placed as if each file were pasted in place. "#include <a.txt>" fills columns
// 1 to 16, a.txt's 18 characters fill 17 to 34, and b.txt's "2 " puts its #include at column 37.
TEST(SymCompilerTest, IncludeCyclesDepthAndSizeAreBounded) {
  TempDir dir;
  dir.Write("a.txt", "1 #include \"b.txt\"");
  dir.Write("b.txt", "2 #include \"a.txt\"");
  dir.Write("self.txt", "#include <self.txt>");
  const std::string base = dir.Path();
  EXPECT_EQ(Lex("#include <a.txt>", base), "1 2 " + Error(1, 37, "Recursive #include of file \"a.txt\""));
  EXPECT_EQ(Lex("#include <self.txt>", base), Error(1, 20, "Recursive #include of file <self.txt>"));

  // A chain of files: d0 includes d1 ... each adds its number.
  const auto chain = [&](int files) {
    for (int i = 0; i < files; ++i) {
      const std::string next = i + 1 < files ? " #include \"d" + std::to_string(i + 1) + ".txt\"" : "";
      dir.Write("d" + std::to_string(i) + ".txt", std::to_string(i) + next);
    }
    return Lex("#include <d0.txt>", base);
  };
  std::string expected;
  for (int i = 0; i < TSYM_Compiler::kMaxIncludeDepth; ++i) expected += (i ? " " : "") + std::to_string(i);
  // kMaxIncludeDepth files nest without error and give 0 up to kMaxIncludeDepth - 1. One more file
  // gives those same numbers and then "#include nested too deeply".
  EXPECT_EQ(chain(TSYM_Compiler::kMaxIncludeDepth), expected);
  const std::string deep = chain(TSYM_Compiler::kMaxIncludeDepth + 1);
  EXPECT_EQ(deep.substr(0, expected.size()), expected);
  EXPECT_NE(deep.find("#include nested too deeply"), std::string::npos) << deep;

  // One byte over the size limit.
  {
    // The file is written inside its own block so the stream is closed and flushed before the
    // lexer opens it.
    std::ofstream big(dir.Path() + "/big.txt", std::ios::binary);
    big << std::string(TSYM_Compiler::kMaxIncludeFileSize + 1, ' ');
  }
  EXPECT_EQ(Lex("#include <big.txt>", base), Error(1, 1, "#include file too large: <big.txt>"));
  // Exactly at the limit it is read (blanks only).
  fs::resize_file(dir.Path() + "/big.txt", TSYM_Compiler::kMaxIncludeFileSize);
  EXPECT_EQ(Lex("#include <big.txt> 3", base), "3");
}

}  // namespace
}  // namespace quintor
