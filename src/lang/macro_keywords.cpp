/*
 * Keeps named replacement texts in a map ordered by case-folded name, with an index from each
 * entry's id back to its map node. Each name is entered reversed into the inherited keyword tree,
 * carrying the id as its value, so that matching backwards from the caret finds a name ending
 * there and EntryOfValue turns the match back into an entry. A new name is added to the tree on
 * its own; deleting an entry or changing a name's spelling or case rule clears the tree and
 * re-enters every entry. An expansion handler installed by an owner runs the replacement, and
 * Check verifies that map, id index and tree agree.
 */
#include "lang/macro_keywords.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

#include "lang/char_group.h"
#include "lang/state_set.h"
#include "platform/virtual_keys.h"

namespace quintor {

namespace {

// Macro names are valid in every lookup the tables make: state 0, which the tables keep active.
constexpr TStateSet kMacroStates = TStateSet::Of({0});

// Folds only ASCII A to Z, so 'Q' (0x51) becomes 'q' (0x71); bytes 0x80 and above are left as they
// are and compare by value.
constexpr unsigned char Fold(unsigned char c) noexcept {
  return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

std::string LowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(Fold(static_cast<unsigned char>(c)));
  return lower;
}

}  // namespace

// Example: "a\r\n\nb\x01" gives "a\r\rb.", because CR LF becomes one CR, the lone LF a second CR,
// and 0x01 a dot. The output never holds LF, and two CRs in a row are not a pair, so normalising
// twice changes nothing; Check relies on that.
std::string NormalizeMacroText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      // A CR LF or LF CR pair is one line break.
      const char partner = c == '\r' ? '\n' : '\r';
      // Only a CR and an LF form a pair, so "\r\r" stays two breaks.
      if (i + 1 < text.size() && text[i + 1] == partner) ++i;
      out += '\r';
    } else if (static_cast<unsigned char>(c) < 0x20 && c != '\t') {
      out += '.';
    } else {
      out += c;
    }
  }
  return out;
}

// "Ab" and "aB" are equivalent, so the map treats them as one key; that is how find ignores letter
// case. When one name is a prefix of the other, the shorter sorts first, e.g. "ab" before "ABC".
bool TMacroNameLess::operator()(std::string_view a, std::string_view b) const noexcept {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char ca = Fold(static_cast<unsigned char>(a[i]));
    const unsigned char cb = Fold(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb;
  }
  return a.size() < b.size();
}

// Ctrl+J is the initial trigger key, and lookups are limited to state 0, the only state macro
// names are entered in.
TMacroKeywords::TMacroKeywords() : hotKey_(static_cast<TShortCut>(scCtrl | VK_J)) {
  SetActiveStates(kMacroStates);
}

std::unique_ptr<TSM_Base> TMacroKeywords::NewInstance() const { return std::make_unique<TMacroKeywords>(); }

// Reversed because the tree is matched backwards from the caret: "for" is entered as "rof". The
// empty char group means no terminator has to follow the name.
void TMacroKeywords::EnterName(const TMacroEntry& entry) {
  std::string reversed(entry.Name.rbegin(), entry.Name.rend());
  TKeywords::Add(reversed, entry.CaseSensitive, entry.Id, kMacroStates, TSM_CharGroup());
}

// Only the tree is cleared; entries keep their ids, so byId_ stays valid.
void TMacroKeywords::RebuildTree() {
  TKeywords::Clear();
  for (const auto& [name, entry] : entries_) EnterName(entry);
}

void TMacroKeywords::AddMacro(std::string_view name, std::string_view description, bool caseSensitive,
                              std::string_view text) {
  // Dropping empty names keeps Check's non-empty rule.
  if (name.empty()) return;
  TMacroEntry entry;
  entry.Name = caseSensitive ? std::string(name) : LowerAscii(name);
  // find returns npos when there is no NUL, and substr(0, npos) keeps the whole description.
  entry.Description = std::string(description.substr(0, description.find('\0')));
  entry.Text = NormalizeMacroText(text);
  entry.CaseSensitive = caseSensitive;
  hasEntryList_ = true;

  // The lookup folds case, so adding "FOR" finds an existing "for".
  const auto existing = entries_.find(entry.Name);
  if (existing != entries_.end()) {
    TMacroEntry& old = existing->second;
    old.Description = std::move(entry.Description);
    old.Text = std::move(entry.Text);
    // Keys are equivalent, so the names can differ only in letter case, e.g. an insensitive "for"
    // that is added again case-sensitively as "For".
    if (old.Name != entry.Name || old.CaseSensitive != entry.CaseSensitive) {
      // Another spelling or case rule of the same name: the entry keeps its place and id (the folded
      // order is the same) but is filed and entered in the tree under the new spelling.
      auto handle = entries_.extract(existing);
      handle.key() = entry.Name;
      handle.mapped().Name = std::move(entry.Name);
      handle.mapped().CaseSensitive = entry.CaseSensitive;
      // Extracting invalidates iterators to the node, so the id index has to be pointed at the
      // reinserted node.
      const auto placed = entries_.insert(std::move(handle)).position;
      byId_[placed->second.Id] = placed;
      // The tree still holds the old spelling and case rule, and it is refreshed by rebuilding it
      // whole.
      RebuildTree();
    }
    // With the same spelling and case rule, only the description and text change; the tree word
    // and id stay.
    return;
  }
  // Ids start at 1 and only grow, and no operation resets them, so an id is never reused; Check
  // requires 0 < id < nextId_.
  entry.Id = nextId_++;
  std::string key = entry.Name;
  const auto [it, inserted] = entries_.emplace(std::move(key), std::move(entry));
  byId_.emplace(it->second.Id, it);
  // If entering the name in the tree throws, the entry is taken out of the index and the map
  // before rethrowing, so the invariants still hold; the index is erased first, while it is still
  // valid.
  try {
    EnterName(it->second);
  } catch (...) {
    byId_.erase(it->second.Id);
    entries_.erase(it);
    throw;
  }
}

bool TMacroKeywords::DeleteTemplate(std::string_view name) {
  const auto it = entries_.find(name);
  if (it == entries_.end()) return false;
  byId_.erase(it->second.Id);
  entries_.erase(it);
  // The tree is cleared and refilled, not edited, to drop the one word.
  RebuildTree();
  return true;
}

void TMacroKeywords::AddTemplate(std::string_view name, std::string_view description, std::string_view text) {
  // AddMacro replaces an entry of the same name in place; deleting first would only rebuild the tree.
  AddMacro(name, description, false, text);
}

bool TMacroKeywords::LookupTemplate(std::string_view name, std::string& text) const {
  const TMacroEntry* entry = FindEntry(name);
  text = entry != nullptr ? entry->Text : std::string();
  return entry != nullptr;
}

void TMacroKeywords::ClearMacros() {
  entries_.clear();
  byId_.clear();
  hasEntryList_ = false;
  TKeywords::Clear();
}

// Routing every tree clear through ClearMacros means no entry can outlive its tree word.
void TMacroKeywords::Clear() { ClearMacros(); }

const TMacroEntry* TMacroKeywords::FindEntry(std::string_view name) const {
  const auto it = entries_.find(name);
  return it != entries_.end() ? &it->second : nullptr;
}

const TMacroEntry* TMacroKeywords::EntryOfValue(std::intptr_t value) const {
  const auto it = byId_.find(value);
  return it != byId_.end() ? &it->second->second : nullptr;
}

// Returns null with length 0, without moving the stream, when the caret is at the start or the
// table is empty. A tree match whose value is no entry's id also gives null.
const TMacroEntry* TMacroKeywords::MatchBefore(TCustomEdStream& stream, int caret, int& length) {
  length = 0;
  if (caret <= 0 || entries_.empty()) return nullptr;
  stream.SetCharPosition(caret);
  int start = 0;
  int matched = 0;
  const TKeywordEntry* found = Match(stream, CaseSensitive(), matched, start, false);
  const TMacroEntry* entry = found != nullptr ? EntryOfValue(found->Value) : nullptr;
  if (entry != nullptr) length = matched;
  return entry;
}

bool TMacroKeywords::IsHotKey(WORD key, TShiftState shift) const {
  if (!hotKeyEnabled_ || hotKey_ == scNone) return false;
  const TShortCut pressed = ShortCut(key, shift);
  return pressed != scNone && pressed == hotKey_;
}

void TMacroKeywords::SetExpansionHandler(const void* owner, TExpandEvent handler) {
  expansionOwner_ = owner;
  onExpand_ = std::move(handler);
}

// A different owner's call leaves the handler in place, so an editor that lost focus cannot remove
// its successor's handler.
void TMacroKeywords::ReleaseExpansionHandler(const void* owner) noexcept {
  if (expansionOwner_ != owner) return;
  expansionOwner_ = nullptr;
  onExpand_ = nullptr;
}

bool TMacroKeywords::Expand(std::string_view typedWord, std::string_view text) {
  if (!onExpand_) return false;
  // The handler may install another editor's handler while it runs; run a copy.
  const TExpandEvent handler = onExpand_;
  // Running the copy keeps the std::function alive even if the handler replaces onExpand_ while it
  // runs.
  handler(*this, typedWord, text);
  return true;
}

void TMacroKeywords::Check() const {
  TKeywords::Check();
  if (byId_.size() != entries_.size()) throw std::logic_error("macro table: id index and entries differ in size");
  std::size_t treeWords = 0;
  // Each tree word belongs to one node's Entries, so the sum counts the words in the tree.
  for (const TNode& node : Nodes()) treeWords += node.Entries.size();
  if (treeWords != entries_.size()) throw std::logic_error("macro table: keyword tree and entries differ in size");
  for (const auto& item : entries_) {
    const TMacroEntry& entry = item.second;
    if (item.first != entry.Name) throw std::logic_error("macro table: entry filed under another name");
    if (entry.Name.empty()) throw std::logic_error("macro table: empty name");
    if (!entry.CaseSensitive && entry.Name != LowerAscii(entry.Name)) {
      throw std::logic_error("macro table: insensitive name not in lower case");
    }
    if (entry.Id <= 0 || entry.Id >= nextId_) throw std::logic_error("macro table: id out of range");
    const auto id = byId_.find(entry.Id);
    if (id == byId_.end() || &id->second->second != &entry) throw std::logic_error("macro table: id index wrong");
    // Because normalising is idempotent, a stored text must equal its own normalisation.
    if (entry.Text != NormalizeMacroText(entry.Text)) throw std::logic_error("macro table: text not normalised");
    const std::string reversed(entry.Name.rbegin(), entry.Name.rend());
    // The word is looked up reversed, as EnterName stored it, and must carry both this id and this
    // case rule.
    const TNode* node = Find(reversed);
    const bool inTree = node != nullptr && std::any_of(node->Entries.begin(), node->Entries.end(), [&](const TKeywordEntry& e) {
                          return e.Value == entry.Id && e.CaseSensitive == entry.CaseSensitive;
                        });
    if (!inTree) throw std::logic_error("macro table: name missing from the keyword tree");
  }
}

}  // namespace quintor
