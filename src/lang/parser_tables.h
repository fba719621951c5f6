// The compiled tables of one language: what the script compiler fills, what the scanner reads for every
// token and what the parser stream writes and reads. Token values, state numbers and characters are all
// 0..255, so every table is a fixed 256-entry array indexed by one of them.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "lang/char_group.h"
#include "lang/keywords.h"
#include "lang/state_set.h"

namespace quintor {

// How a token's or a handler's body is matched: one element at a time, each element a character of a
// group, a built-in recognizer, or the parser's custom-parse routine.
struct TPartMatcher {
  // The end matcher is tried before every element, including the first, so the body may be empty.
  bool Repeat = false;
  // The group each body character must belong to (when not built-in).
  std::uint16_t SetId = 0;
  bool BuiltIn = false;
  // With BuiltIn: the element is the custom-parse routine, called with Id.
  bool Custom = false;
  // Recognizer number as the script wrote it, or the custom parse id.
  std::int32_t Id = 0;
};

// How a body ends: a sequence of up to four groups (one character from each in turn), a recognizer or
// the custom-parse routine.
struct TEndMatcher {
  static constexpr int kMaxCount = 4;

  // The end sequence becomes part of the token; otherwise the token stops before it.
  bool Include = false;
  bool BuiltIn = false;
  // Number of groups in SetIds that form the sequence (when not built-in).
  std::uint8_t Count = 0;
  std::array<std::uint16_t, kMaxCount> SetIds{};
  // With BuiltIn: as in TPartMatcher.
  bool Custom = false;
  std::int32_t Id = 0;

  // A count of 0 without BuiltIn means there is no end matcher.
  [[nodiscard]] bool Present() const noexcept { return BuiltIn || Count != 0; }
  // An end sequence of the given groups (at most kMaxCount are kept).
  void SetSequence(std::initializer_list<std::uint16_t> setIds, bool include) noexcept;
};

// One entry of a token table: a token that starts with the character the entry is stored under.
struct TTokenRecord {
  // The group of first characters; the table holds the record under each of them.
  std::uint16_t StartSetId = 0;
  // When set, the whole token is one standard token (number StartRecognizer, 10..20); Body and End
  // are unused.
  bool StartBuiltIn = false;
  std::int32_t StartRecognizer = 0;
  // The record applies only while the current states intersect these.
  TStateSet ValidStates;
  TPartMatcher Body;
  TEndMatcher End;
  std::uint8_t Value = 0;
};

// Extends a token already recognised with this handler's token value (an opening comment bracket, say).
struct THandlerRecord {
  TPartMatcher Body;
  TEndMatcher End;
};

// Stack flags of a state record.
inline constexpr std::uint8_t kPushBefore = 1;
inline constexpr std::uint8_t kPopBefore = 2;
inline constexpr std::uint8_t kPushAfter = 4;
inline constexpr std::uint8_t kPopAfter = 8;

// What a token value does to the current states.
struct TStateRecord {
  // The token value is only accepted while the current states intersect these.
  TStateSet Valid;
  TStateSet Add;
  // Removed after adding.
  TStateSet Remove;
  bool Container = false;
  // Set when Add and Remove are both empty: the change step is skipped.
  bool NoChange = true;
  // kPushBefore / kPopBefore / kPushAfter / kPopAfter.
  std::uint8_t StackFlags = 0;

  // Sets Add and Remove and keeps NoChange in step with them.
  void SetChange(const TStateSet& add, const TStateSet& remove) noexcept {
    Add = add;
    Remove = remove;
    NoChange = add.Empty() && remove.Empty();
  }
};

// A token table: by first character, the token that starts with it (or none).
class TTokenTable {
 public:
  // A range entry of the stream form; nothing fills it and the scanner does not read it.
  struct TRange {
    std::uint16_t Low = 0;
    std::uint16_t High = 0;
    std::unique_ptr<TTokenRecord> Record;
  };

  TTokenTable() = default;
  TTokenTable(const TTokenTable&) = delete;
  TTokenTable& operator=(const TTokenTable&) = delete;

  [[nodiscard]] const TTokenRecord* Get(std::uint8_t c) const noexcept { return records_[c].get(); }
  [[nodiscard]] TTokenRecord* Get(std::uint8_t c) noexcept { return records_[c].get(); }
  // Stores a copy of record under c, replacing what was there.
  void Set(std::uint8_t c, const TTokenRecord& record);
  void Remove(std::uint8_t c) noexcept { records_[c].reset(); }
  // Stores a copy of record under every member of start. When some member already has an entry,
  // nothing is stored, the first such character goes to *clash (if given) and the result is false.
  bool AddEntry(const TSM_CharGroup& start, const TTokenRecord& record, int* clash = nullptr);
  // Number of characters with an entry.
  [[nodiscard]] int Count() const noexcept;
  void Clear() noexcept;

  std::vector<TRange> Ranges;

 private:
  std::array<std::unique_ptr<TTokenRecord>, 256> records_;
};

// The scanner's stack of state sets, for the push and pop of state records. Bounded, so that a script
// that pushes on every token cannot make it grow without limit.
class TRTStack {
 public:
  static constexpr int kMaxDepth = 256;

  // Copies states onto the stack; past kMaxDepth entries the push is dropped and the result is false.
  bool Push(const TStateSet& states);
  // Copies the top entry into states and removes it; false (states untouched) when the stack is empty.
  bool Pop(TStateSet& states) noexcept;
  [[nodiscard]] int Count() const noexcept { return static_cast<int>(entries_.size()); }
  [[nodiscard]] bool Empty() const noexcept { return entries_.empty(); }
  // Empties the stack; the memory stays for the next scan.
  void Clear() noexcept { entries_.clear(); }

 private:
  std::vector<TStateSet> entries_;  // invariant: size() <= kMaxDepth
};

// The compiled tables of one language. The script compiler and the stream reader fill the public tables
// directly (the helpers below say what the compiler needs in one place); the scanner only reads them.
// All set ids refer to the group manager of Keywords.
class TLanguageTables {
 public:
  TLanguageTables();
  TLanguageTables(const TLanguageTables&) = delete;
  TLanguageTables& operator=(const TLanguageTables&) = delete;

  // Empties every table, returns every set and flag to its default and gives the tables a new, empty
  // keyword table. The language settings are not held here: their owner resets them alongside. Nor is
  // the scanner's run-time state (states, stack, containers): ResetToToken starts that afresh.
  void ClearTables();

  // The state whose token table the scanner uses while current is in force, or -1 for the default
  // table: the lowest state of current that has a per-state table (unless NoStateTables is set).
  [[nodiscard]] int SelectTokenTable(const TStateSet& current) const noexcept {
    return NoStateTables ? -1 : (current & StatesWithTables).Lowest();
  }
  // The table SelectTokenTable named: a per-state table for 0..255 (null when it is absent), the
  // default table for anything else (-1).
  [[nodiscard]] const TTokenTable* TokenTable(int selected) const noexcept {
    if (selected < 0 || selected > 255) return &DefaultTokens;
    return StateTables[static_cast<std::size_t>(selected)].get();
  }

  // ---- Helpers for the script compiler and the stream reader.

  // The set id of group in the keywords' group manager (an equal group is shared).
  int AddGroup(const TSM_CharGroup& group);
  // The per-state table of state, created when absent (the state then joins StatesWithTables and
  // NoStateTables is cleared). Here and below a state or token value is taken modulo 256: the caller
  // checks the range and reports it.
  TTokenTable& StateTable(int state);
  // The state record of value, created with the given valid states (and no change) when absent;
  // *created (if given) tells which.
  TStateRecord& EnsureStateRecord(int value, const TStateSet& validIfNew, bool* created = nullptr);
  // Stores the handler of value; when value already has one it is replaced only with replace set,
  // else the result is false.
  bool SetHandler(int value, const THandlerRecord& handler, bool replace = false);
  // What a compile does last: every empty context set becomes the start states, and NoStateTables
  // says whether any per-state table exists.
  void FinishTables();
  // Counts calls of ClearTables, so that whoever caches something derived from the tables (the
  // scanner's group bits) can tell that they were rebuilt.
  [[nodiscard]] std::uint64_t Generation() const noexcept { return generation_; }

  // ---- The tables.

  // The %%words keywords; their group manager holds every group the records refer to. Never null.
  std::unique_ptr<TSyntaxKeywords> Keywords;
  // The keywords built from the settings' keyword tables, owned by the settings; null when there are
  // none. The scanner asks them when Keywords finds nothing.
  TKeywords* KeywordTableKeywords = nullptr;
  // By token value.
  std::array<std::unique_ptr<THandlerRecord>, 256> Handlers;
  // By first character.
  TTokenTable DefaultTokens;
  // By state: the token table in force while that state is (the lowest) current.
  std::array<std::unique_ptr<TTokenTable>, 256> StateTables;
  TStateSet StatesWithTables;
  // By token value.
  std::array<std::unique_ptr<TStateRecord>, 256> StateRecords;
  // By token value: the states in force when scanning restarts after a token of that value (empty:
  // the start states).
  std::array<TStateSet, 256> ContextSets;
  // Token values at which a re-scan may restart.
  TStateSet AnchorSet;
  // While the current states intersect these, re-highlighting does not stop early.
  TStateSet BoundStates;
  TStateSet StartStates;
  bool CaseSensitive = false;
  // Some matcher calls the custom-parse routine.
  bool CustomParse = false;
  bool NoStateTables = true;

 private:
  std::uint64_t generation_ = 0;
};

}  // namespace quintor
