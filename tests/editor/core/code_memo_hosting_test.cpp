// The control's parser slots: the active index, the settings in use, the links that clear a slot when
// its parser goes and take a control out of its parsers' lists when it goes (in either order, under
// the address sanitizer too), the options dialog, and the font-change rule.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "editor/core/highlight_fixture.h"
#include "lang/builtin/builtin_languages.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

namespace quintor {
namespace {

using test::CompileLanguage;
using test::ScanValues;
using test::SegmentStyles;
using test::TextStyles;
using test::THostedMemo;

// Identifiers get value 1 and everything else 0, as "ab\n" scanning to 1, 1, 0 shows below.
constexpr const char* kWords =
    "%%language name = 'Words'\n"
    "%%tokens 1 __STD_IDENTIFIER\n";
// Numbers get value 4 and everything else 0, as "ab 12\n" scanning to 0,0,0,4,4,0 shows below.
constexpr const char* kNumbers =
    "%%language name = 'Numbers'\n"
    "%%tokens 4 __STD_NUMBER\n";

// True when the client appears in the list; used on a parser's control and client lists.
bool Lists(const std::vector<TParserClient*>& list, const TParserClient* client) {
  return std::find(list.begin(), list.end(), client) != list.end();
}

class HostingTest : public ::testing::Test {
 protected:
  HostingTest() {
    CompileLanguage(*words, kWords);
    CompileLanguage(numbers, kNumbers);
  }
  // Held by pointer so a test can destroy this parser while a control still refers to it. By
  // member order, the memo below is destroyed before both parsers.
  std::unique_ptr<TCodeMemoParser> words = std::make_unique<TCodeMemoParser>();
  TCodeMemoParser numbers;
  THostedMemo memo;
  // The control's own settings, captured while slot 1 is active and empty, so tests can tell when
  // Settings() points elsewhere.
  TSM_Settings* const own = &memo.memo.Settings();
};

TEST_F(HostingTest, TheActiveSlotLendsItsSettingsAndAnIndexOutsideOneToSixChangesNothing) {
  EXPECT_EQ(memo.memo.ActiveParser(), 1);
  EXPECT_EQ(memo.memo.ActiveParserComponent(), nullptr);
  // The count is 1 because the control uses its own settings while the active slot holds no
  // parser.
  EXPECT_EQ(own->AttachCount(), 1);
  memo.memo.SetParser2(words.get());
  EXPECT_EQ(&memo.memo.Settings(), own);  // slot 2 is not the active one
  EXPECT_TRUE(Lists(words->Controls(), &memo.memo));
  memo.memo.SetActiveParser(2);
  EXPECT_EQ(memo.memo.ActiveParserComponent(), words.get());
  EXPECT_EQ(&memo.memo.Settings(), &words->Settings());
  // Activating slot 2 switches to the parser's settings and releases the control's own, dropping
  // their count to 0.
  EXPECT_EQ(own->AttachCount(), 0);

  // Valid indices run from 1 to 6. Each of 0, 7 and -1 must throw and leave slot 2 active with its
  // settings.
  for (int index : {0, 7, -1}) {
    try {
      memo.memo.SetActiveParser(index);
      ADD_FAILURE() << "index " << index << " accepted";
    } catch (const ECodeMemo& e) {
      EXPECT_STREQ(e.what(), "Parser index out of range");
    }
    EXPECT_EQ(memo.memo.ActiveParser(), 2);
    EXPECT_EQ(&memo.memo.Settings(), &words->Settings());
  }
  EXPECT_EQ(memo.memo.Parser(7), nullptr);
  // Unlike SetActiveParser, an out-of-range SetParser does not throw; Parser(7) reads null.
  memo.memo.SetParser(7, &numbers);  // ignored
  EXPECT_TRUE(numbers.Controls().empty());

  memo.memo.SetActiveParser(1);
  EXPECT_EQ(&memo.memo.Settings(), own);
  EXPECT_EQ(own->AttachCount(), 1);
}

TEST_F(HostingTest, ReplacingAParserDetachesTheOldOne) {
  memo.memo.SetParser1(words.get());
  memo.memo.SetParser1(&numbers);
  EXPECT_FALSE(Lists(words->Controls(), &memo.memo));
  EXPECT_EQ(words->Settings().AttachCount(), 0);
  EXPECT_TRUE(Lists(numbers.Controls(), &memo.memo));
  EXPECT_EQ(&memo.memo.Settings(), &numbers.Settings());
  memo.Load("ab 12\n");
  // With numbers in slot 1, "ab 12" styles only the digits, with 4, so the new language is the one
  // in use.
  EXPECT_EQ(TextStyles(memo.memo), std::string("\0\0\0\4\4\0", 6));
}

TEST_F(HostingTest, ADestroyedParserLeavesItsSlotsAndTheControlFallsBackToItsOwnSettings) {
  memo.memo.SetParser2(words.get());
  memo.memo.SetParser4(words.get());
  memo.memo.SetParser3(&numbers);
  memo.memo.SetActiveParser(2);
  memo.Load("ab cd\n");
  // Destroying words while it sits in slots 2 and 4, with slot 2 active, must clear both slots and
  // hand the control back its own settings. The active index stays 2.
  words.reset();
  EXPECT_EQ(memo.memo.Parser2(), nullptr);
  EXPECT_EQ(memo.memo.Parser4(), nullptr);
  EXPECT_EQ(memo.memo.Parser3(), &numbers);
  EXPECT_EQ(memo.memo.ActiveParser(), 2);
  EXPECT_EQ(&memo.memo.Settings(), own);
  EXPECT_EQ(own->AttachCount(), 1);
  // No language: an edit scans nothing (and reads no freed parser).
  memo.Replace(0, 0, "x");
  memo.memo.CheckInvariants();
  // Only numbers, still in slot 3, remains linked.
  EXPECT_EQ(memo.memo.LinkedParsers(), std::vector<TCustomCodeMemoParser*>{&numbers});
}

TEST_F(HostingTest, AControlDestroyedWhileAttachedLeavesItsParsers) {
  auto other = std::make_unique<THostedMemo>(words.get());
  other->memo.SetParser2(&numbers);
  other->Load("ab\n");
  TParserClient* const client = &other->memo;
  ASSERT_TRUE(Lists(words->Controls(), client));
  ASSERT_TRUE(Lists(numbers.Controls(), client));
  // Destroying the control must take it off both parsers' control lists and words' client list,
  // and release both parsers' settings.
  other.reset();
  EXPECT_FALSE(Lists(words->Controls(), client));
  EXPECT_FALSE(Lists(numbers.Controls(), client));
  EXPECT_FALSE(Lists(words->LinkedClients(), client));
  EXPECT_EQ(words->Settings().AttachCount(), 0);
  EXPECT_EQ(numbers.Settings().AttachCount(), 0);
  words->RefreshControls();  // nobody left to tell
  EXPECT_FALSE(words->Refreshed());
}

TEST_F(HostingTest, ParsersAndControlsMayGoInAnyOrder) {
  // Parsers first, then controls; and controls first, then parsers (the fixture's parsers go last).
  {
    auto parser = std::make_unique<TCodeMemoParser>();
    CompileLanguage(*parser, kWords);
    THostedMemo a(parser.get());
    THostedMemo b(parser.get());
    a.Load("ab\n");
    b.Load("cd\n");
    parser.reset();
    EXPECT_EQ(a.memo.ActiveParserComponent(), nullptr);
    EXPECT_EQ(b.memo.ActiveParserComponent(), nullptr);
    // These edits run after the parser is gone and must not touch it.
    a.Replace(0, 0, "x");
    b.Replace(0, 0, "y");
  }
  THostedMemo a(words.get());
  {
    THostedMemo b(words.get());
    EXPECT_EQ(words->Controls().size(), 2u);
  }
  // b's destructor took it off words' list; a stays listed and still highlights with words.
  EXPECT_EQ(words->Controls().size(), 1u);
  a.Load("ab\n");
  EXPECT_EQ(TextStyles(a.memo), std::string("\1\1\0", 3));
}

TEST_F(HostingTest, OneParserServesSeveralControlsOneAfterAnother) {
  THostedMemo a(&numbers);
  THostedMemo b(&numbers);
  a.memo.SetParser2(words.get());
  a.Load("ab 12 cd\n34 ef\n");
  b.Load("56 gh\nij 78\n");
  // Each control's styles are compared with ScanValues of the same parser over the same text.
  EXPECT_EQ(TextStyles(a.memo), ScanValues(numbers, a.memo.Text()));
  EXPECT_EQ(TextStyles(b.memo), ScanValues(numbers, b.memo.Text()));
  EXPECT_EQ(numbers.Controls().size(), 2u);

  // A changed language reaches every control that uses it: each re-applies its slot.
  CompileLanguage(numbers, "%%language name = 'Numbers'\n%%tokens 5 __STD_NUMBER 1 __STD_IDENTIFIER\n");
  numbers.RefreshControls();
  EXPECT_TRUE(numbers.Refreshed());
  a.memo.RehighlightAll();
  b.memo.RehighlightAll();
  EXPECT_EQ(TextStyles(a.memo), ScanValues(numbers, a.memo.Text()));
  EXPECT_EQ(TextStyles(b.memo), ScanValues(numbers, b.memo.Text()));
  EXPECT_EQ(&a.memo.Settings(), &numbers.Settings());

  // Switching a to slot 2 makes it highlight with words instead.
  a.memo.SetActiveParser(2);
  a.memo.RehighlightAll();
  EXPECT_EQ(TextStyles(a.memo), ScanValues(*words, a.memo.Text()));
}

TEST_F(HostingTest, ASettingsStringIsReappliedByEveryControlUsingTheSettings) {
  THostedMemo a(&numbers);
  THostedMemo b(&numbers);
  std::vector<std::string> reapplied;
  // Records a control's name whenever a change notification carries the font flag, taken here as
  // the sign that the control re-applied its settings.
  const auto watch = [&reapplied](THostedMemo& hosted, const std::string& name) {
    hosted.memo.OnChange = [&reapplied, name](TCustomCodeMemo& sender) {
      if ((sender.ChangeFlags() & cfFont) != 0) reapplied.push_back(name);
    };
  };
  watch(a, "a");
  watch(b, "b");
  watch(memo, "own");
  numbers.Settings().SetSettingsString("Tolvix6:GWD#2#50RMG#2#60#END#");
  // Only a and b use numbers' settings, so only they re-apply; the fixture's memo, on its own
  // settings, stays silent.
  EXPECT_EQ(reapplied, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(a.memo.Gutter(), 50);
  EXPECT_EQ(b.memo.RightMargin(), 60);

  // The control's own settings (no parser active) are re-applied by that control alone.
  reapplied.clear();
  own->SetSettingsString("Tolvix6:GWD#2#40#END#");
  EXPECT_EQ(reapplied, std::vector<std::string>{"own"});
  EXPECT_EQ(memo.memo.Gutter(), 40);
}

TEST_F(HostingTest, ATextLoadedFromAStreamIsHighlightedWhole) {
  // Nothing is scanned while the text comes in; the settings re-applied after the load scan it all.
  memo.memo.SetParser1(words.get());
  int runs = 0;
  memo.memo.OnTokenSeen = [&runs](TCustomCodeMemo&, int& value, int, int) {
    if (value == -1) ++runs;
  };
  std::string text;
  for (int i = 0; i < 3000; ++i) text += "word " + std::to_string(i) + "\r\n";
  TReadOnlyMemoryStream stream(text.data(), static_cast<std::int64_t>(text.size()));
  memo.memo.LoadFromStream(stream);
  // The handler saw value -1 once for the whole load, and the resulting styles match a direct
  // scan.
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(TextStyles(memo.memo), ScanValues(*words, memo.memo.Text()));
}

TEST_F(HostingTest, ModifyPropertiesNeedsAnActiveParserAndPassesTheVisiblePages) {
  std::vector<std::string> messages;
  memo.memo.ShowMessage = [&messages](const std::string& text) { messages.push_back(text); };
  EXPECT_FALSE(memo.memo.ModifyProperties());
  EXPECT_EQ(messages, std::vector<std::string>{"No active parser"});

  memo.memo.SetParser1(words.get());
  std::vector<TSM_PropPage> shown;
  words->ModifyDialog = [&shown](TCodeMemoParser&, const std::vector<TSM_PropPage>& pages) {
    shown = pages;
    return true;
  };
  memo.memo.VisiblePropEdPages = TSM_PropEdPages{TSM_PropPage::ppKEYS, TSM_PropPage::ppOPTIONS};
  EXPECT_TRUE(memo.memo.ModifyProperties());
  // The pages arrive as options then keys, not in the order the set was written.
  EXPECT_EQ(shown, (std::vector<TSM_PropPage>{TSM_PropPage::ppOPTIONS, TSM_PropPage::ppKEYS}));
  // A confirmed dialog refreshes the parser's controls, and no second message is shown.
  EXPECT_TRUE(words->Refreshed());
  EXPECT_EQ(messages.size(), 1u);
}

TEST_F(HostingTest, AFontChangeReachesTheLanguageOnlyUntilItsControlsWereRefreshed) {
  // A font change measures the font and then asks the hosting (ParserFontChanged).
  memo.memo.SetParser1(words.get());
  const std::string languageFont = words->Settings().FontName;
  const int languageSize = words->Settings().FontSize;
  TFont font = memo.memo.Font();
  font.Name = "Liberation Mono";
  font.Size = languageSize + 4;
  // The very first time the control is only attached.
  memo.memo.SetFont(font);
  EXPECT_EQ(words->Settings().FontName, languageFont);
  EXPECT_EQ(words->Settings().FontSize, languageSize);
  EXPECT_FALSE(words->Refreshed());
  // Later changes go into the language, whose controls are then refreshed.
  font.Size = languageSize + 2;
  memo.memo.SetFont(font);
  EXPECT_EQ(words->Settings().FontName, "Liberation Mono");
  EXPECT_EQ(words->Settings().FontSize, languageSize + 2);
  EXPECT_TRUE(words->Refreshed());
  // Once refreshed, a control's font no longer changes the language (except at design time).
  font.Size = languageSize - 1;
  // After that refresh, size -1 stays in the control; the language keeps +2.
  memo.memo.SetFont(font);
  EXPECT_EQ(words->Settings().FontSize, languageSize + 2);
  memo.memo.SetDesignMode(true);
  font.Size = languageSize - 2;
  memo.memo.SetFont(font);
  // In design mode size -2 reaches the language again.
  EXPECT_EQ(words->Settings().FontSize, languageSize - 2);

  // The options dialog's example editor never changes the language's font.
  THostedMemo preview;
  preview.memo.PreviewControl = true;
  preview.memo.SetParser1(&numbers);
  const int size = numbers.Settings().FontSize;
  // Two changes are made so that even the one after the first attach is tried. Neither reaches
  // numbers nor refreshes it.
  for (int step = 1; step <= 2; ++step) {
    font.Size = size + step;
    preview.memo.SetFont(font);
  }
  EXPECT_EQ(numbers.Settings().FontSize, size);
  EXPECT_FALSE(numbers.Refreshed());
}

TEST_F(HostingTest, ComponentLoadingDefersTheSettingsUntilLoaded) {
  THostedMemo loading;
  loading.memo.BeginComponentLoad();
  TSM_Settings* const loadingOwn = &loading.memo.Settings();
  loading.memo.SetParser1(words.get());
  EXPECT_EQ(&loading.memo.Settings(), &words->Settings());
  // While loading, the slot's settings are taken at once, so the control's own count drops to 0.
  // After Loaded, the control is listed with both parsers.
  EXPECT_EQ(loadingOwn->AttachCount(), 0);
  loading.memo.SetParser2(&numbers);
  loading.memo.Loaded();
  EXPECT_FALSE(loading.memo.ComponentLoading());
  EXPECT_TRUE(Lists(words->Controls(), &loading.memo));
  EXPECT_TRUE(Lists(numbers.Controls(), &loading.memo));

  // A parser that is itself still being read is only stored.
  THostedMemo early;
  TCodeMemoParser reading;
  reading.Loading = true;
  early.memo.SetParser1(&reading);
  EXPECT_EQ(early.memo.Parser1(), &reading);
  EXPECT_TRUE(reading.Controls().empty());
  reading.Loaded();
  // After the parser's own Loaded, activating slot 1 again attaches the control to it.
  early.memo.SetActiveParser(1);
  EXPECT_TRUE(Lists(reading.Controls(), &early.memo));
}

}  // namespace
}  // namespace quintor
