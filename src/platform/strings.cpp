/*
 * TStrings builds the generic list operations (Put, Add, IndexOf, text conversion, Assign, stream
 * and file loading) on the pure virtual Count, Get, Insert, Delete and Clear, so a derived list
 * supplies only storage. BeginUpdate and EndUpdate keep a nesting count and call SetUpdateState
 * only on the outermost transitions. TStringList uses this to hold back OnChange during a block
 * and fire it once at the end if anything changed. TStringList keeps its lines in a vector and,
 * when sorted, keeps them in CompareStrings order, which Add, IndexOf and Find search by binary
 * search. Comparison works on bytes, folding case for ASCII letters only.
 */
#include "platform/strings.h"

#include <algorithm>

#include "platform/exceptions.h"

namespace quintor {

namespace {

// Only 'A' to 'Z' are lowered; bytes 128 and above and all other characters are compared
// unchanged.
unsigned char Fold(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; }

int CompareBytes(std::string_view a, std::string_view b, bool fold) {
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    auto ca = static_cast<unsigned char>(a[i]);
    auto cb = static_cast<unsigned char>(b[i]);
    if (fold) {
      ca = Fold(ca);
      cb = Fold(cb);
    }
    // The first differing byte decides; when one string is a prefix of the other, the shorter
    // sorts first, so "ab" < "abc".
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

// Runs body inside BeginUpdate/EndUpdate, closing the block on the way out of an exception too.
template <class Body>
void InUpdate(TStrings& strings, Body&& body) {
  strings.BeginUpdate();
  try {
    body();
  } catch (...) {
    strings.EndUpdate();
    throw;
  }
  strings.EndUpdate();
}

}  // namespace

// ---- TStrings

void TStrings::IndexError(int index) {
  throw EStringListError("List index out of bounds (" + std::to_string(index) + ")");
}

int TStrings::CompareStrings(std::string_view a, std::string_view b) const {
  return CompareBytes(a, b, true);
}

void TStrings::Put(int index, const std::string& text) {
  // Wrapping the Delete and Insert in one update block lets a list that reacts in SetUpdateState
  // treat the replacement as a single change.
  InUpdate(*this, [&] {
    Delete(index);
    Insert(index, text);
  });
}

int TStrings::Add(const std::string& text) {
  // Count is taken before inserting, so the returned index is the new last position.
  int index = Count();
  Insert(index, text);
  return index;
}

int TStrings::IndexOf(std::string_view text) const {
  for (int i = 0, n = Count(); i < n; ++i) {
    if (CompareStrings(Get(i), text) == 0) return i;
  }
  return -1;
}

std::string TStrings::GetTextStr() const {
  std::string text;
  for (int i = 0, n = Count(); i < n; ++i) {
    text += Get(i);
    // Each line gets its own terminator: ["a", ""] becomes "a\r\n\r\n", which SetTextStr splits
    // back into the same two lines.
    text += "\r\n";
  }
  return text;
}

void TStrings::SetTextStr(std::string_view text) {
  InUpdate(*this, [&] {
    Clear();
    std::size_t start = 0;
    while (start < text.size()) {
      // For example, "a\r\nb\n" gives "a" and "b", and "a\n\nb" gives "a", "", "b"; a lone CR also
      // counts as a break.
      std::size_t end = text.find_first_of("\r\n", start);
      if (end == std::string_view::npos) {
        Add(std::string(text.substr(start)));
        break;
      }
      Add(std::string(text.substr(start, end - start)));
      start = end + 1;
      if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;  // CR LF is one break
    }
  });
}

void TStrings::BeginUpdate() {
  // SetUpdateState(true) is called only when the count goes from 0 to 1, not for nested calls.
  if (update_count_ == 0) SetUpdateState(true);
  ++update_count_;
}

// An EndUpdate without its BeginUpdate is ignored: the count never goes negative, so later pairs still work.
void TStrings::EndUpdate() {
  if (update_count_ == 0) return;
  if (--update_count_ == 0) SetUpdateState(false);
}

void TStrings::Assign(const TStrings& source) {
  // Without this check, Clear would empty the source before AddStrings copied from it.
  if (&source == this) return;
  InUpdate(*this, [&] {
    Clear();
    AddStrings(source);
  });
}

void TStrings::AddStrings(const TStrings& source) {
  InUpdate(*this, [&] {
    // Count first: adding a list to itself copies each line once.
    for (int i = 0, n = source.Count(); i < n; ++i) Add(source.Get(i));
  });
}

void TStrings::LoadFromStream(TStream& stream) {
  std::int64_t size = stream.GetSize() - stream.GetPosition();
  // A position past the end gives zero size; the string is then shrunk to the byte count Read
  // actually returned, which may be smaller.
  std::string text(static_cast<std::size_t>(std::max<std::int64_t>(size, 0)), '\0');
  text.resize(static_cast<std::size_t>(stream.Read(text.data(), static_cast<std::int64_t>(text.size()))));
  SetTextStr(text);
}

void TStrings::SaveToStream(TStream& stream) const {
  std::string text = GetTextStr();
  stream.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
}

void TStrings::LoadFromFile(const std::string& file_name) {
  TFileStream file(file_name, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(file);
}

void TStrings::SaveToFile(const std::string& file_name) const {
  TFileStream file(file_name, fmCreate);
  SaveToStream(file);
}

// ---- TStringList

int TStringList::CompareStrings(std::string_view a, std::string_view b) const {
  return CompareBytes(a, b, !case_sensitive_);
}

void TStringList::Changed() {
  // Inside an update block the change is only recorded; SetUpdateState reports it when the block
  // closes.
  if (UpdateCount() > 0) {
    change_pending_ = true;
  } else if (OnChange) {
    OnChange(*this);
  }
}

void TStringList::SetUpdateState(bool updating) {
  // Only leaving the outermost block with a recorded change fires OnChange, and only once however
  // many changes were made.
  if (updating || !change_pending_) return;
  change_pending_ = false;
  if (OnChange) OnChange(*this);
}

std::string TStringList::Get(int index) const {
  if (index < 0 || index >= Count()) IndexError(index);
  return items_[static_cast<std::size_t>(index)];
}

void TStringList::Put(int index, const std::string& text) {
  if (sorted_) throw EStringListError("Operation not allowed on sorted list");
  if (index < 0 || index >= Count()) IndexError(index);
  items_[static_cast<std::size_t>(index)] = text;
  Changed();
}

void TStringList::Insert(int index, const std::string& text) {
  if (sorted_) throw EStringListError("Operation not allowed on sorted list");
  // Index may equal Count, which appends.
  if (index < 0 || index > Count()) IndexError(index);
  items_.insert(items_.begin() + index, text);
  Changed();
}

void TStringList::Delete(int index) {
  if (index < 0 || index >= Count()) IndexError(index);
  items_.erase(items_.begin() + index);
  Changed();
}

void TStringList::Clear() {
  if (items_.empty()) return;
  items_.clear();
  Changed();
}

int TStringList::Add(const std::string& text) {
  int index = Count();
  // Find sets index to the position of the first equal line or the insertion point; on an unsorted
  // list index stays at Count. With dupAccept the new line goes before the existing equal ones.
  if (sorted_ && Find(text, index)) {
    if (duplicates_ == TDuplicates::dupIgnore) return index;
    if (duplicates_ == TDuplicates::dupError) throw EStringListError("String list does not allow duplicates");
  }
  items_.insert(items_.begin() + index, text);
  Changed();
  return index;
}

int TStringList::IndexOf(std::string_view text) const {
  if (!sorted_) return TStrings::IndexOf(text);
  int index = 0;
  return Find(text, index) ? index : -1;
}

bool TStringList::Find(std::string_view text, int& index) const {
  // The first line not less than text: with duplicates it is the first equal one.
  auto it = std::lower_bound(items_.begin(), items_.end(), text,
                             [this](const std::string& item, std::string_view key) {
                               return CompareStrings(item, key) < 0;
                             });
  index = static_cast<int>(it - items_.begin());
  // index is set even when the result is false, giving the caller the insertion point.
  return it != items_.end() && CompareStrings(*it, text) == 0;
}

void TStringList::Sort() {
  // Stable, so lines that compare equal keep the order they were added in.
  std::stable_sort(items_.begin(), items_.end(),
                   [this](const std::string& a, const std::string& b) { return CompareStrings(a, b) < 0; });
  Changed();
}

void TStringList::SetSorted(bool sorted) {
  if (sorted == sorted_) return;
  // Sort ignores sorted_, so the list is put in order before the flag is set; turning sorting off
  // just clears the flag and keeps the current order.
  if (sorted) Sort();
  sorted_ = sorted;
}

void TStringList::SetCaseSensitive(bool case_sensitive) {
  if (case_sensitive == case_sensitive_) return;
  case_sensitive_ = case_sensitive;
  // The sort order depends on the case rule, so a sorted list must be sorted again to keep its
  // invariant; an unsorted list keeps its order.
  if (sorted_) Sort();
}

}  // namespace quintor
