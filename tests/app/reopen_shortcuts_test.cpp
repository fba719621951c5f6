/*
 * Tests the recent-files list and the shortcut settings against an in-memory registry store. The
 * list cases cover front insertion, moving a name that is already listed, the fifteen-entry cap, a
 * save that rewrites the subkey and a load that reads names in the store's order. The shortcut
 * cases check that only named integer values load, cut to their low 16 bits, and that a save
 * writes each given item while other values stay.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/registry_read.h"
#include "app/reopen_list.h"
#include "app/shortcut_settings.h"

namespace quintor {
namespace {

// Builds the names f<from> to f<to> inclusive, so Files(1, 15) gives fifteen names with f1 first.
std::vector<std::string> Files(int from, int to) {
  std::vector<std::string> names;
  for (int i = from; i <= to; ++i) names.push_back("/docs/f" + std::to_string(i) + ".html");
  return names;
}

TEST(ReopenList, AnOpenedFileGoesToTheFrontAndTheOldestDropOffAfterFifteen) {
  TReopenList list;
  list.Add("/docs/a.html");
  list.Add("/docs/b.html");
  // An empty name adds nothing: the list still holds three entries afterwards.
  list.Add("");
  list.Add("/docs/A.html");  // another file on this system
  EXPECT_EQ(list.Items(), (std::vector<std::string>{"/docs/A.html", "/docs/b.html", "/docs/a.html"}));
  // Adding a name that is already listed moves it to the front instead of adding a duplicate.
  list.Add("/docs/a.html");
  EXPECT_EQ(list.Items(), (std::vector<std::string>{"/docs/a.html", "/docs/A.html", "/docs/b.html"}));

  list.Clear();
  // After seventeen adds, f1 and f2 have dropped off the back, so f17 is at the front and f3 is
  // the oldest.
  for (const std::string& name : Files(1, 17)) list.Add(name);
  ASSERT_EQ(list.Items().size(), TReopenList::kMaxEntries);
  EXPECT_EQ(list.Items().front(), "/docs/f17.html");
  EXPECT_EQ(list.Items().back(), "/docs/f3.html");
  // Reopening one that is listed keeps the fifteen and loses none of them.
  list.Add("/docs/f3.html");
  EXPECT_EQ(list.Items().size(), 15u);
  EXPECT_EQ(list.Items().front(), "/docs/f3.html");
  // f3 moves from the back to the front, so f4 becomes the oldest and the count stays at fifteen.
  EXPECT_EQ(list.Items().back(), "/docs/f4.html");
}

TEST(ReopenList, TheSubkeyIsWrittenAfreshMostRecentFirstAndReadInItsOrder) {
  TMemoryRegistryStore store;
  TReopenList earlier;
  earlier.Assign(Files(1, 15));
  earlier.Save(store);
  TReopenList later;
  later.Assign({"/docs/f9.html", "/docs/new.html"});
  later.Save(store);
  // No entry of the earlier close that the list no longer holds, and the order is the list's.
  EXPECT_EQ(store.ValueNames(kReopenKey), (std::vector<std::string>{"/docs/f9.html", "/docs/new.html"}));
  // Each entry is stored under its file name as the value name, with an empty string as its data.
  EXPECT_EQ(store.ReadValue(kReopenKey, "/docs/new.html"), TRegValue::String(""));

  // A hand-made subkey: more than fifteen names, the key's default value, data of any type.
  store.DeleteKey(kReopenKey);
  store.WriteValue(kReopenKey, "", TRegValue::String("not a file"));
  // Twenty integer values: Load takes the first fifteen in the store's order, whatever their data
  // type, and skips the default value written above.
  for (const std::string& name : Files(1, 20)) store.WriteValue(kReopenKey, name, TRegValue::Integer(1));
  TReopenList loaded;
  // Because the subkey exists, Load replaces this entry rather than keeping it.
  loaded.Add("/docs/kept-when-the-subkey-is-missing.html");
  loaded.Load(store);
  EXPECT_EQ(loaded.Items(), Files(1, 15));

  TMemoryRegistryStore empty;
  TReopenList untouched;
  untouched.Add("/docs/x.html");
  // With no subkey at all, Load leaves the list as it was.
  untouched.Load(empty);
  EXPECT_EQ(untouched.Items(), (std::vector<std::string>{"/docs/x.html"}));
}

TEST(ShortcutSettings, IntegersAreReadInTheStoresOrderAndEveryItemIsWritten) {
  TMemoryRegistryStore store;
  EXPECT_TRUE(LoadShortcutSettings(store).empty());
  store.WriteValue(kShortcutsKey, "FSave", TRegValue::Integer(0x4053));
  store.WriteValue(kShortcutsKey, "FText", TRegValue::String("Ctrl+T"));
  store.WriteValue(kShortcutsKey, "", TRegValue::Integer(0x41));
  // The value type holds a signed 32-bit integer, hence the cast; the load is expected to keep
  // only 0xA076.
  store.WriteValue(kShortcutsKey, "VWide", TRegValue::Integer(static_cast<std::int32_t>(0xFFFFA076u)));
  store.WriteValue(kShortcutsKey, "FNone", TRegValue::Integer(0));
  // FText holds a string and the unnamed value is the key's default, so neither loads; the rest
  // keep their write order.
  EXPECT_EQ(LoadShortcutSettings(store),
            (std::vector<TShortcutSetting>{{"FSave", 0x4053}, {"VWide", 0xA076}, {"FNone", 0}}));

  // Every item is written, including the 0 for FSave, and FText, which is not in the list, is left
  // as it was.
  SaveShortcutSettings(store, {{"FNone", 0x2070}, {"FSave", 0}, {"FNew", 0x404E}});
  EXPECT_EQ(store.ReadValue(kShortcutsKey, "FSave"), TRegValue::Integer(0));
  EXPECT_EQ(store.ReadValue(kShortcutsKey, "FNone"), TRegValue::Integer(0x2070));
  EXPECT_EQ(store.ReadValue(kShortcutsKey, "FNew"), TRegValue::Integer(0x404E));
  EXPECT_EQ(store.ReadValue(kShortcutsKey, "FText"), TRegValue::String("Ctrl+T"));
}

}  // namespace
}  // namespace quintor
