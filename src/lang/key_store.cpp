/*
 * Keeps key bindings in a two-level tree: first-level nodes hold a first key with its modifier
 * bits, and their child lists hold second keys without them. Add builds the tree and reports
 * conflicts. Count, Seek, At and Bindings read the tree back in traversal order. Match walks it
 * one key event at a time, keeping the index of the first-level node it waits in as pending_ and
 * the last completed action as matched_action_. Check throws std::logic_error on the first broken
 * invariant.
 */
#include "lang/key_store.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "platform/virtual_keys.h"

namespace quintor {

namespace {

// The index of the node with key in list, or -1.
int FindKey(const std::vector<TKeyStore::TNode>& list, TShortCut key) noexcept {
  // Compares whole key values, modifier bits included, and returns the first equal node.
  const auto found = std::find_if(list.begin(), list.end(), [key](const TKeyStore::TNode& n) { return n.Key == key; });
  return found == list.end() ? -1 : static_cast<int>(found - list.begin());
}

// Appends a node with key to list unless one is there; returns its index.
int FindOrAppend(std::vector<TKeyStore::TNode>& list, TShortCut key) {
  const int at = FindKey(list, key);
  if (at >= 0) return at;
  // A new node starts unbound (not terminal, caNONE, no children), so the caller decides whether a
  // binding ends there.
  list.push_back(TKeyStore::TNode{key, false, caNONE, {}});
  return static_cast<int>(list.size()) - 1;
}

}  // namespace

TKeyStore::TAddResult TKeyStore::Add(TShortCut first, TShortCut second, int action) {
  const bool oneKey = second == scNone;
  const int at = FindOrAppend(nodes_, first);
  {
    TNode& node = nodes_[static_cast<std::size_t>(at)];
    // A node with children was made by an earlier two-key Add, so this conflict leaves the tree
    // unchanged.
    if (oneKey && !node.Children.empty()) return {false, node.Children.front().Action};
    // A first-level node without children was either just appended or made by a one-key Add, so it
    // is terminal either way and setting the flag before the conflict test changes nothing.
    if (oneKey) node.Terminal = true;
  }
  // The node the binding ends at: the first-level node itself, or (when that one is not bound alone)
  // the second key in its child list.
  TNode* reached = &nodes_[static_cast<std::size_t>(at)];
  // When the first key is bound alone, reached stays on it, and its action is reported as the
  // conflict below.
  if (!oneKey && reached->Action == caNONE) {
    // Second keys are compared without modifiers, so a second key pressed with or without Shift
    // lands on the same child.
    const int child = FindOrAppend(reached->Children, WithoutModifiers(second));
    reached = &reached->Children[static_cast<std::size_t>(child)];
    reached->Terminal = true;
  }
  // Example: after adding A then B with one action, adding A then B again finds that child's
  // action and returns {false, it} without overwriting it.
  if (reached->Action != caNONE) return {false, reached->Action};
  reached->Action = action;
  return {true, caNONE};
}

void TKeyStore::Clear() noexcept {
  nodes_.clear();
  // The matcher is reset too, because pending_ indexes nodes_, which is now empty.
  pending_ = -1;
  matched_action_ = caNONE;
}

int TKeyStore::Count() const noexcept {
  int count = 0;
  for (const TNode& node : nodes_) {
    if (node.Terminal) ++count;
    for (const TNode& child : node.Children) {
      if (child.Terminal) ++count;
    }
  }
  return count;
}

std::optional<TKeyPosition> TKeyStore::Seek(TKeyPosition position) const noexcept {
  const int levelSize = static_cast<int>(nodes_.size());
  // Once the first level has no more terminals, the search goes on at child 0 of node 0.
  if (position.Parent < 0) {
    for (int i = std::max(position.Index, 0); i < levelSize; ++i) {
      if (nodes_[static_cast<std::size_t>(i)].Terminal) return TKeyPosition{-1, i};
    }
    position = {0, 0};
  }
  for (int parent = position.Parent; parent < levelSize; ++parent) {
    const std::vector<TNode>& children = nodes_[static_cast<std::size_t>(parent)].Children;
    // Only the starting parent's list resumes at Index. Example: Seek({2,4}) tries children 4
    // onward of node 2, then every child of node 3.
    const int first = parent == position.Parent ? std::max(position.Index, 0) : 0;
    for (int i = first; i < static_cast<int>(children.size()); ++i) {
      if (children[static_cast<std::size_t>(i)].Terminal) return TKeyPosition{parent, i};
    }
  }
  // After a Clear the level is empty, so every old position ends here.
  return std::nullopt;
}

TKeyBinding TKeyStore::At(TKeyPosition position) const {
  if (position.Parent < 0) {
    // at() raises std::out_of_range for a position outside the current lists.
    const TNode& node = nodes_.at(static_cast<std::size_t>(position.Index));
    return {node.Key, scNone, node.Action};
  }
  const TNode& parent = nodes_.at(static_cast<std::size_t>(position.Parent));
  const TNode& child = parent.Children.at(static_cast<std::size_t>(position.Index));
  return {parent.Key, child.Key, child.Action};
}

std::vector<TKeyBinding> TKeyStore::Bindings() const {
  std::vector<TKeyBinding> out;
  for (auto p = First(); p; p = Next(*p)) out.push_back(At(*p));
  return out;
}

TKeyMatch TKeyStore::Match(TShortCut key) {
  if (pending_ < 0) {
    const int at = FindKey(nodes_, key);
    if (at < 0 || key == scNone) return TKeyMatch::kmNotBound;
    const TNode& node = nodes_[static_cast<std::size_t>(at)];
    // A key that starts sequences never completes on its own, so its index is kept and the matcher
    // waits.
    if (!node.Children.empty()) {
      pending_ = at;
      return TKeyMatch::kmFirstKey;
    }
    if (node.Action == caNONE) return TKeyMatch::kmNotBound;
    matched_action_ = node.Action;
    return TKeyMatch::kmCommand;
  }
  const TShortCut bare = WithoutModifiers(key);
  // Reaching for Shift or Ctrl between the two keys of a sequence does not break the sequence.
  if (IsModifierKey(bare)) return TKeyMatch::kmNotBound;
  const std::vector<TNode>& children = nodes_[static_cast<std::size_t>(pending_)].Children;
  // Cleared before the search, so any other key ends the wait whether it matches or not, and it is
  // not tried again at the first level.
  pending_ = -1;
  const int at = FindKey(children, bare);
  if (at < 0) return TKeyMatch::kmNotBound;
  matched_action_ = children[static_cast<std::size_t>(at)].Action;
  return TKeyMatch::kmCommand;
}

TShortCut TKeyStore::PendingFirstKey() const noexcept {
  return pending_ < 0 ? scNone : nodes_[static_cast<std::size_t>(pending_)].Key;
}

void TKeyStore::Check() const {
  const auto fail = [](const std::string& what) { throw std::logic_error("key store: " + what); };
  for (std::size_t i = 0; i < nodes_.size(); ++i) {
    const TNode& node = nodes_[i];
    if (WithoutModifiers(node.Key) == scNone) fail("first-level node without a key");
    for (std::size_t j = i + 1; j < nodes_.size(); ++j) {
      if (nodes_[j].Key == node.Key) fail("first key listed twice");
    }
    if (node.Children.empty()) {
      if (!node.Terminal || node.Action == caNONE) fail("first-level node that binds nothing");
      continue;
    }
    if (node.Terminal || node.Action != caNONE) fail("first key bound alone and as a sequence start");
    for (std::size_t c = 0; c < node.Children.size(); ++c) {
      const TNode& child = node.Children[c];
      if (child.Key == scNone || WithoutModifiers(child.Key) != child.Key) fail("second key with modifiers or none");
      if (!child.Terminal || child.Action == caNONE) fail("second key that binds nothing");
      if (!child.Children.empty()) fail("second key with keys below it");
      for (std::size_t d = c + 1; d < node.Children.size(); ++d) {
        if (node.Children[d].Key == child.Key) fail("second key listed twice");
      }
    }
  }
  // pending_ must be -1 or name a first-level node with children, the only kind Match ever waits
  // in.
  if (pending_ >= static_cast<int>(nodes_.size()) ||
      (pending_ >= 0 && nodes_[static_cast<std::size_t>(pending_)].Children.empty())) {
    fail("matcher waits in a list that does not exist");
  }
}

}  // namespace quintor
