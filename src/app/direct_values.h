// The values of the preferences key that the program reads or writes on their own, outside the load at
// start and the save at close: each call re-reads the store and changes only the values it names, so
// that another running copy's values stay as that copy wrote them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry.h"

namespace quintor {

// Allow only one running copy. A missing value (or key) means true.
[[nodiscard]] bool ReadAllow1copy(TRegistryStore& store);
void WriteAllow1copy(TRegistryStore& store, bool value);

// Show the splash at start; read at program entry, before the preferences are loaded. Missing means true.
[[nodiscard]] bool ReadShowLogo(TRegistryStore& store);

// The hand-over mailbox (ParamStr1): a second copy writes the full name it was started with.
void WriteParamStr1(TRegistryStore& store, std::string_view file_name);
// Reads the mailbox and empties it in one change, so that no other copy's write falls in between.
// Returns "" when it is missing, empty or not a string (which is emptied all the same).
[[nodiscard]] std::string TakeParamStr1(TRegistryStore& store);

// The last-active-file record: the active document at the last close request, where its caret was.
// Lines and columns are counted from 1.
struct TLastActiveFile {
  std::string FileName;
  bool WordWrap = false;
  std::int32_t TopLine = 1;
  std::int32_t CurX = 1;
  std::int32_t CurY = 1;
  friend bool operator==(const TLastActiveFile&, const TLastActiveFile&) = default;
};

// The record, only when all five values are there with their types and the name is not empty (an
// incomplete record is not used at all). A line or column below 1 reads as 1: the file is still worth
// opening, at its start.
[[nodiscard]] std::optional<TLastActiveFile> ReadLastActiveFile(TRegistryStore& store);
// Writes the five values as one change.
void WriteLastActiveFile(TRegistryStore& store, const TLastActiveFile& record);

// The Open Web dialog's URL history (URLHistoryBox): most recent first, each item followed by CR LF.
inline constexpr std::size_t kMaxUrlHistory = 21;
// The lines of the text (CR LF, LF or CR end a line), without empty lines, at most kMaxUrlHistory.
[[nodiscard]] std::vector<std::string> SplitUrlHistory(std::string_view text);
[[nodiscard]] std::string JoinUrlHistory(const std::vector<std::string>& items);
[[nodiscard]] std::vector<std::string> ReadUrlHistory(TRegistryStore& store);
void WriteUrlHistory(TRegistryStore& store, const std::vector<std::string>& items);

}  // namespace quintor
