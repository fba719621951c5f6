// Language settings: defaults, the effect and style accessors with their ranges, and keyword tables
// (slot rules, the overlap error, rebuilding the keywords, a failed add leaving the tables as they were).
#include "lang/sm_settings.h"

#include <gtest/gtest.h>

#include "lang/stream_bytes.h"

#include <string>
#include <vector>

#include "lang/text_stream.h"
#include "platform/stream.h"
#include "platform/virtual_keys.h"
#include "platform/exceptions.h"

namespace quintor {
namespace {

// Every kind of state is changed first (name, options, an effect, a map slot, an editable style, a
// key table and the key bindings), so each expectation after Reset shows that field was put back
// rather than left at its initial value.
TEST(SettingsTest, ResetGivesTheDefaults) {
  TSM_Settings s;
  s.LanguageName = "x";
  s.Options = 1;
  s.SetEffect(5, TEffect{fsBold, 0xFF, 0, false, false, true, 1});
  s.SetMap(9, 5);
  s.SetEditableStyle(1, "Keywords", 5);
  s.AddKeyTable(TStateSet::Of({1}), "", false, {{"abc", 3}});
  // Keys is emptied so the last check can show that Reset brings the bindings back to the same
  // count as DefaultKeyController instead of keeping what was there.
  s.Keys.Clear();
  s.Reset();
  EXPECT_EQ(s.LanguageName, "<Custom language>");
  EXPECT_EQ(s.Options, 0x3FFDBF0u);
  EXPECT_EQ(s.WrapOverride, ">|:");
  EXPECT_EQ(s.FontName, "Courier New");
  EXPECT_EQ(s.FontSize, 10);
  EXPECT_EQ(s.Tabs.TabDefault(), 4);
  EXPECT_EQ(s.GutterColor, clBtnFace);
  // Effect 0 comes back defined while effect 5 comes back equal to a value-initialised TEffect, so
  // Reset does not simply clear the whole effect table.
  EXPECT_EQ(s.GetEffect(0).Defined, 1);
  EXPECT_EQ(s.GetEffect(5), TEffect{});
  EXPECT_EQ(s.GetMap(9), 0);
  EXPECT_FALSE(s.HasHotspots());
  EXPECT_EQ(s.FirstFreeEditableStyle(), 1);
  EXPECT_TRUE(s.KeyTables().empty());
  // With no key table left, KeyTableKeywords gives nullptr, the case MatchValue below turns into
  // -1.
  EXPECT_EQ(s.KeyTableKeywords(), nullptr);
  EXPECT_EQ(s.Keys.Store().Count(), DefaultKeyController().Store().Count());
}

// Effect fonts exist only while at least one control is attached. EffectFont answers nullptr
// before the first Attach, after the last Detach, and for an effect whose Defined flag is 0.
TEST(SettingsTest, FontsLiveWhileControlsAreAttached) {
  TSM_Settings s;
  s.SetEffect(4, TEffect{fsBold, 0xFF, clWhite, false, false, false, 1});
  int first = 0;
  int second = 0;
  EXPECT_EQ(s.EffectFont(0), nullptr);
  s.Attach(&first);
  // Attaching the same pointer twice is expected to count once, so two distinct controls give an
  // AttachCount of 2, and one Detach per control is enough to release them.
  s.Attach(&first);  // once only
  s.Attach(&second);
  EXPECT_EQ(s.AttachCount(), 2);
  ASSERT_NE(s.EffectFont(4), nullptr);
  // The font takes its name and size from the settings (Courier New and 10 after construction) and
  // its style and colour from the effect, here fsBold and 0xFF.
  EXPECT_EQ(*s.EffectFont(4), (TFont{"Courier New", 10, fsBold, 0xFF}));
  EXPECT_EQ(s.EffectFont(5), nullptr);  // not defined
  s.FontName = "Mono";
  // Changing FontName is not expected to reach fonts that already exist. RefreshFonts rebuilds
  // them, after which effect 0 reports "Mono".
  s.RefreshFonts();
  EXPECT_EQ(s.EffectFont(0)->Name, "Mono");
  s.Detach(&first);
  // One control is still attached after the first Detach, so the fonts must survive; only the
  // second Detach releases them.
  EXPECT_NE(s.EffectFont(4), nullptr);
  s.Detach(&second);
  EXPECT_EQ(s.EffectFont(4), nullptr);
  s.Attach(&first);
  // Attaching again after every control was detached must rebuild the fonts.
  EXPECT_NE(s.EffectFont(4), nullptr);
}

// Editable style slots run from 1 to 50 and names are cut to 25 characters. Map values must stay
// below 256, and effect indexes must stay below 256, with GetEffect raising std::out_of_range
// rather than ECodeMemo.
TEST(SettingsTest, EditableStylesAndRanges) {
  TSM_Settings s;
  s.SetEditableStyle(1, "A name longer than twenty-five characters", 7);
  EXPECT_EQ(s.GetEditableStyle(1).Name, "A name longer than twenty");
  // Slot 1 now holds a style, so the first free slot moves from 1 to 2.
  EXPECT_EQ(s.FirstFreeEditableStyle(), 2);
  EXPECT_THROW(s.SetEditableStyle(0, "x", 1), ECodeMemo);
  EXPECT_THROW(s.SetEditableStyle(51, "x", 1), ECodeMemo);
  EXPECT_THROW(s.SetMap(3, 256), ECodeMemo);
  EXPECT_THROW((void)s.GetEffect(256), std::out_of_range);
}

// Runs the matcher built from the key tables over the start of text with the given states active
// and returns the matched entry's Value. -1 stands both for no key tables at all and for no match;
// length and start are filled by Match but not used.
int MatchValue(TSM_Settings& s, std::string_view text, const TStateSet& active) {
  TKeywords* keywords = s.KeyTableKeywords();
  if (keywords == nullptr) return -1;
  keywords->SetActiveStates(active);
  TTextEdStream stream(text);
  int length = 0;
  int start = 0;
  const TKeywordEntry* entry = keywords->Match(stream, false, length, start);
  return entry == nullptr ? -1 : static_cast<int>(entry->Value);
}

TEST(SettingsTest, KeywordTablesReplaceOverlapAndRebuild) {
  TSM_Settings s;
  // The third argument acts as case sensitivity. This table passes false, so "float" still matches
  // "FLOAT", while the state-1 table below passes true, so "plan" misses "Plan".
  s.AddKeyTable(TStateSet{}, "[^_A-Za-z0-9]", false, {{"FLOAT", 19}, {"LONG", 19}});
  EXPECT_EQ(s.KeyTables().front().States, TStateSet::Of({0}));  // an empty set means state 0
  EXPECT_EQ(MatchValue(s, "float x", TStateSet::Of({0})), 19);
  // The terminator pattern must match the character after the word. In "floats" that character is
  // a letter, so FLOAT is not reported; in "float x" the blank satisfies it.
  EXPECT_EQ(MatchValue(s, "floats", TStateSet::Of({0})), -1);  // the terminator needs a word end

  s.AddKeyTable(TStateSet::Of({1}), "", true, {{"Plan", 22}});
  EXPECT_EQ(MatchValue(s, "Plan", TStateSet::Of({1})), 22);
  EXPECT_EQ(MatchValue(s, "plan", TStateSet::Of({1})), -1);
  // The same states replace a table; a partial overlap is refused and changes nothing.
  s.AddKeyTable(TStateSet::Of({1}), "", false, {{"other", 23}});
  // A table for exactly the same state set replaces the old one, so the count stays 2 and "Plan"
  // no longer matches in state 1.
  EXPECT_EQ(s.KeyTables().size(), 2u);
  EXPECT_EQ(MatchValue(s, "Plan", TStateSet::Of({1})), -1);
  EXPECT_EQ(MatchValue(s, "OTHER", TStateSet::Of({1})), 23);
  try {
    // {1, 2} shares state 1 with an existing table without being equal to it. It must raise
    // EKeywords with this exact message and leave both tables in place.
    s.AddKeyTable(TStateSet::Of({1, 2}), "", false, {{"z", 1}});
    ADD_FAILURE() << "overlap accepted";
  } catch (const EKeywords& e) {
    EXPECT_EQ(std::string(e.what()), "Ambigious key table state definition");
  }
  EXPECT_EQ(s.KeyTables().size(), 2u);
  // A table whose words clash with each other is refused; the earlier tables still work.
  EXPECT_THROW(s.AddKeyTable(TStateSet::Of({3}), "", false, {{"dup", 1}, {"DUP", 2}}), EKeywords);
  EXPECT_EQ(s.KeyTables().size(), 2u);
  EXPECT_EQ(MatchValue(s, "long ", TStateSet::Of({0})), 19);
}

TEST(SettingsTest, KeywordTablesAreLimited) {
  TSM_Settings s;
  // Fills every slot with a one-state table {i}, so the next distinct state set is the first one
  // beyond kMaxKeyTables.
  for (int i = 0; i < TSM_Settings::kMaxKeyTables; ++i) s.AddKeyTable(TStateSet::Of({i}), "", false, {});
  try {
    s.AddKeyTable(TStateSet::Of({200}), "", false, {});
    ADD_FAILURE() << "table accepted past the limit";
  } catch (const ECodeMemo& e) {
    EXPECT_EQ(std::string(e.what()), "Too many keyword tables declared");
  }
  // {3} equals a table already present, so this is a replacement. It must succeed even with all
  // slots used and keep the count at kMaxKeyTables.
  s.AddKeyTable(TStateSet::Of({3}), "", false, {{"x", 1}});  // replacing still works when full
  EXPECT_EQ(static_cast<int>(s.KeyTables().size()), TSM_Settings::kMaxKeyTables);
}

// Settings with something in every field the stream form carries.
void Fill(TSM_Settings& s) {
  s.LanguageName = "Lang";
  s.ExampleText = "a\rb";
  s.WrapOverride = ">";
  s.Options = 0x12345;
  s.MarginWidth = 3;
  s.RightMargin = 72;
  s.WordWrapColumn = 60;
  s.GutterWidth = 20;
  s.IndentStep = 2;
  s.MarginColor = 0x010203;
  s.GutterColor = clBtnFace;
  s.SelTextColor = 0xFFFFFF;
  s.SelTextBack = 0x6A240A;
  s.Tabs.SetTabDefault(8);
  s.Tabs.SetColumnsText("5 9");
  // Effect 3 combines fsBold with fsStrikeOut; the settings string test below expects only the
  // bold part to come back.
  s.SetEffect(3, TEffect{fsBold | fsStrikeOut, 0xFF, 0x00FF00, true, false, true, 1});
  // Effect 200 has a negative foreground, -5, which both the stream and the string form must carry
  // back unchanged.
  s.SetEffect(200, TEffect{fsItalic | fsUnderline, -5, 7, false, true, false, 1});
  s.SetMap(30, 3);
  s.SetMap(255, 200);
  s.SetEditableStyle(1, "Keywords", 3);
  s.SetEditableStyle(2, "Other", 200);
  s.FontName = "Mono";
  s.FontSize = 12;
  s.FontCharset = 204;
  s.MarginColorDefault = true;
  s.SelTextBackDefault = true;
  s.GutterFont = TGutterFont{"Sans", 9, 0, 0x8000, fsBold};
  // The key table sits on state 200 so that a loaded copy can be checked with MatchValue on that
  // same state.
  s.AddKeyTable(TStateSet::Of({200}), "[^_A-Za-z0-9]", false, {{"FLOAT", 19}, {"LONG", 19}});
  s.AutoReplace.AddTemplate("teh", "", "the");
  s.CodeTemplates.AddTemplate("fori", "loop", "for (;;)");
  s.Keys.AddBinding(VK_F5, 0, caDOCEND);
}

using test::LoadBytes;
using test::SavedBytes;

// Saving, loading into a fresh object and saving again must give identical bytes, which covers
// every field Fill sets. The named checks below show which field was lost when the bytes differ.
TEST(SettingsStreamTest, RoundTripsByteForByteAndCopies) {
  TSM_Settings s;
  Fill(s);
  const std::string bytes = SavedBytes(s);
  TSM_Settings copy;
  LoadBytes(copy, bytes);
  EXPECT_EQ(SavedBytes(copy), bytes);
  EXPECT_EQ(copy.LanguageName, "Lang");
  EXPECT_EQ(copy.GetEffect(3), s.GetEffect(3));
  EXPECT_EQ(copy.GetMap(255), 200);
  EXPECT_EQ(copy.GetEditableStyle(2).Name, "Other");
  EXPECT_EQ(copy.Tabs.ColumnsText(), "5 9");
  EXPECT_EQ(copy.GutterFont, s.GutterFont);
  ASSERT_NE(copy.KeyTableKeywords(), nullptr);
  EXPECT_EQ(MatchValue(copy, "long ", TStateSet::Of({200})), 19);
  std::string text;
  EXPECT_TRUE(copy.AutoReplace.LookupTemplate("teh", text));
  EXPECT_EQ(text, "the");

  // Clone and Assign from the same type must reproduce the same bytes as a load. Assign from an
  // object of another type, such as TKeywords, raises ECodeMemo.
  auto clone = s.Clone();
  EXPECT_EQ(SavedBytes(dynamic_cast<TSM_Settings&>(*clone)), bytes);
  TSM_Settings assigned;
  assigned.Assign(&s);
  EXPECT_EQ(SavedBytes(assigned), bytes);
  TKeywords foreign;
  EXPECT_THROW(assigned.Assign(&foreign), ECodeMemo);

  // Version 50 has no gutter font block: what it reads keeps the default gutter font.
  s.StreamVersion = 50;
  // Written as version 50, the form is shorter because the gutter font block is left out. The
  // reader is also set to version 50 before it reads those bytes.
  const std::string old = SavedBytes(s);
  EXPECT_LT(old.size(), bytes.size());
  TSM_Settings fromOld;
  fromOld.StreamVersion = 50;
  LoadBytes(fromOld, old);
  EXPECT_EQ(fromOld.GutterFont, TGutterFont{});
  EXPECT_EQ(fromOld.FontName, "Mono");
}

// Every truncated copy of a valid stream must raise an Exception and leave target byte-for-byte as
// it was before the call.
TEST(SettingsStreamTest, DamagedStreamsLeaveTheSettingsAsTheyWere) {
  TSM_Settings source;
  Fill(source);
  const std::string bytes = SavedBytes(source);
  TSM_Settings target;
  target.LanguageName = "Kept";
  const std::string before = SavedBytes(target);
  // Cuts in steps of 7 bytes (0, 7, 14 and on) land both inside fields and between them without
  // trying every length.
  for (std::size_t cut = 0; cut < bytes.size(); cut += 7) {
    SCOPED_TRACE(cut);
    EXPECT_THROW(LoadBytes(target, bytes.substr(0, cut)), Exception);
    EXPECT_EQ(SavedBytes(target), before);
  }
  // Counts beyond what the stream holds or the tables allow.
  std::string huge = bytes;
  // Offset of the effect count. The three strings take 7 + 8 + 5 bytes with their four-byte
  // lengths, and eleven four-byte numbers take 44 more, 64 in all.
  const std::size_t effectCount = (4 + 3) + (4 + 4) + (4 + 1) + 11 * 4;  // three strings, then eleven numbers
  ASSERT_EQ(huge.substr(effectCount, 4), std::string("\x03\0\0\0", 4));  // effects 0, 3 and 200
  // A count of 0x7FFFFFFF effects cannot fit in the bytes that follow. The load must fail with
  // EReadError and again change nothing.
  huge.replace(effectCount, 4, std::string("\xFF\xFF\xFF\x7F", 4));
  EXPECT_THROW(LoadBytes(target, huge), EReadError);
  EXPECT_EQ(SavedBytes(target), before);
}

// The current layout is "Tolvix6:", then fields of the form name#length#value, then "#END#".
// Options 0x12345 is the five decimal digits 74565, hence "OPT#5#74565" directly followed by the
// next field name "GWD".
TEST(SettingsStringTest, WritesAndReadsTheCurrentLayout) {
  TSM_Settings s;
  Fill(s);
  const std::string text = s.GetSettingsString();
  EXPECT_EQ(text.substr(0, 8), "Tolvix6:");
  EXPECT_EQ(text.substr(8, 14), "OPT#5#74565GWD");
  EXPECT_EQ(text.substr(text.size() - 5), "#END#");
  TSM_Settings back;
  back.SetSettingsString(text);
  EXPECT_EQ(back.GetSettingsString(), text);
  EXPECT_EQ(back.Options, 0x12345u);
  EXPECT_EQ(back.GutterColor, clBtnFace);
  EXPECT_EQ(back.FontName, "Mono");
  EXPECT_EQ(back.Tabs.ColumnsText(), "5 9");
  EXPECT_EQ(back.Tabs.TabDefault(), 8);
  EXPECT_EQ(back.GutterFont, s.GutterFont);
  // Strike-out and the hotspot flag are not carried.
  EXPECT_EQ(back.GetEffect(3).FontStyle, fsBold);
  EXPECT_FALSE(back.GetEffect(3).Hotspot);
  EXPECT_TRUE(back.GetEffect(3).ForegroundDefault);
  EXPECT_EQ(back.GetEffect(200).Foreground, -5);
  EXPECT_TRUE(back.GetEffect(200).BackgroundDefault);
  // What the string does not carry stays.
  EXPECT_EQ(back.LanguageName, "<Custom language>");
}

TEST(SettingsStringTest, OneFieldAndBadStrings) {
  TSM_Settings s;
  Fill(s);
  const std::string before = s.GetSettingsString();
  // A string may carry a single field. "OPT#2#16" sets Options to 16, and every other field keeps
  // its value.
  s.SetSettingsString("Tolvix6:OPT#2#16#END#");
  EXPECT_EQ(s.Options, 0x10u);
  EXPECT_EQ(s.FontName, "Mono");
  s.Options = 0x12345;
  // Each bad string must raise ECodeMemo with the one message and leave the settings unchanged,
  // checked against the whole settings string. "Tolvix0", "Tolvi" and "xTolvix6:" already fail on
  // the header.
  const std::vector<std::string> bad = {
      "Tolvix0",  "Tolvi",  "xTolvix6:", "",
      "Tolvix6:EFF#9#1,300,1,2;",           // an effect index above 255
      "Tolvix6:OPT#9#1",                     // a value longer than the string
      "Tolvix6:FOS#2#1x#END#",              // not a number
      "Tolvix6:EFF#6#1,3,1,#END#",           // an effect without its ';'
  };
  for (const std::string& text : bad) {
    SCOPED_TRACE(text);
    try {
      s.SetSettingsString(text);
      ADD_FAILURE() << "accepted";
    } catch (const ECodeMemo& e) {
      EXPECT_EQ(std::string(e.what()), "Invalid data in style string");
    }
    EXPECT_EQ(s.GetSettingsString(), before);
  }
  // The fields' own errors come through too, and change nothing.
  EXPECT_THROW(s.SetSettingsString("Tolvix6:TBC#3#5 3#END#"), ECodeMemo);
  EXPECT_EQ(s.GetSettingsString(), before);
}

// Older layouts are comma separated, positional and closed by ';'. In this version 4 string the
// empty third field leaves WordWrapColumn at 0, and effect 0 is expected to get foreground 255 and
// fsBold.
TEST(SettingsStringTest, OlderLayouts) {
  TSM_Settings s;
  s.SetSettingsString("Tolvix4:16,30,,2,2,>|,5,Arial,12,255,65280,3,5 9,8,1,0,255,16777215,B;");
  EXPECT_EQ(s.Options, 16u);
  EXPECT_EQ(s.GutterWidth, 30);
  EXPECT_EQ(s.WordWrapColumn, 0);  // an empty field keeps its default
  EXPECT_EQ(s.IndentStep, 2);
  EXPECT_EQ(s.WrapOverride, ">|");
  EXPECT_EQ(s.FontName, "Arial");
  EXPECT_EQ(s.FontSize, 12);
  EXPECT_EQ(s.SelTextColor, 255);
  EXPECT_EQ(s.SelTextBack, 65280);
  EXPECT_EQ(s.Tabs.ColumnsText(), "5 9");
  EXPECT_EQ(s.Tabs.TabDefault(), 8);
  EXPECT_EQ(s.GetEffect(0).Foreground, 255);
  EXPECT_EQ(s.GetEffect(0).FontStyle, fsBold);
  // Reading version 1 sets the fields it does not carry back to their defaults: GutterWidth
  // returns to 34, the font to Courier New, SelTextBack to clHighlight and the tab columns to
  // empty, even though the previous call had set them.
  s.SetSettingsString("Tolvix1:1,,,,0,,0;");
  EXPECT_EQ(s.Options, 1u);
  EXPECT_EQ(s.GutterWidth, 34);
  EXPECT_EQ(s.FontName, "Courier New");
  EXPECT_EQ(s.SelTextBack, clHighlight);
  EXPECT_EQ(s.Tabs.ColumnsText(), "");
  // Without the closing ';' the older string is refused, and Options keeps the 1 from the previous
  // call.
  EXPECT_THROW(s.SetSettingsString("Tolvix2:1,,,,0,,"), ECodeMemo);
  EXPECT_EQ(s.Options, 1u);
}

}  // namespace
}  // namespace quintor
