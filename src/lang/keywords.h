// Keyword tables: a character tree that finds, at the current position of a character stream, the
// longest stored word valid in the active states whose following character satisfies the word's
// terminator group. TSyntaxKeywords also keeps the words in order so that the table can be streamed.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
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
  // The case rule the word was added with. An insensitive word is stored lower-cased and matches the
  // text in any ASCII case; a sensitive one matches only its own spelling. Kept per word so that a
  // table mixing both (a script that switches its case flag between word lists) keeps each word's rule.
  bool CaseSensitive = false;
  // The characters that may follow the word: the terminator group's members (negation applied), or
  // every code when the group is empty. A copy, so that a lookup tests one bit.
  std::array<std::uint64_t, 4> Follow{};

  [[nodiscard]] bool MayFollow(std::uint8_t c) const noexcept { return ((Follow[c >> 6] >> (c & 63)) & 1u) != 0; }
};

// invariants (see Check): siblings ascend strictly by character; a child's index is larger than its
// parent's; a node's States is exactly the union of the states of the entries at and below it; every
// node lies on the path of a stored word; firstIndex_ names exactly the root nodes; an insensitive
// entry's path holds no upper-case letter; set id 0 is the empty, plain group.
class TKeywords : public TSM_Base {
 public:
  // Called with each entry's value when the table is cleared. The values belong to the table's user,
  // so the destructor does not call it: by then a handler bound to a derived table would reach a
  // half-destroyed object. A user whose values need freeing calls Clear() before letting go.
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

  // Stores word with its meaning. The case flag of the table becomes caseSensitive, and the word keeps
  // that rule for itself (see TKeywordEntry::CaseSensitive); an insensitive word is stored in lower
  // case (ASCII). An empty word is ignored. Raises EKeywords 4202 "Duplicate keyword - '%s'" (the word
  // as stored) when the stored spelling already has an entry whose states intersect states; the table
  // is then unchanged. A sensitive "SELECT" and an insensitive "select" are different spellings and
  // may share states: at equal length the exact sensitive spelling wins the lookup.
  virtual void Add(std::string_view word, bool caseSensitive, std::intptr_t value, const TStateSet& states,
                   const TSM_CharGroup& terminator);

  // The lookup at the stream's position (forward, as the scanner uses it) or ending at it (backward,
  // over words stored reversed). start is the position the lookup began at.
  //
  // A word matches when its entry's states intersect the active states and its terminator group is
  // empty or holds the character that follows the word (code 0 at the end of the text, so an empty
  // terminator accepts the end); the longest matching word wins, and for one word the first entry
  // added that matches. Forward, on a match the stream stands just after the word; backward the walk
  // reads the characters before the stream's position (the stream stands where the word ends, e.g.
  // at the caret), the character "following" the word is the one before it (code 0 at the start of
  // the text, where the walk stops), and on a match the stream stands on the word's first character.
  // Either way length is the word's length. With no match the stream goes back to start and then
  // one character on in the walk's direction (not past either end), length is 1, the result is null.
  //
  // Each word matches by its own case rule; caseSensitive does not change that. It is kept for callers
  // written against a table-wide flag: letting it decide would let a later Add with another case
  // flag change how the words already added match.
  [[nodiscard]] virtual const TKeywordEntry* Match(TCustomEdStream& stream, bool caseSensitive, int& length,
                                                   int& start, bool forward = true);

  // The node where the whole word ends, when that node has an entry whose case rule accepts this
  // spelling (any case for an insensitive word, the exact spelling for a sensitive one); else null.
  [[nodiscard]] const TNode* Find(std::string_view word) const;

  // Frees every node and entry (calling OnFreeValue for each value, after the table is already empty,
  // so a handler that raises leaves a clean table), empties the group manager (which then holds only
  // the empty group again) and clears the case flag. The active states stay.
  virtual void Clear();

  [[nodiscard]] bool CaseSensitive() const noexcept { return caseSensitive_; }
  [[nodiscard]] TSM_CharGroupManager& Groups() noexcept { return groups_; }
  [[nodiscard]] const TSM_CharGroupManager& Groups() const noexcept { return groups_; }
  [[nodiscard]] const TStateSet& ActiveStates() const noexcept { return activeStates_; }
  void SetActiveStates(const TStateSet& states) noexcept {
    if (states == activeStates_) return;
    // A scan mostly goes back and forth between two sets (into a tag and out of it again): the set
    // left last is kept with its start characters, so that going back needs no cache lookup.
    if (starts_ != nullptr && states == previousStates_) {
      std::swap(previousStarts_, starts_);
      previousStates_ = activeStates_;
      activeStates_ = states;
      return;
    }
    if (starts_ != nullptr) {
      previousStates_ = activeStates_;
      previousStarts_ = starts_;
    }
    activeStates_ = states;
    starts_ = nullptr;
  }
  [[nodiscard]] const std::vector<TNode>& Nodes() const noexcept { return nodes_; }

  // Whether some word valid in the active states starts with c (in either case). A forward Match at a
  // character for which this is false finds nothing and only steps the stream one character on, so
  // the scanner asks this first and spares itself the lookup for most characters of a text.
  [[nodiscard]] bool MayStartWith(std::uint8_t c) noexcept {
    const std::array<std::uint64_t, 4>& starts = starts_ != nullptr ? *starts_ : Starts();
    return ((starts[c >> 6] >> (c & 63)) & 1u) != 0;
  }

  TFreeValueEvent OnFreeValue;

  [[nodiscard]] std::string ClassName() const override { return "TKeywords"; }

  // Walks the tree's invariants (listed above the class); raises std::logic_error naming the first
  // one broken.
  virtual void Check() const;

 protected:
  [[nodiscard]] std::unique_ptr<TSM_Base> NewInstance() const override;
  void SetCaseSensitive(bool caseSensitive) noexcept { caseSensitive_ = caseSensitive; }

 private:
  // The child of parent (or the root node, for parent -1) holding c, or -1.
  [[nodiscard]] int ChildOf(int parent, std::uint8_t c) const noexcept;
  [[nodiscard]] const TKeywordEntry* MatchForward(TCustomEdStream& stream, int& length, int start);
  // The forward walk over characters in memory; false when it would have to read past text's end
  // (the end of the text itself is not known here), and then the stream walk decides.
  [[nodiscard]] bool MatchInPlace(std::string_view text, const TKeywordEntry*& best, int& bestLength) const noexcept;
  [[nodiscard]] const TKeywordEntry* MatchBackward(TCustomEdStream& stream, int& length, int start);

  // The lookups walk a compact copy of the tree, made from nodes_ when first needed after a change:
  // one node fits a cache line, the children of a node lie side by side (their characters in one
  // run of bytes), and a node with many children has a table by character instead. Indexes are those
  // of nodes_.
  struct TWalkNode {
    TStateSet States;                         // as the tree node's
    const TKeywordEntry* Entries = nullptr;   // the tree node's entries (its vector's storage)
    std::uint32_t EntryCount = 0;
    // With Dense, the first of the node's 256 slots in walkDense_; else the first of its children in
    // walkChildChars_ / walkChildNodes_.
    std::int32_t Children = 0;
    std::uint16_t ChildCount = 0;
    bool Dense = false;
  };
  static constexpr std::uint16_t kDenseChildren = 6;  // more children than this get a table
  void BuildWalk();
  void ForgetWalk() noexcept { walkValid_ = false; }
  [[nodiscard]] int WalkChild(int node, std::uint8_t c) const noexcept {
    const TWalkNode& n = walk_[static_cast<std::size_t>(node)];
    if (n.Dense) return walkDense_[static_cast<std::size_t>(n.Children) + c];
    const std::uint8_t* chars = walkChildChars_.data() + n.Children;
    for (std::uint16_t i = 0; i < n.ChildCount; ++i) {
      if (chars[i] >= c) return chars[i] == c ? walkChildNodes_[static_cast<std::size_t>(n.Children) + i] : -1;
    }
    return -1;
  }
  [[nodiscard]] bool WalkAlive(int node) const noexcept {
    return node >= 0 && walk_[static_cast<std::size_t>(node)].States.Intersects(activeStates_);
  }
  // The first entry of node valid in the active states whose terminator accepts next; insensitiveOnly
  // when the node was reached by folding the text's case.
  [[nodiscard]] const TKeywordEntry* WalkFirstValid(int node, std::uint8_t next, bool insensitiveOnly) const noexcept;
  // Every walk follows two paths at once: the text's exact spelling and its lower-cased one (the same
  // node until the text shows an upper-case letter). The entry a word ending on them gives when next
  // follows: the exact path's, else the folded path's insensitive one.
  [[nodiscard]] const TKeywordEntry* PathsFirstValid(int exact, int folded, std::uint8_t next) const noexcept {
    const TKeywordEntry* hit = exact >= 0 ? WalkFirstValid(exact, next, false) : nullptr;
    if (hit == nullptr && folded >= 0 && folded != exact) hit = WalkFirstValid(folded, next, true);
    return hit;
  }
  // How a walk goes on after a character: to the next one, which is the last to be read (the text
  // ends after it), or not at all (what follows cannot be read here).
  enum class TWalkStep : std::uint8_t { More, Last, Stop };
  // The walk every match shares, from the nodes of the first character on both paths while either is
  // alive in the active states. advance(next) moves past the character just matched and puts the one
  // after it in next (left 0 at the end); found(entry) hears each word that ends there, shorter words
  // first. True when the paths died out, false when advance ended the walk.
  template <class Advance, class Found>
  bool WalkPaths(int exact, int folded, Advance&& advance, Found&& found) const {
    for (;;) {
      if (!WalkAlive(exact)) exact = -1;
      if (!WalkAlive(folded)) folded = -1;
      if (exact < 0 && folded < 0) return true;
      std::uint8_t next = 0;
      const TWalkStep step = advance(next);
      if (step == TWalkStep::Stop) return false;
      if (const TKeywordEntry* hit = PathsFirstValid(exact, folded, next)) found(hit);
      if (step == TWalkStep::Last) return false;
      StepPaths(exact, folded, next);
    }
  }
  // Both paths one character on.
  void StepPaths(int& exact, int& folded, std::uint8_t c) const noexcept {
    const std::uint8_t lower = c >= 'A' && c <= 'Z' ? static_cast<std::uint8_t>(c + ('a' - 'A')) : c;
    if (exact == folded && lower == c) {
      exact = folded = WalkChild(folded, c);
    } else {
      exact = exact >= 0 ? WalkChild(exact, c) : -1;
      folded = folded >= 0 ? WalkChild(folded, lower) : -1;
    }
  }

  bool caseSensitive_ = false;
  // Some word is case-sensitive: only then can the text's exact spelling lead to another node than
  // its folded spelling.
  bool anySensitive_ = false;
  // The characters (in either case) at which some word valid in the active states starts: most
  // characters of a text start none, and the lookup then ends without touching the tree. A scan
  // moves between a handful of state sets, so the last few are kept; adding words forgets them.
  struct TStarts {
    TStateSet States;
    std::array<std::uint64_t, 4> Chars{};
  };
  static constexpr std::size_t kStartsCache = 16;
  const std::array<std::uint64_t, 4>& Starts() noexcept;
  void ForgetStarts() noexcept {
    startsCount_ = 0;
    starts_ = nullptr;
    previousStarts_ = nullptr;
  }
  std::array<TStarts, kStartsCache> startsCache_{};
  std::array<std::uint64_t, kStartsCache> startsKeys_{};  // the Hash of each entry's States
  std::size_t startsCount_ = 0;   // entries of the cache in use
  std::size_t startsNext_ = 0;    // the entry the next new set replaces once the cache is full
  const std::array<std::uint64_t, 4>* starts_ = nullptr;  // those of the active states, when known
  // The set the active states were before, with its start characters; previousStarts_ is null when
  // there is none. Both point into startsCache_; an entry that is replaced is no longer either.
  TStateSet previousStates_;
  const std::array<std::uint64_t, 4>* previousStarts_ = nullptr;
  TSM_CharGroupManager groups_;
  std::vector<TNode> nodes_;
  std::array<int, 256> firstIndex_{};  // the root node of each first character, or -1
  int firstRoot_ = -1;                 // the first node of the root list
  TStateSet activeStates_;
  std::vector<TWalkNode> walk_;
  std::vector<std::uint8_t> walkChildChars_;
  std::vector<int> walkChildNodes_;
  std::vector<int> walkDense_;
  bool walkValid_ = false;
};

// What a syntax keyword table keeps of each word for streaming.
struct TEndStyleObject {
  TSM_CharGroup Terminator;
  TStateSet States;
  std::int32_t Value = 0;
  bool CaseSensitive = false;  // the word's own case rule
};

class TSyntaxKeywords : public TKeywords {
 public:
  struct TWord {
    std::string Word;  // as given to Add
    std::unique_ptr<TEndStyleObject> Style;
  };

  // Stores the word, then appends (word, its end-style object) to the ordered list, so a word that
  // raises is not listed. The value must be a token value 0..255 (else EKeywords, nothing stored); an
  // empty word is ignored and not listed, since in the stream it would read as the end marker.
  void Add(std::string_view word, bool caseSensitive, std::intptr_t value, const TStateSet& states,
           const TSM_CharGroup& terminator) override;
  void Clear() override;
  [[nodiscard]] const std::vector<TWord>& Words() const noexcept { return words_; }

  // int32 case flag, int32 word count, per word (length byte, characters, terminator group, 32-byte
  // states, int32 value), then an empty word. The stream has one case flag for the table; a word whose
  // own rule differs from it (a table that mixes them) carries 0x100 in its value. Saving raises
  // EWriteError, before writing anything, for a word longer than the 255 characters a length byte
  // can say. Loading clears the table, re-adds every record (duplicates raise), bounds every count
  // by what the stream can hold, rejects values outside 0..255 and a count that disagrees with the
  // records; any failure (EReadError for a short stream) leaves the table cleared.
  void SaveToStream(TStream& stream) const override;
  void LoadFromStream(TStream& stream) override;
  // The tree's invariants, and the ordered list agreeing with the tree entry for entry.
  void Check() const override;
  [[nodiscard]] std::string ClassName() const override { return "TSyntaxKeywords"; }

 protected:
  [[nodiscard]] std::unique_ptr<TSM_Base> NewInstance() const override;

 private:
  std::vector<TWord> words_;
};

}  // namespace quintor
