// Keyword tables: a character tree that finds, at the current position of a character stream, the
// longest stored word valid in the active states whose following character satisfies the word's
// terminator group. TSyntaxKeywords also keeps the words in order so that the table can be streamed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lang/char_group.h"
#include "lang/char_stream.h"
#include "lang/sm_base.h"
#include "lang/state_set.h"

namespace quintor {

// One stored meaning of a word.
struct TKeywordEntry {
  TStateSet States;        // the states in which the word is valid
  int TerminatorId = 0;    // set id in the table's group manager; 0 is the empty group (no condition)
  std::intptr_t Value = 0; // the token value 0..255 of a syntax keyword, or a reference of the owner's
};

class TKeywords : public TSM_Base {
 public:
  // Called with each entry's value when the table is cleared or destroyed.
  using TFreeValueEvent = std::function<void(std::intptr_t value)>;

  // One character of the stored words. Nodes live in the table and are addressed by index; -1 is none.
  struct TNode {
    std::uint8_t Char = 0;   // lower case in an insensitive table
    int NextSibling = -1;    // siblings ascend by character
    int FirstChild = -1;
    TStateSet States;        // union of the states of every entry at or below this node
    std::vector<TKeywordEntry> Entries;  // the word ending here, in the order added
  };

  TKeywords();
  ~TKeywords() override;

  // Stores word with its meaning. The case flag of the table becomes caseSensitive; an insensitive
  // table stores the word in lower case (ASCII). An empty word is ignored. Raises EKeywords 4202
  // "Duplicate keyword - '%s'" when the word already has an entry whose states intersect states.
  virtual void Add(std::string_view word, bool caseSensitive, std::intptr_t value, const TStateSet& states,
                   const TSM_CharGroup& terminator);

  // The lookup at the stream's position (forward, as the scanner uses it) or ending at it (backward,
  // over words stored reversed). On a match the stream stands after the longest valid word (forward),
  // length is the word's length and start the position the lookup began at; otherwise the stream
  // stands one character further on, length is 1, and the result is null.
  [[nodiscard]] virtual const TKeywordEntry* Match(TCustomEdStream& stream, bool caseSensitive, int& length,
                                                   int& start, bool forward = true);

  // The node where the whole word ends, when that node has entries; else null.
  [[nodiscard]] const TNode* Find(std::string_view word) const;

  // Frees every node and entry (calling OnFreeValue for each value), empties the group manager (which
  // then holds only the empty group again) and clears the case flag.
  virtual void Clear();

  [[nodiscard]] bool CaseSensitive() const noexcept { return caseSensitive_; }
  [[nodiscard]] TSM_CharGroupManager& Groups() noexcept { return groups_; }
  [[nodiscard]] const TSM_CharGroupManager& Groups() const noexcept { return groups_; }
  [[nodiscard]] TStateSet& ActiveStates() noexcept { return activeStates_; }
  [[nodiscard]] const TStateSet& ActiveStates() const noexcept { return activeStates_; }
  void SetActiveStates(const TStateSet& states) noexcept { activeStates_ = states; }
  [[nodiscard]] const std::vector<TNode>& Nodes() const noexcept { return nodes_; }

  TFreeValueEvent OnFreeValue;

  [[nodiscard]] std::string ClassName() const override { return "TKeywords"; }

  // Walks the tree's invariants (sibling order, state unions, the first-character index); raises
  // std::logic_error naming the first one broken.
  void Check() const;

 protected:
  [[nodiscard]] std::unique_ptr<TSM_Base> NewInstance() const override;

 private:
  bool caseSensitive_ = false;
  TSM_CharGroupManager groups_;
  std::vector<TNode> nodes_;
  std::array<int, 256> firstIndex_;  // the root node of each first character, or -1
  int firstRoot_ = -1;               // the first node of the root list
  TStateSet activeStates_;
};

// What a syntax keyword table keeps of each word for streaming.
struct TEndStyleObject {
  TSM_CharGroup Terminator;
  TStateSet States;
  std::int32_t Value = 0;
};

class TSyntaxKeywords : public TKeywords {
 public:
  struct TWord {
    std::string Word;  // as given to Add
    std::unique_ptr<TEndStyleObject> Style;
  };

  // Appends (word, its end-style object) to the ordered list, then stores the word.
  void Add(std::string_view word, bool caseSensitive, std::intptr_t value, const TStateSet& states,
           const TSM_CharGroup& terminator) override;
  void Clear() override;
  [[nodiscard]] const std::vector<TWord>& Words() const noexcept { return words_; }

  // int32 case flag, int32 word count, per word (length byte, characters, terminator group, 32-byte
  // states, int32 value), then an empty word.
  void SaveToStream(TStream& stream) const override;
  void LoadFromStream(TStream& stream) override;
  [[nodiscard]] std::string ClassName() const override { return "TSyntaxKeywords"; }

 protected:
  [[nodiscard]] std::unique_ptr<TSM_Base> NewInstance() const override;

 private:
  std::vector<TWord> words_;
};

}  // namespace quintor
