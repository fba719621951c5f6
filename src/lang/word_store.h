// The word tree of the script lexer: macro names with their replacement texts, and reserved words with
// their token codes. Words are kept lower-cased (ASCII), so every look-up ignores case.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quintor {

// A reserved word found at the start of a text.
struct TWordMatch {
  int Id = -1;              // -1: nothing matched
  std::size_t Length = 0;   // characters of the text the word covers
};

class TWordStore {
 public:
  TWordStore() { first_.fill(kNone); }

  // Stores (or replaces) the replacement text of a macro. An empty name stores nothing.
  void DefineMacro(std::string_view name, std::string_view text);
  // Stores a reserved word with its id (replacing an earlier id). An empty word stores nothing.
  void AddWord(std::string_view word, int id);

  // The replacement text of a whole-word macro name, or null. The pointer lasts until the store changes.
  [[nodiscard]] const std::string* FindMacro(std::string_view name) const;
  [[nodiscard]] bool IsDefined(std::string_view name) const { return FindMacro(name) != nullptr; }

  // The longest stored word that text starts with. A word whose last character is an identifier
  // character (letter, digit, '_') only counts when the text does not go on with one, so "or" is not
  // found in "order" while "=" is found in "==".
  [[nodiscard]] TWordMatch MatchWord(std::string_view text) const;

  [[nodiscard]] std::size_t NodeCount() const noexcept { return nodes_.size(); }

  // Walks every invariant; raises std::logic_error naming the first one broken.
  void Check() const;

  [[nodiscard]] static bool IsIdentChar(unsigned char c) noexcept {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  }
  [[nodiscard]] static unsigned char Lower(unsigned char c) noexcept {
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
  }

 private:
  static constexpr std::int32_t kNone = -1;

  // One character of one or more words. The nodes of one depth that share a prefix form a list through
  // Next; Child is the list of the characters that may follow.
  struct TNode {
    unsigned char Ch = 0;       // lower-cased
    std::int32_t Next = kNone;  // the next alternative at this depth
    std::int32_t Child = kNone;
    bool WordEnd = false;  // a word ends here (a reserved word, or a macro with HasValue)
    int Id = -1;
    bool HasValue = false;
    std::string Value;
  };

  // The node of the last character of word, made on the way; kNone for an empty word.
  std::int32_t Locate(std::string_view word);
  // The node of the last character of word, or kNone when the tree does not hold it.
  [[nodiscard]] std::int32_t Find(std::string_view word) const;

  // invariants: every link is kNone or an index into nodes_; every node is reached exactly once from
  // first_; the nodes of one list have distinct characters; first_[c] heads a list of character c only.
  std::array<std::int32_t, 256> first_{};  // the node of each first character, or kNone
  std::vector<TNode> nodes_;
};

}  // namespace quintor
