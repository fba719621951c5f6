// What the scanner has worked out about one state set: which token table is in force and, by first
// character, what kind of token can start there. Most characters of a text start either nothing but a
// plain character or one token of a simple shape (an identifier, a run of a group); the scanner takes
// those without the keyword lookup, the handler step and the record walk, and keeps the full walk for
// everything else. Built lazily, a character at a time, and only ever a hint: the full walk gives the
// same tokens, and a test runs both side by side.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "lang/parser_tables.h"
#include "lang/state_set.h"

namespace quintor {

// How a token starting with a character is taken under one state set.
enum class TStartKind : std::uint8_t {
  kUnknown = 0,  // not worked out yet
  kPlain,        // nothing starts here: one plain character of value 0
  kKeyword,      // a keyword of the language may start here
  kIdentifier,   // the token record is a standard identifier
  kStandard,     // the token record is another standard token
  kGroupRun,     // the token record is a group body (repeat) ended by one group
  kGeneral,      // keywords, handlers or anything else: the full walk
};

// A group-run record's groups as member bits: Run holds the characters the body takes before its end
// can match (the body's members less the end group's), End the end group's members.
struct TGroupRun {
  std::array<std::uint64_t, 4> Run{};
  std::array<std::uint64_t, 4> End{};

  [[nodiscard]] static bool Has(const std::array<std::uint64_t, 4>& bits, std::uint8_t c) noexcept {
    return ((bits[c >> 6] >> (c & 63)) & 1u) != 0;
  }
};

struct TScanDispatch {
  TStateSet States;
  std::uint64_t Hash = 0;  // States.Hash()
  int Selected = -1;       // as TLanguageTables::SelectTokenTable
  std::array<TStartKind, 256> Kinds{};
  // By first character: the token record the kinds of a record take.
  std::array<const TTokenRecord*, 256> Records{};
  // By first character, for kGroupRun: the index of its groups in Runs.
  std::array<std::uint8_t, 256> RunIndex{};
  std::vector<TGroupRun> Runs;
  // By token value: the dispatch of the states a token of that value leads to, when its state record
  // changes the states without touching the stack (null: not known yet).
  std::array<TScanDispatch*, 256> Next{};

  // Makes this the empty dispatch of states (the memory of an earlier use is kept).
  void Reset(const TStateSet& states, int selected) noexcept {
    States = states;
    Hash = states.Hash();
    Selected = selected;
    Kinds.fill(TStartKind::kUnknown);
    Records.fill(nullptr);
    Runs.clear();
    Next.fill(nullptr);
  }
};

// The dispatches of the state sets one scan meets. Entries are reused, never freed, while the cache
// lives, so a pointer to one stays valid memory; Epoch counts the times the cache was emptied, after
// which pointers taken before name other states.
class TScanDispatchCache {
 public:
  // A scan meets a handful of state sets; a script that makes ever new ones starts the cache afresh.
  static constexpr std::size_t kMaxEntries = 64;

  // The dispatch of states, made (empty) when it is not cached.
  [[nodiscard]] TScanDispatch* Find(const TStateSet& states, int selected) {
    const std::uint64_t hash = states.Hash();
    for (std::size_t i = 0; i < used_; ++i) {
      TScanDispatch& d = *entries_[i];
      if (d.Hash == hash && d.States == states) return &d;
    }
    if (used_ == kMaxEntries) Clear();
    if (used_ == entries_.size()) entries_.push_back(std::make_unique<TScanDispatch>());
    TScanDispatch& made = *entries_[used_++];
    made.Reset(states, selected);
    return &made;
  }
  void Clear() noexcept {
    used_ = 0;
    ++epoch_;
  }
  [[nodiscard]] std::uint64_t Epoch() const noexcept { return epoch_; }

 private:
  std::vector<std::unique_ptr<TScanDispatch>> entries_;
  std::size_t used_ = 0;  // invariant: used_ <= entries_.size() and used_ <= kMaxEntries
  std::uint64_t epoch_ = 0;
};

}  // namespace quintor
