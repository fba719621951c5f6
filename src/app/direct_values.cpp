/*
 * Reads and writes single values under kPreferencesKey through TRegistryStore, using the typed
 * readers of registry_read. Values that belong together are read or written while one
 * TRegistryBatch object lives, so the batch spans every call in the function. These are the
 * mailbox read and its clearing, and the five values of the last-active record. The URL history is
 * one string value, which SplitUrlHistory and JoinUrlHistory turn into a list and back.
 */
#include "app/direct_values.h"

#include <algorithm>
#include <utility>

#include "app/registry_read.h"
#include "platform/registry_batch.h"

namespace quintor {

namespace {

void WriteValue(TRegistryStore& store, std::string_view name, const TRegValue& value) {
  // A single write is a change of its own (creating the key when missing): the persistent store takes
  // its lock, re-reads the file and writes it back with this one value changed.
  store.WriteValue(kPreferencesKey, name, value);
}

}  // namespace

bool ReadAllow1copy(TRegistryStore& store) {
  // An empty result from ReadBoolValue reads as true.
  return ReadBoolValue(store, kPreferencesKey, "Allow1copy").value_or(true);
}

void WriteAllow1copy(TRegistryStore& store, bool value) {
  // The flag is stored as integer 1 or 0, as WordWrap is in the last-active record.
  WriteValue(store, "Allow1copy", TRegValue::Integer(value ? 1 : 0));
}

bool ReadShowLogo(TRegistryStore& store) { return ReadBoolValue(store, kPreferencesKey, "ShowLogo").value_or(true); }

void WriteParamStr1(TRegistryStore& store, std::string_view file_name) {
  WriteValue(store, "ParamStr1", TRegValue::String(file_name));
}

std::string TakeParamStr1(TRegistryStore& store) {
  const TRegistryBatch batch(store);
  // When the value is missing, nothing is written, so the key is not created just to be emptied.
  if (!store.ReadValue(kPreferencesKey, "ParamStr1")) return {};
  std::string name = ReadStringValue(store, kPreferencesKey, "ParamStr1").value_or(std::string());
  // The mailbox is emptied by writing an empty string, not by removing the value.
  store.WriteValue(kPreferencesKey, "ParamStr1", TRegValue::String(""));
  return name;
}

std::optional<TLastActiveFile> ReadLastActiveFile(TRegistryStore& store) {
  // One version of the record, not half of an older close and half of a newer one.
  const TRegistryBatch batch(store);
  // All five values are read inside the batch before any is checked, so they come from one state
  // of the store.
  std::optional<std::string> name = ReadStringValue(store, kPreferencesKey, "LastActiveFileName");
  const std::optional<bool> wrap = ReadBoolValue(store, kPreferencesKey, "LastActiveFileWordWrap");
  const std::optional<std::int32_t> top = ReadIntegerValue(store, kPreferencesKey, "LastActiveFileTopLine");
  const std::optional<std::int32_t> x = ReadIntegerValue(store, kPreferencesKey, "LastActiveFileCurX");
  const std::optional<std::int32_t> y = ReadIntegerValue(store, kPreferencesKey, "LastActiveFileCurY");
  // A missing value or an empty name drops the whole record.
  if (!name || name->empty() || !wrap || !top || !x || !y) return std::nullopt;
  return TLastActiveFile{std::move(*name), *wrap, std::max(*top, 1), std::max(*x, 1), std::max(*y, 1)};
}

void WriteLastActiveFile(TRegistryStore& store, const TLastActiveFile& record) {
  const TRegistryBatch batch(store);
  // When the key cannot be created, none of the five values is written, so no partial record is
  // left.
  if (!store.CreateKey(kPreferencesKey)) return;
  store.WriteValue(kPreferencesKey, "LastActiveFileName", TRegValue::String(record.FileName));
  store.WriteValue(kPreferencesKey, "LastActiveFileWordWrap", TRegValue::Integer(record.WordWrap ? 1 : 0));
  store.WriteValue(kPreferencesKey, "LastActiveFileTopLine", TRegValue::Integer(record.TopLine));
  store.WriteValue(kPreferencesKey, "LastActiveFileCurX", TRegValue::Integer(record.CurX));
  store.WriteValue(kPreferencesKey, "LastActiveFileCurY", TRegValue::Integer(record.CurY));
}

// Both CR and LF end a line, and a CR followed directly by LF counts as one end. "a\r\nb\n\nc"
// gives a, b and c: the empty line between the two LFs is skipped.
std::vector<std::string> SplitUrlHistory(std::string_view text) {
  std::vector<std::string> items;
  std::size_t start = 0;
  // Reading stops at kMaxUrlHistory (21) items, and later lines are ignored.
  while (start < text.size() && items.size() < kMaxUrlHistory) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start) items.emplace_back(text.substr(start, end - start));
    start = end + 1;
    if (end < text.size() && text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
  }
  return items;
}

// Empty items are skipped, and every kept item, the last included, ends with CR LF. The count is
// not capped here, only on reading.
std::string JoinUrlHistory(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) {
    if (item.empty()) continue;
    text += item;
    text += "\r\n";
  }
  return text;
}

std::vector<std::string> ReadUrlHistory(TRegistryStore& store) {
  return SplitUrlHistory(ReadStringValue(store, kPreferencesKey, "URLHistoryBox").value_or(std::string()));
}

void WriteUrlHistory(TRegistryStore& store, const std::vector<std::string>& items) {
  WriteValue(store, "URLHistoryBox", TRegValue::String(JoinUrlHistory(items)));
}

}  // namespace quintor
