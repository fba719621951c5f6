/*
 * Tests TPreferences against an in-memory registry store. The tests cover the names, types and
 * order of what Save writes; that Load on an empty store keeps the defaults and creates no key;
 * and round trips with every value changed. They also cover per-value range and type checks on
 * load, and that Save leaves alone values and keys it does not own. Each test builds its own
 * store, so nothing carries over between tests.
 */
#include "app/preferences.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/registry_read.h"

namespace quintor {
namespace {

struct NamedValue {
  std::string name;
  TRegValue value;
};

// Every value the close writes, in the order it writes them, with its type and default.
std::vector<NamedValue> DefaultLayout() {
  // Shorthands for building expected integer and string values; booleans are stored as integers 1
  // and 0.
  const auto n = TRegValue::Integer;
  const auto s = TRegValue::String;
  return {
      {"EditorState", n(0)},      {"SplitterPercent", n(75)}, {"ARDelay", n(1500)},
      {"ScrollBoxWidth", n(800)}, {"ScrollBoxHeight", n(600)}, {"DefParser", n(1)},
      {"DelBakFiles", n(1)},      {"ShowLogo", n(1)},         {"SimpleImgToBr", n(0)},
      {"DoNotBrNav", n(0)},       {"VScrollBox", n(0)},       {"VStatusBar", n(1)},
      {"GroupedUndo", n(1)},      {"UndoAfterSave", n(1)},    {"AutoRefresh", n(0)},
      {"WorkOffline", n(1)},      {"PNVisible", n(1)},        {"BFVisible", n(1)},
      {"EFVisible", n(1)},        {"BFType", n(0)},           {"EFType", n(0)},
      {"PNIncludeVersion", n(0)}, {"PNFirst", n(1)},          {"FFBrowser", n(1)},
      {"HTMLDefaultExt", s("html")},
      {"B1BrName", s("")},        {"B1PathToBr", s("")},      {"B2BrName", s("")},
      {"B2PathToBr", s("")},      {"B3BrName", s("")},        {"B3PathToBr", s("")},
      {"B4BrName", s("")},        {"B4PathToBr", s("")},      {"URLHistoryBox", s("")},
  };
}

// A preferences object with no value at its default, so that a round trip shows every one.
TPreferences EveryValueChanged() {
  TPreferences p;
  p.EditorState = 2;
  p.SplitterPercent = 33;
  p.ARDelay = 250;
  p.ScrollBoxWidth = 640;
  p.ScrollBoxHeight = 480;
  p.DefParser = 3;
  p.DelBakFiles = false;
  p.ShowLogo = false;
  p.SimpleImgToBr = true;
  p.DoNotBrNav = true;
  p.VScrollBox = true;
  p.VStatusBar = false;
  p.GroupedUndo = false;
  p.UndoAfterSave = false;
  p.AutoRefresh = true;
  p.WorkOffline = false;
  p.Title.PNVisible = false;
  p.Title.BFVisible = false;
  p.Title.EFVisible = false;
  p.Title.BFType = 4;
  p.Title.EFType = 1;
  p.Title.PNIncludeVersion = true;
  p.Title.PNFirst = false;
  p.Title.FFBrowser = false;
  p.HTMLDefaultExt = "htm";
  // Slot names count from 1, for example "Browser 1" in slot 0.
  for (std::size_t i = 0; i < TPreferences::kBrowserSlots; ++i) {
    p.Browsers[i] = {"Browser " + std::to_string(i + 1), "/usr/bin/browser" + std::to_string(i + 1)};
  }
  p.URLHistory = {"http://example.org/b", "file:///tmp/a b.html"};
  // Paths that differ only in case stay separate entries through the round trip.
  p.ReOpen.Assign({"/home/u/new.html", "/home/u/Old.HTML", "/home/u/old.html"});
  // A shortcut of 0 round-trips like any other.
  p.Shortcuts = {{"FSave", 0x4053}, {"FOpen", 0}, {"VScrollBox", 0x76}};
  return p;
}

TEST(Preferences, DefaultsAreWrittenUnderTheirNamesWithTheirTypesInTheCloseOrder) {
  TMemoryRegistryStore store;
  TPreferences().Save(store);
  std::vector<std::string> expected_names;
  for (const NamedValue& expected : DefaultLayout()) {
    SCOPED_TRACE(expected.name);
    expected_names.push_back(expected.name);
    EXPECT_EQ(store.ReadValue(kPreferencesKey, expected.name), expected.value);
  }
  // Save writes no names beyond the list, and in the list's order.
  EXPECT_EQ(store.ValueNames(kPreferencesKey), expected_names);
  // Both subkeys are created even when empty; ReOpen holds no values.
  EXPECT_EQ(store.KeyNames(kPreferencesKey), (std::vector<std::string>{"ReOpen", "Shortcuts"}));
  EXPECT_TRUE(store.ValueNames(kReopenKey).empty());
}

TEST(Preferences, AFirstStartKeepsEveryDefaultAndWritesNothing) {
  TMemoryRegistryStore store;
  TPreferences loaded = EveryValueChanged();
  // Starting from changed values shows that ApplyDefaults resets every field and that Load on an
  // empty store then changes nothing.
  loaded.ApplyDefaults();
  loaded.Load(store);
  EXPECT_EQ(loaded, TPreferences());
  // Loading creates no key at all.
  EXPECT_FALSE(store.KeyExists("\\Software"));
  EXPECT_TRUE(loaded.WorkOffline);
  EXPECT_TRUE(loaded.VStatusBar);
  EXPECT_FALSE(loaded.VScrollBox);
  EXPECT_FALSE(loaded.AutoRefresh);
}

TEST(Preferences, DefaultsLoadSaveRoundTripThroughTheMemoryStore) {
  TMemoryRegistryStore store;
  const TPreferences saved = EveryValueChanged();
  saved.Save(store);
  TPreferences loaded;
  loaded.Load(store);
  EXPECT_EQ(loaded, saved);
  // And back to the defaults: a close with them in force leaves nothing of the earlier values.
  TPreferences().Save(store);
  TPreferences again = saved;
  again.Load(store);
  TPreferences expected;
  // Shortcuts of the earlier close stay: the menu writes every item anyway, and unknown ones are ignored.
  expected.Shortcuts = saved.Shortcuts;
  EXPECT_EQ(again, expected);
}

// One stored value, and what the loaded preferences must hold: the defaults with `expect` applied.
struct StoredCase {
  const char* name;
  TRegValue stored;
  // Edits a default TPreferences into what the load must produce.
  std::function<void(TPreferences&)> expect;
};

// Leaves the defaults unchanged: the stored value is ignored.
void Keep(TPreferences&) {}

TEST(Preferences, StoredValuesAreRangeCheckedAndWrongTypesReadAsMissing) {
  const auto n = TRegValue::Integer;
  const auto s = TRegValue::String;
  // For example, 0x101 keeps its low byte 1, a valid state. 0x7F03 gives BFType 3. -1 has low byte
  // 0xFF, which names no choice. 2147483647 and 32768 are both capped to 32767, while 0 and
  // negative sizes keep the default. ARDelay keeps negatives as stored.
  const std::vector<StoredCase> cases = {
      // Enumerations: the low byte counts and must name a choice.
      {"EditorState", n(2), [](TPreferences& p) { p.EditorState = 2; }},
      {"EditorState", n(0x101), [](TPreferences& p) { p.EditorState = 1; }},
      {"EditorState", n(3), Keep},
      {"EditorState", n(-1), Keep},
      {"EditorState", s("2"), Keep},
      {"BFType", n(4), [](TPreferences& p) { p.Title.BFType = 4; }},
      {"BFType", n(0x7F03), [](TPreferences& p) { p.Title.BFType = 3; }},
      {"BFType", n(5), Keep},
      {"EFType", n(2), [](TPreferences& p) { p.Title.EFType = 2; }},
      {"EFType", n(3), Keep},
      {"EFType", TRegValue::Binary("\x02"), Keep},
      // Percentages.
      {"SplitterPercent", n(0), [](TPreferences& p) { p.SplitterPercent = 0; }},
      {"SplitterPercent", n(100), [](TPreferences& p) { p.SplitterPercent = 100; }},
      {"SplitterPercent", n(101), Keep},
      {"SplitterPercent", n(-1), Keep},
      {"SplitterPercent", s("50"), Keep},
      // Sizes: none at all keeps the default, huge ones are capped.
      {"ScrollBoxWidth", n(1), [](TPreferences& p) { p.ScrollBoxWidth = 1; }},
      {"ScrollBoxWidth", n(0), Keep},
      {"ScrollBoxWidth", n(-640), Keep},
      {"ScrollBoxWidth", n(2147483647), [](TPreferences& p) { p.ScrollBoxWidth = 32767; }},
      {"ScrollBoxHeight", n(32768), [](TPreferences& p) { p.ScrollBoxHeight = 32767; }},
      {"ScrollBoxHeight", n(-2147483647 - 1), Keep},
      // Kept as stored.
      {"ARDelay", n(0), [](TPreferences& p) { p.ARDelay = 0; }},
      {"ARDelay", n(-20), [](TPreferences& p) { p.ARDelay = -20; }},
      {"ARDelay", s("1500ms"), Keep},
      {"DefParser", n(7), [](TPreferences& p) { p.DefParser = 7; }},
      {"DefParser", n(0), [](TPreferences& p) { p.DefParser = 0; }},
      // Booleans: any number but 0 is true; anything else is missing.
      {"DelBakFiles", n(0), [](TPreferences& p) { p.DelBakFiles = false; }},
      {"SimpleImgToBr", n(-1), [](TPreferences& p) { p.SimpleImgToBr = true; }},
      {"VScrollBox", n(256), [](TPreferences& p) { p.VScrollBox = true; }},
      {"WorkOffline", s("0"), Keep},
      {"ShowLogo", TRegValue::Binary(std::string(4, '\0')), Keep},
      // Strings.
      {"HTMLDefaultExt", s(""), [](TPreferences& p) { p.HTMLDefaultExt.clear(); }},
      {"HTMLDefaultExt", n(5), Keep},
      {"B3PathToBr", n(1), Keep},
      {"URLHistoryBox", n(1), Keep},
  };
  for (const StoredCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " stored as " + std::to_string(static_cast<int>(c.stored.type)) + ":" +
                 std::to_string(c.stored.integer) + "/" + c.stored.bytes);
    TMemoryRegistryStore store;
    // Each case uses a fresh store holding just this one value, so the other fields must stay at
    // their defaults.
    store.WriteValue(kPreferencesKey, c.name, c.stored);
    TPreferences loaded;
    loaded.Load(store);
    TPreferences expected;
    c.expect(expected);
    EXPECT_EQ(loaded, expected);
  }
}

TEST(Preferences, AnUnknownParserAndANeverDelayAreKeptThroughAClose) {
  TMemoryRegistryStore store;
  store.WriteValue(kPreferencesKey, "DefParser", TRegValue::Integer(9));
  store.WriteValue(kPreferencesKey, "ARDelay", TRegValue::Integer(-1));
  TPreferences loaded;
  loaded.Load(store);
  // 9 names no parser. The stored value is kept, but EffectiveDefParser falls back to 1.
  EXPECT_EQ(loaded.DefParser, 9);
  EXPECT_EQ(loaded.EffectiveDefParser(), 1);
  EXPECT_TRUE(loaded.AutoRefreshNever());
  // The close writes back the raw stored values, not the effective ones.
  loaded.Save(store);
  EXPECT_EQ(store.ReadValue(kPreferencesKey, "DefParser"), TRegValue::Integer(9));
  EXPECT_EQ(store.ReadValue(kPreferencesKey, "ARDelay"), TRegValue::Integer(-1));

  TPreferences p;
  // Each of 1, 2 and 3 is used as is.
  for (const std::int32_t parser : {1, 2, 3}) {
    p.DefParser = parser;
    EXPECT_EQ(p.EffectiveDefParser(), parser);
  }
  p.ARDelay = 1;
  EXPECT_FALSE(p.AutoRefreshNever());
}

TEST(Preferences, ACloseChangesOnlyItsOwnValues) {
  TMemoryRegistryStore store;
  // Values and keys the preferences never write, planted before the close.
  store.WriteValue(kPreferencesKey, "Allow1copy", TRegValue::Integer(0));
  store.WriteValue(kPreferencesKey, "LastActiveFileName", TRegValue::String("/tmp/x.html"));
  store.WriteValue(kPreferencesKey, "SomethingNewer", TRegValue::Binary("\x01\x02"));
  store.WriteValue(kEditorKey, "Key Assignments - SQL", TRegValue::Binary("keys"));
  store.WriteValue(kShortcutsKey, "ERemovedItem", TRegValue::Integer(0x4041));
  EveryValueChanged().Save(store);
  EXPECT_EQ(store.ReadValue(kPreferencesKey, "Allow1copy"), TRegValue::Integer(0));
  EXPECT_EQ(store.ReadValue(kPreferencesKey, "LastActiveFileName"), TRegValue::String("/tmp/x.html"));
  EXPECT_EQ(store.ReadValue(kPreferencesKey, "SomethingNewer"), TRegValue::Binary("\x01\x02"));
  EXPECT_EQ(store.ReadValue(kEditorKey, "Key Assignments - SQL"), TRegValue::Binary("keys"));
  EXPECT_EQ(store.ReadValue(kShortcutsKey, "ERemovedItem"), TRegValue::Integer(0x4041));
  // FOpen reads 0 because EveryValueChanged stored it with 0, in the same key as the untouched
  // ERemovedItem.
  EXPECT_EQ(store.ReadValue(kShortcutsKey, "FOpen"), TRegValue::Integer(0));
}

}  // namespace
}  // namespace quintor
