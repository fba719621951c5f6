// The key-sequence store: a two-level tree of keys that maps one-key and two-key sequences to action
// codes, and the matcher that walks it one key event at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "lang/action_codes.h"
#include "platform/types.h"

namespace quintor {

// One binding as the store lists it. Second is 0 for a one-key binding.
struct TKeyBinding {
  TShortCut First = scNone;
  TShortCut Second = scNone;
  int Action = caNONE;
  friend constexpr bool operator==(const TKeyBinding&, const TKeyBinding&) noexcept = default;
};

// What one key event did to the matcher.
enum class TKeyMatch : std::uint8_t {
  kmNotBound,  // no binding starts (or continues) with this key; the key is not consumed
  kmFirstKey,  // the first key of a two-key sequence; the matcher now waits for the second key
  kmCommand,   // the key completed a binding; MatchedAction() names its action
};

// A place in the store's traversal order; only meaningful to the store that handed it out.
struct TKeyPosition {
  int Parent = -1;  // -1: a first-level node; else the first-level node whose child list holds it
  int Index = 0;    // the node's place in its list
  friend constexpr bool operator==(const TKeyPosition&, const TKeyPosition&) noexcept = default;
};

class TKeyStore {
 public:
  // One key of a sequence. Parent and sibling links are implied: a node's siblings follow it in its
  // list, and a child list belongs to the first-level node that holds it.
  struct TNode {
    TShortCut Key = scNone;  // a first key with its modifiers; a second key without them
    bool Terminal = false;   // a binding ends here
    int Action = caNONE;
    std::vector<TNode> Children;  // second keys; only first-level nodes have them
  };

  // The outcome of Add. On a conflict nothing was bound; nodes made on the way stay.
  struct TAddResult {
    bool Added = false;
    int ConflictingAction = caNONE;  // the action already bound where the new one would go
  };

  // Adds the sequence first, then second (0 for a one-key binding; its modifiers are dropped).
  // The caller passes keys with a virtual key in 1..255 and an action code 0..47.
  // Conflicts: a one-key binding on a key that starts two-key sequences (ConflictingAction is the first
  // of those sequences' actions), a two-key sequence whose first key is bound alone, and a sequence
  // that is bound already.
  [[nodiscard]] TAddResult Add(TShortCut first, TShortCut second, int action);

  // Empties the store and resets the matcher.
  void Clear() noexcept;

  [[nodiscard]] const std::vector<TNode>& FirstLevel() const noexcept { return nodes_; }
  // The number of bindings (terminal nodes).
  [[nodiscard]] int Count() const noexcept;

  // Traversal order: every binding of the first level in list order, then the child lists of the
  // first-level nodes in list order. Re-adding the bindings in this order rebuilds the same lists, so
  // a saved and reloaded store saves the same bytes again.
  [[nodiscard]] std::optional<TKeyPosition> First() const noexcept { return Seek({-1, 0}); }
  // The binding after position; a position from before a Clear simply runs out.
  [[nodiscard]] std::optional<TKeyPosition> Next(TKeyPosition position) const noexcept {
    return Seek({position.Parent, position.Index + 1});
  }
  // The binding at a position that First or Next returned since the last Clear.
  [[nodiscard]] TKeyBinding At(TKeyPosition position) const;
  // Every binding in traversal order.
  [[nodiscard]] std::vector<TKeyBinding> Bindings() const;

  // --- the sequence matcher ---
  // One key event: key is the virtual key with its Shift/Ctrl/Alt bits. While waiting for a first key
  // the first level is searched with the modifiers; while waiting for a second key the pending child
  // list is searched without them. A key that matches nothing resets the matcher, except a bare
  // modifier key (Shift, Ctrl, Alt) between the two keys of a sequence, which is only passed over.
  [[nodiscard]] TKeyMatch Match(TShortCut key);
  [[nodiscard]] bool AwaitingSecondKey() const noexcept { return pending_ >= 0; }
  // The first key whose child list the matcher waits in, or 0.
  [[nodiscard]] TShortCut PendingFirstKey() const noexcept;
  // The action of the last full match (caNONE before the first one).
  [[nodiscard]] int MatchedAction() const noexcept { return matched_action_; }
  void ResetMatcher() noexcept { pending_ = -1; }

  // Walks every invariant; raises std::logic_error naming the first one broken.
  void Check() const;

 private:
  // The first binding at or after position in traversal order.
  [[nodiscard]] std::optional<TKeyPosition> Seek(TKeyPosition position) const noexcept;

  // invariants: first-level keys are distinct and non-zero; each first-level node either is terminal
  // with an action and no children, or has children and neither a terminal flag nor an action.
  // Children: distinct non-zero keys without modifier bits, each terminal with an action, no children.
  std::vector<TNode> nodes_;
  int pending_ = -1;  // invariant: -1 (waiting for a first key) or a first-level node that has children
  int matched_action_ = caNONE;
};

}  // namespace quintor
