/*
 * Keeps words lower-cased in a character tree stored as one vector of nodes linked by index.
 * first_ picks the node of a word's first character, Child leads to the list of characters that
 * may follow, and Next steps through the alternatives in that list. Locate builds the path that
 * DefineMacro and AddWord mark, Find and MatchWord only read the tree, and Check walks all of it.
 * Indices rather than pointers survive the vector growing.
 */
#include "lang/word_store.h"

#include <stdexcept>

namespace quintor {

std::int32_t TWordStore::Locate(std::string_view word) {
  if (word.empty()) return kNone;
  const unsigned char first = Lower(static_cast<unsigned char>(word[0]));
  if (first_[first] == kNone) {
    first_[first] = static_cast<std::int32_t>(nodes_.size());
    // A first-character node never gets a Next: the index alone leads to it, as Check requires.
    nodes_.emplace_back().Ch = first;
  }
  std::int32_t node = first_[first];
  for (std::size_t i = 1; i < word.size(); ++i) {
    const unsigned char c = Lower(static_cast<unsigned char>(word[i]));
    std::int32_t child = nodes_[static_cast<std::size_t>(node)].Child;
    std::int32_t last = kNone;
    // last keeps the final alternative passed, so that a new node can be linked at the end of the
    // list.
    while (child != kNone && nodes_[static_cast<std::size_t>(child)].Ch != c) {
      last = child;
      child = nodes_[static_cast<std::size_t>(child)].Next;
    }
    if (child == kNone) {
      child = static_cast<std::int32_t>(nodes_.size());
      nodes_.emplace_back().Ch = c;  // may move the nodes: they are indexed again below
      // A node with no children yet gets the new node as the head of its child list.
      if (last == kNone) {
        nodes_[static_cast<std::size_t>(node)].Child = child;
      } else {
        nodes_[static_cast<std::size_t>(last)].Next = child;
      }
    }
    node = child;
  }
  return node;
}

std::int32_t TWordStore::Find(std::string_view word) const {
  if (word.empty()) return kNone;
  std::int32_t node = first_[Lower(static_cast<unsigned char>(word[0]))];
  // Stops as soon as a character has no node, and then returns kNone. A prefix of a stored word
  // still finds its node, so callers test WordEnd or HasValue.
  for (std::size_t i = 1; i < word.size() && node != kNone; ++i) {
    const unsigned char c = Lower(static_cast<unsigned char>(word[i]));
    node = nodes_[static_cast<std::size_t>(node)].Child;
    while (node != kNone && nodes_[static_cast<std::size_t>(node)].Ch != c) {
      node = nodes_[static_cast<std::size_t>(node)].Next;
    }
  }
  return node;
}

void TWordStore::DefineMacro(std::string_view name, std::string_view text) {
  const std::int32_t at = Locate(name);
  // Only an empty name gives kNone here.
  if (at == kNone) return;
  TNode& node = nodes_[static_cast<std::size_t>(at)];
  node.WordEnd = true;
  node.HasValue = true;
  node.Value.assign(text);
}

void TWordStore::AddWord(std::string_view word, int id) {
  const std::int32_t at = Locate(word);
  if (at == kNone) return;
  TNode& node = nodes_[static_cast<std::size_t>(at)];
  node.WordEnd = true;
  node.Id = id;
}

const std::string* TWordStore::FindMacro(std::string_view name) const {
  const std::int32_t at = Find(name);
  if (at == kNone) return nullptr;
  const TNode& node = nodes_[static_cast<std::size_t>(at)];
  // A node that only ends a reserved word, or that lies inside a longer word, has no text, so it
  // counts as no macro.
  return node.HasValue ? &node.Value : nullptr;
}

TWordMatch TWordStore::MatchWord(std::string_view text) const {
  TWordMatch best;
  if (text.empty()) return best;
  std::int32_t node = first_[Lower(static_cast<unsigned char>(text[0]))];
  std::size_t length = 1;
  while (node != kNone) {
    const TNode& n = nodes_[static_cast<std::size_t>(node)];
    // Only nodes with an id are reserved words; a node that only ends a macro keeps id -1 and is
    // passed over.
    if (n.WordEnd && n.Id >= 0) {
      // Example: with "or" stored, the 'r' node in "order" is reached at length 2, but 'd'
      // follows, so no match is kept. In "or " the match holds with length 2.
      const bool runs_on = IsIdentChar(n.Ch) && length < text.size() &&
                           IsIdentChar(static_cast<unsigned char>(text[length]));
      if (!runs_on) best = TWordMatch{n.Id, length};
    }
    // The walk stops at the text's end, keeping the longest match seen so far.
    if (length >= text.size()) break;
    const unsigned char c = Lower(static_cast<unsigned char>(text[length]));
    node = n.Child;
    while (node != kNone && nodes_[static_cast<std::size_t>(node)].Ch != c) {
      node = nodes_[static_cast<std::size_t>(node)].Next;
    }
    ++length;
  }
  return best;
}

void TWordStore::Check() const {
  const auto fail = [](const std::string& what) { throw std::logic_error("word store: " + what); };
  const auto valid = [this](std::int32_t link) {
    return link == kNone || (link >= 0 && static_cast<std::size_t>(link) < nodes_.size());
  };
  std::vector<bool> seen(nodes_.size(), false);
  std::vector<std::int32_t> lists;  // heads of lists still to walk
  for (std::size_t c = 0; c < first_.size(); ++c) {
    const std::int32_t head = first_[c];
    if (!valid(head)) fail("index link out of range");
    if (head == kNone) continue;
    const TNode& node = nodes_[static_cast<std::size_t>(head)];
    if (node.Ch != c) fail("index entry heads a node of another character");
    if (node.Next != kNone) fail("first-character node with an alternative");
    lists.push_back(head);
  }
  while (!lists.empty()) {
    std::int32_t at = lists.back();
    lists.pop_back();
    // Duplicate characters are checked per list, since lists under other parents may reuse the
    // same characters.
    std::vector<bool> chars(256, false);
    for (; at != kNone; at = nodes_[static_cast<std::size_t>(at)].Next) {
      if (!valid(at)) fail("link out of range");
      if (seen[static_cast<std::size_t>(at)]) fail("node reached twice");
      seen[static_cast<std::size_t>(at)] = true;
      const TNode& node = nodes_[static_cast<std::size_t>(at)];
      if (node.Ch >= 'A' && node.Ch <= 'Z') fail("upper-case character stored");
      if (chars[node.Ch]) fail("character listed twice at one depth");
      chars[node.Ch] = true;
      if (node.HasValue && !node.WordEnd) fail("macro text on a node that ends no word");
      if (node.WordEnd && !node.HasValue && node.Id < 0) fail("word end without an id or a text");
      if (!valid(node.Child)) fail("child link out of range");
      if (node.Child != kNone) lists.push_back(node.Child);
    }
  }
  // A node never reached from first_ breaks the rule that every node is reached exactly once.
  for (bool s : seen) {
    if (!s) fail("node not reachable");
  }
}

}  // namespace quintor
