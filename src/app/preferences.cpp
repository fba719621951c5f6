/*
 * Loads and saves TPreferences against the preferences key through two small helpers. TReader lays
 * each stored value over the field in force, but only when the value reads with the right type and
 * passes that field's check. TWriter writes every field back as an integer or a string, with
 * booleans going out as 1 and 0. Load and Save each hold a TRegistryBatch for their whole run, so
 * the values, the ReOpen subkey and the shortcuts all come from, or go to, one version of the
 * store.
 */
#include "app/preferences.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include "app/direct_values.h"
#include "app/registry_read.h"
#include "platform/registry_batch.h"

namespace quintor {

namespace {

// Slots are numbered from 1 in the store: slot index 0 with suffix "BrName" gives "B1BrName", and
// index 3 with "PathToBr" gives "B4PathToBr".
std::string SlotName(std::size_t slot, std::string_view suffix) {
  return "B" + std::to_string(slot + 1) + std::string(suffix);
}

// Every method leaves target untouched when the value is missing, has another type or fails its
// check, so whatever was in force (default or earlier load) stays.
class TReader {
 public:
  explicit TReader(TRegistryStore& store) : store_(store) {}

  void Bool(std::string_view name, bool& target) {
    if (const std::optional<bool> value = ReadBoolValue(store_, kPreferencesKey, name)) target = *value;
  }
  void String(std::string_view name, std::string& target) {
    if (std::optional<std::string> value = ReadStringValue(store_, kPreferencesKey, name)) target = std::move(*value);
  }
  // No check at all: any stored integer is kept, zero and negatives included.
  void AnyNumber(std::string_view name, std::int32_t& target) {
    if (const std::optional<std::int32_t> value = Integer(name)) target = *value;
  }
  // A choice the window keeps in a byte: the low byte counts, and it must name one of 0..last.
  void LowByteChoice(std::string_view name, std::int32_t last, std::int32_t& target) {
    const std::optional<std::int32_t> value = Integer(name);
    if (!value) return;
    // The unsigned cast makes the mask well defined for negatives: 0x102 gives 2, which passes for
    // last 2, while -1 gives 255, above any last used here, so the target stays.
    const std::int32_t low = static_cast<std::int32_t>(static_cast<std::uint32_t>(*value) & 0xFFu);
    if (low <= last) target = low;
  }
  void InRange(std::string_view name, std::int32_t low, std::int32_t high, std::int32_t& target) {
    const std::optional<std::int32_t> value = Integer(name);
    // Both bounds are inclusive: for 0..100, both 0 and 100 are taken, but 101 or -1 leaves the
    // target.
    if (value && *value >= low && *value <= high) target = *value;
  }
  // A size of no pixels is no size at all (the default stays); a huge one is cut to the cap.
  void Size(std::string_view name, std::int32_t& target) {
    const std::optional<std::int32_t> value = Integer(name);
    // 0 and negatives leave the target; 40000 becomes 32767.
    if (value && *value >= 1) target = std::min(*value, TPreferences::kMaxScrollBoxSize);
  }

 private:
  std::optional<std::int32_t> Integer(std::string_view name) { return ReadIntegerValue(store_, kPreferencesKey, name); }

  TRegistryStore& store_;
};

// The results of WriteValue are not checked. Booleans are written as 1 and 0, which ReadBoolValue
// reads back as true and false.
class TWriter {
 public:
  explicit TWriter(TRegistryStore& store) : store_(store) {}

  void Integer(std::string_view name, std::int32_t value) {
    store_.WriteValue(kPreferencesKey, name, TRegValue::Integer(value));
  }
  void Bool(std::string_view name, bool value) { Integer(name, value ? 1 : 0); }
  void String(std::string_view name, std::string_view value) {
    store_.WriteValue(kPreferencesKey, name, TRegValue::String(value));
  }

 private:
  TRegistryStore& store_;
};

}  // namespace

void TPreferences::Load(TRegistryStore& store) {
  // One version of the key: another copy closing meanwhile must not leave us half its values.
  const TRegistryBatch batch(store);
  // With no key, as on a first run, every field keeps its default, including the reopen list and
  // the shortcuts, since both are read only further down.
  if (!store.KeyExists(kPreferencesKey)) return;
  TReader read(store);
  // The low byte must be 0..2 here; BFType below allows 0..4 and EFType 0..2.
  read.LowByteChoice("EditorState", 2, EditorState);
  read.AnyNumber("ARDelay", ARDelay);
  read.Size("ScrollBoxWidth", ScrollBoxWidth);
  read.Size("ScrollBoxHeight", ScrollBoxHeight);
  // Kept whatever it is: the language chosen is EffectiveDefParser(), and a close writes back what was read.
  read.AnyNumber("DefParser", DefParser);
  read.Bool("DelBakFiles", DelBakFiles);
  read.Bool("ShowLogo", ShowLogo);
  read.Bool("SimpleImgToBr", SimpleImgToBr);
  read.Bool("DoNotBrNav", DoNotBrNav);
  read.Bool("PNVisible", Title.PNVisible);
  read.Bool("BFVisible", Title.BFVisible);
  read.Bool("EFVisible", Title.EFVisible);
  read.LowByteChoice("BFType", 4, Title.BFType);
  read.LowByteChoice("EFType", 2, Title.EFType);
  read.Bool("PNIncludeVersion", Title.PNIncludeVersion);
  read.Bool("PNFirst", Title.PNFirst);
  read.Bool("FFBrowser", Title.FFBrowser);
  read.Bool("WorkOffline", WorkOffline);
  read.Bool("VScrollBox", VScrollBox);
  read.Bool("VStatusBar", VStatusBar);
  read.InRange("SplitterPercent", 0, 100, SplitterPercent);
  read.Bool("GroupedUndo", GroupedUndo);
  read.Bool("UndoAfterSave", UndoAfterSave);
  read.Bool("AutoRefresh", AutoRefresh);
  read.String("HTMLDefaultExt", HTMLDefaultExt);
  for (std::size_t slot = 0; slot < kBrowserSlots; ++slot) {
    read.String(SlotName(slot, "BrName"), Browsers[slot].BrName);
    read.String(SlotName(slot, "PathToBr"), Browsers[slot].PathToBr);
  }
  // Only a string value replaces the list in force; a value of another type leaves URLHistory as
  // it was.
  if (const std::optional<std::string> history = ReadStringValue(store, kPreferencesKey, "URLHistoryBox")) {
    URLHistory = SplitUrlHistory(*history);
  }
  ReOpen.Load(store);
  // Shortcuts is replaced only when the subkey exists, so a missing subkey keeps the list in force
  // instead of emptying it.
  if (store.KeyExists(kShortcutsKey)) Shortcuts = LoadShortcutSettings(store);
}

void TPreferences::Save(TRegistryStore& store) const {
  // The batch re-reads the store's file under its lock first, so only the values written here change.
  const TRegistryBatch batch(store);
  // If the key cannot be created, nothing is written: not the values, the reopen list or the
  // shortcuts.
  if (!store.CreateKey(kPreferencesKey)) return;
  TWriter write(store);
  write.Integer("EditorState", EditorState);
  write.Integer("SplitterPercent", SplitterPercent);
  write.Integer("ARDelay", ARDelay);
  write.Integer("ScrollBoxWidth", ScrollBoxWidth);
  write.Integer("ScrollBoxHeight", ScrollBoxHeight);
  write.Integer("DefParser", DefParser);
  write.Bool("DelBakFiles", DelBakFiles);
  write.Bool("ShowLogo", ShowLogo);
  write.Bool("SimpleImgToBr", SimpleImgToBr);
  write.Bool("DoNotBrNav", DoNotBrNav);
  write.Bool("VScrollBox", VScrollBox);
  write.Bool("VStatusBar", VStatusBar);
  write.Bool("GroupedUndo", GroupedUndo);
  write.Bool("UndoAfterSave", UndoAfterSave);
  write.Bool("AutoRefresh", AutoRefresh);
  write.Bool("WorkOffline", WorkOffline);
  write.Bool("PNVisible", Title.PNVisible);
  write.Bool("BFVisible", Title.BFVisible);
  write.Bool("EFVisible", Title.EFVisible);
  // Written as the whole integer in the field; a later Load reads back only the low byte.
  write.Integer("BFType", Title.BFType);
  write.Integer("EFType", Title.EFType);
  write.Bool("PNIncludeVersion", Title.PNIncludeVersion);
  write.Bool("PNFirst", Title.PNFirst);
  write.Bool("FFBrowser", Title.FFBrowser);
  write.String("HTMLDefaultExt", HTMLDefaultExt);
  for (std::size_t slot = 0; slot < kBrowserSlots; ++slot) {
    write.String(SlotName(slot, "BrName"), Browsers[slot].BrName);
    write.String(SlotName(slot, "PathToBr"), Browsers[slot].PathToBr);
  }
  // The whole history goes into one string value, which Load splits again with SplitUrlHistory.
  write.String("URLHistoryBox", JoinUrlHistory(URLHistory));
  // ReOpen.Save and SaveShortcutSettings each take their own TRegistryBatch while this one is
  // still held.
  ReOpen.Save(store);
  SaveShortcutSettings(store, Shortcuts);
}

}  // namespace quintor
