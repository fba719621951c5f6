// The macro tables: entries and their normalised texts, the backward name lookup, hot key and act keys,
// the stream blocks of code templates and auto-replace tables, and the assignment rules.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "lang/auto_replace.h"
#include "lang/code_templates.h"
#include "lang/key_controller.h"
#include "lang/macro_keywords.h"
#include "lang/text_stream.h"
#include "platform/exceptions.h"
#include "platform/key_scan.h"
#include "platform/stream.h"
#include "platform/virtual_keys.h"

namespace quintor {
namespace {

// Serialises the table into a memory stream and takes exactly the bytes written, so whole blocks
// can be compared as strings.
std::string Bytes(const TSM_Base& table) {
  TMemoryStream s;
  table.SaveToStream(s);
  return std::string(static_cast<const char*>(s.Memory()), static_cast<std::size_t>(s.GetSize()));
}

void LoadBytes(TSM_Base& table, const std::string& bytes) {
  // The stream spans exactly the string's size, so a shortened string acts as a block cut off at
  // that byte.
  TReadOnlyMemoryStream s(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  table.LoadFromStream(s);
}

// Little-endian pieces of a hand-written stream.
std::string I32(std::uint32_t v) {
  // Low byte first: I32(0x12345678) gives the bytes 78 56 34 12.
  return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF), static_cast<char>(v >> 16 & 0xFF),
          static_cast<char>(v >> 24 & 0xFF)};
}
// One length byte, then the characters; this only represents strings of at most 255 characters.
std::string Short(const std::string& s) { return std::string(1, static_cast<char>(s.size())) + s; }
// A 32-bit length, then the characters: Long("ab") is 02 00 00 00 'a' 'b'.
std::string Long(const std::string& s) { return I32(static_cast<std::uint32_t>(s.size())) + s; }

// Keeps Entries() order, which the expectations show to be lower-case name order.
std::vector<std::string> Names(const TMacroKeywords& table) {
  std::vector<std::string> names;
  for (const auto& [key, entry] : table.Entries()) names.push_back(entry.Name);
  return names;
}

// Shift states handed to IsHotKey and IsActKey; kCtrl | kShift gives a combined state for the
// cases that must not match.
constexpr TShiftState kNone{};
constexpr TShiftState kShift{TShiftFlag::ssShift};
constexpr TShiftState kCtrl{TShiftFlag::ssCtrl};

// ---- entries

TEST(MacroText, LineBreaksBecomeOneCrAndControlCharactersDots) {
  // Line breaks are paired from the left, so "a\n\r\nb" is an LF CR pair followed by a lone LF,
  // giving two CRs; codes below 32 other than tab and line breaks become '.'.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"plain text", "plain text"},
      {"a\r\nb", "a\rb"},
      {"a\n\rb", "a\rb"},
      {"a\nb", "a\rb"},
      {"a\rb", "a\rb"},
      {"a\r\rb", "a\r\rb"},          // two lone CRs are two breaks
      {"a\n\nb", "a\r\rb"},
      {"a\r\n\r\nb", "a\r\rb"},      // pairs are taken from the left
      {"a\n\r\nb", "a\r\rb"},        // LF CR, then a lone LF
      {"a\r\n\rb", "a\r\rb"},
      {"\r\n", "\r"},
      {"x\n", "x\r"},
      {"tab\tstays", "tab\tstays"},
      {std::string("nul\0here", 8), "nul.here"},
      {"\x01\x08\x0B\x0C\x1B\x1F", "......"},
      {"\x7F\xE9 high", "\x7F\xE9 high"},  // only codes below 32 are control characters
  };
  // The input is streamed into the failure message so a broken case names itself.
  for (const auto& [in, out] : cases) EXPECT_EQ(NormalizeMacroText(in), out) << in;
}

TEST(MacroTable, AddStoresLowerCaseNamesInOrderAndReplacesTheSameName) {
  TCodeTemplates t;
  EXPECT_FALSE(t.HasEntryList());
  t.AddMacro("Table", "A table", false, "<table>\r\n|\r\n</table>");
  t.AddMacro("DIV", "", false, "<div>|</div>");
  t.AddMacro("a_b", "under", false, "x");
  // An empty name is ignored: the name list below has only three entries.
  t.AddMacro("", "no name", false, "ignored");
  t.Check();
  EXPECT_TRUE(t.HasEntryList());
  EXPECT_EQ(Names(t), (std::vector<std::string>{"a_b", "div", "table"}));
  // Lookup ignores case, and the stored text has had its CR LF pairs folded to single CRs.
  EXPECT_EQ(t.FindEntry("TABLE")->Text, "<table>\r|\r</table>");
  EXPECT_EQ(t.FindEntry("table")->Description, "A table");

  // The length-taking constructor keeps the NUL inside the description, so the test can see the
  // stored description cut there.
  t.AddMacro("Div", std::string("new\0cut", 7), false, "<DIV>\n");
  t.Check();
  // Still three entries, because "Div" replaced "div" instead of being added.
  EXPECT_EQ(t.Count(), 3);
  const TMacroEntry* div = t.FindEntry("div");
  ASSERT_NE(div, nullptr);
  EXPECT_EQ(div->Description, "new");  // a description ends at a NUL
  EXPECT_EQ(div->Text, "<DIV>\r");
}

TEST(MacroTable, AddDeleteAndLookupIgnoreLetterCase) {
  TCodeTemplates t;
  t.AddTemplate("Hello", "greeting", "Hello, |world");
  t.AddTemplate("bye", "", "Bye");
  std::string text = "stale";
  EXPECT_TRUE(t.LookupTemplate("HELLO", text));
  EXPECT_EQ(text, "Hello, |world");
  EXPECT_FALSE(t.LookupTemplate("hell", text));
  // A failed lookup empties the output text instead of leaving the previous result, and a prefix
  // such as "hell" does not count as a match.
  EXPECT_EQ(text, "");

  t.AddTemplate("HELLO", "again", "Hi");  // replaces, does not add
  EXPECT_EQ(t.Count(), 2);
  EXPECT_TRUE(t.LookupTemplate("hello", text));
  EXPECT_EQ(text, "Hi");
  EXPECT_EQ(t.FindEntry("hello")->Description, "again");

  EXPECT_TRUE(t.DeleteTemplate("Hello"));
  // The second delete finds nothing and returns false.
  EXPECT_FALSE(t.DeleteTemplate("hello"));
  t.Check();
  EXPECT_FALSE(t.LookupTemplate("hello", text));
  EXPECT_EQ(Names(t), std::vector<std::string>{"bye"});
}

TEST(MacroTable, EntryListIsMadeByAnAdditionAndDroppedOnlyByClearing) {
  TCodeTemplates t;
  t.AddTemplate("x", "", "1");
  t.DeleteTemplate("x");
  EXPECT_EQ(t.Count(), 0);
  // HasEntryList tells an emptied list apart from no list; SaveTemplateFile writes only when a
  // list exists.
  EXPECT_TRUE(t.HasEntryList());  // deleting one by one keeps the list
  t.AddTemplate("y", "", "2");
  t.ClearMacros();
  EXPECT_EQ(t.Count(), 0);
  EXPECT_FALSE(t.HasEntryList());
  EXPECT_TRUE(t.Nodes().empty());
  t.AddTemplate("z", "", "3");
  // After Clear, the entries are gone and no entry list is left.
  t.Clear();  // the inherited clear takes the entries too, never the tree alone
  EXPECT_EQ(t.Count(), 0);
  EXPECT_FALSE(t.HasEntryList());
  t.Check();
}

// ---- backward lookup

TEST(MacroTable, NamesMatchBackwardsFromTheCaretInAnyCase) {
  TCodeTemplates t;
  t.AddTemplate("div", "", "D");
  t.AddTemplate("iv", "", "I");
  t.AddTemplate("table", "", "T");
  struct Case {
    std::string text;
    int caret;
    std::string name;  // empty: no match
    int length;
  };
  // The caret counts the characters before it; for "<p>DIV" at 6 the scan back reads V, I, D and
  // takes "div" over "iv", leaving the stream at 3.
  const std::vector<Case> cases = {
      {"<p>DIV", 6, "div", 3},     // the longest name wins over "iv"
      {"xiv", 3, "iv", 2},         // "x" is not "d": the shorter name
      {"Table div", 5, "table", 5},
      {"tablex", 6, "", 0},
      {"div", 2, "", 0},           // "di" is no name
      {"div", 0, "", 0},           // nothing before the caret
  };
  for (const Case& c : cases) {
    TTextEdStream stream(c.text);
    // Starting at -1 shows that MatchBefore itself writes 0 when nothing matches.
    int length = -1;
    const TMacroEntry* entry = t.MatchBefore(stream, c.caret, length);
    const std::string& expected = c.name;
    if (expected.empty()) {
      EXPECT_EQ(entry, nullptr) << c.text << " @" << c.caret;
      EXPECT_EQ(length, 0);
    } else {
      ASSERT_NE(entry, nullptr) << c.text << " @" << c.caret;
      EXPECT_EQ(entry->Name, expected);
      EXPECT_EQ(length, static_cast<int>(expected.size()));
      EXPECT_EQ(stream.CharPosition(), c.caret - length);  // on the name's first character
    }
  }
  // A name added case-sensitively matches only its own spelling, until an insensitive addition of
  // the same name replaces it.
  t.AddMacro("ABC", "", true, "sensitive");
  t.Check();
  for (const auto& [text, found] : std::vector<std::pair<std::string, bool>>{{"xABC", true}, {"xabc", false}}) {
    TTextEdStream stream(text);
    int length = 0;
    // "xABC" matches the case-sensitive name and "xabc" does not.
    EXPECT_EQ(t.MatchBefore(stream, 4, length) != nullptr, found) << text;
  }
  t.AddMacro("Abc", "", false, "insensitive");
  t.Check();
  // The insensitive addition replaced the sensitive one and is stored under the lower-case name.
  EXPECT_EQ(t.FindEntry("abc")->Name, "abc");
  {
    TTextEdStream stream("xaBc");
    int length = 0;
    const TMacroEntry* entry = t.MatchBefore(stream, 4, length);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->Text, "insensitive");
  }
  // A deleted name is gone from the tree; the others still match.
  t.DeleteTemplate("div");
  TTextEdStream stream("div");
  int length = 0;
  const TMacroEntry* entry = t.MatchBefore(stream, 3, length);
  ASSERT_NE(entry, nullptr);
  // With "div" removed, the scan back from 3 still finds the shorter name "iv".
  EXPECT_EQ(entry->Name, "iv");
}

// ---- hot key and switches

TEST(MacroTable, HotKeyIsCtrlJUntilChangedAndOnlyWhileEnabled) {
  TCodeTemplates t;
  EXPECT_EQ(t.HotKey(), scCtrl | VK_J);
  EXPECT_TRUE(t.IsHotKey(VK_J, kCtrl));
  EXPECT_FALSE(t.IsHotKey(VK_J, kNone));
  EXPECT_FALSE(t.IsHotKey(VK_J, kCtrl | kShift));
  EXPECT_FALSE(t.IsHotKey(VK_K, kCtrl));
  // Bits above the low byte make any key fail the comparison, even with Ctrl.
  EXPECT_FALSE(t.IsHotKey(0x100 | VK_J, kCtrl));  // a key with a high byte never matches
  t.SetHotKeyEnabled(false);
  EXPECT_FALSE(t.IsHotKey(VK_J, kCtrl));
  t.SetHotKeyEnabled(true);
  t.SetHotKey(scShift | VK_SPACE);
  EXPECT_TRUE(t.IsHotKey(VK_SPACE, kShift));
  t.SetHotKey(scNone);
  // scNone matches no key at all, not even key 0 with no shift state.
  EXPECT_FALSE(t.IsHotKey(0, kNone));
}

TEST(MacroTable, TemplatesHaveEverySwitchOnAutoReplaceOnlyTheListRecreation) {
  const TCodeTemplates t;
  // Templates have all five switches on; an auto-replace table has only the first one on.
  EXPECT_EQ(t.Switches(), (TMacroSwitches{true, true, true, true, true}));
  const TAutoReplace a;
  EXPECT_EQ(a.Switches(), (TMacroSwitches{true, false, false, false, false}));
  EXPECT_TRUE(a.HotKeyEnabled());
}

TEST(MacroTable, ExpansionHandlerBelongsToTheEditorThatInstalledIt) {
  TCodeTemplates t;
  int editorA = 0;
  int editorB = 0;
  std::vector<std::string> calls;
  // Without a handler, Expand reports false and calls nothing.
  EXPECT_FALSE(t.Expand("w", "text"));
  t.SetExpansionHandler(&editorA, [&](TMacroKeywords& table, std::string_view word, std::string_view text) {
    EXPECT_EQ(&table, &t);
    calls.push_back("A:" + std::string(word) + ":" + std::string(text));
  });
  t.SetExpansionHandler(&editorB, [&](TMacroKeywords&, std::string_view word, std::string_view) {
    calls.push_back("B:" + std::string(word));
  });
  // Release only takes effect for the editor that installed the current handler; A was already
  // replaced, so B's handler remains.
  t.ReleaseExpansionHandler(&editorA);  // A was replaced already: B's handler stays
  EXPECT_TRUE(t.Expand("w", "text"));
  t.ReleaseExpansionHandler(&editorB);
  EXPECT_FALSE(t.HasExpansionHandler());
  EXPECT_FALSE(t.Expand("w", "text"));
  // Only B's handler ran, and only once; A's handler never ran.
  EXPECT_EQ(calls, std::vector<std::string>{"B:w"});
}

// ---- act keys

TEST(ActKeys, DefaultTextNamesPunctuationReturnTabAndSpace) {
  TAutoReplace a;
  EXPECT_EQ(a.ActKeyText(), ";,:.=()[]\\{Return}\\{Tab}\\{Space}");
  // Shifted characters carry ksShift in the code, so ':' is VK_OEM_1 | ksShift and '(' is VK_9 |
  // ksShift.
  const std::vector<std::uint16_t> expected = {VK_OEM_1,          VK_OEM_COMMA, VK_OEM_1 | ksShift, VK_OEM_PERIOD,
                                               VK_OEM_PLUS,       VK_9 | ksShift, VK_0 | ksShift,   VK_OEM_4,
                                               VK_OEM_6,          VK_RETURN,    VK_TAB,             VK_SPACE};
  EXPECT_EQ(a.ActKeys(), expected);
  // A key matches only with the shift state stored for it: ';' needs no Shift, ':' needs Shift.
  EXPECT_TRUE(a.IsActKey(VK_OEM_1, kShift));  // ':'
  EXPECT_TRUE(a.IsActKey(VK_OEM_1, kNone));   // ';'
  EXPECT_TRUE(a.IsActKey(VK_SPACE, kNone));
  EXPECT_FALSE(a.IsActKey(VK_SPACE, kCtrl));
  EXPECT_FALSE(a.IsActKey(VK_OEM_PERIOD, kShift));  // '>' is not an act key
  EXPECT_FALSE(a.IsActKey(0x100 | VK_SPACE, kNone));
  a.SetHotKeyEnabled(false);
  // Disabling the hot key also turns off every act key.
  EXPECT_FALSE(a.IsActKey(VK_SPACE, kNone));
}

TEST(ActKeys, TextForms) {
  struct Case {
    std::string text;
    std::vector<std::uint16_t> codes;
  };
  // Duplicate codes are kept once, names in \{...} ignore case and non-alphanumeric characters,
  // and a character no key types without Shift becomes 0xFFFF, e.g. the escaped "\A".
  const std::vector<Case> cases = {
      {"", {}},
      {"a", {VK_A}},
      {"A", {VK_A | ksShift}},
      {"\\n\\r", {VK_RETURN}},  // each code once
      {"\\s\\t", {VK_SPACE, VK_TAB}},
      {"\\{ReTurn}", {VK_RETURN}},
      {"\\{page-up}\\{F12}", {VK_PRIOR, VK_F12}},  // only letters and digits of the name count
      {"\\{nosuchkey}x", {VK_X}},                    // an unknown name adds nothing
      {"\\{}", {}},
      {"\\a", {VK_A}},
      {"\\;", {VK_OEM_1}},
      {"\\A", {0xFFFF}},  // typed with Shift: a code no key has
      {"\\:", {0xFFFF}},
      {"\\\\", {VK_OEM_5}},
      {"x\\", {VK_X, VK_OEM_5}},  // a backslash at the end stands for itself
      {"\xE9", {0xFFFF}},         // no key types it
      {"\t", {VK_TAB}},
      {";;;", {VK_OEM_1}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseActKeys(c.text), c.codes) << c.text;
}

TEST(ActKeys, NamedKeyWithoutClosingBraceRaisesAndKeepsTheActKeys) {
  TAutoReplace a;
  a.SetActKeys("\\s");
  // Each of these has a \{ with no closing brace; the error leaves both the text and the parsed
  // keys from the earlier SetActKeys.
  for (const char* bad : {"\\{Return", "ab\\{", "\\s\\{tab"}) {
    try {
      a.SetActKeys(bad);
      ADD_FAILURE() << "no error for " << bad;
    } catch (const ECodeMemo& e) {
      EXPECT_STREQ(e.what(), "Bad key specifier");
    }
    EXPECT_EQ(a.ActKeyText(), "\\s");
    EXPECT_EQ(a.ActKeys(), std::vector<std::uint16_t>{VK_SPACE});
  }
}

TEST(ActKeys, EmptyTextDisablesAndClearingRestoresTheDefault) {
  TAutoReplace a;
  a.SetActKeys("");
  EXPECT_FALSE(a.IsActKey(VK_SPACE, kNone));
  a.AddMacro("teh", "", false, "the");
  // Clear restores the default act keys as well as removing the entries.
  a.Clear();
  EXPECT_EQ(a.Count(), 0);
  EXPECT_EQ(a.ActKeyText(), std::string(kDefaultActKeys));
  EXPECT_TRUE(a.IsActKey(VK_SPACE, kNone));
}

// ---- stream blocks

std::string SmallTemplateStream() {
  // Layout: the entry count, then for each entry a short name, a short description and a long text
  // in name order, then the hot key as a long text and a 32-bit enabled flag.
  return I32(2) +                                                  //
         Short("a") + Short("") + Long("") +                       // no description, no text
         Short("div") + Short("Division") + Long("<div>\r|\r</div>") +  //
         Long("Ctrl+J") + I32(1);
}

void FillSmall(TCodeTemplates& t) {
  // Added in mixed case and out of name order, so the byte-for-byte comparison also checks
  // lower-casing, sorting and line-break folding.
  t.AddMacro("Div", "Division", false, "<div>\r\n|\r\n</div>");
  t.AddMacro("A", "", false, "");
}

TEST(TemplateStream, BlockLayoutByteForByte) {
  TCodeTemplates t;
  FillSmall(t);
  EXPECT_EQ(Bytes(t), SmallTemplateStream());

  TAutoReplace a;
  FillSmall(a);
  a.SetHotKey(scShift | scCtrl | VK_F5);
  a.SetHotKeyEnabled(false);
  a.SetActKeys(";\\s");
  // An auto-replace block adds a short act-key text after the flag; the hot key is written as the
  // text "Shift+Ctrl+F5", and a disabled hot key gives flag 0.
  const std::string expected = I32(2) + Short("a") + Short("") + Long("") + Short("div") + Short("Division") +
                               Long("<div>\r|\r</div>") + Long("Shift+Ctrl+F5") + I32(0) + Short(";\\s");
  EXPECT_EQ(Bytes(a), expected);
}

TEST(TemplateStream, LoadingAndSavingAgainGivesTheSameBytes) {
  const std::string templates = SmallTemplateStream();
  TCodeTemplates t;
  LoadBytes(t, templates);
  t.Check();
  EXPECT_EQ(Bytes(t), templates);
  EXPECT_TRUE(t.HasEntryList());

  // An empty hot-key text reads back as scNone, and a duplicate-free act-key text reproduces the
  // same bytes.
  const std::string replacements = I32(3) + Short("adn") + Short("") + Long("and") + Short("teh") + Short("") +
                                   Long("the") + Short("wiht") + Short("typo") + Long("with") + Long("") + I32(1) +
                                   Short(".\\{Return}\\s");
  TAutoReplace a;
  LoadBytes(a, replacements);
  a.Check();
  EXPECT_EQ(Bytes(a), replacements);
  EXPECT_EQ(a.HotKey(), scNone);
  EXPECT_EQ(a.ActKeys(), (std::vector<std::uint16_t>{VK_OEM_PERIOD, VK_RETURN, VK_SPACE}));
}

TEST(TemplateStream, LoadingNormalisesAndReplacesEverything) {
  // Upper-case names, a CR LF text, an unsorted and repeated name, an unknown hot key, flag 7.
  const std::string stream = I32(3) + Short("ZZ") + Short("") + Long("1\r\n2") + Short("Aa") + Short("d") +
                             Long("x") + Short("zz") + Short("again") + Long("3") + Long("Hyper+Q") + I32(7);
  TCodeTemplates t;
  t.AddMacro("old", "", false, "gone");
  t.SetHotKeyEnabled(false);
  LoadBytes(t, stream);
  t.Check();
  EXPECT_EQ(Names(t), (std::vector<std::string>{"aa", "zz"}));
  EXPECT_EQ(t.FindEntry("zz")->Text, "3");
  EXPECT_EQ(t.FindEntry("zz")->Description, "again");
  EXPECT_EQ(t.HotKey(), scNone);
  EXPECT_TRUE(t.HotKeyEnabled());
  // Once loaded, the normalised form saves and reloads to identical bytes.
  const std::string again = Bytes(t);
  TCodeTemplates u;
  LoadBytes(u, again);
  EXPECT_EQ(Bytes(u), again);

  // An empty block leaves no entry list, as clearing does.
  LoadBytes(t, I32(0) + Long("Ctrl+J") + I32(1));
  EXPECT_EQ(t.Count(), 0);
  EXPECT_FALSE(t.HasEntryList());
}

TEST(TemplateStream, EveryTruncationIsRejectedAndLeavesTheTableAsItWas) {
  struct Subject {
    const char* what;
    TCodeTemplates* table;
    std::string good;
  };
  TCodeTemplates t;
  TAutoReplace a;
  Subject subjects[] = {
      {"templates", &t, SmallTemplateStream()},
      {"auto-replace", &a, SmallTemplateStream() + Short("\\{Space}")},
  };
  for (Subject& s : subjects) {
    s.table->AddMacro("keep", "me", false, "kept");
    s.table->SetHotKey(scAlt | VK_K);
    const std::string before = Bytes(*s.table);
    // n runs over every proper prefix, from the empty string up to one byte short of the whole
    // block.
    for (std::size_t n = 0; n < s.good.size(); ++n) {
      EXPECT_THROW(LoadBytes(*s.table, s.good.substr(0, n)), Exception) << s.what << " cut at " << n;
      // ASSERT stops at the first prefix that changed the table, instead of reporting every later
      // cut as well.
      ASSERT_EQ(Bytes(*s.table), before) << s.what << " cut at " << n;
      s.table->Check();
    }
    // The whole block loads and replaces "keep" and the Alt+K hot key.
    LoadBytes(*s.table, s.good);
    EXPECT_EQ(Bytes(*s.table), s.good) << s.what;
  }
}

TEST(TemplateStream, DamagedBlocksAreRejected) {
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"negative count", I32(0xFFFFFFFF) + Long("") + I32(1)},
      {"count beyond the stream", I32(1000) + Short("a") + Short("") + Long("") + Long("") + I32(1)},
      {"huge text length", I32(1) + Short("a") + Short("") + I32(0x7FFFFFFF) + Long("") + I32(1)},
      {"negative text length", I32(1) + Short("a") + Short("") + I32(0x80000000) + Long("") + I32(1)},
      {"huge hot-key length", I32(0) + I32(0x10000000) + I32(1)},
  };
  for (const auto& [what, bytes] : cases) {
    TCodeTemplates t;
    t.AddMacro("keep", "", false, "x");
    const std::string before = Bytes(t);
    // Damaged counts and lengths raise EReadError, and the table keeps its previous bytes.
    EXPECT_THROW(LoadBytes(t, bytes), EReadError) << what;
    EXPECT_EQ(Bytes(t), before) << what;
  }
  // A bad act-key text is damage too: nothing of the block is taken.
  TAutoReplace a;
  a.AddMacro("keep", "", false, "x");
  const std::string before = Bytes(a);
  // The bad act-key text raises ECodeMemo rather than EReadError, and the entries read before it
  // are not taken either.
  EXPECT_THROW(LoadBytes(a, SmallTemplateStream() + Short("\\{Return")), ECodeMemo);
  EXPECT_EQ(Bytes(a), before);
}

TEST(TemplateStream, BlockInsideALargerStreamIsReadToItsEndOnly) {
  TAutoReplace a;
  FillSmall(a);
  TMemoryStream s;
  a.SaveToStream(s);
  // The end of the first block; the second block follows straight after it in the same stream.
  const std::int64_t end = s.GetPosition();
  TCodeTemplates t;
  FillSmall(t);
  t.SaveToStream(s);
  s.SetPosition(0);
  TAutoReplace a2;
  a2.LoadFromStream(s);
  // Loading stopped at the end of its own block and did not read into the templates block that
  // follows.
  EXPECT_EQ(s.GetPosition(), end);
  TCodeTemplates t2;
  t2.LoadFromStream(s);
  EXPECT_EQ(s.GetPosition(), s.GetSize());
  EXPECT_EQ(Bytes(a2), Bytes(a));
  EXPECT_EQ(Bytes(t2), Bytes(t));
}

TEST(TemplateStream, LongNamesAndActKeyTextsAreCutSoThatTheyReadBack) {
  TAutoReplace a;
  const std::string longName(300, 'n');
  a.AddMacro(longName, std::string(300, 'd'), false, "t");
  // 60 one-character keys and then named keys: a blind cut at 255 would land inside "\{Return}".
  std::string text(250, ';');
  text += "\\{Return}\\{Tab}";
  // The text is 265 characters long: 250 semicolons followed by the two named keys.
  a.SetActKeys(text);
  const std::string saved = Bytes(a);
  TAutoReplace b;
  LoadBytes(b, saved);
  b.Check();
  ASSERT_EQ(b.Count(), 1);
  // Both strings are cut to the 255 characters a one-byte length can hold.
  EXPECT_EQ(b.Entries().begin()->second.Name, std::string(255, 'n'));
  EXPECT_EQ(b.Entries().begin()->second.Description, std::string(255, 'd'));
  // Neither named key fits whole within 255 characters, so the cut falls back to the 250
  // semicolons and no half specifier is written.
  EXPECT_EQ(b.ActKeyText(), std::string(250, ';'));
  EXPECT_EQ(Bytes(b), saved);
}

// ---- assignment

TEST(TemplateAssign, CopiesThroughTheStreamFormFromTheRightClassesOnly) {
  TAutoReplace a;
  FillSmall(a);
  a.SetActKeys("\\s");
  a.SetHotKey(scCtrl | VK_SPACE);

  TCodeTemplates t;
  t.Assign(&a);  // an auto-replace table is a template table
  t.Check();
  EXPECT_EQ(Names(t), Names(a));
  EXPECT_EQ(t.HotKey(), scCtrl | VK_SPACE);

  TAutoReplace b;
  // AssignTemplates between two auto-replace tables copies everything, act keys included.
  b.AssignTemplates(&a);
  EXPECT_EQ(Bytes(b), Bytes(a));
  const auto clone = a.Clone();
  // Clone keeps the dynamic type, so the copy is still an auto-replace table with the same bytes.
  ASSERT_NE(dynamic_cast<TAutoReplace*>(clone.get()), nullptr);
  EXPECT_EQ(Bytes(*clone), Bytes(a));

  struct Case {
    TCodeTemplates* target;
    const TSM_Base* source;
    const char* message;
  };
  TKeyboardActionContoller keys;
  TMacroKeywords plain;
  // A target accepts only its own class or a class derived from it, and a null source is named
  // "nil" in the message.
  const Case cases[] = {
      {&b, &t, "Cannot assign TCodeTemplates to TAutoReplace"},
      {&t, &keys, "Cannot assign TKeyboardActionContoller to TCodeTemplates"},
      {&t, &plain, "Cannot assign TMacroKeywords to TCodeTemplates"},
      {&t, nullptr, "Cannot assign nil to TCodeTemplates"},
  };
  for (const Case& c : cases) {
    const std::string before = Bytes(*c.target);
    try {
      c.target->Assign(c.source);
      ADD_FAILURE() << "no error: " << c.message;
    } catch (const ECodeMemo& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    // A rejected assignment leaves the target's bytes as they were.
    EXPECT_EQ(Bytes(*c.target), before);
  }
}

}  // namespace
}  // namespace quintor
