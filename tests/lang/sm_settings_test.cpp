// Language settings: defaults, the effect and style accessors with their ranges, and keyword tables
// (slot rules, the overlap error, rebuilding the keywords, a failed add leaving the tables as they were).
#include "lang/sm_settings.h"

#include <gtest/gtest.h>

#include <string>

#include "lang/text_stream.h"
#include "platform/exceptions.h"

namespace quintor {
namespace {

TEST(SettingsTest, ResetGivesTheDefaults) {
  TSM_Settings s;
  s.LanguageName = "x";
  s.Options = 1;
  s.SetEffect(5, TEffect{fsBoldBit, 0xFF, 0, false, false, true, 1});
  s.SetMap(9, 5);
  s.SetEditableStyle(1, "Keywords", 5);
  s.AddKeyTable(TStateSet::Of({1}), "", false, {{"abc", 3}});
  s.Keys.Clear();
  s.Reset();
  EXPECT_EQ(s.LanguageName, "<Custom language>");
  EXPECT_EQ(s.Options, 0x3FFDBF0u);
  EXPECT_EQ(s.WrapOverride, ">|:");
  EXPECT_EQ(s.FontName, "Courier New");
  EXPECT_EQ(s.FontSize, 10);
  EXPECT_EQ(s.Tabs.TabDefault(), 4);
  EXPECT_EQ(s.GutterColor, clBtnFace);
  EXPECT_EQ(s.GetEffect(0).Defined, 1);
  EXPECT_EQ(s.GetEffect(5), TEffect{});
  EXPECT_EQ(s.GetMap(9), 0);
  EXPECT_FALSE(s.HasHotspots());
  EXPECT_EQ(s.FirstFreeEditableStyle(), 1);
  EXPECT_TRUE(s.KeyTables().empty());
  EXPECT_EQ(s.KeyTableKeywords(), nullptr);
  EXPECT_EQ(s.Keys.Store().Count(), DefaultKeyController().Store().Count());
}

TEST(SettingsTest, EditableStylesAndRanges) {
  TSM_Settings s;
  s.SetEditableStyle(1, "A name longer than twenty-five characters", 7);
  EXPECT_EQ(s.GetEditableStyle(1).Name, "A name longer than twenty");
  EXPECT_EQ(s.FirstFreeEditableStyle(), 2);
  EXPECT_THROW(s.SetEditableStyle(0, "x", 1), ECodeMemo);
  EXPECT_THROW(s.SetEditableStyle(51, "x", 1), ECodeMemo);
  EXPECT_THROW(s.SetMap(3, 256), ECodeMemo);
  EXPECT_THROW((void)s.GetEffect(256), std::out_of_range);
}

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
  s.AddKeyTable(TStateSet{}, "[^_A-Za-z0-9]", false, {{"FLOAT", 19}, {"LONG", 19}});
  EXPECT_EQ(s.KeyTables().front().States, TStateSet::Of({0}));  // an empty set means state 0
  EXPECT_EQ(MatchValue(s, "float x", TStateSet::Of({0})), 19);
  EXPECT_EQ(MatchValue(s, "floats", TStateSet::Of({0})), -1);  // the terminator needs a word end

  s.AddKeyTable(TStateSet::Of({1}), "", true, {{"Plan", 22}});
  EXPECT_EQ(MatchValue(s, "Plan", TStateSet::Of({1})), 22);
  EXPECT_EQ(MatchValue(s, "plan", TStateSet::Of({1})), -1);
  // The same states replace a table; a partial overlap is refused and changes nothing.
  s.AddKeyTable(TStateSet::Of({1}), "", false, {{"other", 23}});
  EXPECT_EQ(s.KeyTables().size(), 2u);
  EXPECT_EQ(MatchValue(s, "Plan", TStateSet::Of({1})), -1);
  EXPECT_EQ(MatchValue(s, "OTHER", TStateSet::Of({1})), 23);
  try {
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
  for (int i = 0; i < TSM_Settings::kMaxKeyTables; ++i) s.AddKeyTable(TStateSet::Of({i}), "", false, {});
  try {
    s.AddKeyTable(TStateSet::Of({200}), "", false, {});
    ADD_FAILURE() << "table accepted past the limit";
  } catch (const ECodeMemo& e) {
    EXPECT_EQ(std::string(e.what()), "Too many keyword tables declared");
  }
  s.AddKeyTable(TStateSet::Of({3}), "", false, {{"x", 1}});  // replacing still works when full
  EXPECT_EQ(static_cast<int>(s.KeyTables().size()), TSM_Settings::kMaxKeyTables);
}

}  // namespace
}  // namespace quintor
