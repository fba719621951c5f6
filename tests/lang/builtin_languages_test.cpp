// The three built-in languages, compiled from their scripts: the settings each one brings, and the tokens
// and states it gives for the texts it colours, its example text included. Every scan checks that each
// token takes at least one character, exactly the length it reports, and never runs past the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lang/key_controller.h"
#include "lang/parser_tables.h"
#include "lang/scanner.h"
#include "lang/script_compiler.h"
#include "lang/sm_settings.h"
#include "lang/text_stream.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

#ifndef QUINTOR_LANGUAGES_DIR
#error "QUINTOR_LANGUAGES_DIR must name the folder of the language scripts"
#endif

namespace quintor {
namespace {

// Script file names, which CompileLanguage resolves under QUINTOR_LANGUAGES_DIR.
const std::string kHtml = "html_js_vbs.script";
const std::string kPlain = "plain_text.script";
const std::string kSql = "pl_sql.script";

// CompileScript fills both members from one script, so the tables and settings always come from
// the same compile.
struct TLanguage {
  TLanguageTables tables;
  TSM_Settings settings;
};

// Each call compiles a fresh copy. A compile error escapes as an exception, which
// EveryScriptCompiles catches to report it as a failure.
std::unique_ptr<TLanguage> CompileLanguage(const std::string& file) {
  auto language = std::make_unique<TLanguage>();
  TFileStream script(std::string(QUINTOR_LANGUAGES_DIR) + "/" + file, fmOpenRead);
  CompileScript(language->tables, language->settings, script, QUINTOR_LANGUAGES_DIR);
  return language;
}

// Each script compiled once for the tests that only read it; a test that changes the tables compiles a
// copy of its own.
TLanguage& Language(const std::string& file) {
  // operator[] creates an empty slot on the first request for a file, and that slot is filled
  // once. Because the languages live behind unique_ptr, the references handed out stay valid for
  // the whole run, and every test shares them.
  static std::map<std::string, std::unique_ptr<TLanguage>> compiled;
  std::unique_ptr<TLanguage>& slot = compiled[file];
  if (!slot) slot = CompileLanguage(file);
  return *slot;
}

// Shorthand that builds a state set from a brace list, as in S({0, 5}).
TStateSet S(std::initializer_list<int> states) { return TStateSet::Of(states); }

struct TToken {
  std::string text;
  int value = 0;
  TStateSet states;  // after the token
};

// Scans text from its start with the states in force after a token of value restart (for most values
// the start states), as the editor does from a restart point.
std::vector<TToken> Scan(TLanguage& language, std::string_view text, int restart = 0) {
  // A new scanner per call, so no state carries over from an earlier scan of another text.
  TScanner scanner(language.tables);
  scanner.ResetToToken(restart);
  TTextEdStream stream(text);
  std::vector<TToken> tokens;
  // Each pass reads one token and compares the stream position before and after it with the length
  // the scanner reports.
  while (!stream.AtEnd()) {
    const int start = stream.CharPosition();
    int length = 0;
    const int value = scanner.GetToken(stream, length);
    // A token that does not advance, or that disagrees with the stream, would make a highlighter loop
    // or misplace every later colour.
    const int end = stream.CharPosition();
    // A zero length, a position that disagrees with the length, or a position past the text all
    // stop the loop. A zero-length token would otherwise repeat forever.
    if (length < 1 || end != start + length || end > static_cast<int>(text.size())) {
      ADD_FAILURE() << "token at " << start << ": length " << length << ", stream at " << end << " of "
                    << text.size();
      break;
    }
    // Keeps the exact characters the token covered and the state set current right after it.
    tokens.push_back({std::string(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(length))),
                      value, scanner.CurrentStates()});
  }
  return tokens;
}

std::string ShowStates(const TStateSet& states) {
  std::string shown = "{";
  // Lists members from 0 to 255 in rising order separated by spaces, so a set of 0 and 5 shows as
  // "{0 5}" and an empty set as "{}".
  for (int s = 0; s < 256; ++s) {
    if (!states.Has(s)) continue;
    if (shown.size() > 1) shown += ' ';
    shown += std::to_string(s);
  }
  return shown + "}";
}

// Makes token text printable in failure output: a line end shows as \r, and other control or 8-bit
// bytes show as two-digit hex escapes, so code 255 appears as \xFF.
std::string ShowText(std::string_view text) {
  std::string shown = "\"";
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '\r') {
      shown += "\\r";
    } else if (u < 32 || u >= 127) {
      // The high nibble, then the low nibble, index the digit table.
      static const char kHex[] = "0123456789ABCDEF";
      shown += "\\x";
      shown += kHex[u >> 4];
      shown += kHex[u & 15];
    } else {
      shown += c;
    }
  }
  return shown + "\"";
}

// An expected token; the states after it are checked only where given.
struct TExpected {
  std::string text;
  int value = 0;
  std::optional<TStateSet> states{};
};

// One line per token, for example the quoted text "<a", then 51, then {0 5} when states are
// checked.
std::string Describe(std::string_view text, int value, const std::optional<TStateSet>& states) {
  return ShowText(text) + " " + std::to_string(value) + (states ? " " + ShowStates(*states) : "");
}

// Both sides are rendered into one string each and compared once. A missing, extra or wrong token
// then shows as a differing line, instead of as an index mismatch that throws off every later
// comparison.
void ExpectTokens(TLanguage& language, std::string_view text, const std::vector<TExpected>& expected,
                  int restart = 0) {
  const std::vector<TToken> actual = Scan(language, text, restart);
  // One token a line, so that a mismatch shows as a line diff.
  std::string want;
  std::string got;
  for (const TExpected& e : expected) want += Describe(e.text, e.value, e.states) + "\n";
  for (std::size_t i = 0; i < actual.size(); ++i) {
    std::optional<TStateSet> states;
    // The actual states are printed only where the expected token gives states, so unchecked
    // states never cause a mismatch. Extra actual tokens past the expected list show without
    // states.
    if (i < expected.size() && expected[i].states) states = actual[i].states;
    got += Describe(actual[i].text, actual[i].value, states) + "\n";
  }
  EXPECT_EQ(got, want);
}

struct TScanCase {
  const char* what;
  std::string text;
  std::vector<TExpected> tokens;
};

// Uses the shared compiled language, and every case scans from restart value 0.
void RunCases(const std::string& file, const std::vector<TScanCase>& cases) {
  TLanguage& language = Language(file);
  for (const TScanCase& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectTokens(language, c.text, c.tokens);
  }
}

// Splits on any whitespace, so "?:" in an operator list stays one word.
std::vector<std::string> Words(std::string_view list) {
  std::istringstream in{std::string(list)};
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

std::string Upper(std::string text) {
  // The cast to unsigned char keeps 8-bit bytes valid arguments to toupper and tolower.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// ---- compiling and the settings

TEST(BuiltinLanguagesTest, EveryScriptCompiles) {
  // Compiles each file afresh instead of using the cache, so a failing script is reported under
  // its own name while the others are still tried.
  for (const std::string& file : {kHtml, kPlain, kSql}) {
    SCOPED_TRACE(file);
    try {
      CompileLanguage(file);
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
    }
  }
}

TEST(BuiltinLanguagesTest, SettingsCommonToAllThree) {
  const TKeyboardActionContoller& defaults = DefaultKeyController();
  for (const std::string& file : {kHtml, kPlain, kSql}) {
    SCOPED_TRACE(file);
    const TLanguage& language = Language(file);
    const TSM_Settings& s = language.settings;
    // The settings every script must bring, compared as literal values.
    EXPECT_EQ(s.Options, 0x3FFDBF0u);
    EXPECT_EQ(s.FontName, "Courier New");
    EXPECT_EQ(s.FontSize, 10);
    EXPECT_EQ(s.FontCharset, 204);
    EXPECT_EQ(s.GutterWidth, 34);
    EXPECT_EQ(s.MarginWidth, 2);
    EXPECT_EQ(s.RightMargin, 80);
    EXPECT_EQ(s.WordWrapColumn, 0);
    EXPECT_EQ(s.IndentStep, 1);
    EXPECT_EQ(s.Tabs.TabDefault(), 4);
    EXPECT_EQ(s.Tabs.ColumnsText(), "");
    EXPECT_EQ(s.WrapOverride, ">|:");
    EXPECT_EQ(s.MarginColor, 0xFFFFFF);
    EXPECT_EQ(s.GutterColor, clBtnFace);
    EXPECT_EQ(s.SelTextColor, 0xFFFFFF);
    EXPECT_EQ(s.SelTextBack, 0x6A240A);
    EXPECT_FALSE(s.MarginColorDefault || s.SelTextColorDefault || s.SelTextBackDefault || s.GutterColorDefault);
    const TGutterFont gutterFont{"MS Sans Serif", 8, 1, clWindowText, 0};
    EXPECT_EQ(s.GutterFont, gutterFont);
    EXPECT_EQ(s.CodeTemplates.HotKey(), static_cast<TShortCut>(scCtrl | 'J'));
    EXPECT_EQ(s.CodeTemplates.Count(), 0);

    // The default key map with its default names.
    const std::vector<TKeyBinding> bindings = s.Keys.Store().Bindings();
    EXPECT_EQ(bindings, defaults.Store().Bindings());
    EXPECT_EQ(bindings.size(), 48u);
    ASSERT_EQ(s.Keys.ActionNames().size(), 48u);
    // Each of the 48 action names must match the default and be non-empty.
    for (int code = 0; code < 48; ++code) {
      EXPECT_EQ(s.Keys.GetActionName(code), defaults.GetActionName(code)) << "action " << code;
      EXPECT_FALSE(s.Keys.GetActionName(code).empty()) << "action " << code;
    }

    EXPECT_FALSE(language.tables.CustomParse);
    EXPECT_TRUE(language.tables.BoundStates.Empty());
  }
}

struct TEffectCase {
  int index;
  std::uint8_t style;
  std::optional<TColor> foreground;  // none: drawn in the plain-text colour
  std::optional<TColor> background;  // none: drawn on the plain-text background
};

// The expected compile result of one script. The map-shaped fields list only the entries that
// differ from the rule given in their field comments, and the test derives all other entries from
// that rule.
struct TLanguageCase {
  std::string file;
  std::string name;
  std::string example;
  std::vector<std::pair<std::string, int>> editableStyles;
  std::vector<TEffectCase> effects;  // every defined effect
  std::vector<std::pair<int, int>> styleMap;  // every non-zero entry
  TStateSet startStates;
  TStateSet anchors;
  std::map<int, TStateSet> contextSets;  // the others are the start states
  std::map<int, TStateSet> validStates;  // every state record
  std::map<int, std::pair<TStateSet, TStateSet>> stateChanges;  // added, removed; the others change nothing
  std::vector<int> handlers;
  TStateSet statesWithTables;
};

const std::vector<TLanguageCase>& LanguageCases() {
  const TColor white = 0xFFFFFF;
  // Built once on first use, and shared by the tests that check names, effects, style maps and
  // states.
  static const std::vector<TLanguageCase> cases = {
      {
          kHtml,
          "HTML / JS / VBS",
          "<!-- Comment -->\r<td><p><a href=\"link\">Plain Text&nbsp;</a>\r<cfquery>\r"
          "<img src=\"image\" width=15><%asp%>\r<script=\"JavaScript\">\r   function DoIt {\r"
          "      var worldString=\"Hello, world\" }\r</script>\r<style> headline {font-size: 24pt;} </style>",
          {{"Default Text", 0}, {"HTML Tags", 4}, {"HTML Attributes", 7}, {"Comments", 12}, {"Strings", 2},
           {"Numbers", 1}, {"Microsoft ASP Tags", 104}, {"HTML Special Characters", 17},
           {"HTML Anchor Tags", 50}, {"HTML Image Tags", 70}, {"HTML Table Tags", 60}, {"Script Tags", 9},
           {"Allaire Cold Fusion Tags", 80}, {"HTML Style Tags", 120}, {"Punctuation { } ; :", 150},
           {"JavaScript Keywords", 30}, {"JavaScript Methods", 39}, {"JavaScript Symbols", 38},
           {"JavaScript Strings", 34}, {"JavaScript Identifiers", 36}, {"JavaScript Numbers", 37},
           {"StyleSheet Selectors", 131}, {"StyleSheet Properties", 133}, {"StyleSheet Values", 134}},
          {{0, 0, 0x000000, white},    {4, 0, 0x800000, {}},   {7, 0, 0xFF0000, {}},   {12, 2, 0x808080, {}},
           {2, 0, 0xFF0000, {}},       {1, 0, 0xFF0000, {}},   {104, 0, {}, 0xFFFF},   {17, 3, {}, {}},
           {50, 0, 0x8000, {}},        {70, 0, 0x800080, {}},  {60, 0, 0x808000, {}},  {9, 0, 0x80, {}},
           {80, 0, 0x80, {}},          {120, 0, 0x800080, {}}, {150, 1, 0x800000, {}}, {30, 1, 0x800000, {}},
           {39, 1, {}, {}},            {38, 0, 0xFF0000, {}},  {34, 2, {}, {}},        {36, 0, {}, {}},
           {37, 0, 0xFF00FF, {}},      {131, 0, 0xFF00FF, {}}, {133, 0, 0x800000, {}}, {134, 0, 0xFF, {}}},
          {{17, 17},   {5, 4},     {6, 4},     {51, 50},   {52, 50},   {61, 60},   {62, 60},   {71, 70},
           {72, 70},   {81, 80},   {82, 80},   {7, 7},     {1, 1},     {4, 4},     {60, 60},   {50, 50},
           {70, 70},   {80, 80},   {12, 12},   {106, 12},  {104, 104}, {10, 9},    {11, 9},    {34, 34},
           {37, 37},   {150, 150}, {36, 36},   {30, 30},   {39, 39},   {38, 38},   {40, 37},   {42, 12},
           {43, 12},   {151, 12},  {14, 12},   {121, 120}, {122, 120}, {130, 12},  {144, 12},  {131, 131},
           {140, 150}, {135, 150}, {133, 133}, {137, 150}, {134, 134}, {141, 1},   {142, 2},   {143, 2},
           {138, 150}, {136, 150}, {145, 1},   {105, 1}},
          S({0}),
          S({5}),
          {{30, S({2})}, {38, S({2})}, {39, S({2})}},
          {{1, S({3, 4, 5, 6, 7})},  {7, S({3, 4, 5, 6, 7})}, {4, S({3})},         {5, S({0})},
           {10, S({0})},             {12, S({0})},            {15, S({0})},        {16, S({0})},
           {17, S({0})},             {51, S({0})},            {61, S({0})},        {71, S({0})},
           {81, S({0})},             {104, S({0})},           {106, S({0})},       {121, S({0})},
           {6, S({0, 3})},           {11, S({0, 2})},         {14, S({0, 2})},     {30, S({0, 2})},
           {38, S({0, 2})},          {39, S({0, 2})},         {40, S({0, 2})},     {42, S({0, 2})},
           {43, S({0, 2})},          {151, S({0, 2})},        {32, S({2})},        {34, S({2})},
           {36, S({2})},             {37, S({2})},            {150, S({2})},       {50, S({5})},
           {52, S({0, 5})},          {60, S({4})},            {62, S({0, 4})},     {70, S({6})},
           {72, S({0, 6})},          {80, S({7})},            {82, S({0, 7})},     {122, S({0, 10})},
           {130, S({0, 10})},        {135, S({0, 10})},       {144, S({0, 10})},   {131, S({50})},
           {133, S({52})},           {134, S({53})},          {141, S({53})},      {142, S({53})},
           {143, S({53})},           {136, S({0, 52, 53})},   {145, S({0, 52, 53})}, {137, S({0, 52})},
           {138, S({0, 53})},        {140, S({0, 50})}},
          {{5, {S({3}), S({})}},
           {6, {S({}), S({3})}},
           {51, {S({5}), S({})}},
           {52, {S({}), S({5})}},
           {61, {S({4}), S({})}},
           {62, {S({}), S({4})}},
           {71, {S({6}), S({})}},
           {72, {S({}), S({6})}},
           {81, {S({7}), S({})}},
           {82, {S({}), S({7})}},
           {10, {S({2}), S({0, 3})}},
           {11, {S({0}), S({2})}},
           {14, {S({0}), S({2})}},
           {121, {S({10, 50}), S({0, 2})}},
           {122, {S({0}), S({10, 50, 52, 53})}},
           {135, {S({52}), S({50, 53})}},
           {137, {S({53}), S({50, 52})}},
           {138, {S({52}), S({50, 53})}},
           {136, {S({50}), S({52, 53})}}},
          {10, 11, 12, 40, 42, 43, 104, 105, 106, 144, 145, 151},
          S({2, 3, 4, 5, 6, 7, 50, 52, 53}),
      },
      {
          kPlain,
          "Plain text",
          "Plain text",
          {{"Default", 0}},
          {{0, 0, 0x000000, white}},
          {},
          S({0}),
          S({1}),
          {},
          {{1, S({0})}, {2, S({0})}},
          {},
          {},
          S({}),
      },
      {
          kSql,
          "PL/SQL",
          "DECLARE\r  c_ausw_nr  CONSTANT VARCHAR2(4) := '14';\r  v_book     book%ROWTYPE;\r \rBEGIN\r"
          "  DELETE FROM commercial\rEND;",
          {{"Reserved word", 14}, {"SQL Functions", 8}, {"Default Packages", 9}, {"Exceptions", 15},
           {"Comment", 1}, {"Identifier", 2}, {"String", 3}, {"Number", 4}, {"Symbols", 5}, {"Datatypes", 18},
           {"Table Names", 22}, {"Sql Reserved", 6}, {"PLSql Reserved", 7}, {"Default Exceptions", 10},
           {"User Procedures", 23}, {"Default", 0}},
          {{0, 0, 0x000000, white},
           {1, 2, 0x8000, white},
           {2, 0, 0x000000, white},
           {3, 0, 0xFF, white},
           {4, 0, 0x80, white},
           {5, 0, 0xFF0000, white},
           {8, 0, 0x000000, white},
           {9, 0, 0xFF0000, white},
           {14, 0, 0xFF0000, white},
           {15, 0, 0xFF, white},
           {16, 0, 0x000000, white},
           {18, 0, 0xFF, white},
           {22, 0, 0x8080, white},
           {23, 0, 0x8080, white}},
          {{1, 1},   {2, 2},   {3, 3},   {4, 4},   {5, 5},   {6, 14},  {7, 14},  {8, 8},   {9, 9},   {10, 15},
           {11, 15}, {12, 1},  {13, 1},  {16, 16}, {17, 16}, {18, 18}, {19, 18}, {20, 18}, {21, 18}, {22, 22},
           {23, 23}},
          S({0, 200, 201, 202, 203}),
          S({0}),
          {},
          {{2, S({0})},
           {3, S({0})},
           {4, S({0})},
           {5, S({0})},
           {6, S({0})},
           {7, S({0})},
           {8, S({0})},
           {9, S({0})},
           {10, S({0})},
           {12, S({0})},
           {13, S({0})},
           {19, S({0})},
           {20, S({0})}},
          {},
          {12, 13},
          S({}),
      },
  };
  // The reference stays valid because the vector is a function-local static.
  return cases;
}

TEST(BuiltinLanguagesTest, NamesStylesEffectsAndStyleMap) {
  for (const TLanguageCase& c : LanguageCases()) {
    SCOPED_TRACE(c.file);
    const TSM_Settings& s = Language(c.file).settings;
    EXPECT_EQ(s.LanguageName, c.name);
    EXPECT_EQ(s.ExampleText, c.example);

    std::vector<std::pair<std::string, int>> styles;
    // Slots are read from 1 up to the last one. Slots with an empty name are skipped, so only
    // named styles are compared, in slot order.
    for (int slot = 1; slot <= TSM_Settings::kEditableStyleSlots; ++slot) {
      const TEditableStyle& style = s.GetEditableStyle(slot);
      if (!style.Name.empty()) styles.emplace_back(style.Name, style.EffectIndex);
    }
    EXPECT_EQ(styles, c.editableStyles);
    // This equals the count plus one only if the named styles fill the first slots with no gaps.
    EXPECT_EQ(s.FirstFreeEditableStyle(), static_cast<int>(c.editableStyles.size()) + 1);  // slots in order

    std::vector<int> defined;
    // Every defined index among all 256 is gathered, so an effect defined but missing from the
    // case also fails.
    for (int index = 0; index < 256; ++index) {
      if (s.GetEffect(index).Defined != 0) defined.push_back(index);
    }
    std::vector<int> expectedDefined;
    for (const TEffectCase& e : c.effects) {
      SCOPED_TRACE("effect " + std::to_string(e.index));
      expectedDefined.push_back(e.index);
      const TEffect& effect = s.GetEffect(e.index);
      EXPECT_EQ(effect.FontStyle, e.style);
      // ForegroundDefault must be true exactly when the case gives no colour, and the colour is
      // compared only when one is given; the background follows the same rule.
      EXPECT_EQ(effect.ForegroundDefault, !e.foreground.has_value());
      if (e.foreground) {
        EXPECT_EQ(effect.Foreground, *e.foreground);
      }
      EXPECT_EQ(effect.BackgroundDefault, !e.background.has_value());
      if (e.background) {
        EXPECT_EQ(effect.Background, *e.background);
      }
      EXPECT_FALSE(effect.Hotspot);
    }
    // Sorting lets the case list effects in any order.
    std::sort(expectedDefined.begin(), expectedDefined.end());
    EXPECT_EQ(defined, expectedDefined);

    // The array starts at zero and only the listed values are filled, so every other token value
    // must map to effect 0.
    std::array<int, 256> map{};
    for (const auto& [value, effect] : c.styleMap) map[static_cast<std::size_t>(value)] = effect;
    for (int value = 0; value < 256; ++value) {
      EXPECT_EQ(s.GetMap(value), map[static_cast<std::size_t>(value)]) << "token value " << value;
    }
  }
}

TEST(BuiltinLanguagesTest, StatesAnchorsContextsAndRecords) {
  for (const TLanguageCase& c : LanguageCases()) {
    SCOPED_TRACE(c.file);
    const TLanguageTables& t = Language(c.file).tables;
    // The sets are compared as printed strings so that a failure shows readable members.
    EXPECT_EQ(ShowStates(t.StartStates), ShowStates(c.startStates));
    EXPECT_EQ(ShowStates(t.AnchorSet), ShowStates(c.anchors));
    EXPECT_EQ(ShowStates(t.StatesWithTables), ShowStates(c.statesWithTables));
    // NoStateTables must hold exactly when no state has tables.
    EXPECT_EQ(t.NoStateTables, c.statesWithTables.Empty());
    for (int value = 0; value < 256; ++value) {
      SCOPED_TRACE("token value " + std::to_string(value));
      // A token value missing from contextSets expects the start states as its context.
      const auto context = c.contextSets.find(value);
      EXPECT_EQ(ShowStates(t.ContextSets[static_cast<std::size_t>(value)]),
                ShowStates(context != c.contextSets.end() ? context->second : c.startStates));

      // Only values listed in validStates may have a record; all others must be null.
      const TStateRecord* record = t.StateRecords[static_cast<std::size_t>(value)].get();
      const auto valid = c.validStates.find(value);
      if (valid == c.validStates.end()) {
        EXPECT_EQ(record, nullptr);
      } else if (record == nullptr) {
        ADD_FAILURE() << "no state record";
      } else {
        EXPECT_EQ(ShowStates(record->Valid), ShowStates(valid->second));
        const auto change = c.stateChanges.find(value);
        const bool changes = change != c.stateChanges.end();
        // NoChange must be true exactly when the value has no entry in stateChanges, and then Add
        // and Remove must both be empty.
        EXPECT_EQ(record->NoChange, !changes);
        EXPECT_EQ(ShowStates(record->Add), ShowStates(changes ? change->second.first : TStateSet{}));
        EXPECT_EQ(ShowStates(record->Remove), ShowStates(changes ? change->second.second : TStateSet{}));
        EXPECT_FALSE(record->Container);
        EXPECT_EQ(record->StackFlags, 0);
      }

      const bool handler = std::find(c.handlers.begin(), c.handlers.end(), value) != c.handlers.end();
      EXPECT_EQ(t.Handlers[static_cast<std::size_t>(value)] != nullptr, handler);
    }
  }
  // 105 is stored for nothing to yield, shaped like the colour handler 145.
  const TLanguageTables& html = Language(kHtml).tables;
  // ASSERT stops the test before a null handler could be dereferenced below.
  ASSERT_NE(html.Handlers[105], nullptr);
  ASSERT_NE(html.Handlers[145], nullptr);
  EXPECT_EQ(html.Handlers[105]->Body.SetId, html.Handlers[145]->Body.SetId);
  EXPECT_EQ(html.Handlers[105]->Body.Repeat, html.Handlers[145]->Body.Repeat);
  EXPECT_EQ(html.Handlers[105]->End.SetIds, html.Handlers[145]->End.SetIds);
  EXPECT_EQ(html.Handlers[105]->End.Count, html.Handlers[145]->End.Count);
}

TEST(BuiltinLanguagesTest, AutoReplaceAndKeywordTables) {
  // The HTML and plain-text scripts share this activation-key text, with braced names for Return,
  // Tab and Space.
  const std::string webKeys = ";,:.=()[]\\{Return}\\{Tab}\\{Space}";
  for (const std::string& file : {kHtml, kPlain}) {
    SCOPED_TRACE(file);
    const TSM_Settings& s = Language(file).settings;
    EXPECT_EQ(s.AutoReplace.Count(), 0);
    EXPECT_EQ(s.AutoReplace.ActKeyText(), webKeys);
    EXPECT_TRUE(s.KeyTables().empty());
  }

  const TSM_Settings& sql = Language(kSql).settings;
  // The PL/SQL script writes line end, tab and space as backslash escapes instead.
  EXPECT_EQ(sql.AutoReplace.ActKeyText(), ";,:=[]\\n\\t\\s");
  const std::vector<std::pair<std::string, std::string>> replacements = {
      {"(c)", "\xA9"}, {"(r)", "\xAE"}, {"(tm)", "\x99"}, {"ndf", "NO_DATA_FOUND"}, {"teh", "the"}};
  // The count check together with each lookup proves that the table holds these five entries and
  // no others.
  EXPECT_EQ(sql.AutoReplace.Count(), static_cast<int>(replacements.size()));
  for (const auto& [from, to] : replacements) {
    std::string text;
    EXPECT_TRUE(sql.AutoReplace.LookupTemplate(from, text)) << from;
    EXPECT_EQ(text, to) << from;
  }

  const std::vector<std::string> types = Words("FLOAT LONG INTEGER CHAR NUMBER RAW SMALLINT VARCHAR VARCHAR2");
  // Three tables, checked in stored order: states 200, 201 and 202 give values 19, 22 and 23.
  ASSERT_EQ(sql.KeyTables().size(), 3u);
  struct TTableCase {
    TStateSet states;
    int value;
    std::vector<std::string> words;
  };
  const std::vector<TTableCase> tables = {{S({200}), 19, types}, {S({201}), 22, {"TOAD_PLAN_TABLE"}},
                                          {S({202}), 23, {"UNKNOWN"}}};
  for (std::size_t i = 0; i < tables.size(); ++i) {
    const TKeyTable& table = sql.KeyTables()[i];
    EXPECT_EQ(ShowStates(table.States), ShowStates(tables[i].states));
    // All three tables end a word at the same character class and match without regard to letter
    // case.
    EXPECT_EQ(table.Terminator, "[^_A-Za-z0-9]");
    EXPECT_FALSE(table.CaseSensitive);
    std::vector<std::string> words;
    // Words are compared in the table's stored order, and every word must carry its table's value.
    for (const auto& [word, value] : table.Words) {
      words.push_back(word);
      EXPECT_EQ(value, tables[i].value) << word;
    }
    EXPECT_EQ(words, tables[i].words);
  }
}

// ---- scanning: HTML / JS / VBS

TEST(BuiltinLanguagesTest, HtmlTagsCommentsAndText) {
  RunCases(kHtml, {
      {"an anchor tag, its attribute and its string",
       "<a href=\"x\">\r",
       {{"<a", 51, S({0, 5})}, {" ", 0}, {"href", 50, S({0, 5})}, {"=", 0}, {"\"x\"", 7}, {">", 52, S({0})},
        {"\r", 15}}},
      {"a comment ends at the first ->",
       "<!-- a -> b -->\r",
       {{"<!-- a ->", 12, S({0})}, {" ", 15}, {"b", 16}, {" ", 15}, {"-", 0}, {"-", 0}, {">", 0}, {"\r", 15}}},
      {"a comment runs over lines",
       "x<!-- a\r\r b -->y",
       {{"x", 16}, {"<!-- a\r\r b -->", 12}, {"y", 16}}},
      {"entities stop before a space, line end or ;",
       "Plain&nbsp;x & y&lt\r",
       {{"Plain", 16}, {"&nbsp", 17}, {";", 0}, {"x", 16}, {" ", 15}, {"&", 0}, {" ", 15}, {"y", 16},
        {"&lt", 17}, {"\r", 15}}},
      {"table tags in any letter case",
       "<table border=1><TD>x</td></TABLE>\r",
       {{"<table", 61, S({0, 4})}, {" ", 0}, {"border", 60}, {"=", 0}, {"1", 1}, {">", 62, S({0})},
        {"<TD", 61}, {">", 62}, {"x", 16}, {"</td", 61}, {">", 62}, {"</TABLE", 61}, {">", 62, S({0})},
        {"\r", 15}}},
      {"tag names that only begin like a known tag",
       "<abbr><imgx><tr_a><scripts>\r",
       {{"<", 5, S({0, 3})}, {"abbr", 4}, {">", 6, S({0})}, {"<", 5}, {"imgx", 4}, {">", 6}, {"<", 5},
        {"tr_a", 4}, {">", 6}, {"<", 5}, {"scripts", 4}, {">", 6}, {"\r", 15}}},
      {"image and ColdFusion tags",
       "<img src=a.gif width=15><cfoutput>\r",
       {{"<img", 71, S({0, 6})}, {" ", 0}, {"src", 70}, {"=", 0}, {"a", 70}, {".", 0}, {"gif", 70}, {" ", 0},
        {"width", 70}, {"=", 0}, {"15", 1}, {">", 72, S({0})}, {"<cf", 81, S({0, 7})}, {"output", 80},
        {">", 82, S({0})}, {"\r", 15}}},
      {"server pages, ColdFusion comments and declarations",
       "<%= x %><!--- a --> b ---><!DOCTYPE html>\r",
       {{"<%= x %>", 104}, {"<!--- a --> b --->", 106}, {"<!", 5, S({0, 3})}, {"DOCTYPE", 4}, {" ", 0},
        {"html", 4}, {">", 6, S({0})}, {"\r", 15}}},
      {"a string inside a tag ends after a line end",
       "<p title=\"a\rb\">\r",
       {{"<", 5}, {"p", 4}, {" ", 0}, {"title", 4}, {"=", 0}, {"\"a\r", 7}, {"b", 4}, {"\">\r", 7, S({0, 3})}}},
      // A keyword other than a word keyword needs some character after it: code 0, what the scanner sees
      // at the end of the text, does not do.
      {"a closing > that is the very last character",
       "<p>",
       {{"<", 5, S({0, 3})}, {"p", 4}, {">", 0, S({0, 3})}}},
  });
}

TEST(BuiltinLanguagesTest, HtmlScripts) {
  RunCases(kHtml, {
      {"a script block and its end",
       "<script>\rvar x = 1;\r</script>\r",
       {{"<script>", 10, S({2})}, {"\r", 32}, {"var", 30, S({2})}, {" ", 32}, {"x", 36}, {" ", 32}, {"=", 38},
        {" ", 32}, {"1", 37}, {";", 0}, {"\r", 32}, {"</script>", 11, S({0})}, {"\r", 15}}},
      {"script tags with attributes, in any letter case",
       "<SCRIPT language=\"JavaScript\">x</Script >",
       {{"<SCRIPT language=\"JavaScript\">", 10, S({2})}, {"x", 36}, {"</Script >", 11, S({0})}}},
      {"hexadecimal numbers",
       "<script>a=0x1F+0X1a-0;b=0xg</script>",
       {{"<script>", 10}, {"a", 36}, {"=", 38}, {"0x1F", 40}, {"+", 38}, {"0X1a", 40}, {"-", 38}, {"0", 37},
        {";", 0}, {"b", 36}, {"=", 38}, {"0x", 40}, {"g", 36}, {"</script>", 11}}},
      {"methods, operators and punctuation",
       "<script>document.write(s.charAt(1.5)); variable==\"x\\\"y\"?1:2 {}\r",
       {{"<script>", 10},  {"document", 36}, {".", 38},  {"write", 39}, {"(", 38},  {"s", 36},
        {".", 38},         {"charAt", 39},   {"(", 38},  {"1.5", 37},   {")", 38},  {")", 38},
        {";", 0},          {" ", 32},        {"variable", 36},          {"==", 38}, {"\"x\\\"y\"", 34},
        {"?", 0},          {"1", 37},        {":", 150}, {"2", 37},     {" ", 32},  {"{", 150},
        {"}", 150},        {"\r", 32}}},
      {"comments in a script; --> leaves it",
       "<script>/* a\r b */ // c\r<!-- d\r// e -->\r</script>\r",
       {{"<script>", 10}, {"/* a\r b */", 42}, {" ", 32}, {"// c", 43}, {"\r", 32}, {"<!-- d", 151},
        {"\r", 32}, {"// e ", 43}, {"-->", 14, S({0})}, {"\r", 15}, {"</", 5, S({0, 3})}, {"script", 4},
        {">", 6, S({0})}, {"\r", 15}}},
  });
}

TEST(BuiltinLanguagesTest, HtmlStyleBlocks) {
  RunCases(kHtml, {
      {"selectors, properties and values",
       "<style>\rh1.big, p {color: #FF0000; font-family: \"A B\", 'C', sans-serif; margin: -5px 1.5em}\r"
       "<!-- /* c */ --></style>x\r",
       {{"<style", 121, S({10, 50})},
        {">", 0},
        {"\r", 0},
        {"h1", 131},
        {".", 140},
        {"big", 131},
        {",", 0},
        {" ", 0},
        {"p", 131},
        {" ", 0},
        {"{", 135, S({10, 52})},
        {"color", 133},
        {":", 137, S({10, 53})},
        {" ", 0},
        {"#FF0000", 145},
        {";", 138, S({10, 52})},
        {" ", 0},
        {"font-family", 133},
        {":", 137},
        {" ", 0},
        {"\"A B\"", 142},
        {",", 0},
        {" ", 0},
        {"'C'", 143},
        {",", 0},
        {" ", 0},
        {"sans-serif", 134},
        {";", 138},
        {" ", 0},
        {"margin", 133},
        {":", 137},
        {" ", 0},
        {"-", 0},
        {"5", 141},
        {"px", 134},
        {" ", 0},
        // A number takes an exponent letter even without digits after it.
        {"1.5e", 141},
        {"m", 134},
        {"}", 136, S({10, 50})},
        {"\r", 0},
        {"<!--", 130},
        {" ", 0},
        {"/* c */", 144},
        {" ", 0},
        {"-->", 130},
        {"</style", 122, S({0})},
        {">", 0},
        {"x", 16},
        {"\r", 15}}},
      {"a # without a hexadecimal digit is plain",
       "<style>a{color:#;}</style>\r",
       {{"<style", 121}, {">", 0}, {"a", 131}, {"{", 135}, {"color", 133}, {":", 137}, {"#", 0},
        {";", 138}, {"}", 136}, {"</style", 122}, {">", 0}, {"\r", 15}}},
  });
}

// The example text's token runs are a golden file (tests/data/highlight/html/example.html); here the
// states the scan passes through, each run of equal states once.
TEST(BuiltinLanguagesTest, HtmlExampleTextStates) {
  // Only changes of state are recorded: each run of tokens with an equal state set adds one entry.
  TLanguage& html = Language(kHtml);
  std::vector<std::string> states;
  // Scans the whole example text from restart value 0, as RunCases does.
  for (const TToken& token : Scan(html, html.settings.ExampleText)) {
    const std::string shown = ShowStates(token.states);
    if (states.empty() || states.back() != shown) states.push_back(shown);
  }
  // Tags open and close their states; the script block is state 2, the style block 10 with 50, 52 and 53
  // for the selector, the declarations and a value.
  EXPECT_EQ(states, (std::vector<std::string>{"{0}", "{0 4}", "{0}", "{0 3}", "{0}", "{0 5}", "{0}", "{0 5}",
                                              "{0}", "{0 7}", "{0}", "{0 6}", "{0}", "{2}", "{0}", "{10 50}",
                                              "{10 52}", "{10 53}", "{10 52}", "{10 50}", "{0}"}));
}

TEST(BuiltinLanguagesTest, HtmlScriptKeywordListsAfterARestartInsideAScript) {
  // A restart after a script keyword (30) goes on in the script: no "<script>" is needed before the words.
  const std::string_view keywords =
      "abstract boolean break byte case catch char class const continue default do double else extends false "
      "final finally float for function goto if implements import in instanceof int interface long native new "
      "null package private protected public return short static super switch synchroniz this throw throws "
      "transient true try var void while with";
  const std::string_view methods =
      "abs acos alert anchor asin atan back big blink blur bold ceil charAt clear clearTimeout click close "
      "confirm cos escape eval exp fixed floor focus fontcolor fontsize forward getDate getDay getHours "
      "getMinutes getMonth getSeconds getTime getTimezoneOffset getYear go indexOf isNaN italics lastIndexOf "
      "link log max min open parse parseFloat parseInt pow prompt random round select setDate setHours "
      "setMinutes setMonth setSeconds setTimeout setTime setYear sin small sqrt strike sub submit substring sup "
      "tan toGMTString toLocaleString toLowerCase toUpperCase unescape UTC write writeln";
  const std::string_view operators =
      ", = += -= *= /= %= <<= >>= >>>= &= ^= |= ?: || && | ^ & == != < <= > >= << >> >>> + - * / % ! ~ ++ -- ( ) "
      "[ ] .";
  TLanguage& html = Language(kHtml);
  // Each word is scanned as written, upper-cased to prove case does not matter, and with "x"
  // appended, which must become an identifier of value 36.
  for (const auto& [list, value] : {std::pair{keywords, 30}, std::pair{methods, 39}}) {
    for (const std::string& word : Words(list)) {
      SCOPED_TRACE(word);
      // Restart value 30 gives the script state 2 as its context, so the first token reports {2}.
      ExpectTokens(html, word + " " + Upper(word) + " " + word + "x",
                   {{word, value, S({2})}, {" ", 32}, {Upper(word), value}, {" ", 32}, {word + "x", 36}}, 30);
    }
  }
  for (const std::string& op : Words(operators)) {
    SCOPED_TRACE(op);
    // An operator followed by a line end, with the scan starting after value 38, whose context is
    // also the script state.
    ExpectTokens(html, op + "\r", {{op, 38, S({2})}, {"\r", 32}}, 38);
  }
}

// ---- scanning: plain text and PL/SQL

TEST(BuiltinLanguagesTest, PlainTextLines) {
  RunCases(kPlain, {
      {"each line one token, each run of line ends another",
       "one\rtwo three\r\r\rlast",
       {{"one", 1, S({0})}, {"\r", 2}, {"two three", 1}, {"\r\r\r", 2}, {"last", 1}}},
      {"blank characters and markup are text",
       "\r\r x\t<a href=\"x\">\r",
       {{"\r\r", 2}, {" x\t<a href=\"x\">", 1}, {"\r", 2}}},
      {"code 255 does not start a line token",
       "\xFF" "ab\xFF\r\xFF",
       {{"\xFF", 0}, {"ab\xFF", 1}, {"\r", 2}, {"\xFF", 0}}},
      {"the example text", "Plain text", {{"Plain text", 1}}},
  });
}

TEST(BuiltinLanguagesTest, PlSqlTokens) {
  RunCases(kSql, {
      {"keywords in any letter case",
       "select SELECT Select",
       {{"select", 6, S({0, 200, 201, 202, 203})}, {" ", 0}, {"SELECT", 6}, {" ", 0}, {"Select", 6}}},
      {"a data type with its size",
       "VARCHAR2(4)",
       {{"VARCHAR2", 19}, {"(", 5}, {"4", 4}, {")", 5}}},
      {"a line comment stops before the line end",
       "-- x\ry--",
       {{"-- x", 12}, {"\r", 0}, {"y", 2}, {"--", 12}}},
      {"block comments run over lines",
       "/* a\rb */x/**/",
       {{"/* a\rb */", 13}, {"x", 2}, {"/**/", 13}}},
      {"keyword tables where the keywords find nothing",
       "unknown toad_plan_table Toad_Plan_Table unknownx",
       {{"unknown", 23}, {" ", 0}, {"toad_plan_table", 22}, {" ", 0}, {"Toad_Plan_Table", 22}, {" ", 0},
        {"unknownx", 2}}},
      {"strings and numbers",
       "'it''s' \"a\\\"b\" 1.5e3 .5 'open",
       {{"'it''s'", 3}, {" ", 0}, {"\"a\\\"b\"", 3}, {" ", 0}, {"1.5e3", 4}, {" ", 0}, {".", 5}, {"5", 4},
        {" ", 0}, {"'open", 3}}},
      {"symbols; | is none",
       "a:=b||c@d\\e;",
       {{"a", 2}, {":", 5}, {"=", 5}, {"b", 2}, {"|", 0}, {"|", 0}, {"c", 2}, {"@", 5}, {"d", 2}, {"\\", 5},
        {"e", 2}, {";", 5}}},
      {"words run on past a keyword",
       "selectx select_ BEGIN1 ROWTYPE",
       {{"selectx", 2}, {" ", 0}, {"select_", 2}, {" ", 0}, {"BEGIN1", 2}, {" ", 0}, {"ROWTYPE", 7}}},
  });
  // The example text's token runs are a golden file (tests/data/highlight/sql/example.sql).
  EXPECT_EQ(Language(kSql).settings.ExampleText,
            "DECLARE\r  c_ausw_nr  CONSTANT VARCHAR2(4) := '14';\r  v_book     book%ROWTYPE;\r \rBEGIN\r"
            "  DELETE FROM commercial\rEND;");
}

TEST(BuiltinLanguagesTest, PlSqlKeywordTablesFollowTheirStates) {
  // A private compile, because the test below overwrites a context set and the cached tables must
  // stay as compiled.
  std::unique_ptr<TLanguage> sql = CompileLanguage(kSql);
  // A restart after value 1 with only the table-name state among the keyword-table states.
  sql->tables.ContextSets[1] = S({0, 201});
  // With state 201 present, only the table-name table applies: "unknown" falls back to identifier
  // 2, and "float" gets 19 from the keyword list rather than from the type table.
  ExpectTokens(*sql, "unknown toad_plan_table float",
               {{"unknown", 2}, {" ", 0}, {"toad_plan_table", 22}, {" ", 0}, {"float", 19}}, 1);
  sql->tables.ContextSets[1] = S({0});
  // Without state 201, "toad_plan_table" is also just identifier 2.
  ExpectTokens(*sql, "unknown toad_plan_table", {{"unknown", 2}, {" ", 0}, {"toad_plan_table", 2}}, 1);
}

TEST(BuiltinLanguagesTest, PlSqlKeywordLists) {
  const std::vector<std::pair<std::string_view, int>> lists = {
      {"ACCESS ADD ALL ALTER AND ANY AS ASC AUDIT BETWEEN BY CHECK CLUSTER COLUMN COMMENT COMPRESS CONNECT "
       "CREATE CURRENT DATE DECIMAL DEFAULT DELETE DESC DISTINCT DROP ELSE EXCLUSIVE EXISTS FILE FOR FROM GRANT "
       "GROUP HAVING IDENTIFIED IMMEDIATE IN INCREMENT INDEX INITIAL INSERT INTERSECT INTO IS LEVEL LIKE LOCK "
       "MAXEXTENTS MINUS MLSLABEL MODE NOAUDIT NOCOMPRESS NOT NOWAIT NULL OF OFFLINE ON ONLINE OPTION OR ORDER "
       "PCTFREE PRIOR PRIVILEGES PUBLIC RENAME REPLACE RESOURCE REVOKE ROW ROWID ROWLABEL ROWNUM ROWS SELECT "
       "SESSION SET SHARE START SUCCESSFUL SYNONYM SYSDATE TABLE THEN TO TRIGGER UNION UNIQUE UPDATE VALIDATE "
       "VALUES VIEW WHENEVER WHERE WITH",
       6},
      {"ABORT ACCEPT ARRAY ARRAYLEN ASSERT ASSIGN AT AUTHORIZATION BASE_TABLE BEGIN BODY CASE CHAR_BASE CLOSE "
       "CLUSTERS COLAUTH COMMIT CONSTANT CRASH CURRVAL CURSOR DATABASE DATA_BASE DBA DEBUGOFF DEBUGON DECLARE "
       "DEFINITION DELAY DIGITS DISPOSE DO ELSIF END ENTRY EXCEPTION EXCEPTION_INIT EXIT FALSE FETCH FORM "
       "FUNCTION GENERIC GOTO IF INDEXES INDICATOR INTERFACE LIMITED LOOP NATURAL NATURALN NEW NEXTVAL "
       "NUMBER_BASE OPEN OUT PACKAGE PARTITION POSITIVE POSITIVEN PRAGMA PRIVATE PROCEDURE RAISE RANGE RECORD "
       "REF RELEASE REMR RESTRICT_REFERENCES RETURN REVERSE ROLLBACK ROWTYPE RUN SAVEPOINT SCHEMA SEPERATE "
       "SPACE SQL SQLCODE SQLERRM STATEMENT SUBTYPE TABAUTH TABLES TASK TERMINATE TRUE TYPE USE VIEWS WHEN "
       "WHILE WORK WRITE XOR",
       7},
      {"TO_CHAR TO_DATE TO_NUMBER ABS ACOS ASIN ATAN ATAN2 CEIL COS COSH EXP FLOOR LN LOG MOD POWER ROUND SIGN "
       "SIN SINH SQRT TAN TANH TRUNC CHR CONCAT INITCAP LOWER LPAD LTRIM NLS_INITCAP NLS_LOWER NLS_UPPER RPAD "
       "RTRIM SOUNDEX SUBSTR SUBSTRB TRANSLATE UPPER ASCII INSTR INSTRB LENGTH LENGTHB NLS_SORT ADD_MONTHS "
       "LAST_DAY MONTHS_BETWEEN NEW_TIME NEXT_DAY CHARTOROWID CONVERT HEXTORAW RAWTOHEX ROWIDTOCHAR "
       "TO_MULTI_BYTE TO_SINGLE_BYTE USING DUMP EMPTY_BLOB EMPTY_CLOB BFILENAME GREATEST LEAST "
       "NLS_CHARSET_DECL_LEN NLS_CHARSET_ID NLS_CHARSET_NAME NVL USER UID USERENV VSIZE AVG COUNT MAX MIN "
       "STDDEV SUM VARIANCE DEREF REFTOHEX MAKE_REF DECODE",
       8},
      {"RAISE_APPLICATION_ERROR INSERTING DELETING UPDATING SET_TRANSACTION_USE", 9},
      {"OTHERS DUP_VAL_ON_INDEX INVALID_CURSOR INVALID_NUMBER LOGIN_DENIED NO_DATA_FOUND NOT_LOGGED_ON "
       "PROGRAM_ERROR STORAGE_ERROR TIMEOUT_ON_RESOURCE TOO_MANY_ROWS VALUE_ERROR ACCESS_INTO_NULL "
       "COLLECTION_IS_NULL SUBSCRIPT_OUTSIDE_LIMIT SUBSCRIPT_BEYOND_COUNT ZERO_DIVIDE CURSOR_ALREADY_OPEN",
       10},
      {"CHAR FLOAT INTEGER LONG NUMBER RAW SMALLINT VARCHAR VARCHAR2", 19},
      {"BINARY_INTEGER BOOLEAN PLS_INTEGER REAL", 20},
      {"! $ % ^ & * ( ) - = + { } [ ] : ; @ # ~ < > , . / ? \\", 5},
  };
  TLanguage& sql = Language(kSql);
  // Counts every listed word, to compare with the keyword total at the end.
  std::size_t count = 0;
  for (const auto& [list, value] : lists) {
    for (const std::string& word : Words(list)) {
      SCOPED_TRACE(word);
      ++count;
      // Symbols are followed directly by "x", which must become a separate identifier.
      if (value == 5) {
        // Symbols take nothing that follows them.
        ExpectTokens(sql, word + "x", {{word, 5}, {"x", 2}});
        continue;
      }
      // Each word is scanned upper case and lower case, before "(" and with "1" appended. The
      // appended form must be identifier 2, because a keyword needs a non-word character after it.
      ExpectTokens(sql, word + " " + Lower(word) + "(" + word + "1",
                   {{word, value}, {" ", 0}, {Lower(word), value}, {"(", 5}, {word + "1", 2}});
    }
  }
  // The lists and the two comment openers are all the keywords there are.
  EXPECT_EQ(sql.tables.Keywords->Words().size(), count + 2);
}

// ---- any text at all

TEST(BuiltinLanguagesTest, AnyBytesScanToTheEndWithoutFault) {
  // A fixed seed makes the same texts, and so the same failures, appear on every run.
  std::mt19937 rng(20240611);
  // Characters that start or end tokens in one of the languages, mixed with any byte at all.
  const std::string_view pieces = "<>!-&;\"'/*xX0#{}:.=%\r \t\\abc";
  std::vector<std::string> texts;
  for (int i = 0; i < 40; ++i) {
    // Lengths run from 0 to 3999, so an empty text can occur.
    std::string text(rng() % 4000, '\0');
    for (char& c : text) {
      // Each character is, with equal chance, any byte at all or one of the pieces.
      c = rng() % 2 == 0 ? static_cast<char>(rng() % 256) : pieces[rng() % pieces.size()];
    }
    texts.push_back(std::move(text));
  }
  // A lone code 0, the character the scanner sees at the end of the text, and a run of code 255.
  texts.push_back(std::string(1, '\0'));
  texts.push_back(std::string(3, '\xFF'));
  // 100,000-character lines: one long token each, or many short ones.
  texts.push_back(std::string(100000, 'a'));
  texts.push_back("<!--" + std::string(100000, '-'));
  texts.push_back("<script>//" + std::string(100000, '-'));
  std::string oneLine(pieces);
  // With the line ends removed, the mixed text stays one 100,000-character line.
  oneLine.erase(std::remove(oneLine.begin(), oneLine.end(), '\r'), oneLine.end());
  std::string mixed(100000, ' ');
  for (char& c : mixed) c = oneLine[rng() % oneLine.size()];
  texts.push_back(std::move(mixed));

  for (const std::string& file : {kHtml, kPlain, kSql}) {
    SCOPED_TRACE(file);
    TLanguage& language = Language(file);
    for (std::size_t i = 0; i < texts.size(); ++i) {
      SCOPED_TRACE("text " + std::to_string(i));
      std::vector<TToken> tokens;
      // Restarting after every value in turn starts the scan in every context a language has.
      EXPECT_NO_THROW(tokens = Scan(language, texts[i], static_cast<int>(i % 256)));
      std::size_t covered = 0;
      // Scan stops at the first bad token, so full coverage shows that the tokens tiled the whole
      // text.
      for (const TToken& token : tokens) covered += token.text.size();
      EXPECT_EQ(covered, texts[i].size());
    }
  }
}

}  // namespace
}  // namespace quintor
