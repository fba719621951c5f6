/*
 * Compiles a language script into the scanner's tables and the editor settings, with a
 * recursive-descent parser over the tokens of a TSYM_Compiler lexer. CompileScript clears both
 * targets and runs TScriptCompiler::Compile. Compile dispatches on each section keyword, and each
 * section reads entries until it meets a token that cannot start one. That token stays current in
 * tok_, the single token of lookahead every method shares, and the next section starts from it.
 * The case flag read in %%language is kept in caseSensitive_ and applies to words and keyword
 * tables declared after it. Errors go through the lexer's RaiseError with a loaded message; range
 * errors are thrown as ECodeMemo.
 */
#include "lang/script_compiler.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lang/char_group.h"
#include "lang/parser_tables.h"
#include "lang/recognizers.h"
#include "lang/sm_settings.h"
#include "lang/sym_compiler.h"
#include "platform/exceptions.h"
#include "platform/string_table.h"

namespace quintor {

namespace {

// Message numbers of the compiler's errors.
enum : int {
  // Each number is looked up with LoadStr for its message text; kRangeError and
  // kContextRespecified are formatted with arguments through FormatStr instead.
  kEqualsExpected = 4096,
  kLParenExpected = 4097,
  kRParenExpected = 4098,
  kCommaExpected = 4099,
  kLBracketExpected = 4100,
  kRBracketExpected = 4101,
  kStringExpected = 4102,
  kSyntaxError = 4103,
  kExpressionExpected = 4104,
  kTooManyEditableStyles = 4105,
  kValueNot0To255 = 4106,
  kDuplicateWord = 4108,
  kSingleSpecifier = 4109,
  kTooManySpecifiers = 4110,
  kDuplicateHandler = 4112,
  kAmbiguousStart = 4113,
  kDuplicateEffect = 4114,
  kBadFontStyle = 4115,
  kBlankKeyName = 4118,
  kKeyRequired = 4119,
  kRangeError = 4130,
  kContextRespecified = 4131,
};

// The lexer's errors about what a script may make it do. They keep their own text even inside an
// expression, where every other error reads "Expression expected".
bool IsLimitError(const ESYM_COMP_ERROR& e) {
  // Matches by substring of the error's text, so a limit message wrapped in further text is still
  // recognised.
  const std::string_view text = e.what();
  for (std::string_view limit : {kMsgMacroTooDeep, kMsgMacroTooLong, kMsgNumberTooLarge, kMsgIncludeTooDeep,
                                 kMsgScriptTooLarge}) {
    if (text.find(limit) != std::string_view::npos) return true;
  }
  return false;
}

class TScriptCompiler {
 public:
  TScriptCompiler(TLanguageTables& tables, TSM_Settings& settings, TSYM_Compiler& lexer)
      : tables_(tables), settings_(settings), lexer_(lexer) {}

  // Sections may come in any order and repeat; each section method returns on a token it does not
  // take, and that token must be the next section name or the end, else a syntax error is raised.
  void Compile() {
    Next();
    while (tok_ != tkEND) {
      switch (tok_) {
        case tkLANGUAGE: LanguageSection(); break;
        case tkWORDS: WordsSection(); break;
        case tkHANDLERS: HandlersSection(); break;
        case tkTOKENS: TokensSection(); break;
        case tkMAP: MapSection(); break;
        case tkEFFECTS: EffectsSection(); break;
        case tkSTATES: StatesSection(false); break;
        case tkCONTAINERS: StatesSection(true); break;
        case tkKEYS: KeysSection(); break;
        case tkAUTOREPLACE: AutoReplaceSection(); break;
        case tkTEMPLATES: TemplatesSection(); break;
        case tkKWTABLES: KeywordTablesSection(); break;
        default: Error(kSyntaxError);
      }
    }
  }

 private:
  // ---- tokens and errors

  void Next() { tok_ = lexer_.NextToken(); }
  // Never returns: the lexer raises the error with the message text, so every caller's following
  // code runs only on success.
  [[noreturn]] void Error(int message) const { lexer_.RaiseError(LoadStr(message)); }
  // Checks and consumes one token; e.g. Expect(tkRPAREN, kRParenExpected) on a ',' raises "')'
  // expected"-style message number 4098 without moving.
  void Expect(int token, int message) {
    if (tok_ != token) Error(message);
    Next();
  }
  // Skips the section name, which may stand several times in a row.
  void SkipSectionName(int token) {
    while (tok_ == token) Next();
  }
  [[nodiscard]] bool StartsExpression() const noexcept { return tok_ == tkNUMBER || tok_ == tkLPAREN; }

  [[noreturn]] static void RangeError(int low, int high) {
    throw ECodeMemo(FormatStr(kRangeError, {std::to_string(low), std::to_string(high)}));
  }
  // The value is unsigned, so the lower bound only rejects anything when low is above 0:
  // Checked(300, 0, 255) and Checked(0, 1, 32767) both raise the range error, Checked(255, 0, 255)
  // returns 255.
  static int Checked(std::uint32_t value, int low, int high) {
    if (value > static_cast<std::uint32_t>(high) || static_cast<std::int64_t>(value) < low) RangeError(low, high);
    return static_cast<int>(value);
  }

  // ---- values

  // expr = term { ( + | - | or ) term }, 32-bit arithmetic that wraps. Any failure while reading it,
  // the token after it included, reads "Expression expected".
  std::uint32_t Expression() {
    // A nested Expression (inside parentheses) converts its own errors first; the outer catch then
    // sees kExpressionExpected and converts it again, so the message stays the same at every
    // depth.
    try {
      std::uint32_t value = Term();
      while (tok_ == tkPLUS || tok_ == tkMINUS || tok_ == tkOR) {
        const int op = tok_;
        Next();
        const std::uint32_t right = Term();
        // Unsigned wrapping: 1 - 2 gives 4294967295, which a later Checked against 0..255 rejects.
        value = op == tkPLUS ? value + right : op == tkMINUS ? value - right : (value | right);
      }
      return value;
    } catch (const ESYM_COMP_ERROR& e) {
      if (IsLimitError(e)) throw;
      Error(kExpressionExpected);
    }
  }
  std::uint32_t Term() {
    if (tok_ == tkNUMBER) {
      const std::uint32_t value = lexer_.Number();
      Next();
      return value;
    }
    // depth_ counts open parentheses across recursive Expression calls; it is decremented only
    // after the matching ')' is consumed.
    if (tok_ == tkLPAREN) {
      // Parentheses nest as deep as the script writes them; a bound keeps the stack safe.
      if (++depth_ > kMaxParenDepth) Error(kExpressionExpected);
      Next();
      const std::uint32_t value = Expression();
      Expect(tkRPAREN, kRParenExpected);
      --depth_;
      return value;
    }
    // A term that is neither a number nor '(' ends here; inside Expression the catch turns this
    // into "Expression expected".
    Error(kSyntaxError);
  }
  int ByteExpression() { return Checked(Expression(), 0, 255); }
  int IntExpression(int low, int high) { return Checked(Expression(), low, high); }

  // list = [ expr { [,] expr } ], each 0..255. The current token is the '['.
  TStateSet List() {
    // Skips the '['. Commas between values are optional, so "[1 2, 3]" gives {1, 2, 3}, and "[]"
    // gives an empty set.
    Next();
    TStateSet set;
    while (tok_ != tkRBRACKET) {
      // Any token other than a value or ']' (including the end of the script) stops the list with
      // a bracket error, so the loop cannot run past the end.
      if (!StartsExpression()) Error(kRBracketExpected);
      set.Include(ByteExpression());
      if (tok_ == tkCOMMA) Next();
    }
    Next();
    return set;
  }
  // expr (one value 0..255) or list.
  TStateSet ValueOrList() {
    if (tok_ == tkLBRACKET) return List();
    // A single value becomes a one-member set, without the state 0 that some callers add
    // themselves.
    return TStateSet::Of({ByteExpression()});
  }

  // raw selects the lexer's unprocessed string text, used where the string is itself parsed as
  // specifiers or columns.
  std::string StringValue(bool raw = false) {
    if (tok_ != tkSTRING) Error(kStringExpected);
    std::string value = raw ? lexer_.RawString() : lexer_.String();
    Next();
    return value;
  }
  // "= 'text'" of a property.
  std::string StringProperty(bool raw = false) {
    Expect(tkEQUALS, kEqualsExpected);
    return StringValue(raw);
  }
  std::uint32_t NumberProperty() {
    Expect(tkEQUALS, kEqualsExpected);
    return Expression();
  }

  // A raw string holding exactly one character specifier.
  // Errors about a string's content point at the string itself.
  void SingleSpecifier(TSM_CharGroup& group) {
    if (tok_ != tkSTRING) Error(kStringExpected);
    const std::string& raw = lexer_.RawString();
    // ParseCharSpec returns the position after the specifier it read, counting from 1; a position
    // still inside the string means more than one specifier was written.
    if (ParseCharSpec(raw, 1, group) <= static_cast<int>(raw.size())) Error(kSingleSpecifier);
    Next();
  }
  std::uint16_t SingleSpecifierId() {
    TSM_CharGroup group;
    SingleSpecifier(group);
    return GroupId(group);
  }
  // A raw string of one to four specifiers: an end sequence.
  void EndSequence(TEndMatcher& end) {
    if (tok_ != tkSTRING) Error(kStringExpected);
    const std::string raw = lexer_.RawString();
    int position = 1;
    int count = 0;
    // Positions count from 1, so the loop ends once the returned position passes the last
    // character; an empty string leaves Count at 0.
    while (position <= static_cast<int>(raw.size())) {
      // Raised only when a further specifier remains after kMaxCount have been stored, so exactly
      // kMaxCount is accepted.
      if (count == TEndMatcher::kMaxCount) Error(kTooManySpecifiers);
      TSM_CharGroup group;
      position = ParseCharSpec(raw, position, group);
      end.SetIds[static_cast<std::size_t>(count++)] = static_cast<std::uint16_t>(tables_.AddGroup(group));
    }
    end.Count = static_cast<std::uint8_t>(count);
    Next();
  }
  // match ( expr ): the custom-parse id. The current token is `match`.
  std::int32_t CustomId() {
    Next();
    Expect(tkLPAREN, kLParenExpected);
    const auto id = static_cast<std::int32_t>(Expression());
    Expect(tkRPAREN, kRParenExpected);
    // Records on the tables that some matcher relies on the custom-parse routine.
    tables_.CustomParse = true;
    return id;
  }
  // AddGroup hands back the id of the group in the tables; the id is narrowed to the 16 bits the
  // matchers store.
  std::uint16_t GroupId(const TSM_CharGroup& group) { return static_cast<std::uint16_t>(tables_.AddGroup(group)); }

  // [ '[' { shift | ctrl | alt | , } ']' ] key: a key with its modifiers.
  TShortCut ModifiedKey() {
    TShortCut modifiers = scNone;
    if (tok_ == tkLBRACKET) {
      Next();
      // Modifiers may be separated by commas or not and may repeat; "[shift, ctrl]" ORs scShift
      // and scCtrl, "[]" adds nothing.
      while (tok_ != tkRBRACKET) {
        if (tok_ == tkSHIFT) modifiers |= scShift;
        else if (tok_ == tkCTRL) modifiers |= scCtrl;
        else if (tok_ == tkALT) modifiers |= scAlt;
        else if (tok_ != tkCOMMA) Error(kRBracketExpected);
        Next();
      }
      Next();
    }
    // The key's code sits in the low byte and the modifier flags are ORed over it.
    return static_cast<TShortCut>(modifiers | Key());
  }
  // An expr (virtual key 0..255) or a one-character string (its upper-case code).
  TShortCut Key() {
    if (tok_ == tkSTRING) {
      const std::string& text = lexer_.String();
      if (text.size() != 1) Error(kSingleSpecifier);
      char c = text[0];
      Next();
      // Only ASCII lower-case letters are folded: 'a' gives code 65, the same as 'A'; other
      // characters keep their code.
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      return static_cast<TShortCut>(static_cast<unsigned char>(c));
    }
    if (!StartsExpression()) Error(kKeyRequired);
    return static_cast<TShortCut>(ByteExpression());
  }

  // A bracketed, comma-separated list of font style numbers; values below 8 set that style bit.
  std::uint8_t FontStyles() {
    Expect(tkLBRACKET, kLBracketExpected);
    std::uint8_t styles = 0;
    try {
      while (tok_ != tkRBRACKET && StartsExpression()) {
        const std::uint32_t style = Expression();
        // Styles of 8 or more are read but dropped; [0, 2] gives bit 0 plus bit 2, that is 5.
        if (style < 8) styles = static_cast<std::uint8_t>(styles | (1u << style));
        // A missing comma ends the list, and the Expect below then demands the ']'.
        if (tok_ != tkCOMMA) break;
        Next();
      }
    } catch (const ESYM_COMP_ERROR& e) {
      // Any other lexer error inside the brackets, including a bad expression, is reported as a
      // bad font style.
      if (IsLimitError(e)) throw;
      Error(kBadFontStyle);
    }
    Expect(tkRBRACKET, kRBracketExpected);
    return styles;
  }

  // ---- %%language

  void LanguageSection() {
    SkipSectionName(tkLANGUAGE);
    // Properties may come in any order and any number; the first token that is not a property name
    // ends the section and is left for Compile.
    for (;;) {
      switch (tok_) {
        case tkNAME:
          Next();
          settings_.LanguageName = StringProperty().substr(0, TSM_Settings::kMaxLanguageName);
          break;
        case tkCASE:
          Next();
          // Applies only to what is read after it: words and keyword tables earlier in the script
          // keep the previous case setting, which starts as insensitive.
          caseSensitive_ = NumberProperty() != 0;
          tables_.CaseSensitive = caseSensitive_;
          break;
        case tkOPTIONS:
          Next();
          settings_.Options = NumberProperty();
          break;
        case tkEXAMPLETEXT:
          Next();
          settings_.ExampleText = StringProperty();
          break;
        case tkEDITABLESTYLES:
          Next();
          EditableStyles();
          break;
        case tkWORDWRAPCOLUMN:
          Next();
          Expect(tkEQUALS, kEqualsExpected);
          settings_.WordWrapColumn = IntExpression(0, kMaxColumn);
          break;
        case tkFONTNAME:
          Next();
          settings_.FontName = StringProperty();
          break;
        case tkFONTSIZE:
          Next();
          Expect(tkEQUALS, kEqualsExpected);
          settings_.FontSize = IntExpression(1, kMaxPixels);
          break;
        case tkFONTCHARSET:
          Next();
          Expect(tkEQUALS, kEqualsExpected);
          settings_.FontCharset = static_cast<std::uint8_t>(ByteExpression());
          break;
        case tkGUTTER:
          Next();
          Expect(tkEQUALS, kEqualsExpected);
          settings_.GutterWidth = IntExpression(0, kMaxPixels);
          break;
        case tkGUTTERCOLOR: Next(); Colour(settings_.GutterColor, settings_.GutterColorDefault); break;
        case tkMARGINCOLOR: Next(); Colour(settings_.MarginColor, settings_.MarginColorDefault); break;
        case tkSELTEXTCOLOR: Next(); Colour(settings_.SelTextColor, settings_.SelTextColorDefault); break;
        case tkSELTEXTBACK: Next(); Colour(settings_.SelTextBack, settings_.SelTextBackDefault); break;
        case tkMARGINWIDTH:
          Next();
          Expect(tkEQUALS, kEqualsExpected);
          settings_.MarginWidth = IntExpression(0, kMaxPixels);
          break;
        case tkANCHOR: {
          Next();
          Expect(tkEQUALS, kEqualsExpected);
          const TStateSet anchor = ValueOrList();
          // An empty list is replaced by the set holding state 0, so the anchor set is never
          // empty.
          tables_.AnchorSet = anchor.Empty() ? TStateSet::Of({0}) : anchor;
          break;
        }
        case tkSTARTSTATE:
          Next();
          Expect(tkEQUALS, kEqualsExpected);
          // A single value always brings state 0 with it ("startstate = 3" gives {0, 3}); a list
          // is taken exactly as written.
          tables_.StartStates = tok_ == tkLBRACKET ? List() : TStateSet::Of({0, ByteExpression()});
          break;
        case tkCONTEXTSTATES:
          Next();
          ContextStates();
          break;
        case tkINDENTSTEP:
          Next();
          Expect(tkEQUALS, kEqualsExpected);
          settings_.IndentStep = IntExpression(0, 20);
          break;
        case tkWRAPOVERRIDE:
          Next();
          settings_.WrapOverride = StringProperty().substr(0, TSM_Settings::kMaxLanguageName);
          break;
        case tkRIGHTMARGIN:
          Next();
          Expect(tkEQUALS, kEqualsExpected);
          settings_.RightMargin = IntExpression(0, kMaxColumn);
          break;
        case tkTABCOLUMNS:
          Next();
          settings_.Tabs.SetColumnsText(StringProperty(true));
          break;
        case tkTABDEFAULT: {
          Next();
          Expect(tkEQUALS, kEqualsExpected);
          const std::uint32_t width = Expression();
          // The tab stops check the width themselves; a value beyond an int is out of their range too.
          settings_.Tabs.SetTabDefault(width > static_cast<std::uint32_t>(kMaxColumn) ? kMaxColumn + 1 : static_cast<int>(width));
          break;
        }
        case tkBOUNDSTATES:
          Next();
          Expect(tkEQUALS, kEqualsExpected);
          tables_.BoundStates = ValueOrList();
          break;
        case tkGUTTERFONTNAME:
          Next();
          settings_.GutterFont.Name = StringProperty();
          break;
        case tkGUTTERFONTSIZE:
          Next();
          Expect(tkEQUALS, kEqualsExpected);
          settings_.GutterFont.Size = IntExpression(1, kMaxPixels);
          break;
        case tkGUTTERFONTCOLOR:
          Next();
          settings_.GutterFont.Color = static_cast<TColor>(NumberProperty());
          break;
        case tkGUTTERFONTSTYLE:
          Next();
          if (tok_ == tkEQUALS) Next();
          settings_.GutterFont.Style = FontStyles();
          break;
        default:
          return;
      }
    }
  }

  // = [ '[' '*' ']' ] expr: a colour, and with [*] (or []) its "as default" flag.
  void Colour(TColor& colour, bool& asDefault) {
    Expect(tkEQUALS, kEqualsExpected);
    if (tok_ == tkLBRACKET) {
      Next();
      // "[*]" sets the flag, "[]" clears it; without brackets the flag keeps its earlier value.
      asDefault = tok_ == tkSTAR;
      if (asDefault) Next();
      Expect(tkRBRACKET, kRBracketExpected);
    }
    colour = static_cast<TColor>(Expression());
  }

  // ( 'name', expr ) { , ( 'name', expr ) }
  void EditableStyles() {
    for (;;) {
      Expect(tkLPAREN, kLParenExpected);
      const std::string name = StringValue();
      Expect(tkCOMMA, kCommaExpected);
      const std::uint32_t effect = Expression();
      if (effect >= 256) Error(kValueNot0To255);
      Expect(tkRPAREN, kRParenExpected);
      // FirstFreeEditableStyle signals a full table with 0, so slot 0 itself is never handed out
      // here.
      const int slot = settings_.FirstFreeEditableStyle();
      if (slot == 0) Error(kTooManyEditableStyles);
      settings_.SetEditableStyle(slot, name, static_cast<int>(effect));
      if (tok_ != tkCOMMA) return;
      Next();
    }
  }

  // = ( values [list] ) { , ( values [list] ) }
  void ContextStates() {
    Expect(tkEQUALS, kEqualsExpected);
    for (;;) {
      Expect(tkLPAREN, kLParenExpected);
      std::vector<int> values;
      // Values are separated by optional commas and end at the first token that cannot start an
      // expression, e.g. "(1, 2 [5 6])" gives values 1 and 2 with states {5, 6}.
      while (StartsExpression()) {
        values.push_back(ByteExpression());
        if (tok_ == tkCOMMA) Next();
      }
      const TStateSet states = tok_ == tkLBRACKET ? List() : TStateSet{};
      Expect(tkRPAREN, kRParenExpected);
      for (int value : values) {
        TStateSet& context = tables_.ContextSets[static_cast<std::size_t>(value)];
        // A value that already has a non-empty context set may not be given another.
        if (!context.Empty()) throw ECodeMemo(FormatStr(kContextRespecified, {std::to_string(value)}));
        context = states;
      }
      if (tok_ != tkCOMMA) break;
      Next();
    }
    // Any context set still empty takes the start states as they stand when this property is read,
    // so a later startstate does not reach these sets.
    for (TStateSet& context : tables_.ContextSets) {
      if (context.Empty()) context = tables_.StartStates;
    }
  }

  // ---- %%words: 'word' 'terminator' value [list]

  void WordsSection() {
    SkipSectionName(tkWORDS);
    while (tok_ == tkSTRING) {
      const std::string word = StringValue();
      TSM_CharGroup terminator;
      SingleSpecifier(terminator);
      const int value = ByteExpression();
      const bool hasList = tok_ == tkLBRACKET;
      const TStateSet list = hasList ? List() : TStateSet{};
      // Without a list the word is valid in state 0 only.
      const TStateSet states = hasList ? list : TStateSet::Of({0});
      try {
        tables_.Keywords->Add(word, caseSensitive_, value, states, terminator);
      } catch (const Exception&) {
        // Any Exception from the keyword table's Add is reported as a duplicate word.
        Error(kDuplicateWord);
      }
      bool created = false;
      // The value's state record exists afterwards; a new one is created valid in state 0 plus the
      // listed states, and an existing one only gains the listed states.
      TStateRecord& record = tables_.EnsureStateRecord(value, TStateSet::Of({0}) | list, &created);
      if (!created) record.Valid |= list;
    }
  }

  // ---- %%handlers: value body [*] [end include]

  void HandlersSection() {
    SkipSectionName(tkHANDLERS);
    while (StartsExpression()) {
      const int value = ByteExpression();
      THandlerRecord handler;
      bool customBody = false;
      // The body is a custom matcher (match), a character group (string) or a built-in recogniser
      // chosen by number.
      if (tok_ == tkMATCH) {
        handler.Body.BuiltIn = handler.Body.Custom = customBody = true;
        handler.Body.Id = CustomId();
      } else if (tok_ == tkSTRING) {
        handler.Body.SetId = SingleSpecifierId();
      } else {
        handler.Body.BuiltIn = true;
        handler.Body.Id = static_cast<std::int32_t>(Expression());
      }
      if (tok_ == tkSTAR) {
        handler.Body.Repeat = true;
        Next();
      }
      // A custom body takes no end. Otherwise an end is read only when a match or a string
      // follows, and then the include flag expression is required after it.
      if (!customBody && (tok_ == tkMATCH || tok_ == tkSTRING)) {
        if (tok_ == tkMATCH) {
          handler.End.BuiltIn = handler.End.Custom = true;
          handler.End.Id = CustomId();
        } else {
          EndSequence(handler.End);
        }
        handler.End.Include = Expression() != 0;
      }
      // SetHandler refuses a second handler for the same value.
      if (!tables_.SetHandler(value, handler)) Error(kDuplicateHandler);
    }
  }

  // ---- %%tokens

  void TokensSection() {
    SkipSectionName(tkTOKENS);
    for (;;) {
      if (tok_ == tkINSTATE) {
        Next();
        const int state = ByteExpression();
        Expect(tkLPAREN, kLParenExpected);
        TTokenTable& table = tables_.StateTable(state);
        // Inside "instate n ( ... )" at least one entry is read, and all go to that state's own
        // table, valid in state n.
        do {
          TokenEntry(table, TStateSet::Of({state}));
        } while (StartsExpression());
        Expect(tkRPAREN, kRParenExpected);
      } else if (StartsExpression()) {
        // Entries outside instate go to the default table, valid in state 0.
        TokenEntry(tables_.DefaultTokens, TStateSet::Of({0}));
      } else {
        return;
      }
    }
  }

  // value ( standard-token | start-specifier rest ) [list]
  void TokenEntry(TTokenTable& table, const TStateSet& validStates) {
    TTokenRecord record;
    record.Value = static_cast<std::uint8_t>(ByteExpression());
    record.ValidStates = validStates;
    TSM_CharGroup start;
    if (tok_ != tkSTRING) {
      const std::uint32_t number = Expression();
      // Numbers above 255 are checked as 255 and so must be valid there to pass; the recogniser id
      // then keeps the full number.
      if (!IsStandardTokenNumber(static_cast<int>(number > 255 ? 255 : number))) Error(kSyntaxError);
      record.StartBuiltIn = true;
      record.StartRecognizer = static_cast<std::int32_t>(number);
      // A standard token's start group comes from the recogniser's own start set, not from the
      // script.
      start.AddSet(StandardStartSet(static_cast<int>(number)));
    } else {
      SingleSpecifier(start);
      TokenRest(record);
    }
    record.StartSetId = GroupId(start);
    if (tok_ == tkLBRACKET) record.ValidStates |= List();
    bool created = false;
    TStateRecord& state = tables_.EnsureStateRecord(
        record.Value, record.ValidStates.Empty() ? TStateSet::Of({0}) : record.ValidStates, &created);
    if (!created) state.Valid |= record.ValidStates;
    // AddEntry refuses a start group that clashes with an entry already in the table.
    if (!table.AddEntry(start, record)) Error(kAmbiguousStart);
  }

  // match ( expr ) | part [*] end include
  void TokenRest(TTokenRecord& record) {
    // A custom body covers the whole token: no repeat flag, end or include flag is read after it.
    if (tok_ == tkMATCH) {
      record.Body.BuiltIn = record.Body.Custom = true;
      record.Body.Id = CustomId();
      return;
    }
    if (tok_ == tkSTRING) {
      record.Body.SetId = SingleSpecifierId();
    } else {
      record.Body.BuiltIn = true;
      record.Body.Id = static_cast<std::int32_t>(Expression());
    }
    if (tok_ == tkSTAR) {
      record.Body.Repeat = true;
      Next();
    }
    // Unlike handlers, a token entry always has an end: a custom matcher, a string of specifiers,
    // or a built-in number.
    if (tok_ == tkMATCH) {
      record.End.BuiltIn = record.End.Custom = true;
      record.End.Id = CustomId();
    } else if (tok_ == tkSTRING) {
      EndSequence(record.End);
    } else {
      record.End.BuiltIn = true;
      record.End.Id = static_cast<std::int32_t>(Expression());
    }
    // The include flag is always read here; any nonzero value sets it.
    record.End.Include = Expression() != 0;
  }

  // ---- %%map: value style

  void MapSection() {
    SkipSectionName(tkMAP);
    while (StartsExpression()) {
      const int value = ByteExpression();
      // Two bytes per entry: the token value, then the style it maps to.
      settings_.SetMap(value, ByteExpression());
    }
  }

  // ---- %%effects: index [styles] fg [*] bg [*] ['hotspot']

  void EffectsSection() {
    SkipSectionName(tkEFFECTS);
    while (StartsExpression()) {
      const int index = ByteExpression();
      TEffect effect;
      effect.FontStyle = FontStyles();
      effect.Foreground = static_cast<TColor>(Expression());
      // A '*' after a colour marks it as "use the default".
      if (tok_ == tkSTAR) {
        effect.ForegroundDefault = true;
        Next();
      }
      effect.Background = static_cast<TColor>(Expression());
      if (tok_ == tkSTAR) {
        effect.BackgroundDefault = true;
        Next();
      }
      // The optional string must read hotspot in any letter case; any other string is left for the
      // next entry, where it ends the section.
      if (tok_ == tkSTRING && EqualsIgnoringCase(lexer_.String(), "hotspot")) {
        effect.Hotspot = true;
        Next();
      }
      // Effect 0 may be redefined; any other index already defined is an error.
      if (index != 0 && settings_.GetEffect(index).Defined != 0) Error(kDuplicateEffect);
      effect.Defined = 1;
      settings_.SetEffect(index, effect);
    }
  }

  static bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      // Folds ASCII letters only; other bytes must match exactly.
      const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
      if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
  }

  // ---- %%states and %%containers: value [push|pop] ( { (+|-) (expr|list) } ) [push|pop]

  void StatesSection(bool containers) {
    SkipSectionName(containers ? tkCONTAINERS : tkSTATES);
    while (StartsExpression()) {
      const int value = ByteExpression();
      // Repeated entries for a value add to the record's earlier changes rather than replacing
      // them.
      TStateRecord& record = tables_.EnsureStateRecord(value, TStateSet::Of({0}));
      // Push and pop markers apply only to %%states; in %%containers a push or pop token ends the
      // entry list.
      if (!containers && (tok_ == tkPUSH || tok_ == tkPOP)) {
        record.StackFlags = tok_ == tkPUSH ? kPushBefore : kPopBefore;
        Next();
      }
      Expect(tkLPAREN, kLParenExpected);
      TStateSet add = record.Add;
      TStateSet remove = record.Remove;
      // Each '+' or '-' takes a value or a list; "(+1 -[2 3])" adds 1 and removes 2 and 3.
      while (tok_ == tkPLUS || tok_ == tkMINUS) {
        const bool adding = tok_ == tkPLUS;
        Next();
        (adding ? add : remove) |= ValueOrList();
      }
      Expect(tkRPAREN, kRParenExpected);
      record.SetChange(add, remove);
      // A marker after the parentheses replaces one written before them, since StackFlags holds
      // one flag.
      if (!containers && (tok_ == tkPUSH || tok_ == tkPOP)) {
        if (tok_ == tkPUSH) {
          record.StackFlags = kPushAfter;
        } else {
          record.StackFlags = kPopAfter;
          // Pop after the change drops the add and remove sets just written.
          record.SetChange(TStateSet{}, TStateSet{});
        }
        Next();
      }
      if (containers) record.Container = true;
    }
  }

  // ---- %%keys: action [ ( keyspec { | keyspec } ) ] ['name']

  void KeysSection() {
    SkipSectionName(tkKEYS);
    // Each %%keys section replaces all bindings made before.
    settings_.Keys.Clear();
    while (StartsExpression()) {
      const int action = ByteExpression();
      if (tok_ == tkLPAREN) {
        Next();
        for (;;) {
          const TShortCut first = ModifiedKey();
          TShortCut second = scNone;
          // A second key after a comma forms a two-key sequence; it takes no modifiers.
          if (tok_ == tkCOMMA) {
            Next();
            second = Key();
          }
          settings_.Keys.AddBinding(first, second, action);
          // Alternatives are separated by '|', each bound to the same action.
          if (tok_ != tkBAR) break;
          Next();
        }
        Expect(tkRPAREN, kRParenExpected);
      }
      if (tok_ == tkSTRING) {
        // The name string must not be empty.
        if (lexer_.String().empty()) Error(kBlankKeyName);
        settings_.Keys.SetActionName(action, StringValue());
      }
    }
  }

  // ---- %%autoreplace: 'from' = 'to' | actionkeys = 'text'

  void AutoReplaceSection() {
    SkipSectionName(tkAUTOREPLACE);
    // Each %%autoreplace section starts from an empty list.
    settings_.AutoReplace.Clear();
    for (;;) {
      if (tok_ == tkSTRING) {
        const std::string from = StringValue();
        const std::string to = StringProperty();
        // Replacements are stored as templates with an empty description.
        settings_.AutoReplace.AddTemplate(from, "", to);
      } else if (tok_ == tkACTIONKEYS) {
        Next();
        settings_.AutoReplace.SetActKeys(StringProperty(true));
      } else {
        return;
      }
    }
  }

  // ---- %%templates: 'name' [ ( 'description' ) ] = 'body' | hotkey = ( [mods] key )

  void TemplatesSection() {
    SkipSectionName(tkTEMPLATES);
    // Each %%templates section starts from an empty list, and the hot key is only replaced when a
    // hotkey entry is read.
    settings_.CodeTemplates.Clear();
    for (;;) {
      if (tok_ == tkSTRING) {
        const std::string name = StringValue();
        std::string description;
        if (tok_ == tkLPAREN) {
          Next();
          description = StringValue();
          Expect(tkRPAREN, kRParenExpected);
        }
        const std::string body = StringProperty();
        settings_.CodeTemplates.AddTemplate(name, description, body);
      } else if (tok_ == tkHOTKEY) {
        Next();
        Expect(tkEQUALS, kEqualsExpected);
        Expect(tkLPAREN, kLParenExpected);
        settings_.CodeTemplates.SetHotKey(ModifiedKey());
        Expect(tkRPAREN, kRParenExpected);
      } else {
        return;
      }
    }
  }

  // ---- %%kwTables: forstate list endswith 'terminator' ( { value is 'word' {, 'word'} } )

  void KeywordTablesSection() {
    SkipSectionName(tkKWTABLES);
    while (tok_ == tkFORSTATE) {
      Next();
      // The state list is required; an empty list means state 0.
      if (tok_ != tkLBRACKET) Error(kRBracketExpected);
      TStateSet states = List();
      if (states.Empty()) states = TStateSet::Of({0});
      if (tok_ != tkENDSWITH) Error(kLBracketExpected);
      Next();
      const std::string terminator = StringValue(true);
      Expect(tkLPAREN, kLParenExpected);
      std::vector<std::pair<std::string, int>> words;
      while (StartsExpression()) {
        const int value = ByteExpression();
        if (tok_ != tkIS) Error(kStringExpected);
        Next();
        // Every word in a comma list gets the same value: "1 is 'if', 'else'" yields ('if', 1) and
        // ('else', 1).
        words.emplace_back(StringValue(true), value);
        while (tok_ == tkCOMMA) {
          Next();
          words.emplace_back(StringValue(true), value);
        }
      }
      Expect(tkRPAREN, kRParenExpected);
      // Case sensitivity is taken from the last case property read before this table.
      settings_.AddKeyTable(states, terminator, caseSensitive_, std::move(words));
    }
  }

  // Bounds the recursion through Term and Expression to 256 open parentheses.
  static constexpr int kMaxParenDepth = 256;
  static constexpr int kMaxColumn = 2047;     // a display segment holds no more
  static constexpr int kMaxPixels = 32767;    // widths and sizes in pixels or points

  TLanguageTables& tables_;
  TSM_Settings& settings_;
  TSYM_Compiler& lexer_;
  int tok_ = tkEND;
  int depth_ = 0;
  bool caseSensitive_ = false;
};

}  // namespace

void CompileScript(TLanguageTables& tables, TSM_Settings& settings, TStream& script, const std::string& baseDirectory) {
  // Tables and settings are cleared first, so on a compile error they stay cleared and
  // KeywordTableKeywords stays null.
  tables.ClearTables();
  settings.Reset();
  // Kept null while compiling so the tables never refer to keyword tables of settings being
  // rebuilt.
  tables.KeywordTableKeywords = nullptr;
  TSYM_Compiler lexer(script, baseDirectory);
  TScriptCompiler(tables, settings, lexer).Compile();
  // FinishTables runs only after every section has compiled without error.
  tables.FinishTables();
  // The scanner compares this pointer in RefreshGroups, so setting it makes an existing scanner
  // rebuild its group bits and dispatch.
  tables.KeywordTableKeywords = settings.KeyTableKeywords();
}

}  // namespace quintor
