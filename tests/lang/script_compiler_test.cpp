// The language-script compiler: every error message from a small script (with its position when it
// comes through the lexer, with its own class when the tables raise it), and what each section writes
// into the tables and the settings.
#include "lang/script_compiler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lang/parser_tables.h"
#include "lang/sm_settings.h"
#include "lang/text_stream.h"
#include "platform/exceptions.h"
#include "platform/stream.h"
#include "platform/virtual_keys.h"

namespace quintor {
namespace {

class CompilerTest : public ::testing::Test {
 protected:
  void Compile(const std::string& script) {
    // The stream reads the script's bytes in place, and `script` outlives it because compilation
    // finishes inside this call. The empty string is the script name passed to the compiler.
    TReadOnlyMemoryStream stream(script.data(), static_cast<std::int64_t>(script.size()));
    CompileScript(tables, settings, stream, "");
  }
  // The message of the error the script raises, or "" when it compiles.
  std::string ErrorOf(const std::string& script) {
    // Only `Exception` and its subclasses are caught here. Any other exception escapes and fails
    // the calling test.
    try {
      Compile(script);
    } catch (const Exception& e) {
      return e.what();
    }
    return "";
  }
  // Builds the positioned form that errors raised through the lexer carry. Columns are 1-based and
  // point at the first character of the offending token: in `%%language name 'x'` the `'x'` starts
  // at index 16, so the column is 17.
  static std::string At(int line, int column, const std::string& text) {
    return "** ERROR near line " + std::to_string(line) + ", Column " + std::to_string(column) + ": " + text;
  }

  // Each TEST_F gets a fresh fixture, but repeated `Compile` calls within one test write into
  // these same two objects.
  TLanguageTables tables;
  TSM_Settings settings;
};

TEST_F(CompilerTest, EveryCompilerMessageFromASmallScript) {
  struct Case {
    const char* script;
    std::string expected;
  };
  // Columns count macro text as if it stood in place of the name: LEFT (37) reads one column wider.
  const std::vector<Case> cases = {
      {"%%language name 'x'", At(1, 17, "'=' expected")},
      {"%%language editablestyles 'a', 1)", At(1, 27, "'(' expected")},
      {"%%language editablestyles ('a', 1", At(1, 34, "')' expected")},
      {"%%language editablestyles ('a' 1)", At(1, 32, "',' expected")},
      {"%%effects 1 0 0 0", At(1, 13, "'[' expected")},
      {"%%effects 1 [0 0 0", At(1, 16, "']' expected")},
      {"%%language name = 5", At(1, 19, "String value expected")},
      {"%%language foo", At(1, 12, "Identifier \"foo\" Unknown")},
      {"= 3", At(1, 1, "Script syntax error")},
      {"%%tokens 1 9", At(1, 13, "Script syntax error")},  // a standard start outside 10..20
      {"%%language gutter = 34 foo", At(1, 24, "Expression expected")},
      {"%%language gutter = (3", At(1, 23, "Expression expected")},
      {"%%language editablestyles ('a', 256)", At(1, 36, "Value must be 0..255")},
      {"%%words 'if' '' 1 'while' '' 2 'if' '' 3", At(1, 41, "Duplicate entry in %%word table")},
      {"%%words 'if' 'ab' 1", At(1, 14, "Single character specifier expected")},
      {"%%handlers 12 'a' 'abcde' 1", At(1, 19, "Maximum of 4 character specifier allowed")},
      {"%%handlers 12 'a' 12 'b'", At(1, 25, "Duplicate entry in %%handler table")},
      {"%%tokens 1 '[a-z]' 'x' 'y' 0 2 'k' 'x' 'y' 0", At(1, 45, "Ambigious start set in %%token table")},
      {"%%effects 3 [] 0 0 3 [] 0 0", At(1, 28, "Duplicate %%effect entry")},
      {"%%effects 3 [0, (1] 0 0", At(1, 19, "Bad font style specifier")},
      {"%%keys 3 (LEFT) ''", At(1, 19, "Key function name cannot be blank")},
      {"%%keys 3 ([ctrl] =)", At(1, 18, "Key specification required")},
      {"%%keys 3 ('ab')", At(1, 11, "Single character specifier expected")},
      {"%%kwTables forstate 1", At(1, 21, "']' expected")},
      {"%%kwTables forstate [1] '' (", At(1, 25, "'[' expected")},
      {"%%kwTables forstate [1] endswith '' ( 3 'x' )", At(1, 41, "String value expected")},
      {"%%kwTables forstate [1] endswith '' 3", At(1, 37, "'(' expected")},
      {"%%states 3 push + 1", At(1, 17, "'(' expected")},
      {"%%states 3 ( + 1", At(1, 17, "')' expected")},
  };
  // SCOPED_TRACE labels any mismatch with the script that produced it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(ErrorOf(c.script), c.expected);
  }
  // Fifty editable styles fit; the fifty-first does not.
  std::string styles = "%%language editablestyles ('s', 1)";
  // The first style plus 49 appended ones makes exactly fifty.
  for (int i = 1; i < 50; ++i) styles += ", ('s', 1)";
  EXPECT_EQ(ErrorOf(styles), "");
  // The appended text `, ('t', 2)` is 10 characters long, so size+11 is the column just past its
  // closing parenthesis.
  EXPECT_EQ(ErrorOf(styles + ", ('t', 2)"),
            At(1, static_cast<int>(styles.size()) + 11, "Too many editable styles"));
}

// These errors come from the tables, not the lexer, so they must arrive as plain `ECodeMemo` text
// without the "near line" prefix.
TEST_F(CompilerTest, TableErrorsKeepTheirOwnTextAndClass) {
  struct Case {
    const char* script;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"%%language indentstep = 21", "Range error, value outwith 0 .. 20"},
      {"%%language anchor = 256", "Range error, value outwith 0 .. 255"},
      {"%%language fontcharset = 300", "Range error, value outwith 0 .. 255"},
      {"%%map 1 256", "Range error, value outwith 0 .. 255"},
      {"%%language contextstates = (30 [2]), (30 [3])", "Token value 30 re-specified in ContextState"},
      {"%%language tabcolumns = '5 x'", "Tab stop column value expected"},
      {"%%language tabcolumns = '5 3'", "Tab columns must be in order and unique"},
      {"%%language tabcolumns = '1'", "Tab column must be > 1"},
      {"%%language tabdefault = 0", "=Illegal default tab stop value, must be > 0"},
      {"%%language tabdefault = 100000", "Range error, value outwith 1 .. 2047"},
      {"%%words 'if' 'z-a' 1", "Characters not in correct order for range specifier"},
      {"%%kwTables forstate [1] endswith '' (1 is 'a') forstate [1 2] endswith '' (2 is 'b')",
       "Ambigious key table state definition"},
  };
  // Compiling without any exception counts as a failure. Exceptions of any other type escape the
  // loop and also fail the test.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    try {
      Compile(c.script);
      ADD_FAILURE() << "compiled";
    } catch (const ESYM_COMP_ERROR& e) {
      ADD_FAILURE() << "positioned: " << e.what();
    } catch (const ECodeMemo& e) {
      EXPECT_EQ(std::string(e.what()), c.expected);
    }
  }
  // Clashing key bindings raise the key map's own error.
  EXPECT_THROW(Compile("%%keys 1 ([ctrl] 'K', 'I') 2 ([ctrl] 'K')"), EAmbigiousKeyPair);
}

TEST_F(CompilerTest, LanguagePropertiesReachTheSettingsAndTables) {
  // One large section sets nearly every property at once. The assertions below check where each
  // one lands: some in `settings`, some in `tables`.
  Compile(
      "%%language\n"
      "  name = 'A language whose name runs past thirty-five characters'\n"
      "  options = __OPT_SYNTAX_HIGHLIGHT or __OPT_SHOW_GUTTER\n"
      "  exampletext = 'line\\nnext'\n"
      "  editablestyles ('Keywords', 3), ('Comments', 12)\n"
      "  wordwrapcolumn = 72  rightmargin = 100  gutter = 20  marginwidth = 4\n"
      "  fontname = 'Mono'  fontsize = 12  fontcharset = RUSSIAN_CHARSET\n"
      "  guttercolor = [*] clRed  seltextback = [] (clBlue + 1)  margincolor = 1 + 2 - 1\n"
      "  anchor = [ ]  startstate = 5  boundstates = [7 8]  indentstep = 3\n"
      "  wrapoverride = '>'  tabcolumns = '5;9 13'  tabdefault = 8\n"
      "  GutterFontName = 'Sans'  GutterFontSize = 9  GutterFontColor = clGreen  GutterFontStyle [fsBold, fsItalic]\n"
      "  contextstates = (30 38, 39 [2]), (40)\n");
  // The name is cut to its first 35 characters.
  EXPECT_EQ(settings.LanguageName, "A language whose name runs past thi");
  // The two option names are combined with `or` into a single value.
  EXPECT_EQ(settings.Options, 0x10010u);
  // The script's `\n` escape is stored as a carriage return.
  EXPECT_EQ(settings.ExampleText, "line\rnext");
  EXPECT_EQ(settings.GetEditableStyle(1).Name, "Keywords");
  EXPECT_EQ(settings.GetEditableStyle(2).EffectIndex, 12);
  EXPECT_EQ(settings.WordWrapColumn, 72);
  EXPECT_EQ(settings.RightMargin, 100);
  EXPECT_EQ(settings.GutterWidth, 20);
  EXPECT_EQ(settings.MarginWidth, 4);
  EXPECT_EQ(settings.FontName, "Mono");
  EXPECT_EQ(settings.FontSize, 12);
  EXPECT_EQ(settings.FontCharset, 204);
  EXPECT_EQ(settings.GutterColor, 0xFF);
  EXPECT_TRUE(settings.GutterColorDefault);
  // Colour constants take part in arithmetic: `clBlue + 1` yields 0xFF0001.
  EXPECT_EQ(settings.SelTextBack, 0xFF0001);
  EXPECT_FALSE(settings.SelTextBackDefault);
  // 1 + 2 - 1 evaluates left to right to 2.
  EXPECT_EQ(settings.MarginColor, 2);
  // An empty anchor list still yields state 0.
  EXPECT_EQ(tables.AnchorSet, TStateSet::Of({0}));
  EXPECT_EQ(tables.StartStates, TStateSet::Of({0, 5}));
  EXPECT_EQ(tables.BoundStates, TStateSet::Of({7, 8}));
  EXPECT_EQ(settings.IndentStep, 3);
  EXPECT_EQ(settings.WrapOverride, ">");
  // Semicolons and spaces are both accepted as separators, and the stored text uses single spaces.
  EXPECT_EQ(settings.Tabs.ColumnsText(), "5 9 13");
  EXPECT_EQ(settings.Tabs.TabDefault(), 8);
  EXPECT_EQ(settings.GutterFont.Name, "Sans");
  EXPECT_EQ(settings.GutterFont.Size, 9);
  EXPECT_EQ(settings.GutterFont.Color, 0x8000);
  EXPECT_EQ(settings.GutterFont.Style, fsBold | fsItalic);
  // Every token in a group before the bracketed list shares that list: both 30 and 39 get {2}.
  EXPECT_EQ(tables.ContextSets[30], TStateSet::Of({2}));
  EXPECT_EQ(tables.ContextSets[39], TStateSet::Of({2}));
  // Token 1 never appears in the script, so it shows that unlisted tokens also default to the
  // start states.
  EXPECT_EQ(tables.ContextSets[40], TStateSet::Of({0, 5}));  // no list: the start states
  EXPECT_EQ(tables.ContextSets[1], TStateSet::Of({0, 5}));
}

TEST_F(CompilerTest, StartStateListAndExpressionsWrap) {
  Compile("%%language startstate = [5]  margincolor = 0 - 1");
  EXPECT_EQ(tables.StartStates, TStateSet::Of({5}));
  // 0 - 1 becomes -1 rather than being rejected.
  EXPECT_EQ(settings.MarginColor, -1);  // 32-bit arithmetic wraps
}

TEST_F(CompilerTest, WordsHandlersAndTokens) {
  // `'<!--'` has an empty terminator set. The `'if'` entry takes a terminator class and an extra
  // valid state [2]. Handler 12 repeats its body and ends on `->`. Handler 43 names built-in 19.
  // The token section covers a built-in identifier, an entity token, and a per-state table for
  // state 2.
  Compile(
      "%%words\n"
      "  '<!--' '' 12\n"
      "  'if' '[^a-z]' 30 [2]\n"
      "%%handlers\n"
      "  12 '[^]' * '->' 1\n"
      "  43 19\n"
      "%%tokens\n"
      "  16 __STD_IDENTIFIER\n"
      "  17 '&' '[^ \\n;]' * '[ \\n;]' 0\n"
      "  InState 2 ( 34 __STD_C_STRING  37 '[0-9]' 10 1 0 [3] )\n");
  TTextEdStream stream("if(");
  int length = 0;
  int start = 0;
  tables.Keywords->SetActiveStates(TStateSet::Of({2}));
  // With state 2 active, `if` matches because the following `(` falls in its terminator class
  // `[^a-z]`.
  const TKeywordEntry* entry = tables.Keywords->Match(stream, false, length, start);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->Value, 30);
  // The `[2]` list extends state 0 rather than replacing it. Entry 12 lists no states, so it keeps
  // {0}.
  EXPECT_EQ(tables.StateRecords[30]->Valid, TStateSet::Of({0, 2}));
  EXPECT_EQ(tables.StateRecords[12]->Valid, TStateSet::Of({0}));

  ASSERT_NE(tables.Handlers[12], nullptr);
  EXPECT_TRUE(tables.Handlers[12]->Body.Repeat);
  // The end count of 2 comes from the two characters of `->`, and the trailing 1 sets `Include`.
  EXPECT_EQ(tables.Handlers[12]->End.Count, 2);
  EXPECT_TRUE(tables.Handlers[12]->End.Include);
  ASSERT_NE(tables.Handlers[43], nullptr);
  EXPECT_TRUE(tables.Handlers[43]->Body.BuiltIn);
  EXPECT_EQ(tables.Handlers[43]->Body.Id, 19);
  EXPECT_FALSE(tables.Handlers[43]->End.Present());

  // The built-in identifier start is registered for letters and underscore but not digits, so
  // `'1'` has no entry.
  const TTokenRecord* identifier = tables.DefaultTokens.Get('q');
  ASSERT_NE(identifier, nullptr);
  EXPECT_TRUE(identifier->StartBuiltIn);
  EXPECT_EQ(identifier->StartRecognizer, 10);
  ASSERT_NE(tables.DefaultTokens.Get('_'), nullptr);
  EXPECT_EQ(tables.DefaultTokens.Get('_')->StartRecognizer, 10);
  EXPECT_EQ(tables.DefaultTokens.Get('1'), nullptr);
  const TTokenRecord* entity = tables.DefaultTokens.Get('&');
  ASSERT_NE(entity, nullptr);
  EXPECT_TRUE(entity->Body.Repeat);
  // The trailing 0 on the `&` token leaves its end character excluded.
  EXPECT_FALSE(entity->End.Include);
  const TSM_CharGroup& body = tables.Keywords->Groups().Get(entity->Body.SetId);
  EXPECT_FALSE(body.Contains(' '));
  EXPECT_FALSE(body.Contains(13));
  EXPECT_TRUE(body.Contains('n'));

  // The per-state table of state 2; the number token's recognizer body and its extra state.
  EXPECT_TRUE(tables.StatesWithTables.Has(2));
  ASSERT_NE(tables.StateTables[2], nullptr);
  const TTokenRecord* number = tables.StateTables[2]->Get('7');
  ASSERT_NE(number, nullptr);
  EXPECT_TRUE(number->Body.BuiltIn);
  EXPECT_EQ(number->Body.Id, 10);
  // The valid states are the enclosing InState 2 plus the `[3]` list.
  EXPECT_EQ(number->ValidStates, TStateSet::Of({2, 3}));
  EXPECT_EQ(tables.StateRecords[37]->Valid, TStateSet::Of({2, 3}));
  EXPECT_FALSE(tables.NoStateTables);
  // The same start in another table is no clash.
  Compile("%%tokens 1 'a' 'b' 'c' 0  InState 3 ( 2 'a' 'b' 'c' 0 )");
  EXPECT_NE(tables.StateTables[3]->Get('a'), nullptr);
}

TEST_F(CompilerTest, CaseSetAfterWordsDoesNotChangeThem) {
  // `Select` is entered before case sensitivity is switched on and `Exact` after it, so each word
  // keeps the mode that was in force when it was read.
  Compile("%%words 'Select' '' 6  %%language case = 1  %%words 'Exact' '' 7");
  tables.Keywords->SetActiveStates(TStateSet::Of({0}));
  const auto value = [this](const char* text) {
    TTextEdStream stream(text);
    int length = 0;
    int start = 0;
    // The match uses the current `CaseSensitive` flag, yet `SELECT` still finds `Select`.
    const TKeywordEntry* entry = tables.Keywords->Match(stream, tables.CaseSensitive, length, start);
    return entry == nullptr ? -1 : static_cast<int>(entry->Value);
  };
  EXPECT_EQ(value("SELECT"), 6);
  EXPECT_EQ(value("select"), 6);
  EXPECT_EQ(value("Exact"), 7);
  EXPECT_EQ(value("exact"), -1);
}

TEST_F(CompilerTest, MapEffectsStatesAndContainers) {
  // `%%map` takes pairs: 30→4 and 1→2. Effect 0 is given twice without error, and the second
  // definition, with clRed, is the one kept.
  Compile(
      "%%map 30 4  1 2\n"
      "%%effects\n"
      "  0 [] clBlack clWhite\n"
      "  0 [] clRed clWhite\n"
      "  3 [fsBold, fsItalic] clBlue clWhite * 'hotspot'\n"
      "  4 [3, 9] 0 0\n");
  EXPECT_EQ(settings.GetMap(30), 4);
  EXPECT_EQ(settings.GetEffect(0).Foreground, 0xFF);
  const TEffect& e3 = settings.GetEffect(3);
  EXPECT_EQ(e3.FontStyle, fsBold | fsItalic);
  EXPECT_EQ(e3.Foreground, 0xFF0000);
  EXPECT_TRUE(e3.BackgroundDefault);
  EXPECT_FALSE(e3.ForegroundDefault);
  // `* 'hotspot'` marks the effect as a hotspot, which in turn makes `HasHotspots` true.
  EXPECT_TRUE(e3.Hotspot);
  // A numeric style list is accepted in place of style names.
  EXPECT_EQ(settings.GetEffect(4).FontStyle, fsStrikeOut);
  EXPECT_TRUE(settings.HasHotspots());
}

TEST_F(CompilerTest, StateRecordsStackWordsAndContainers) {
  // State 10 combines one addition with two removal lists. State 12 has a leading push, a change
  // and a trailing pop. State 13 has an empty change followed by push. The container entry uses
  // the same syntax as a state.
  Compile(
      "%%states\n"
      "  10 ( +[2] -[0] -[3 4] )\n"
      "  11 push ( +5 )\n"
      "  12 push ( +6 ) pop\n"
      "  13 ( ) push\n"
      "%%containers\n"
      "  20 ( +[7 8] )\n");
  const TStateRecord& r10 = *tables.StateRecords[10];
  EXPECT_EQ(r10.Add, TStateSet::Of({2}));
  // Successive `-` lists accumulate into one removal set.
  EXPECT_EQ(r10.Remove, TStateSet::Of({0, 3, 4}));
  EXPECT_FALSE(r10.NoChange);
  EXPECT_EQ(r10.Valid, TStateSet::Of({0}));
  EXPECT_EQ(tables.StateRecords[11]->StackFlags, kPushBefore);
  EXPECT_EQ(tables.StateRecords[12]->StackFlags, kPopAfter);  // the trailing word wins and drops the change
  EXPECT_TRUE(tables.StateRecords[12]->NoChange);
  EXPECT_EQ(tables.StateRecords[13]->StackFlags, kPushAfter);
  EXPECT_TRUE(tables.StateRecords[13]->NoChange);
  EXPECT_TRUE(tables.StateRecords[20]->Container);
  EXPECT_EQ(tables.StateRecords[20]->Add, TStateSet::Of({7, 8}));
}

TEST_F(CompilerTest, KeysTemplatesAutoReplaceAndKeywordTables) {
  // `|` gives one action alternative bindings. The comma after Ctrl+K makes a two-key chord. The
  // lowercase `'b'`, `'k'` and `'i'` are stored as uppercase, as the expected bindings show. `case
  // = 1` comes before `%%kwTables` so that the key table is case-sensitive.
  Compile(
      "%%keys\n"
      "  caLEFT (LEFT | [ctrl] 'b') 'Back'\n"
      "  caBLOCKIND ([ctrl] 'k', 'i')\n"
      "  46 ([ctrl, shift] UP)\n"
      "%%autoreplace\n"
      "  'teh' = 'the'\n"
      "  actionkeys = ';,\\s'\n"
      "%%templates\n"
      "  'fori' ('for loop') = 'for (i = 0; i < n; ++i)'\n"
      "  hotkey = ([ctrl] 'J')\n"
      "%%language case = 1\n"
      "%%kwTables\n"
      "  forstate [200] endswith '[^_A-Za-z0-9]' ( 19 is 'FLOAT', 'LONG' 22 is 'PLAN' )\n");
  const TKeyboardActionContoller& keys = settings.Keys;
  EXPECT_EQ(keys.ActionNames().size(), 1u);  // the section cleared the names
  EXPECT_EQ(keys.GetActionName(caLEFT), "Back");
  const std::vector<TKeyBinding> bindings = keys.Store().Bindings();
  // The bindings are compared in the store's own order, which is not the script's order: the chord
  // comes last.
  const std::vector<TKeyBinding> expected = {
      {VK_LEFT, 0, caLEFT},
      {static_cast<TShortCut>(scCtrl | 'B'), 0, caLEFT},
      {static_cast<TShortCut>(scShift | scCtrl | VK_UP), 0, 46},
      {static_cast<TShortCut>(scCtrl | 'K'), 'I', caBLOCKIND},
  };
  EXPECT_EQ(bindings, expected);

  std::string text;
  EXPECT_TRUE(settings.AutoReplace.LookupTemplate("teh", text));
  EXPECT_EQ(text, "the");
  // The action-key text is kept exactly as written, with the `\s` left unconverted.
  EXPECT_EQ(settings.AutoReplace.ActKeyText(), ";,\\s");
  EXPECT_TRUE(settings.CodeTemplates.LookupTemplate("fori", text));
  EXPECT_EQ(text, "for (i = 0; i < n; ++i)");
  EXPECT_EQ(settings.CodeTemplates.HotKey(), static_cast<TShortCut>(scCtrl | 'J'));

  ASSERT_EQ(settings.KeyTables().size(), 1u);
  const TKeyTable& table = settings.KeyTables().front();
  EXPECT_EQ(table.States, TStateSet::Of({200}));
  EXPECT_TRUE(table.CaseSensitive);
  // `'FLOAT', 'LONG'` share value 19, and `PLAN` takes 22, giving three words in all.
  EXPECT_EQ(table.Words.size(), 3u);
  EXPECT_EQ(table.Words[2], (std::pair<std::string, int>{"PLAN", 22}));
  ASSERT_NE(settings.KeyTableKeywords(), nullptr);
}

TEST_F(CompilerTest, ARecompileStartsFromCleanTables) {
  Compile("%%words 'if' '' 30  %%language name = 'One'");
  Compile("%%language name = 'Two'");
  EXPECT_EQ(settings.LanguageName, "Two");
  // The second compile discards the first one's words and state records.
  EXPECT_TRUE(tables.Keywords->Words().empty());
  EXPECT_EQ(tables.StateRecords[30], nullptr);
  // A failed compile leaves what was read before the error.
  EXPECT_NE(ErrorOf("%%words 'if' '' 30 %%language name"), "");
  EXPECT_NE(tables.StateRecords[30], nullptr);
}

}  // namespace
}  // namespace quintor
