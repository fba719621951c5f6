#include "lang/keywords.h"

#include <algorithm>

#include <stdexcept>
#include <string>

#include "platform/exceptions.h"
#include "platform/string_table.h"

namespace quintor {

namespace {

constexpr int kDuplicateKeyword = 4202;

// Case folding of the keyword tables: ASCII letters only, as the stored words are.
constexpr std::uint8_t Fold(std::uint8_t c) noexcept {
  return c >= 'A' && c <= 'Z' ? static_cast<std::uint8_t>(c + ('a' - 'A')) : c;
}

constexpr bool IsUpper(std::uint8_t c) noexcept { return c >= 'A' && c <= 'Z'; }

std::uint8_t CharAt(std::string_view text, std::size_t i) noexcept { return static_cast<std::uint8_t>(text[i]); }

}  // namespace

TKeywords::TKeywords() {
  firstIndex_.fill(-1);
  groups_.Add(TSM_CharGroup{});
}

TKeywords::~TKeywords() = default;

std::unique_ptr<TSM_Base> TKeywords::NewInstance() const { return std::make_unique<TKeywords>(); }

int TKeywords::ChildOf(int parent, std::uint8_t c) const noexcept {
  if (parent < 0) return firstIndex_[c];
  int node = nodes_[static_cast<std::size_t>(parent)].FirstChild;
  // Siblings ascend, so the scan stops at the first character that is not smaller.
  while (node >= 0 && nodes_[static_cast<std::size_t>(node)].Char < c) node = nodes_[static_cast<std::size_t>(node)].NextSibling;
  return node >= 0 && nodes_[static_cast<std::size_t>(node)].Char == c ? node : -1;
}

void TKeywords::Add(std::string_view word, bool caseSensitive, std::intptr_t value, const TStateSet& states,
                    const TSM_CharGroup& terminator) {
  caseSensitive_ = caseSensitive;
  if (word.empty()) return;
  ForgetWalk();
  std::string stored(word);
  if (!caseSensitive) {
    for (char& c : stored) c = static_cast<char>(Fold(static_cast<std::uint8_t>(c)));
  }

  // Find how much of the path exists and check for a duplicate before changing anything, so that a
  // rejected word leaves no trace (not even a widened state union).
  int node = -1;
  std::size_t depth = 0;
  for (; depth < stored.size(); ++depth) {
    const int next = ChildOf(node, CharAt(stored, depth));
    if (next < 0) break;
    node = next;
  }
  if (depth == stored.size()) {
    for (const TKeywordEntry& entry : nodes_[static_cast<std::size_t>(node)].Entries) {
      if (entry.States.Intersects(states)) throw EKeywords(FormatStr(kDuplicateKeyword, {stored}));
    }
  }
  const int terminatorId = groups_.Add(terminator);

  // With the room taken first, linking the new nodes cannot fail half-way.
  // (Grown geometrically: reserving just what one word needs would move the whole tree on every Add.)
  const std::size_t needed = nodes_.size() + (stored.size() - depth);
  if (needed > nodes_.capacity()) nodes_.reserve(std::max(needed, 2 * nodes_.capacity()));
  for (; depth < stored.size(); ++depth) {
    const std::uint8_t c = CharAt(stored, depth);
    const int created = static_cast<int>(nodes_.size());
    nodes_.emplace_back();
    nodes_.back().Char = c;
    int* link = node < 0 ? &firstRoot_ : &nodes_[static_cast<std::size_t>(node)].FirstChild;
    while (*link >= 0 && nodes_[static_cast<std::size_t>(*link)].Char < c) link = &nodes_[static_cast<std::size_t>(*link)].NextSibling;
    nodes_.back().NextSibling = *link;
    *link = created;
    if (node < 0) firstIndex_[c] = created;
    node = created;
  }

  TNode& last = nodes_[static_cast<std::size_t>(node)];
  TKeywordEntry added{states, terminatorId, value, caseSensitive, {}};
  const TSM_CharGroup& group = groups_.Get(terminatorId);
  if (group.IsEmpty()) {
    added.Follow.fill(~std::uint64_t{0});
  } else {
    added.Follow = group.Members();
    if (group.Negated()) {
      for (std::uint64_t& word : added.Follow) word = ~word;
    }
  }
  last.Entries.push_back(added);
  anySensitive_ = anySensitive_ || caseSensitive;
  ForgetStarts();
  for (int n = -1, d = 0; d < static_cast<int>(stored.size()); ++d) {
    n = ChildOf(n, CharAt(stored, static_cast<std::size_t>(d)));
    nodes_[static_cast<std::size_t>(n)].States |= states;
  }
}

const TKeywordEntry* TKeywords::WalkFirstValid(int node, std::uint8_t next, bool insensitiveOnly) const noexcept {
  const TWalkNode& n = walk_[static_cast<std::size_t>(node)];
  for (std::uint32_t i = 0; i < n.EntryCount; ++i) {
    const TKeywordEntry& entry = n.Entries[i];
    if (insensitiveOnly && entry.CaseSensitive) continue;
    if (!entry.States.Intersects(activeStates_)) continue;
    if (entry.MayFollow(next)) return &entry;
  }
  return nullptr;
}

void TKeywords::BuildWalk() {
  walk_.assign(nodes_.size(), TWalkNode{});
  walkChildChars_.clear();
  walkChildNodes_.clear();
  walkDense_.clear();
  for (std::size_t i = 0; i < nodes_.size(); ++i) {
    const TNode& node = nodes_[i];
    TWalkNode& w = walk_[i];
    w.States = node.States;
    w.Entries = node.Entries.data();
    w.EntryCount = static_cast<std::uint32_t>(node.Entries.size());
    std::size_t count = 0;
    for (int c = node.FirstChild; c >= 0; c = nodes_[static_cast<std::size_t>(c)].NextSibling) ++count;
    w.ChildCount = static_cast<std::uint16_t>(count);  // at most 256 siblings: their characters differ
    if (count > kDenseChildren) {
      w.Dense = true;
      w.Children = static_cast<std::int32_t>(walkDense_.size());
      walkDense_.resize(walkDense_.size() + 256, -1);
      for (int c = node.FirstChild; c >= 0; c = nodes_[static_cast<std::size_t>(c)].NextSibling) {
        walkDense_[static_cast<std::size_t>(w.Children) + nodes_[static_cast<std::size_t>(c)].Char] = c;
      }
    } else {
      w.Children = static_cast<std::int32_t>(walkChildChars_.size());
      for (int c = node.FirstChild; c >= 0; c = nodes_[static_cast<std::size_t>(c)].NextSibling) {
        walkChildChars_.push_back(nodes_[static_cast<std::size_t>(c)].Char);
        walkChildNodes_.push_back(c);
      }
    }
  }
  walkValid_ = true;
}

// The walk follows two paths through the tree at once: the text's exact spelling and its lower-cased
// spelling. They are the same node until the text shows an upper-case letter; from then on the exact
// path can only hold sensitive words (insensitive ones are stored in lower case) and the folded path
// may only accept insensitive ones. Each path dies where its node's states miss the active states.
const std::array<std::uint64_t, 4>& TKeywords::Starts() noexcept {
  if (starts_ != nullptr) return *starts_;
  const std::uint64_t key = activeStates_.Hash();
  for (std::size_t i = 0; i < startsCount_; ++i) {
    if (startsKeys_[i] == key && startsCache_[i].States == activeStates_) return *(starts_ = &startsCache_[i].Chars);
  }
  std::size_t slot = startsCount_;
  if (startsCount_ < kStartsCache) {
    ++startsCount_;
  } else {
    slot = startsNext_;
    startsNext_ = (startsNext_ + 1) % kStartsCache;
  }
  TStarts& made = startsCache_[slot];
  if (previousStarts_ == &made.Chars) previousStarts_ = nullptr;
  made.States = activeStates_;
  startsKeys_[slot] = key;
  made.Chars = {};
  for (int c = 0; c < 256; ++c) {
    const auto u = static_cast<std::uint8_t>(c);
    const int exact = anySensitive_ ? firstIndex_[u] : -1;
    const int folded = firstIndex_[Fold(u)];
    const bool starts = (exact >= 0 && nodes_[static_cast<std::size_t>(exact)].States.Intersects(activeStates_)) ||
                        (folded >= 0 && nodes_[static_cast<std::size_t>(folded)].States.Intersects(activeStates_));
    if (starts) made.Chars[u >> 6] |= std::uint64_t{1} << (u & 63);
  }
  return *(starts_ = &made.Chars);
}

const TKeywordEntry* TKeywords::Match(TCustomEdStream& stream, bool /*caseSensitive*/, int& length, int& start,
                                     bool forward) {
  start = stream.CharPosition();
  if (!walkValid_) BuildWalk();
  return forward ? MatchForward(stream, length, start) : MatchBackward(stream, length, start);
}

namespace {

// Ends a match: the stream at the far end of the longest word found, or one character on from start in
// the walk's direction when none was (a length of 1 then).
const TKeywordEntry* EndWalk(TCustomEdStream& stream, const TKeywordEntry* best, int farEnd, int start, int& length,
                             bool forward) {
  if (best != nullptr) {
    stream.SetCharPosition(farEnd);
    length = forward ? farEnd - start : start - farEnd;
    return best;
  }
  stream.SetCharPosition(start);
  length = 1;
  if (forward) stream.Advance();
  else if (start > 0) stream.Retreat();
  return nullptr;
}

}  // namespace

const TKeywordEntry* TKeywords::MatchForward(TCustomEdStream& stream, int& length, int start) {
  const TKeywordEntry* best = nullptr;
  int bestEnd = start;
  if (!stream.AtEnd()) {
    auto c = static_cast<std::uint8_t>(stream.PeekChar());
    if (!MayStartWith(c)) {
      length = 1;
      stream.Advance();
      return nullptr;
    }
    // Inside the stream's window the walk reads the characters in place; it falls back to the stream
    // only where the window ends before the walk does.
    int inPlaceLength = 0;
    if (MatchInPlace(stream.Contiguous(), best, inPlaceLength)) {
      if (best != nullptr) {
        stream.SetCharPosition(start + inPlaceLength);
        length = inPlaceLength;
        return best;
      }
      length = 1;
      stream.Advance();
      return nullptr;
    }
    best = nullptr;
    // Without sensitive words every stored word is lower-case: only the folded path can lead anywhere.
    WalkPaths(
        anySensitive_ ? firstIndex_[c] : -1, firstIndex_[Fold(c)],
        [&stream](std::uint8_t& next) {
          stream.Advance();
          if (stream.AtEnd()) return TWalkStep::Last;
          next = static_cast<std::uint8_t>(stream.PeekChar());
          return TWalkStep::More;
        },
        [&](const TKeywordEntry* hit) {
          best = hit;
          bestEnd = stream.CharPosition();
        });
  }
  return EndWalk(stream, best, bestEnd, start, length, true);
}

bool TKeywords::MatchInPlace(std::string_view text, const TKeywordEntry*& best, int& bestLength) const noexcept {
  // The same walk as the stream's below, with the character after the last one of text unknown.
  if (text.empty()) return false;
  const auto* p = reinterpret_cast<const std::uint8_t*>(text.data());
  const std::size_t size = text.size();
  std::size_t i = 0;
  return WalkPaths(
      anySensitive_ ? firstIndex_[p[0]] : -1, firstIndex_[Fold(p[0])],
      [&](std::uint8_t& next) {
        if (++i >= size) return TWalkStep::Stop;
        next = p[i];
        return TWalkStep::More;
      },
      [&](const TKeywordEntry* hit) {
        best = hit;
        bestLength = static_cast<int>(i);
      });
}

const TKeywordEntry* TKeywords::MatchBackward(TCustomEdStream& stream, int& length, int start) {
  // Steps onto the character before the position; false at the start of the text (or outside it).
  const auto stepBack = [&stream](std::uint8_t& c) {
    const int position = stream.CharPosition();
    if (position <= 0) return false;
    stream.Retreat();
    if (stream.CharPosition() != position - 1 || stream.AtEnd()) return false;
    c = static_cast<std::uint8_t>(stream.PeekChar());
    return true;
  };

  const TKeywordEntry* best = nullptr;
  int bestStart = start;
  std::uint8_t c = 0;
  if (stepBack(c)) {
    int wordStart = start;
    WalkPaths(
        firstIndex_[c], firstIndex_[Fold(c)],
        [&](std::uint8_t& next) {
          wordStart = stream.CharPosition();
          return stepBack(next) ? TWalkStep::More : TWalkStep::Last;
        },
        [&](const TKeywordEntry* hit) {
          best = hit;
          bestStart = wordStart;
        });
  }
  return EndWalk(stream, best, bestStart, start, length, false);
}

const TKeywords::TNode* TKeywords::Find(std::string_view word) const {
  if (word.empty()) return nullptr;
  int exact = -1;
  int folded = -1;
  for (std::size_t i = 0; i < word.size(); ++i) {
    const std::uint8_t c = CharAt(word, i);
    if (i == 0 || exact >= 0) exact = ChildOf(exact, c);
    if (i == 0 || folded >= 0) folded = ChildOf(folded, Fold(c));
    if (exact < 0 && folded < 0) return nullptr;
  }
  if (exact >= 0 && !nodes_[static_cast<std::size_t>(exact)].Entries.empty()) return &nodes_[static_cast<std::size_t>(exact)];
  if (folded >= 0 && folded != exact) {
    for (const TKeywordEntry& entry : nodes_[static_cast<std::size_t>(folded)].Entries) {
      if (!entry.CaseSensitive) return &nodes_[static_cast<std::size_t>(folded)];
    }
  }
  return nullptr;
}

void TKeywords::Clear() {
  std::vector<TNode> old;
  old.swap(nodes_);
  firstIndex_.fill(-1);
  firstRoot_ = -1;
  caseSensitive_ = false;
  anySensitive_ = false;
  ForgetStarts();
  ForgetWalk();
  groups_.Clear();
  groups_.Add(TSM_CharGroup{});
  if (OnFreeValue) {
    for (const TNode& node : old) {
      for (const TKeywordEntry& entry : node.Entries) OnFreeValue(entry.Value);
    }
  }
}

void TKeywords::Check() const {
  const auto fail = [](const std::string& what) { throw std::logic_error("TKeywords: " + what); };
  const auto name = [](int node) { return "node " + std::to_string(node); };
  if (groups_.Count() < 1 || !groups_.Get(0).IsEmpty() || groups_.Get(0).Negated()) fail("set id 0 is not the empty group");

  const int count = static_cast<int>(nodes_.size());
  constexpr int kUnreached = -2;
  std::vector<int> parentOf(nodes_.size(), kUnreached);  // -1 for a root node
  std::vector<char> upperOnPath(nodes_.size(), 0);
  const auto node = [this](int i) -> const TNode& { return nodes_[static_cast<std::size_t>(i)]; };

  int roots = 0;
  for (int r = firstRoot_, prev = -1; r >= 0; prev = r, r = node(r).NextSibling) {
    if (r >= count) fail("root list names a node out of range");
    if (parentOf[static_cast<std::size_t>(r)] != kUnreached) fail("root list reaches " + name(r) + " twice");
    if (prev >= 0 && node(prev).Char >= node(r).Char) fail("root list does not ascend at " + name(r));
    if (firstIndex_[node(r).Char] != r) fail("first-character index does not name root " + name(r));
    parentOf[static_cast<std::size_t>(r)] = -1;
    upperOnPath[static_cast<std::size_t>(r)] = IsUpper(node(r).Char) ? 1 : 0;
    ++roots;
  }
  int indexed = 0;
  for (int i : firstIndex_) indexed += i >= 0 ? 1 : 0;
  if (indexed != roots) fail("first-character index holds " + std::to_string(indexed) + " nodes, root list " + std::to_string(roots));

  // Children come after their parent, so one pass in index order reaches every node.
  for (int i = 0; i < count; ++i) {
    if (parentOf[static_cast<std::size_t>(i)] == kUnreached) fail(name(i) + " is not reachable");
    for (int c = node(i).FirstChild, prev = -1; c >= 0; prev = c, c = node(c).NextSibling) {
      if (c >= count || c <= i) fail(name(c) + " is a child of " + name(i) + " but not after it");
      if (parentOf[static_cast<std::size_t>(c)] != kUnreached) fail(name(c) + " is reached twice");
      if (prev >= 0 && node(prev).Char >= node(c).Char) fail("children of " + name(i) + " do not ascend at " + name(c));
      parentOf[static_cast<std::size_t>(c)] = i;
      upperOnPath[static_cast<std::size_t>(c)] = upperOnPath[static_cast<std::size_t>(i)] != 0 || IsUpper(node(c).Char) ? 1 : 0;
    }
  }

  std::vector<TStateSet> unions(nodes_.size());
  for (int i = count - 1; i >= 0; --i) {
    const TNode& n = node(i);
    if (n.Entries.empty() && n.FirstChild < 0) fail(name(i) + " ends no word and has no children");
    TStateSet all;
    for (std::size_t e = 0; e < n.Entries.size(); ++e) {
      const TKeywordEntry& entry = n.Entries[e];
      if (entry.TerminatorId < 0 || entry.TerminatorId >= groups_.Count()) fail(name(i) + " has an entry with an unknown set id");
      if (!entry.CaseSensitive && upperOnPath[static_cast<std::size_t>(i)] != 0) fail(name(i) + " holds an insensitive word with an upper-case letter");
      for (std::size_t f = 0; f < e; ++f) {
        if (n.Entries[f].States.Intersects(entry.States)) fail(name(i) + " has entries with overlapping states");
      }
      all |= entry.States;
    }
    for (int c = n.FirstChild; c >= 0; c = node(c).NextSibling) all |= unions[static_cast<std::size_t>(c)];
    unions[static_cast<std::size_t>(i)] = all;
    if (!(n.States == all)) fail(name(i) + " does not hold the union of the states below it");
  }

  // The lookups' compact copy, when one is made, must be the tree itself.
  if (walkValid_) {
    if (walk_.size() != nodes_.size()) fail("the lookup copy has another number of nodes");
    for (int i = 0; i < count; ++i) {
      const TNode& n = node(i);
      const TWalkNode& w = walk_[static_cast<std::size_t>(i)];
      if (!(w.States == n.States) || w.Entries != n.Entries.data() || w.EntryCount != n.Entries.size()) {
        fail("the lookup copy of " + name(i) + " differs from it");
      }
      int children = 0;
      for (int c = n.FirstChild; c >= 0; c = node(c).NextSibling, ++children) {
        if (WalkChild(i, node(c).Char) != c) fail("the lookup copy of " + name(i) + " misses " + name(c));
      }
      if (children != w.ChildCount) fail("the lookup copy of " + name(i) + " has another number of children");
    }
  }
}

}  // namespace quintor
