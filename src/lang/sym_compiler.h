// The language-script lexer and preprocessor: turns a script's text into the tokens of script_tokens.h,
// skipping blanks and comments, running the #define / #ifdef / #ifndef / #else / #endif / #include
// directives and expanding macros (among them a built-in vocabulary of named numbers).
//
// Scripts are untrusted input: include nesting, include sizes, macro nesting and the total text that
// macros expand to are bounded, and every failure is an ESYM_COMP_ERROR that names a line and column.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lang/script_tokens.h"
#include "lang/word_store.h"

namespace quintor {

class TStream;

// Message texts of the failures the lexer adds to the numbered ones (each wrapped in message 4122).
inline constexpr std::string_view kMsgMacroTooDeep = "Macro expansion too deep";
inline constexpr std::string_view kMsgMacroTooLong = "Macro expansion too long";
inline constexpr std::string_view kMsgUnterminatedIf = "Unterminated #ifdef";
inline constexpr std::string_view kMsgElseWithoutIf = "#else without #ifdef";
inline constexpr std::string_view kMsgEndifWithoutIf = "#endif without #ifdef";
inline constexpr std::string_view kMsgNumberTooLarge = "Number too large";
inline constexpr std::string_view kMsgIncludeCycle = "Recursive #include of file %s";
inline constexpr std::string_view kMsgIncludeTooDeep = "#include nested too deeply";
inline constexpr std::string_view kMsgIncludeTooLarge = "#include file too large: %s";
inline constexpr std::string_view kMsgScriptTooLarge = "Script too large";

// Puts the built-in vocabulary into a macro store: option bits, standard tokens, font styles, colours,
// action codes, key codes and character sets, each as the decimal text of its value, and `ver200`.
void DefinePredefinedMacros(TWordStore& macros);

class TSYM_Compiler {
 public:
  // Limits on what a script can make the lexer do.
  static constexpr int kMaxIncludeDepth = 16;                   // files open inside one another
  static constexpr int kMaxMacroDepth = 64;                     // expansions active inside one another
  static constexpr std::size_t kMaxExpandedChars = 1u << 20;    // text all expansions push, in total
  static constexpr std::size_t kMaxIncludeFileSize = 8u << 20;  // one included file
  static constexpr std::size_t kMaxIncludedTotal = 32u << 20;   // all included files together
  static constexpr std::size_t kMaxScriptSize = 64u << 20;      // the script itself

  // Copies the whole content of script (from its start) and fills the macro and reserved-word stores.
  // baseDirectory is the folder of the script file: `#include <name>` looks there, and so does
  // `#include "name"` met in the script itself. Empty: no folder, and only absolute quoted names open.
  TSYM_Compiler(TStream& script, std::string baseDirectory);
  ~TSYM_Compiler();
  TSYM_Compiler(const TSYM_Compiler&) = delete;
  TSYM_Compiler& operator=(const TSYM_Compiler&) = delete;
  TSYM_Compiler(TSYM_Compiler&&) = delete;
  TSYM_Compiler& operator=(TSYM_Compiler&&) = delete;

  // Reads the next token and returns its code (a TScriptToken). After tkEND it keeps answering tkEND.
  int NextToken();

  [[nodiscard]] int Token() const noexcept { return token_; }
  // The last string read: with its escapes applied, and as written between the quotes.
  [[nodiscard]] const std::string& String() const noexcept { return string_; }
  [[nodiscard]] const std::string& RawString() const noexcept { return raw_string_; }
  [[nodiscard]] std::uint32_t Number() const noexcept { return number_; }
  // Where the current token starts, counted from 0. Line ends (CR, LF or CR LF) passed raise the line;
  // the column counts characters since the last line end. Macro and included text counts as if it
  // stood in place of the name or directive that brought it in.
  [[nodiscard]] int Line() const noexcept { return token_line_; }
  [[nodiscard]] int Column() const noexcept { return token_column_; }

  // Raises ESYM_COMP_ERROR "** ERROR near line L, Column C: text" at the current token.
  [[noreturn]] void RaiseError(std::string_view text) const;

  [[nodiscard]] const TWordStore& Macros() const noexcept { return macros_; }

  // A raw string with its escapes applied: \b 8, \t 9, \r 10, \n 13, \e 27, \s 32 (either case), \x
  // and hex digits, \ and octal digits (values modulo 256), \ and any other character gives it.
  [[nodiscard]] static std::string ApplyEscapes(std::string_view raw);

 private:
  // A text being read: the script, an included file or a macro's replacement.
  struct TSource {
    std::string Name;  // lower-cased macro name, "-file-: " and the path, or empty for the script
    std::string Text;
    std::size_t Pos = 0;  // invariant: Pos <= Text.size()
    bool IsFile = false;  // the script or an included file
    std::string Folder;     // files: where a relative quoted #include looks
    std::string Canonical;  // included files: the resolved path, to refuse a file already open
  };

  // One open #ifdef / #ifndef.
  struct TCondition {
    bool WasSkipping = false;
    int Line = 0;  // where the directive stands, for the unterminated-conditional error
    int Column = 0;
  };

  [[noreturn]] void RaiseAt(int line, int column, std::string_view text) const;

  [[nodiscard]] TSource& Top() noexcept { return sources_.back(); }
  [[nodiscard]] const TSource& Top() const noexcept { return sources_.back(); }
  // The character offset characters ahead in the current text, or -1 past its end.
  [[nodiscard]] int Peek(std::size_t offset = 0) const noexcept;
  // Consumes one character of the current text, counting lines and columns.
  void Advance() noexcept;
  void Advance(std::size_t count) noexcept;
  // Drops finished macro and file texts; false when the whole input is read.
  bool PopFinishedSources();
  // The identifier starting offset characters ahead in the current text (empty if none starts there).
  [[nodiscard]] std::string_view IdentifierAt(std::size_t offset) const noexcept;
  void SkipBlanks() noexcept;

  void SkipBetweenTokens();
  bool TryDirective();
  void DefineDirective(int line, int column);
  void ConditionalDirective(bool ifdef, int line, int column);
  void IncludeDirective(int line, int column);
  void IncludeFile(const std::string& path, std::string_view shown, int line, int column);
  bool TryExpandMacro();
  void ReadString();
  void ReadNumber();

  TWordStore macros_;
  TWordStore reserved_;
  std::string base_directory_;

  // invariant: never empty; sources_[0] is the script, the back the text being read
  std::vector<TSource> sources_;
  std::vector<TCondition> conditions_;
  bool skipping_ = false;  // inside a false conditional
  std::size_t expanded_chars_ = 0;  // text pushed by macro expansions so far
  std::size_t included_chars_ = 0;  // text read from included files so far

  int line_ = 0;  // the read position
  int column_ = 0;
  bool after_cr_ = false;  // the last character read was a CR, so an LF now ends no further line

  int token_ = tkEND;
  int token_line_ = 0;
  int token_column_ = 0;
  std::string string_;
  std::string raw_string_;
  std::uint32_t number_ = 0;
};

}  // namespace quintor
