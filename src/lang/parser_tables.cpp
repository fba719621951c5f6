/*
 * Builds and edits the compiled language tables, which are fixed 256-slot arrays of owned records
 * keyed by character, state or token value. A token table keeps its own copy of a record under
 * each start character. The language tables create per-state tables and state records on demand
 * and keep StatesWithTables and NoStateTables in step with them. ClearTables resets everything and
 * bumps the generation counter, and FinishTables runs last in a compile, filling empty context
 * sets with the start states.
 */
#include "lang/parser_tables.h"

#include <algorithm>

namespace quintor {

// ---- TEndMatcher

void TEndMatcher::SetSequence(std::initializer_list<std::uint16_t> setIds, bool include) noexcept {
  BuiltIn = false;
  Custom = false;
  Id = 0;
  Include = include;
  SetIds = {};
  Count = 0;
  for (std::uint16_t id : setIds) {
    // Groups past kMaxCount are dropped without error: five ids give Count 4 and keep the first
    // four.
    if (Count == kMaxCount) break;
    SetIds[Count++] = id;
  }
}

// ---- TTokenTable

void TTokenTable::Set(std::uint8_t c, const TTokenRecord& record) {
  records_[c] = std::make_unique<TTokenRecord>(record);
}

bool TTokenTable::AddEntry(const TSM_CharGroup& start, const TTokenRecord& record, int* clash) {
  // Every member is checked before anything is stored, so a clash leaves the table unchanged. For
  // example, with start {a,b} and b already taken, *clash becomes 98 and a stays empty.
  for (int c = 0; c < 256; ++c) {
    if (start.Contains(static_cast<std::uint8_t>(c)) && records_[static_cast<std::size_t>(c)]) {
      if (clash != nullptr) *clash = c;
      return false;
    }
  }
  for (int c = 0; c < 256; ++c) {
    if (start.Contains(static_cast<std::uint8_t>(c))) Set(static_cast<std::uint8_t>(c), record);
  }
  return true;
}

int TTokenTable::Count() const noexcept {
  return static_cast<int>(std::count_if(records_.begin(), records_.end(), [](const auto& r) { return r != nullptr; }));
}

void TTokenTable::Clear() noexcept {
  for (auto& record : records_) record.reset();
  Ranges.clear();
}

// ---- TRTStack

bool TRTStack::Push(const TStateSet& states) {
  if (Count() >= kMaxDepth) return false;
  entries_.push_back(states);
  return true;
}

bool TRTStack::Pop(TStateSet& states) noexcept {
  if (entries_.empty()) return false;
  states = entries_.back();
  entries_.pop_back();
  return true;
}

// ---- TLanguageTables

TLanguageTables::TLanguageTables() { ClearTables(); }

void TLanguageTables::ClearTables() {
  ++generation_;
  Keywords = std::make_unique<TSyntaxKeywords>();
  for (auto& handler : Handlers) handler.reset();
  DefaultTokens.Clear();
  for (auto& table : StateTables) table.reset();
  StatesWithTables = {};
  for (auto& record : StateRecords) record.reset();
  ContextSets.fill(TStateSet{});
  // The anchor and start sets both default to the set holding only 0.
  AnchorSet = TStateSet::Of({0});
  BoundStates = {};
  StartStates = TStateSet::Of({0});
  CaseSensitive = false;
  CustomParse = false;
  NoStateTables = true;
}

int TLanguageTables::AddGroup(const TSM_CharGroup& group) { return Keywords->Groups().Add(group); }

TTokenTable& TLanguageTables::StateTable(int state) {
  // The cast takes the state modulo 256, so 257 selects table 1.
  auto& table = StateTables[static_cast<std::uint8_t>(state)];
  if (!table) table = std::make_unique<TTokenTable>();
  StatesWithTables.Include(static_cast<std::uint8_t>(state));
  NoStateTables = false;
  return *table;
}

TStateRecord& TLanguageTables::EnsureStateRecord(int value, const TStateSet& validIfNew, bool* created) {
  auto& record = StateRecords[static_cast<std::uint8_t>(value)];
  if (created != nullptr) *created = !record;
  if (!record) {
    record = std::make_unique<TStateRecord>();
    record->Valid = validIfNew;
  }
  return *record;
}

bool TLanguageTables::SetHandler(int value, const THandlerRecord& handler, bool replace) {
  auto& slot = Handlers[static_cast<std::uint8_t>(value)];
  // An existing handler blocks the store unless replace is set. On replace, the old record is
  // freed when the slot is reassigned.
  if (slot && !replace) return false;
  slot = std::make_unique<THandlerRecord>(handler);
  return true;
}

void TLanguageTables::FinishTables() {
  for (auto& context : ContextSets) {
    if (context.Empty()) context = StartStates;
  }
  // This is recomputed from StatesWithTables rather than left as StateTable set it.
  NoStateTables = StatesWithTables.Empty();
}

}  // namespace quintor
