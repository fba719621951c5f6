// The preferences through the persistent store: the file's text, two running copies closing one after
// the other, and files that are damaged or hand-edited.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/direct_values.h"
#include "app/preferences.h"
#include "app/registry_read.h"
#include "platform/registry_file.h"
#include "temp_registry.h"

namespace quintor {
namespace {

using test::TempRegistryDir;

TPreferences SomeChangedValues() {
  TPreferences p;
  p.EditorState = 1;
  p.SplitterPercent = 33;
  p.DelBakFiles = false;
  p.Title.BFType = 3;
  p.HTMLDefaultExt = "htm";
  p.Browsers[1] = {"Second", "/opt/second browser/run"};
  p.URLHistory = {"http://example.org/", "file:///tmp/page.html"};
  p.ReOpen.Assign({"/home/u/b.html", "/home/u/a.html"});
  p.Shortcuts = {{"FSave", 0x4053}, {"FClose", 0}};
  return p;
}

TEST(PreferencesFile, DefaultsLoadSaveRoundTripThroughTheRegistryFile) {
  TempRegistryDir dir;
  TPreferences first;
  {
    TFileRegistryStore store(dir.RegistryFile());
    first.Load(store);
    EXPECT_EQ(first, TPreferences());
    first = SomeChangedValues();
    first.Save(store);
  }
  const std::string text = dir.FileText();
  // SplitterPercent 33 is written as dword 0x21, and the default ARDelay of 1500 as 0x5dc. Each
  // URL is followed by CR LF, escaped as \x0d\x0a. ReOpen entries become value names with empty
  // strings in list order, under their own key, as do the shortcuts. A shortcut of 0 is still
  // written.
  for (const std::string line : {
           "[HKEY_CURRENT_USER\\Software\\ZEMRAK\\Quintor]\n",
           "\"EditorState\"=dword:00000001\n",
           "\"SplitterPercent\"=dword:00000021\n",
           "\"ARDelay\"=dword:000005dc\n",
           "\"DelBakFiles\"=dword:00000000\n",
           "\"ShowLogo\"=dword:00000001\n",
           "\"BFType\"=dword:00000003\n",
           "\"HTMLDefaultExt\"=\"htm\"\n",
           "\"B1BrName\"=\"\"\n",
           "\"B2PathToBr\"=\"/opt/second browser/run\"\n",
           "\"URLHistoryBox\"=\"http://example.org/\\x0d\\x0afile:///tmp/page.html\\x0d\\x0a\"\n",
           "[HKEY_CURRENT_USER\\Software\\ZEMRAK\\Quintor\\ReOpen]\n"
           "\"/home/u/b.html\"=\"\"\n"
           "\"/home/u/a.html\"=\"\"\n",
           "[HKEY_CURRENT_USER\\Software\\ZEMRAK\\Quintor\\Shortcuts]\n"
           "\"FSave\"=dword:00004053\n"
           "\"FClose\"=dword:00000000\n",
       }) {
    EXPECT_NE(text.find(line), std::string::npos) << "missing:\n" << line << "in:\n" << text;
  }
  // A new store reads the file afresh, as the next start would.
  TFileRegistryStore next_start(dir.RegistryFile());
  TPreferences loaded;
  loaded.Load(next_start);
  EXPECT_EQ(loaded, first);
}

// Two copies run at once (Allow1copy off), each with its own view of the file; A closes, then B.
TEST(PreferencesFile, WithTwoCopiesTheLastToCloseWinsAndNothingElseIsLost) {
  TempRegistryDir dir;
  {
    TFileRegistryStore setup(dir.RegistryFile());
    TPreferences().Save(setup);
    // A value under kEditorKey that the preferences do not write, to show that neither close loses
    // it.
    setup.WriteValue(kEditorKey, "Style", TRegValue::String("before both"));
  }
  TFileRegistryStore a_store(dir.RegistryFile());
  // Both stores are opened before either close, so each starts from the same file contents.
  TFileRegistryStore b_store(dir.RegistryFile());
  TPreferences a;
  TPreferences b;
  a.Load(a_store);
  b.Load(b_store);

  a.SplitterPercent = 40;
  a.ARDelay = 700;
  a.HTMLDefaultExt = "htm";
  a.ReOpen.Add("/a/one.html");
  a.ReOpen.Add("/a/two.html");
  // Written only by A's close, so it must survive B's.
  WriteLastActiveFile(a_store, {"/a/two.html", true, 12, 3, 20});
  a_store.WriteValue(kEditorKey, "Style", TRegValue::String("from A's parsers"));
  a.Save(a_store);

  b.SplitterPercent = 60;  // both changed it: B closes last and wins
  b.ReOpen.Add("/b/only.html");
  WriteAllow1copy(b_store, false);
  b.Save(b_store);

  TFileRegistryStore after(dir.RegistryFile());
  TPreferences loaded;
  loaded.Load(after);
  EXPECT_EQ(loaded.SplitterPercent, 60);
  // Written by both closes, so B's values: B never changed them from the defaults it loaded.
  EXPECT_EQ(loaded.ARDelay, 1500);
  EXPECT_EQ(loaded.HTMLDefaultExt, "html");
  // B's whole list replaces A's: A's two entries are gone, not merged.
  EXPECT_EQ(loaded.ReOpen.Items(), (std::vector<std::string>{"/b/only.html"}));
  // Written by one copy only: they survive the other's close.
  const std::optional<TLastActiveFile> record = ReadLastActiveFile(after);
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(*record, (TLastActiveFile{"/a/two.html", true, 12, 3, 20}));
  EXPECT_EQ(after.ReadValue(kEditorKey, "Style"), TRegValue::String("from A's parsers"));
  EXPECT_FALSE(ReadAllow1copy(after));
}

TEST(PreferencesFile, ADamagedFileNeverStopsTheStartAndTheCloseWritesAGoodOne) {
  TempRegistryDir dir;
  // "zz" is not a valid dword, so the file cannot be read as written.
  dir.WriteFileText("REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\ZEMRAK\\Quintor]\n\"EditorState\"=dword:zz\n");
  std::vector<std::string> reports;
  TPreferences loaded;
  {
    TFileRegistryStore store(dir.RegistryFile());
    store.SetMessageHandler([&reports](const std::string& message) { reports.push_back(message); });
    EXPECT_NO_THROW(loaded.Load(store));
    // With nothing readable, Allow1copy reads as true and there is no last active file.
    EXPECT_NO_THROW(EXPECT_TRUE(ReadAllow1copy(store)));
    EXPECT_NO_THROW(EXPECT_FALSE(ReadLastActiveFile(store).has_value()));
    EXPECT_EQ(loaded, TPreferences());
    loaded.SplitterPercent = 50;
    loaded.Save(store);
  }
  EXPECT_EQ(reports.size(), 1u);
  bool moved_aside = false;
  const std::filesystem::path folder = std::filesystem::path(dir.RegistryFile()).parent_path();
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    // rfind with position 0 tests for the prefix; only the prefix is checked because the text
    // after "damaged-" is not fixed.
    moved_aside |= entry.path().filename().string().rfind("registry.reg.damaged-", 0) == 0;
  }
  EXPECT_TRUE(moved_aside);
  TFileRegistryStore next_start(dir.RegistryFile());
  TPreferences again;
  again.Load(next_start);
  // The close wrote a new, readable file in place of the damaged one.
  EXPECT_EQ(again.SplitterPercent, 50);
}

TEST(PreferencesFile, HandEditedValuesOfTheWrongTypeOrRangeLeaveTheDefaults) {
  TempRegistryDir dir;
  // Read against the defaults: a string or binary value where a number is expected, a number where
  // a string is expected, and -1 as a percentage all leave the default. 0x7fffffff as a width is
  // capped. dword 0 turns VStatusBar off. Of the shortcuts, only FOpen is kept, as 0x404F.
  dir.WriteFileText(
      "REGEDIT4\r\n\r\n"
      "[HKEY_CURRENT_USER\\Software\\ZEMRAK\\Quintor]\r\n"
      "\"EditorState\"=\"2\"\r\n"
      "\"SplitterPercent\"=dword:ffffffff\r\n"
      "\"ScrollBoxWidth\"=dword:7fffffff\r\n"
      "\"ShowLogo\"=hex:01\r\n"
      "\"VStatusBar\"=dword:0\r\n"
      "\"HTMLDefaultExt\"=dword:00000001\r\n"
      "\r\n"
      "[HKEY_CURRENT_USER\\Software\\ZEMRAK\\Quintor\\Shortcuts]\r\n"
      "\"FSave\"=\"Ctrl+S\"\r\n"
      "\"FOpen\"=dword:0001404f\r\n");
  TFileRegistryStore store(dir.RegistryFile());
  TPreferences loaded;
  EXPECT_NO_THROW(loaded.Load(store));
  TPreferences expected;
  expected.ScrollBoxWidth = TPreferences::kMaxScrollBoxSize;
  expected.VStatusBar = false;
  expected.Shortcuts = {{"FOpen", 0x404F}};
  EXPECT_EQ(loaded, expected);
}

}  // namespace
}  // namespace quintor
