/*
 * Exercises the single preference values read and written directly through a registry store. These
 * are two flags that default to true, a ParamStr1 mailbox that is emptied when taken, a five-value
 * last-active-file record and the URL history stored as CRLF-ended lines. Most tests use the
 * in-memory store. The last one runs several file stores over one file to check that a single
 * write merges with what another copy wrote.
 */
#include "app/direct_values.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/registry_read.h"
#include "platform/registry_file.h"
#include "temp_registry.h"

namespace quintor {
namespace {

// Only an Integer value decides either flag. The string "0" and a one-byte binary zero both leave
// the default true. Integer 0 reads false and any other integer reads true, as 7 shows.
// WriteAllow1copy stores the flag as an Integer.
TEST(DirectValues, Allow1copyAndShowLogoAreTrueUnlessAnIntegerSaysOtherwise) {
  TMemoryRegistryStore store;
  EXPECT_TRUE(ReadAllow1copy(store));
  EXPECT_TRUE(ReadShowLogo(store));
  store.WriteValue(kPreferencesKey, "Allow1copy", TRegValue::String("0"));
  store.WriteValue(kPreferencesKey, "ShowLogo", TRegValue::Binary(std::string(1, '\0')));
  EXPECT_TRUE(ReadAllow1copy(store));
  EXPECT_TRUE(ReadShowLogo(store));
  WriteAllow1copy(store, false);
  store.WriteValue(kPreferencesKey, "ShowLogo", TRegValue::Integer(0));
  EXPECT_FALSE(ReadAllow1copy(store));
  EXPECT_FALSE(ReadShowLogo(store));
  EXPECT_EQ(store.ReadValue(kPreferencesKey, "Allow1copy"), TRegValue::Integer(0));
  store.WriteValue(kPreferencesKey, "Allow1copy", TRegValue::Integer(7));
  EXPECT_TRUE(ReadAllow1copy(store));
}

TEST(DirectValues, TheHandOverMailboxIsTakenAndEmptiedAtOnce) {
  TMemoryRegistryStore store;
  // Taking an absent value gives "" and does not create the key.
  EXPECT_EQ(TakeParamStr1(store), "");
  EXPECT_FALSE(store.KeyExists(kPreferencesKey));  // nothing to empty, nothing written
  WriteParamStr1(store, "/home/u/my page.html");
  EXPECT_EQ(TakeParamStr1(store), "/home/u/my page.html");
  // After a take the value stays present as an empty string rather than being deleted.
  EXPECT_EQ(store.ReadValue(kPreferencesKey, "ParamStr1"), TRegValue::String(""));
  EXPECT_EQ(TakeParamStr1(store), "");
  // A value of the wrong type reads as "" and is still overwritten with an empty string.
  store.WriteValue(kPreferencesKey, "ParamStr1", TRegValue::Integer(3));
  EXPECT_EQ(TakeParamStr1(store), "");
  EXPECT_EQ(store.ReadValue(kPreferencesKey, "ParamStr1"), TRegValue::String(""));
}

TEST(DirectValues, TheLastActiveFileRecordIsUsedOnlyWhole) {
  // The fields are the name, word wrap, top line, cursor x and cursor y. Word wrap is stored as
  // Integer 1.
  const TLastActiveFile written{"/home/u/page.html", true, 40, 7, 52};
  {
    TMemoryRegistryStore store;
    EXPECT_FALSE(ReadLastActiveFile(store).has_value());
    WriteLastActiveFile(store, written);
    EXPECT_EQ(ReadLastActiveFile(store), written);
    EXPECT_EQ(store.ReadValue(kPreferencesKey, "LastActiveFileWordWrap"), TRegValue::Integer(1));
  }
  struct Damage {
    const char* name;
    std::optional<TRegValue> value;  // nullopt: the value is deleted
    std::optional<TLastActiveFile> expected;
  };
  const std::vector<Damage> damages = {
      {"LastActiveFileName", std::nullopt, std::nullopt},
      {"LastActiveFileName", TRegValue::String(""), std::nullopt},
      {"LastActiveFileName", TRegValue::Integer(1), std::nullopt},
      {"LastActiveFileWordWrap", std::nullopt, std::nullopt},
      {"LastActiveFileWordWrap", TRegValue::String("1"), std::nullopt},
      {"LastActiveFileTopLine", std::nullopt, std::nullopt},
      {"LastActiveFileCurX", TRegValue::Binary("\x07"), std::nullopt},
      {"LastActiveFileCurY", std::nullopt, std::nullopt},
      {"LastActiveFileWordWrap", TRegValue::Integer(-5), TLastActiveFile{"/home/u/page.html", true, 40, 7, 52}},
      {"LastActiveFileTopLine", TRegValue::Integer(0), TLastActiveFile{"/home/u/page.html", true, 1, 7, 52}},
      {"LastActiveFileCurX", TRegValue::Integer(-3), TLastActiveFile{"/home/u/page.html", true, 40, 1, 52}},
      {"LastActiveFileCurY", TRegValue::Integer(-2147483647 - 1), TLastActiveFile{"/home/u/page.html", true, 40, 7, 1}},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.name);
    // A fresh store for each case, so only the one damaged value differs from a good record.
    TMemoryRegistryStore store;
    WriteLastActiveFile(store, written);
    if (d.value) {
      store.WriteValue(kPreferencesKey, d.name, *d.value);
    } else {
      store.DeleteValue(kPreferencesKey, d.name);
    }
    EXPECT_EQ(ReadLastActiveFile(store), d.expected);
  }
}

TEST(DirectValues, TheUrlHistoryIsOneItemPerLineAtMostTwentyOne) {
  // Lines may end in CRLF, LF or a lone CR, and empty lines are dropped.
  EXPECT_EQ(SplitUrlHistory("a\r\nb\r\n"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(SplitUrlHistory("a\nb\rc"), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(SplitUrlHistory("\r\n\r\na\r\n\r\n"), (std::vector<std::string>{"a"}));
  EXPECT_TRUE(SplitUrlHistory("").empty());
  // Empty items are dropped, and each kept item ends with CRLF, including the last.
  EXPECT_EQ(JoinUrlHistory({"http://x/", "", "file:///a b"}), "http://x/\r\nfile:///a b\r\n");
  std::vector<std::string> many;
  for (int i = 0; i < 30; ++i) many.push_back("http://h/" + std::to_string(i));
  // Thirty items go through a join and a split and come back as the first kMaxUrlHistory of them,
  // so the last kept is item 20 and items 21 to 29 are lost.
  const std::vector<std::string> read = SplitUrlHistory(JoinUrlHistory(many));
  ASSERT_EQ(read.size(), kMaxUrlHistory);
  EXPECT_EQ(read.back(), "http://h/20");

  TMemoryRegistryStore store;
  EXPECT_TRUE(ReadUrlHistory(store).empty());
  WriteUrlHistory(store, {"http://x/", "http://y/"});
  // The list is stored as one string value named URLHistoryBox.
  EXPECT_EQ(store.ReadValue(kPreferencesKey, "URLHistoryBox"), TRegValue::String("http://x/\r\nhttp://y/\r\n"));
  EXPECT_EQ(ReadUrlHistory(store), (std::vector<std::string>{"http://x/", "http://y/"}));
}

// Each single write re-reads the file under the lock: a copy that read the file before another copy
// wrote it must not bring back the older version of the other values.
TEST(DirectValues, ASingleWriteKeepsWhatAnotherCopyWroteMeanwhile) {
  test::TempRegistryDir dir;
  // Both stores read the file at a point when neither had written it yet.
  TFileRegistryStore first(dir.RegistryFile());
  TFileRegistryStore second(dir.RegistryFile());
  EXPECT_TRUE(ReadAllow1copy(first));
  EXPECT_TRUE(ReadAllow1copy(second));
  // Trace: first writes the record, and second then writes ParamStr1 without losing that record.
  // first writes Allow1copy and takes second's ParamStr1, which leaves it empty. A third store
  // opened afterwards sees all three changes.
  WriteLastActiveFile(first, {"/a.html", false, 1, 2, 3});
  WriteParamStr1(second, "/b.html");
  WriteAllow1copy(first, false);
  EXPECT_EQ(TakeParamStr1(first), "/b.html");
  TFileRegistryStore third(dir.RegistryFile());
  EXPECT_EQ(ReadLastActiveFile(third), (TLastActiveFile{"/a.html", false, 1, 2, 3}));
  EXPECT_FALSE(ReadAllow1copy(third));
  EXPECT_EQ(third.ReadValue(kPreferencesKey, "ParamStr1"), TRegValue::String(""));
}

}  // namespace
}  // namespace quintor
